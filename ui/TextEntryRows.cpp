/*
 * Builds two editable list rows. One is a one-line text field row in a plain, password, email or
 * number style, where a number can sit inside words from a template. The other is a growing text
 * view row with an optional icon and clear button. Each adapter delegate's bindItem copies an Item
 * onto a reused cell, and the cell reports edits back to its listener with the item's id. Items
 * compare every field in isContentTheSame so the list can tell which rows changed. Cells own their
 * subviews, so the subviews' callbacks capture the cell.
 */
#include "ui/TextEntryRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/Text.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kFieldHeight = 44;

bool isNumericText(const std::string& text)
{
    // Built once and reused. The star lets an empty replacement, such as a deletion, through.
    static const platform::text::Regex numeric("\\p{N}*");
    return numeric.matches(text);
}

} // namespace

// Text field row ------------------------------------------------------------------------------------------

TextFieldAdapterDelegate::Item::Item(std::string id, std::string text, std::string hint, Style style,
    std::optional<std::string> numberTemplate, std::optional<int> maxLength)
    : ListItem(std::move(id))
    , text(std::move(text))
    , hint(std::move(hint))
    , style(style)
    , numberTemplate(std::move(numberTemplate))
    , maxLength(maxLength)
{
    // numberText is derived only when a template is given and the text parses as a whole number;
    // otherwise it stays empty, and bindItem then shows no words around the field.
    if (this->numberTemplate)
        if (auto value = TextFieldAdapterDelegate::parseWholeNumber(this->text))
            numberText = localizedFormat(*this->numberTemplate, *value);
}

bool TextFieldAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // sameItemClass gives null for an item of another class, which counts as different content.
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && text == o->text && hint == o->hint && style == o->style && numberTemplate == o->numberTemplate
        && maxLength == o->maxLength && numberText == o->numberText;
}

std::optional<int64_t> TextFieldAdapterDelegate::parseWholeNumber(const std::string& text)
{
    return platform::text::parseInteger(text);
}

std::string TextFieldAdapterDelegate::localizedNumberText(int64_t value)
{
    // "%d" writes plain ASCII digits with a minus sign in every interface language offered.
    return std::to_string(value);
}

TextFieldAdapterDelegateCell::TextFieldAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    setBackgroundColor(ColorScheme::mainForeground());
    // The field spans the row between the prefix and suffix labels; layoutSubviews sets all three
    // frames.
    textField = contentView().addSubview(std::make_unique<TextField>());
    textField->setTextColor(ColorScheme::textNormal());
    textField->setFont(Fonts::mediumText());
    textField->setBackgroundColor(ColorScheme::mainForeground());
    // The cell owns the field, so the field's callbacks may hold the cell.
    textField->shouldChangeCharacters = [this](TextInput& input, CharacterRange range, const std::string& replacement) {
        return shouldChangeCharacters(input.text(), range.location, range.length, replacement);
    };
    // Every edit reports the field's current text to the listener.
    textField->onEditingChanged = [this](TextInput&) { ttsButtonPressed(); };
    textField->onEditingEnded = [this](TextInput&) { textFieldDidEndEditing(); };
    textField->onReturn = [this](TextInput& input) {
        // The listener may take the Return key for its own use. Otherwise focus moves to the next
        // field, and the field loses focus only when there is no window or no next field.
        if (listener && listener->onReturnPressed(itemId))
            return;
        Window* window = input.window();
        if (!window || !window->focusNextField(false, false))
            input.resignFirstResponder();
    };
    prefixLabel = contentView().addSubview(std::make_unique<Label>());
    prefixLabel->setFont(Fonts::mediumText());
    prefixLabel->setTextColor(ColorScheme::textNormal());
    suffixLabel = contentView().addSubview(std::make_unique<Label>());
    suffixLabel->setFont(Fonts::mediumText());
    suffixLabel->setTextColor(ColorScheme::textLight());
}

bool TextFieldAdapterDelegateCell::shouldChangeCharacters(const std::string& current, size_t location, size_t length,
    const std::string& replacement) const
{
    // In the number style, typed or pasted text that is not numeric is refused before any length
    // check.
    if (style == TextFieldAdapterDelegate::Item::Style::number && !isNumericText(replacement))
        return false;
    if (!maxLength)
        return true;
    // A range starting past the end of the text is let through unchecked.
    if (location > current.size())
        return true;
    // Builds the text as it would be after the edit and counts graphemes, not bytes. For example,
    // "abc" with range 1..1 replaced by "xy" becomes "axyc", 4 graphemes, which a maxLength of 3
    // refuses. A negative maxLength is treated as 0.
    std::string result = current.substr(0, location) + replacement + current.substr(std::min(current.size(), location + length));
    return platform::text::graphemeCount(result) <= size_t(std::max(0, *maxLength));
}

void TextFieldAdapterDelegateCell::ttsButtonPressed()
{
    if (listener)
        listener->onTextChanged(itemId, textField->text());
}

void TextFieldAdapterDelegateCell::textFieldDidEndEditing()
{
    if (listener)
        listener->onEditingEnded(itemId);
}

void TextFieldAdapterDelegateCell::updateSuffixConstraint()
{
    // Empty suffix: the field reaches the right inset; with a suffix, the suffix sits at most there.
    setNeedsLayout();
}

void TextFieldAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // Both sides have a 16-point inset; x moves right past the prefix.
    double right = b.width() - 16;
    double x = 16;
    Size prefix = prefixLabel->text().empty() ? Size {} : prefixLabel->sizeThatFits({});
    Size suffix = suffixLabel->text().empty() ? Size {} : suffixLabel->sizeThatFits({});
    prefixLabel->setFrame({ x, 0, prefix.width, b.height() });
    x += prefix.width;
    double fieldWidth;
    // Example: content width 320 gives right = 304. A 50-point prefix puts x at 66, and a 40-point
    // suffix leaves 198 points, so the field takes the smaller of 198 and its text width plus
    // insets plus 4. The suffix then starts right after it.
    if (suffix.width > 0 && !prefixLabel->text().empty()) {
        // Number with words around it: the field is as wide as the number, the words follow it.
        fieldWidth = std::min(right - x - suffix.width,
            textField->sizeThatFits({}).width + textField->textInsets.horizontal() + 4);
    } else {
        // Without both labels, the field fills the space the suffix leaves.
        fieldWidth = std::max(0.0, right - x - suffix.width);
    }
    // Never narrower than 24 points, even if that pushes it past the suffix's space.
    fieldWidth = std::max(fieldWidth, 24.0);
    textField->setFrame({ x, (b.height() - kFieldHeight) / 2, fieldWidth, kFieldHeight });
    // The suffix is cut to whatever room is left before the right inset, and to zero when none is
    // left.
    suffixLabel->setFrame({ x + fieldWidth, 0, std::min(suffix.width, std::max(0.0, right - x - fieldWidth)), b.height() });
}

Size TextFieldAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Every text field row is 56 points tall: the 44-point field plus 12.
    return { size.width, kFieldHeight + 12 };
}

void TextFieldAdapterDelegate::bindItem(TextFieldAdapterDelegateCell& cell, const Item& item, bool)
{
    using Style = Item::Style;
    cell.textField->setText(item.text);
    // A number row with a template gets no placeholder here, since its hint, if any, is shown by
    // the number branch below.
    if (!(item.style == Style::number && item.numberTemplate)) {
        TextAttributes placeholder;
        placeholder.color = ColorScheme::textLight();
        placeholder.font = Fonts::mediumText();
        cell.textField->setAttributedPlaceholder(AttributedText(item.hint, placeholder));
    }
    cell.itemId = item.id;
    cell.listener = listener;
    // Labels and the clear button mode are reset on each bind, because the cell is reused from
    // other rows.
    cell.prefixLabel->setText("");
    cell.suffixLabel->setText("");
    cell.textField->clearButtonMode = ClearButtonMode::WhileEditing;
    cell.maxLength = item.maxLength;
    cell.style = item.style;
    switch (item.style) {
    case Style::regular:
        cell.textField->textContentType.clear();
        cell.textField->keyboardType = KeyboardType::Default;
        cell.textField->setSecureTextEntry(false);
        break;
    case Style::password:
        cell.textField->textContentType = "password";
        cell.textField->keyboardType = KeyboardType::Default;
        cell.textField->setSecureTextEntry(true);
        break;
    case Style::email:
        cell.textField->textContentType = "email";
        cell.textField->keyboardType = KeyboardType::EmailAddress;
        cell.textField->setSecureTextEntry(false);
        break;
    case Style::number: {
        cell.textField->textContentType.clear();
        cell.textField->keyboardType = KeyboardType::DecimalPad;
        cell.textField->setSecureTextEntry(false);
        std::optional<int64_t> value = parseWholeNumber(item.text);
        if (value && item.numberText) {
            const std::string& full = *item.numberText;
            std::string shown = localizedNumberText(*value);
            // The plain digits are looked up in the formatted text to split it around the field.
            // With text "5" and numberText "in 5 days", the prefix gets "in " plus a space and the
            // suffix gets a space plus " days". If the digits are not found, both labels stay
            // empty.
            size_t at = full.find(shown);
            if (at != std::string::npos) {
                cell.prefixLabel->setText(full.substr(0, at) + " ");
                cell.suffixLabel->setText(" " + full.substr(at + shown.size()));
                // No clear button while words sit around the number.
                cell.textField->clearButtonMode = ClearButtonMode::Never;
            }
        } else if (!value) {
            cell.textField->setText("");
            cell.suffixLabel->setText(item.hint);
            // The hint shows once: beside the field, not also inside it.
            cell.textField->setAttributedPlaceholder(AttributedText());
        }
        break;
    }
    }
    // Lays the cell out again for the new prefix and suffix.
    cell.updateSuffixConstraint();
    if (dialogMode) {
        cell.setBackgroundColor(dialogForegroundColor());
        cell.textField->setBackgroundColor(dialogForegroundColor());
    }
}

// Editable text row ---------------------------------------------------------------------------------------

TextViewEditableAdapterDelegate::Item::Item(std::string id, std::string text, std::string hint,
    std::optional<std::string> imageName, bool editingEnabled, bool hasDisclosureIndicator, bool selectable, bool useClearButton, Lines lines)
    : ListItem(std::move(id))
    , text(std::move(text))
    , hint(std::move(hint))
    , imageName(std::move(imageName))
    , editingEnabled(editingEnabled)
    , hasDisclosureIndicator(hasDisclosureIndicator)
    , selectable(selectable)
    , useClearButton(useClearButton)
    , lines(lines)
{
}

bool TextViewEditableAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // Every stored field takes part, so a change in any one rebinds the row.
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && text == o->text && hint == o->hint && imageName == o->imageName
        && editingEnabled == o->editingEnabled && hasDisclosureIndicator == o->hasDisclosureIndicator
        && selectable == o->selectable && useClearButton == o->useClearButton && lines == o->lines;
}

namespace {

// The clear button inside a field is for the pointer: Tab goes on from the field to the next one,
// and the keyboard clears a field with Ctrl+A and Backspace.
class FieldClearButton final : public Button {
public:
    bool acceptsKeyboardPress() const override { return false; }
};

} // namespace

TextViewEditableAdapterDelegateCell::TextViewEditableAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    leftImageView = contentView().addSubview(std::make_unique<ImageView>());
    leftImageView->setTintColor(ColorScheme::mainAccent());
    leftImageView->setContentMode(ContentMode::Center);
    textView = contentView().addSubview(std::make_unique<TextView>());
    // The text view grows with its text, and onHeightChange then lays the cell out again so the
    // row can take the new height.
    textView->growsWithText = true;
    textView->setTextColor(ColorScheme::textNormal());
    textView->setFont(Fonts::mediumText());
    textView->setBackgroundColor(ColorScheme::clear());
    // The cell owns its views, so their callbacks may hold the cell.
    textView->onEditingChanged = [this](TextInput&) { textChanged(); };
    // The listener hears that editing starts; editing is never refused here.
    textView->shouldBeginEditing = [this](TextInput&) {
        if (listener)
            listener->onEditingStarted(itemId);
        return true;
    };
    textView->onHeightChange = [this](TextView&) { setNeedsLayout(); };
    // FieldClearButton keeps the keyboard off the clear button.
    clearButton = contentView().addSubview(std::make_unique<FieldClearButton>());
    clearButton->setImage(Image::named("ic_cancel", 20));
    clearButton->setTintColor(ColorScheme::textLight());
    clearButton->setAccessibilityIdentifier("text_clear_button");
    clearButton->onTap([this] { cancelTouchUpInside(); });
}

void TextViewEditableAdapterDelegateCell::updateClearButton()
{
    // Shown only when the row uses a clear button, is editable and has text. Alpha goes back to 1
    // because textChanged may have faded it to 0.
    bool visible = useClearButton && textView->isEditable && !textView->text().empty();
    clearButton->setHidden(!visible);
    if (visible)
        clearButton->setAlpha(1);
}

void TextViewEditableAdapterDelegateCell::textChanged()
{
    std::string text = textView->text();
    if (listener)
        listener->onTextChanged(itemId, text);
    if (!useClearButton)
        return;
    // Text present: the button shows at once. Empty: it fades over 0.2 s and is hidden only if the
    // fade ran to its end.
    if (!text.empty()) {
        clearButton->setHidden(false);
        clearButton->setAlpha(1);
    } else {
        Button* button = clearButton;
        // The cell owns the button; the completion checks the text again, as typing may resume.
        animate(0.2, [button] { button->setAlpha(0); }, [this](bool finished) {
            if (finished && textView->text().empty())
                clearButton->setHidden(true);
        });
    }
}

void TextViewEditableAdapterDelegateCell::cancelTouchUpInside()
{
    // textChanged is called directly so the listener gets the empty text and the button fades out.
    textView->setText("");
    textChanged();
}

void TextViewEditableAdapterDelegateCell::setSelected(bool selected, platform::kit::Transition transition)
{
    CustomizedTableViewCell::setSelected(selected, transition);
    // Selecting the row focuses its text view, and deselecting it takes the focus away.
    if (selected)
        textView->becomeFirstResponder();
    else
        textView->resignFirstResponder();
}

void TextViewEditableAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    leftImageView->setFrame({ 12, 12, 30, 24 });
    // A shown clear button takes 32 more points on the right. Example: width 320, margin 54 and a
    // shown button leave a 222-point text view.
    double right = clearButton->isHidden() ? 12 : 12 + 32;
    double width = std::max(1.0, b.width() - textViewMarginLeft - right);
    double height = textView->sizeThatFits({ width, 0 }).height;
    // At least the row height minus the 4-point top and bottom gaps, so a short text still fills
    // the row.
    textView->setFrame({ textViewMarginLeft, 4, width, std::max(height, b.height() - 8) });
    clearButton->setFrame({ b.width() - 12 - 28, b.midY() - 14, 28, 28 });
}

Size TextViewEditableAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Always reserves 44 points on the right, as for a shown clear button; the row is never under
    // 48 points tall.
    double width = std::max(1.0, size.width - textViewMarginLeft - 44);
    return { size.width, std::max(48.0, textView->sizeThatFits({ width, 0 }).height + 8) };
}

void TextViewEditableAdapterDelegate::bindItem(TextViewEditableAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.textView->setText(item.text);
    TextAttributes placeholder;
    placeholder.color = ColorScheme::textLight();
    placeholder.font = Fonts::mediumText();
    cell.textView->setAttributedPlaceholder(AttributedText(item.hint, placeholder));
    cell.itemId = item.id;
    cell.listener = listener;
    if (item.imageName) {
        cell.leftImageView->setHidden(false);
        cell.leftImageView->setImage(Image::named(*item.imageName, 24));
        // With an icon, the text starts at 54 points, right of the 30-point image at x 12; without
        // one, it starts at 12.
        cell.textViewMarginLeft = 54;
    } else {
        cell.leftImageView->setHidden(true);
        cell.textViewMarginLeft = 12;
    }
    cell.useClearButton = item.useClearButton;
    // Only the many-lines layout lets Return insert a line break.
    cell.textView->allowsLineBreaks = item.lines == Item::Lines::many;
    // One flag governs editing, selecting and touches together.
    cell.textView->isEditable = item.editingEnabled;
    cell.textView->isSelectable = item.editingEnabled;
    cell.textView->setUserInteractionEnabled(item.editingEnabled);
    // Called after useClearButton and isEditable are set, since it reads both.
    cell.updateClearButton();
    cell.selectionStyle = item.selectable ? CellSelectionStyle::Default : CellSelectionStyle::None;
    cell.setAccessory(item.hasDisclosureIndicator ? CellAccessory::DisclosureIndicator : CellAccessory::None);
    cell.setNeedsLayout();
}
