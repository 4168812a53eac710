#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Transition.h"
#include "platform/kit/View.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::kit {
class ImageView;
class Label;
}

// The app's one large call-to-action button: a pill, circle or plain text button with an optional
// icon and a title, a pressed look, a disabled look, a soft shadow. It handles touches itself and
// calls `listener` when a press is released on the enabled button.
//
// Owned by its superview (a screen, a cell or a page). Main thread.
class ActionFab : public platform::kit::View {
public:
    using Color = platform::kit::Color;

    enum class Appearance { Accent, Foreground, ForegroundSecondary, ClearAccent, ClearNegative };

    // Placement argument of `attach`.
    enum class Layout { Circle, Centered, FullWidth };

    // The bottom placement that `attach` makes: the button's bottom edge sits `constant` points
    // from its parent's safe-area bottom (negative: above it). Screens move the button with it, for
    // example above the keyboard. Owned by the button.
    class BottomConstraint {
    public:
        double constant() const { return m_constant; }
        void setConstant(double c);

    private:
        friend class ActionFab;
        explicit BottomConstraint(ActionFab& fab) : m_fab(fab) { }
        ActionFab& m_fab;
        double m_constant = -24;
    };

    ActionFab();
    explicit ActionFab(const platform::kit::Rect& frame);
    ~ActionFab() override;
    const char* className() const override { return "ActionFab"; }

    // Places the button in `parent` by `layout` (size: the layout's default when none) and returns
    // its bottom placement, 24 pt above the parent's safe-area bottom.
    BottomConstraint* attach(platform::kit::View& parent, Layout layout, std::optional<double> size = std::nullopt);
    void setAppearance(Appearance appearance, bool showShadow);
    void updateShadow();
    void setIcon(const std::string& imageName);
    void setTitle(const std::string& title);
    void updateLayout(const std::optional<std::string>& title);
    void applyAppearance();
    void setEnabled(bool enabled, platform::kit::Transition transition = {});
    int titleLineCount(const platform::kit::Label& label) const;

    std::function<void()> listener;
    bool enabled() const { return m_enabled; }
    bool pressed() const { return m_pressed; }
    std::optional<Appearance> appearance() const { return m_appearance; }
    bool showShadow() const { return m_showShadow; }
    static bool isClear(Appearance a) { return a == Appearance::ClearAccent || a == Appearance::ClearNegative; }

    platform::kit::View* rootView() const { return m_rootView; }
    platform::kit::ImageView* iconView() const { return m_iconView; }
    platform::kit::Label* titleView() const { return m_titleView; }
    // Spacers at both ends of the content; hidden unless a screen wants icon and title centred as
    // a group.
    platform::kit::View* leftSpaceView() const { return m_leftSpaceView; }
    platform::kit::View* rightSpaceView() const { return m_rightSpaceView; }
    double paddingLeft() const { return m_paddingLeft; }
    double spacing() const { return m_spacing; }

    std::optional<Color> normalBackgroundColor;
    std::optional<Color> pressedBackgroundColor;
    std::optional<Color> disabledBackgroundColor;
    std::optional<Color> normalTintColor;
    std::optional<Color> pressedTintColor;

    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
    platform::kit::Size intrinsicContentSize() const override;
    void userInterfaceStyleDidChange() override;
    void safeAreaInsetsDidChange() override { placeInParent(); }
    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesMoved(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    bool acceptsKeyboardPress() const override { return m_enabled; }
    void touchesCancelled(const platform::kit::Touch& t) override;
    std::string accessibilityText() const override;

private:
    void commonInit();
    void playReleaseAnimation();
    void applyTint(const Color& tint);
    // Re-places an attached button from its parent's current bounds and safe area.
    void placeInParent();
    friend class BottomConstraint;

    platform::kit::View* m_rootView = nullptr;
    platform::kit::ImageView* m_iconView = nullptr;
    platform::kit::Label* m_titleView = nullptr;
    platform::kit::View* m_leftSpaceView = nullptr;
    platform::kit::View* m_rightSpaceView = nullptr;
    double m_paddingLeft = 16;
    double m_spacing = 8;
    bool m_enabled = true;
    bool m_pressed = false;
    std::optional<Appearance> m_appearance;
    bool m_showShadow = false;
    std::string m_iconName;

    // Placement made by attach.
    std::optional<Layout> m_layout;
    double m_layoutSize = 0;
    std::unique_ptr<BottomConstraint> m_bottom;
};
