#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/TableViewCell.h"

#include <functional>
#include <optional>

namespace platform::kit {
class Label;
}

// One answer of the guessing game on the word card: a rounded, button-like row with a title. It
// gives its own press feedback, reports a completed tap through `onClickListener`, and shows an answer
// colour when its owner asks. Reused by the card's list under "SelectionCell"; main thread.
class SelectionCell : public platform::kit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SelectionCell";
    static constexpr double kRowHeight = 60;

    SelectionCell();
    const char* className() const override { return "SelectionCell"; }

    std::function<void()> onClickListener;
    platform::kit::View* buttonView() const { return m_buttonView; }
    platform::kit::Label* titleLabel() const { return m_titleLabel; }
    std::optional<platform::kit::Color> highlightColor;
    std::optional<platform::kit::Color> normalBackgroundColor;
    bool lockBackgroundColor = false;
    bool pressed = false;

    virtual void setupAppearance();
    // The button's background takes the colour and the title turns white (inside the owner's
    // animation).
    void showAnswerColor(const platform::kit::Color& color);
    // When the owner's animation finished: unlocks, restores the normal background and the title
    // colour, then runs the follow-up.
    void restoreResultColor(bool finished, const platform::kit::Color& titleColor, const std::function<void()>& followUp);

    void layoutSubviews() override;
    void userInterfaceStyleDidChange() override;
    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesMoved(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    bool acceptsKeyboardPress() const override { return true; }
    void touchesCancelled(const platform::kit::Touch& t) override;

private:
    void animateButton(double duration, const platform::kit::Color& background, double scale);

    platform::kit::View* m_buttonView = nullptr;
    platform::kit::Label* m_titleLabel = nullptr;
};
