#pragma once

#include "platform/kit/View.h"

#include <functional>

namespace platform::kit {
class ImageView;
}

// Told when a big card button's press starts and ends (the word-list row turns its own touch
// handling off meanwhile).
class CardBigButtonTouchListener {
public:
    virtual ~CardBigButtonTouchListener() = default;
    virtual void cardButtonTouchStarted() = 0;
    virtual void cardButtonTouchFinished() = 0;
};

// The large square icon button of the word card: shrinks a little and darkens while pressed, and
// reports a press that ends on it. Owned by its card; main thread.
class CardBigButton : public platform::kit::View {
public:
    static constexpr double iconSize = 30;

    explicit CardBigButton(const platform::kit::Rect& frame = {});
    const char* className() const override { return "CardBigButton"; }

    platform::kit::ImageView& imageView() const { return *m_imageView; }
    std::function<void()> listener;
    bool enabled = true;
    bool pressed = false;
    CardBigButtonTouchListener* touchListener = nullptr;

    void applyColors();
    void layoutSubviews() override;
    void userInterfaceStyleDidChange() override { applyColors(); }
    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesMoved(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    void touchesCancelled(const platform::kit::Touch& t) override;
    bool acceptsKeyboardPress() const override { return enabled; }

private:
    void animatePress(double duration, bool down);

    platform::kit::ImageView* m_imageView = nullptr;
};
