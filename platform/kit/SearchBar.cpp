/*
 * Lays out a rounded text field with a Cancel button beside it and turns their events into the
 * bar's own callbacks. The field's edit, begin and return handlers forward to onTextChanged,
 * onEditingBegan and onSearchButton, and the button's tap forwards to onCancel. Showing the button
 * marks layout, and layoutSubviews narrows the field to make room.
 */
#include "platform/kit/SearchBar.h"

#include "platform/kit/Button.h"
#include "platform/kit/TextField.h"

#include <algorithm>

namespace platform::kit {

namespace {
constexpr double kSideInset = 16;
constexpr double kFieldHeight = 36;
} // namespace

SearchBar::SearchBar()
{
    auto field = std::make_unique<TextField>();
    field->hasRoundedBorder = true;
    field->clearButtonMode = ClearButtonMode::WhileEditing;
    field->returnKeyType = ReturnKeyType::Search;
    field->setAccessibilityIdentifier("search_bar_field");
    // The bar owns the field, and the field owns these handlers.
    field->onEditingChanged = [this](TextInput& input) {
        if (onTextChanged)
            onTextChanged(input.text());
    };
    field->onEditingBegan = [this](TextInput&) {
        if (onEditingBegan)
            onEditingBegan();
    };
    field->onReturn = [this](TextInput& input) {
        // Editing ends first, so the field is no longer first responder when onSearchButton runs.
        input.resignFirstResponder();
        if (onSearchButton)
            onSearchButton();
    };
    m_field = addSubview(std::move(field));

    auto cancel = std::make_unique<Button>("Cancel");
    cancel->setAccessibilityIdentifier("search_bar_cancel");
    // Hidden until setShowsCancelButton(true); layoutSubviews gives it room only when shown.
    cancel->setHidden(true);
    // The bar owns the button, and the button owns this handler.
    cancel->onTap([this] {
        if (onCancel)
            onCancel();
    });
    m_cancel = addSubview(std::move(cancel));
}

const std::string& SearchBar::text() const { return m_field->text(); }

void SearchBar::setText(std::string text) { m_field->setText(std::move(text)); }

void SearchBar::setPlaceholder(std::string placeholder) { m_field->setPlaceholder(std::move(placeholder)); }

void SearchBar::setShowsCancelButton(bool shows)
{
    m_cancel->setHidden(!shows);
    setNeedsLayout();
}

bool SearchBar::showsCancelButton() const { return !m_cancel->isHidden(); }

void SearchBar::layoutSubviews()
{
    const Rect b = bounds();
    double right = b.width() - kSideInset;
    if (!m_cancel->isHidden()) {
        const Size s = m_cancel->sizeThatFits({});
        const double w = std::max(s.width, 44.0);
        // With bounds 375×52 and a button that fits 60 wide, the button takes x 299–359, leaving
        // `right` at 291 after the 8-point gap.
        m_cancel->setFrame({ right - w, 0, w, b.height() });
        right -= w + 8;
    }
    const double y = std::max(0.0, (b.height() - kFieldHeight) / 2);
    // The field is centred at 36 high; in that example it starts at x 16 and y 8 with width 275.
    // Its width never goes negative in a narrow bar.
    m_field->setFrame({ kSideInset, y, std::max(0.0, right - kSideInset), kFieldHeight });
}

} // namespace platform::kit
