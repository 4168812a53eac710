/*
 * Runs a bottom-sheet dialog that edits one whole number. render() rebuilds every section from the
 * public fields. Each text change reparses currentValue and renders again. Save checks the bounds
 * before dismissing with the listener call. The text-field delegate is created lazily, and the
 * same instance is both registered as a row delegate and used as the field's listener. Focus moves
 * to the field kFocusDelay seconds after load.
 */
#include "ui/NumberInputDialogController.h"

#include "core/AnimationUtils.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/TextField.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"

using namespace platform::kit;

NumberInputDialogController::NumberInputDialogController() = default;
NumberInputDialogController::~NumberInputDialogController() = default;

TextFieldAdapterDelegate& NumberInputDialogController::textFieldDelegate()
{
    // Created on the first call with this controller as its listener; later calls return the same
    // instance.
    if (!m_textFieldDelegate)
        m_textFieldDelegate = std::make_shared<TextFieldAdapterDelegate>(this, true);
    return *m_textFieldDelegate;
}

// Example: maxValue 1000 gives "1000" (4) and minValue -50 gives "-50" (3), so the length is 4;
// maxValue 0 gives 1. A minimum counts only when negative, because only then can its sign make it
// longer than the maximum.
int NumberInputDialogController::maxLength() const
{
    // A maximum of 0 or below must still leave room to type a valid number.
    size_t length = 1;
    if (maxValue)
        length = std::max(length, std::to_string(*maxValue).size());
    if (minValue && *minValue < 0)
        length = std::max(length, std::to_string(*minValue).size());
    return int(length);
}

std::vector<DiffAdapterDelegatePtr> NumberInputDialogController::delegates()
{
    // Called for its side effect, so m_textFieldDelegate is non-null before it is copied into the
    // list.
    textFieldDelegate();
    return { std::make_shared<TitleAdapterDelegate>(), m_textFieldDelegate, std::make_shared<TwinActionButtonsAdapterDelegate>(this),
        std::make_shared<TextAdapterDelegate>(), std::make_shared<SpaceAdapterDelegate>(true) };
}

void NumberInputDialogController::viewDidLoad()
{
    BaseBottomDialog::viewDidLoad();
    render();
    // The focus call is deferred so the field's cell can exist; if the adapter or cell is still
    // missing, nothing is focused.
    platform::RunLoop::main().postAfter(platform::seconds(kFocusDelay), platform::guard(*this, [this] {
        auto* adapter = dialogDelegate().adapter();
        if (auto* cell = adapter ? dynamic_cast<TextFieldAdapterDelegateCell*>(adapter->cellForItem("input_field")) : nullptr)
            if (cell->textField)
                cell->textField->becomeFirstResponder();
    }));
}

void NumberInputDialogController::render()
{
    using Style = TextFieldAdapterDelegate::Item::Style;
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TitleAdapterDelegate::Item>("title", dialogTitle.value_or("")) }, "title");
    // The field's text comes from currentValue, so every render writes the parsed number back, or
    // an empty string when there is none.
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TextFieldAdapterDelegate::Item>("input_field",
                              currentValue ? std::to_string(*currentValue) : "", placeholder.value_or(""), Style::number,
                              templateStringId, maxLength()) },
        "goal");
    sections.emplace_back(std::vector<ListItemPtr> {
                              makeItem<TextAdapterDelegate::Item>("note", Fonts::mediumSmallText(), note.value_or(""), std::nullopt,
                                  ColorScheme::textLight(), TextAdapterDelegate::CellBackground::clear(), TextAlignment::Left, 0, 0, false),
                              makeItem<SpaceAdapterDelegate::Item>("note_space2", 16, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false) },
        "note");
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TwinActionButtonsAdapterDelegate::Item>("buttons", localized("common_cancel"),
                              localized("common_save"), ActionFab::Appearance::ClearAccent, ActionFab::Appearance::Accent, true) },
        "button");
    dialogDelegate().setSections(std::move(sections));
}

void NumberInputDialogController::onTextChanged(const std::string&, const std::string& text)
{
    // Whatever parseWholeNumber returns becomes the field's text on the next render.
    currentValue = TextFieldAdapterDelegate::parseWholeNumber(text);
    render();
}

void NumberInputDialogController::save()
{
    // Both bounds must be set, or every value is rejected. Example: min 1, max 100 and current 0
    // shakes the field; 50 passes.
    bool valid = currentValue && minValue && maxValue && *minValue <= *currentValue && *currentValue <= *maxValue;
    if (!valid) {
        auto* adapter = dialogDelegate().adapter();
        if (auto* cell = adapter ? adapter->cellForItem("input_field") : nullptr)
            AnimationUtils::shake(*cell);
        return;
    }
    int64_t value = *currentValue;
    // The deferred action runs only while this dialog exists (the delegate's guard).
    dialogDelegate().dismissWithAction(
        [this, value] {
            // Saving the unchanged value reports nothing. Example: initial 5, saved 5 means no
            // listener call.
            if (initialValue && *initialValue == value)
                return;
            if (onNumberSelectedListener)
                onNumberSelectedListener(value);
        });
}

void NumberInputDialogController::onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item&)
{
    // Touches are disabled before dismissing, so further taps do not reach the sheet while it
    // closes.
    view().setUserInteractionEnabled(false);
    dismiss(true);
}

void NumberInputDialogController::onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item&)
{
    // Save goes through the bounds check and can leave the dialog open.
    save();
}
