#pragma once

#include "platform/kit/View.h"

#include <functional>

namespace platform::kit {
class ImageView;
}

// The square eye button of a word-list row: shrinks a little and darkens while pressed, and reports
// a press that ends on it. `onPressChanged` is told when a press starts (true) and when it ends or
// is cancelled (false), so the row can keep its own selection out of the way meanwhile. Owned by its
// cell; main thread.
class ShowTranslationButton : public platform::kit::View {
public:
    static constexpr double kIconSize = 24;

    ShowTranslationButton();
    const char* className() const override { return "ShowTranslationButton"; }

    platform::kit::ImageView& imageView() const { return *m_imageView; }
    bool isPressed() const { return m_pressed; }

    std::function<void()> listener;
    std::function<void(bool pressed)> onPressChanged;

    void layoutSubviews() override;
    void userInterfaceStyleDidChange() override { applyColors(); }
    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesMoved(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    bool acceptsKeyboardPress() const override { return true; }
    void touchesCancelled(const platform::kit::Touch& t) override;

private:
    void applyColors();
    void setPressed(bool pressed);

    platform::kit::ImageView* m_imageView = nullptr;
    bool m_pressed = false;
};
