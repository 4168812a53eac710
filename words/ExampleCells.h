#pragma once

#include "persistence/Example.h"
#include "platform/kit/Color.h"
#include "platform/kit/TableViewCell.h"

#include <functional>
#include <optional>

namespace platform::kit {
class Button;
class ImageView;
class Label;
}

// Told when the learner asks to hear an example (the word card, which owns the table).
class ExampleCellTtsListener {
public:
    virtual ~ExampleCellTtsListener() = default;
    virtual void onExampleTts(const Example& example) = 0;
};

// One half of an example's pair of rows: a label with its insets, a press colour and two
// callbacks with which the owner pairs the halves. A touch that ends anywhere counts as a tap; a
// cancelled one does not. Reused by the word card's examples table; main thread.
class ExampleCellBase : public platform::kit::TableViewCell {
public:
    static constexpr double kVerticalPadding = 10;

    explicit ExampleCellBase(const char* reuseIdentifier);
    const char* className() const override { return "ExampleCellBase"; }

    std::function<void()> onClickListener;
    std::function<void(bool)> touchDelegate;
    std::optional<platform::kit::Color> highlightColor;
    std::optional<platform::kit::Color> normalBackgroundColor;
    platform::kit::Label* label() const { return m_label; }
    // The label's leading and trailing insets.
    double leftPadding = 0;
    double rightPadding = 0;

    void touchesBegan(const platform::kit::Touch& t) override;
    void touchesMoved(const platform::kit::Touch& t) override;
    void touchesEnded(const platform::kit::Touch& t) override;
    bool acceptsKeyboardPress() const override { return onClickListener != nullptr; }
    void touchesCancelled(const platform::kit::Touch& t) override;
    void prepareForReuse() override;

protected:
    // Width of the label for a row of `width`.
    virtual double labelWidth(double width) const = 0;
    platform::kit::Label* m_label = nullptr;
};

// The sentence half: the sentence, the arrow of its translation and a speaker button.
class ExampleCellTop : public ExampleCellBase {
public:
    static constexpr const char* kReuseIdentifier = "ExampleCellTop";
    static constexpr double kButtonSide = 48;
    static constexpr double kArrowSide = 16;

    ExampleCellTop();
    const char* className() const override { return "ExampleCellTop"; }

    // Not owned: the word card that owns the table.
    ExampleCellTtsListener* ttsListener = nullptr;
    std::optional<Example> example;
    platform::kit::ImageView* arrow() const { return m_arrow; }
    platform::kit::Button* ttsButton() const { return m_ttsButton; }
    // The 0.5-high line on top of the row, from `lineInset` to the right edge.
    double lineInset = 0;

    void ttsButtonPressed();
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
    void prepareForReuse() override;

protected:
    double labelWidth(double width) const override;

private:
    platform::kit::ImageView* m_arrow = nullptr;
    platform::kit::Button* m_ttsButton = nullptr;
    platform::kit::View* m_line = nullptr;
};

// The translation half, opened and closed by its owner.
class ExampleCellBottom : public ExampleCellBase {
public:
    static constexpr const char* kReuseIdentifier = "ExampleCellBottom";

    ExampleCellBottom();
    const char* className() const override { return "ExampleCellBottom"; }

    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

protected:
    double labelWidth(double width) const override;
};
