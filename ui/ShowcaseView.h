#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::kit {
class BlurView;
class Label;
}

// Where a coach mark's title and message go relative to its target.
enum class ShowcasePosition { Top, Bottom, Auto };

// The app-wide flag that a coach mark is on screen: banner advertising and the advertising-consent
// flow show nothing while it is set. Main thread.
class ShowcaseDisplayer {
public:
    static bool isShowcaseActive;
    // Clears the flag, then calls `completion` (the body of every mark's dismiss handler).
    static void finishShowcase(const std::function<void()>& completion);
};

// Whether the standard preference store holds any value under `key`.
bool hasUserDefaultsValue(const std::string& key);

// A coach mark: dims and slightly blurs the whole container except a rounded hole around one
// target view, with a title and a message beside the hole; any touch that ends on it fades it out.
// A mark with a key is shown at most once: showing it stores true under the key in the standard
// preference store, and a mark made for a key already stored is inert (no texts; positioning and
// showing do nothing).
//
// Ownership: made by `create`, owned by the caller until `show` hands it to the container, which
// owns it until it has faded out; it then removes itself (destroyed on the next run-loop turn) and
// calls its dismiss handler. The target view must outlive the mark (the screen owns both).
// Main thread.
class ShowcaseView : public platform::kit::View {
public:
    static std::unique_ptr<ShowcaseView> create(platform::kit::View& containerView, std::string title, std::string message,
        std::optional<std::string> key = std::nullopt, ShowcasePosition position = ShowcasePosition::Auto,
        std::function<void()> dismissHandler = {});
    ~ShowcaseView() override;
    const char* className() const override { return "ShowcaseView"; }

    // Points the hole at `target` (moved by `offset`, grown by `margin` on every side). A target less
    // than 75 % inside the container dismisses the mark at once.
    void setupForView(platform::kit::View& target, platform::kit::Point offset, double margin);
    void setupForView(platform::kit::View& target) { setupForView(target, m_targetOffset, m_targetMargin); }
    // Adds the mark to its container, fades it in over 0.5 s and records its key. Takes the mark
    // over; an inert mark is simply dropped. Returns the mark while it is shown, else null.
    static ShowcaseView* show(std::unique_ptr<ShowcaseView> mark);
    // Fades the mark out over 0.5 s, removes it and then calls the dismiss handler.
    void dismiss();

    bool willShow() const { return m_willShow; }
    const std::string& title() const { return m_title; }
    const std::string& message() const { return m_message; }
    const std::optional<std::string>& key() const { return m_key; }
    ShowcasePosition position() const { return m_position; }
    platform::kit::Rect targetRect() const { return m_targetRect; }
    // Null once the target has gone (its screen replaced the card under the mark).
    platform::kit::View* targetView() const { return m_targetView.get(); }
    platform::kit::Label& titleLabel() const { return *m_titleLabel; }
    platform::kit::Label& messageLabel() const { return *m_messageLabel; }
    platform::kit::BlurView* blurEffectView() const { return m_blurEffectView; }

    void draw(platform::kit::Painter& painter) override;
    void layoutSubviews() override;
    void touchesBegan(const platform::kit::Touch&) override { }
    void touchesMoved(const platform::kit::Touch&) override { }
    void touchesEnded(const platform::kit::Touch& t) override;
    // A tap anywhere closes the mark: from the keyboard, Tab reaches it and Space closes it.
    bool acceptsKeyboardPress() const override { return true; }
    void touchesCancelled(const platform::kit::Touch&) override { }

private:
    ShowcaseView(platform::kit::View& containerView, ShowcasePosition position);
    void placeLabels();
    platform::kit::Path dimShape() const;
    void updateBlurMask();

    platform::kit::Label* m_titleLabel = nullptr;
    platform::kit::Label* m_messageLabel = nullptr;
    platform::kit::BlurView* m_blurEffectView = nullptr;
    ShowcasePosition m_position;
    platform::kit::View& m_containerView;
    platform::WeakPtr<platform::kit::View> m_targetView;
    platform::kit::Rect m_targetRect;
    bool m_willShow = true;
    bool m_dismissing = false;
    std::string m_title;
    std::string m_message;
    std::optional<std::string> m_key;
    std::function<void()> m_dismissHandler;
    platform::kit::Point m_targetOffset;
    double m_targetMargin = 0;
    platform::kit::Size m_previousSize;
    platform::kit::Rect m_lastTargetFrame;
};
