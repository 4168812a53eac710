/*
 * Builds the two table rows that show one example: the sentence row, with a turning arrow, a
 * speaker button and a top divider line, and the translation row below it. Both rows share the
 * base's press handling. A touch beginning paints highlightColor and sends true to touchDelegate;
 * an end or a cancel restores normalBackgroundColor and sends false; only an end fires
 * onClickListener. Each row's height comes from sizeThatFits, which measures the wrapping label at
 * the width labelWidth leaves beside the button, and layoutSubviews repeats the same measurement.
 * prepareForReuse clears what belongs to one example so that a reused cell carries nothing over.
 */
#include "words/ExampleCells.h"

#include "core/ColorScheme.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

namespace {

// The gap between the speaker button and the right edge. Both halves subtract it, so the two
// labels wrap at the same width.
constexpr double kButtonInset = 4;
constexpr double kLineThickness = 0.5;

// Zero lines means no line limit, so long sentences wrap at word breaks. Interaction is off so
// that touches fall through to the cell's own touch handlers.
std::unique_ptr<Label> makeLabel()
{
    auto label = std::make_unique<Label>();
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setUserInteractionEnabled(false);
    return label;
}

} // namespace

// ---- Base ----------------------------------------------------------------------------------------------

ExampleCellBase::ExampleCellBase(const char* reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    // The table's selection look is off because the press colour is painted by the touch handlers
    // instead.
    selectionStyle = CellSelectionStyle::None;
    m_label = contentView().addSubview(makeLabel());
}

void ExampleCellBase::touchesBegan(const Touch& t)
{
    // With no highlightColor set, the row turns clear while pressed.
    setBackgroundColor(highlightColor.value_or(Color::clear()));
    if (touchDelegate)
        touchDelegate(true);
    TableViewCell::touchesBegan(t);
}

// A finger that slides off the row still ends on it: only a cancel (the table scrolls) undoes a press.
void ExampleCellBase::touchesMoved(const Touch& t) { TableViewCell::touchesMoved(t); }

void ExampleCellBase::touchesEnded(const Touch& t)
{
    // The colour and touchDelegate are reset before the click, so the listener sees the row
    // already unpressed.
    setBackgroundColor(normalBackgroundColor.value_or(Color::clear()));
    if (touchDelegate)
        touchDelegate(false);
    // The listener may reload the table, which may reuse this cell: keep it for the call.
    if (auto click = onClickListener)
        click();
    TableViewCell::touchesEnded(t);
}

// A cancel undoes the press the same way an end does, but it never reaches onClickListener.
void ExampleCellBase::touchesCancelled(const Touch& t)
{
    setBackgroundColor(normalBackgroundColor.value_or(Color::clear()));
    if (touchDelegate)
        touchDelegate(false);
    TableViewCell::touchesCancelled(t);
}

// Only the callbacks are dropped here; the colours and paddings stay as they were, so the owner
// must set them again for each example.
void ExampleCellBase::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    onClickListener = {};
    touchDelegate = {};
}

// ---- Sentence row ----------------------------------------------------------------------------------------

ExampleCellTop::ExampleCellTop()
    : ExampleCellBase(kReuseIdentifier)
{
    auto arrow = std::make_unique<ImageView>();
    arrow->setContentMode(ContentMode::Center);
    arrow->setUserInteractionEnabled(false);
    m_arrow = contentView().addSubview(std::move(arrow));
    auto button = std::make_unique<Button>();
    button->setTitle("");
    button->setImage(Image::named("ic_play_small"));
    button->setBackgroundColor(Color::clear());
    button->setTintColor(ColorScheme::mainAccent());
    button->setAccessibilityIdentifier("exampleTtsButton");
    // The button lives in this cell: the action may use `this`.
    button->onTap([this] { ttsButtonPressed(); });
    m_ttsButton = contentView().addSubview(std::move(button));
    auto line = std::make_unique<View>();
    line->setBackgroundColor(ColorScheme::divider());
    line->setUserInteractionEnabled(false);
    m_line = contentView().addSubview(std::move(line));
}

// Does nothing unless the owner has set both the listener and the example, as after a reuse before
// the cell is filled again.
void ExampleCellTop::ttsButtonPressed()
{
    if (ttsListener && example)
        ttsListener->onExampleTts(*example);
}

// Example: a width of 375, leftPadding 40 and rightPadding 8 put the button's left edge at 375 −
// 48 − 4 = 323, leaving a label 323 − 8 − 40 = 275 wide. Paddings too large for the row give 0,
// never a negative width.
double ExampleCellTop::labelWidth(double width) const
{
    const double buttonLeft = width - kButtonSide - kButtonInset;
    return std::max(0.0, buttonLeft - rightPadding - leftPadding);
}

Size ExampleCellTop::sizeThatFits(Size size) const
{
    const Size fit = m_label->sizeThatFits({ labelWidth(size.width), 0 });
    // The row is never shorter than the button. A 20-high label gives 20 + 2·10 = 40, which is
    // raised to 48.
    return { size.width, std::max(kButtonSide, fit.height + 2 * kVerticalPadding) };
}

void ExampleCellTop::layoutSubviews()
{
    ExampleCellBase::layoutSubviews();
    const Rect b = contentView().bounds();
    const double width = labelWidth(b.width());
    const Size fit = m_label->sizeThatFits({ width, 0 });
    // The label's height is capped at what the bounds leave inside the vertical padding, and
    // clamped at 0 for a row shorter than that padding.
    m_label->setFrame({ leftPadding, kVerticalPadding, width, std::max(0.0, std::min(fit.height, b.height() - 2 * kVerticalPadding)) });
    // The arrow turns about its centre: place it through bounds and centre.
    m_arrow->setBounds({ 0, 0, kArrowSide, kArrowSide });
    // With leftPadding 40, the arrow's centre x is 40 − 24 + 8 + 2 = 26. Its y is the middle of
    // the label's first 24 points, or of the whole label if shorter: a 60-high label gives 10 + 12
    // = 22.
    m_arrow->setCenter({ leftPadding - 24 + kArrowSide / 2 + 2, kVerticalPadding + std::min(fit.height, 24.0) / 2 });
    // The button is centred vertically against the right edge; its top is clamped at 0 if the row
    // is shorter than the button.
    m_ttsButton->setFrame({ b.width() - kButtonSide - kButtonInset, std::max(0.0, (b.height() - kButtonSide) / 2), kButtonSide, kButtonSide });
    // A 0.5-thick line at y 0.5, starting at lineInset and running to the right edge.
    m_line->setFrame({ lineInset, 0.5, std::max(0.0, b.width() - lineInset), kLineThickness });
}

void ExampleCellTop::prepareForReuse()
{
    ExampleCellBase::prepareForReuse();
    ttsListener = nullptr;
    example.reset();
    // Resets any turn given to the arrow, so a reused row starts with the arrow upright.
    m_arrow->setTransform(Transform());
}

// ---- Translation row -------------------------------------------------------------------------------------

ExampleCellBottom::ExampleCellBottom()
    : ExampleCellBase(kReuseIdentifier)
{
    // The label below is framed at its full fitted height whatever the row's bounds, so clipping
    // hides the part that falls outside while the row is shorter than its text.
    setClipsToBounds(true);
}

double ExampleCellBottom::labelWidth(double width) const
{
    // Uses the sentence row's button size even though this row has no button, so the translation
    // wraps exactly under the sentence.
    const double buttonLeft = width - ExampleCellTop::kButtonSide - kButtonInset;
    return std::max(0.0, buttonLeft - rightPadding - leftPadding);
}

Size ExampleCellBottom::sizeThatFits(Size size) const
{
    const Size fit = m_label->sizeThatFits({ labelWidth(size.width), 0 });
    // Unlike the sentence row, there is no minimum height: the label plus padding above and below.
    return { size.width, fit.height + 2 * kVerticalPadding };
}

void ExampleCellBottom::layoutSubviews()
{
    ExampleCellBase::layoutSubviews();
    const Rect b = contentView().bounds();
    const double width = labelWidth(b.width());
    const Size fit = m_label->sizeThatFits({ width, 0 });
    m_label->setFrame({ leftPadding, kVerticalPadding, width, fit.height });
}
