/*
 * Draws one goal cell: a number label, an edit icon, and a hidden number-pad field for a typed
 * goal, all filling the rounded content view. shouldChange filters the field's edits. While the
 * cell is selected, parseGoal parses the text and the result goes to the listener. setCellSelected
 * and style drive the colours set by applyStyle.
 */
#include "settings/ui/DailyGoalValueCell.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TextField.h"

#include <charconv>
#include <cstring>

using namespace platform::kit;

namespace {

size_t characterCount(const std::string& text)
{
    size_t count = 0;
    // Counts the bytes that are not UTF-8 continuation bytes, so each character counts once: "∞",
    // three bytes, counts as 1.
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

DailyGoalValueCell::DailyGoalValueCell()
{
    View& content = contentView();
    content.setCornerRadius(12);
    label = content.addSubview(std::make_unique<Label>());
    label->setFont(Fonts::boldSubtitle());
    label->setTextAlignment(TextAlignment::Center);
    icon = content.addSubview(std::make_unique<ImageView>(Image::named("ic_edit", 20)));
    textField = content.addSubview(std::make_unique<TextField>());
    textField->setFont(Fonts::boldSubtitle());
    textField->setTextAlignment(TextAlignment::Center);
    textField->keyboardType = KeyboardType::NumberPad;
    textField->textInsets = { 0, 2, 0, 2 };
    textField->setHidden(true);
    // The cell owns the field, so the field's callbacks never outlive it.
    textField->shouldChangeCharacters = [this](TextInput& input, CharacterRange range, const std::string& replacement) {
        (void)this;
        return shouldChange(characterCount(input.text()), range.length, replacement);
    };
    textField->onEditingChanged = [this](TextInput&) { customValueTextDidChange(); };
    // The keypad has no return key: Return on a hardware keyboard closes it, keeping the goal typed.
    textField->onReturn = [](TextInput& input) { input.resignFirstResponder(); };
    applyStyle();
}

std::optional<int64_t> DailyGoalValueCell::parseGoal(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // One leading '+' is skipped, so "+" alone leaves nothing and gives no goal.
    if (*begin == '+')
        ++begin;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Text with anything after the digits, a number too large for int64_t, or zero gives no goal;
    // "007" gives 7 and "0" gives none.
    if (ec != std::errc() || ptr != end || begin == end || value == 0)
        return std::nullopt;
    return value;
}

bool DailyGoalValueCell::shouldChange(size_t currentLength, size_t replacedLength, const std::string& replacement)
{
    // The replaced length is capped at the current length so the subtraction cannot wrap: 3
    // characters with 1 replaced by "45" gives 4.
    const size_t after = currentLength - std::min(replacedLength, currentLength) + characterCount(replacement);
    if (after > kMaxLength)
        return false;
    for (char c : replacement) {
        // strchr also matches the string's terminating null, so a '\0' byte has to be refused
        // separately. An empty replacement, which is a deletion, passes.
        if (!std::strchr(kAllowedCharacters, c) || c == '\0')
            return false;
    }
    return true;
}

void DailyGoalValueCell::setCellSelected(bool selected)
{
    m_selected = selected;
    // Selection thickens the border from 0.7 to 2; its colour comes from applyStyle.
    contentView().setBorderWidth(selected ? 2 : 0.7);
    applyStyle();
}

void DailyGoalValueCell::customValueTextDidChange()
{
    if (!m_selected)
        return;
    if (listener)
        listener->onCustomValueChanged(parseGoal(textField->text()));
}

void DailyGoalValueCell::applyStyle()
{
    View& content = contentView();
    switch (style) {
    // Plain and PlainDialog show a border only when selected; Outlined keeps a divider-coloured
    // border otherwise.
    case Style::Plain:
        content.setBackgroundColor(ColorScheme::mainForeground());
        content.setBorderColor(m_selected ? ColorScheme::mainAccent() : ColorScheme::clear());
        break;
    case Style::PlainDialog:
        content.setBackgroundColor(ColorScheme::mainForeForeground());
        content.setBorderColor(m_selected ? ColorScheme::mainAccent() : ColorScheme::clear());
        break;
    case Style::Outlined:
        content.setBackgroundColor(ColorScheme::mainForeground());
        content.setBorderColor(m_selected ? ColorScheme::mainAccent() : ColorScheme::divider());
        break;
    }
    label->setTextColor(m_selected ? ColorScheme::mainAccent() : ColorScheme::textNormal());
    textField->setTextColor(ColorScheme::textNormal());
    icon->setTintColor(ColorScheme::textLight());
}

void DailyGoalValueCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    label->setFrame(b);
    textField->setFrame(b);
    const double side = 20;
    // The 20-point icon is centred, so a 55.6-point cell puts it at 17.8.
    icon->setFrame({ (b.width() - side) / 2, (b.height() - side) / 2, side, side });
}
