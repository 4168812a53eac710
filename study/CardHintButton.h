#pragma once

#include "platform/base/RunLoop.h"
#include "platform/kit/Color.h"
#include "platform/kit/View.h"

#include <functional>

namespace platform::kit {
class Label;
}

// The caption button at the bottom of the learning card for one swipe side. It takes the highlight
// colours while touched and while its owner highlights it (the card is dragged towards its side);
// a press that ends on it is reported to `listener`. Owned by its card; main thread.
class CardHintButton : public platform::kit::View {
public:
    explicit CardHintButton(const platform::kit::Rect& frame = {});
    const char* className() const override { return "CardHintButton"; }

    platform::kit::Label& titleView() const { return *m_titleView; }
    // A false result releases the button, a true one leaves it pressed.
    std::function<bool()> listener;
    bool pressed = false;
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool backgroundHighlighted = false;
    platform::kit::Color highlightBackgroundColor;
    platform::kit::Color normalBackgroundColor;
    const platform::kit::Color normalTextColor;
    const platform::kit::Color highlightedTextColor;

    void setPressed(bool value);
    void updateBackground(bool quick);

    void layoutSubviews() override;
    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesMoved(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    void touchesCancelled(const platform::kit::Touch& t) override;
    bool acceptsKeyboardPress() const override { return true; }

private:
    void setup();
    void releaseLater();

    platform::kit::Label* m_titleView = nullptr;
    bool m_highlighted = false;
    platform::Cancellable m_release;
};
