/*
 * Builds the rows of the word-status dialog and fills them from items. The cell's constructor adds
 * a rounded colour square, a title label and a check box. layoutSubviews places them at fixed
 * offsets in a 52-point row. applyColors chooses the backgrounds from dialogMode and the key
 * window's style, and bindItem sets a row's text, check state and square colour. bindItem also
 * switches each cell to dialog colours on its first bind.
 */
#include "study/WordStatusSelectionAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/Label.h"
#include "platform/kit/Window.h"

#include <algorithm>

using namespace platform::kit;

namespace {

bool isDarkAppearance()
{
    auto* window = Window::keyWindow();
    // Without a key window the light colours are used.
    return window && window->effectiveUserInterfaceStyle() == UserInterfaceStyle::Dark;
}

} // namespace

WordStatusSelectionAdapterDelegateCell::WordStatusSelectionAdapterDelegateCell()
{
    auto square = std::make_unique<View>();
    square->setCornerRadius(4);
    square->setClipsToBounds(true);
    squareView = contentView().addSubview(std::move(square));
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setFont(Fonts::mediumText());
    titleLabel->setTextColor(ColorScheme::textNormal());
    checkBox = contentView().addSubview(std::make_unique<CheckBox>());
    // The check box takes no touches, so a tap reaches the row.
    checkBox->setUserInteractionEnabled(false);
    applyColors();
}

void WordStatusSelectionAdapterDelegateCell::applyColors()
{
    const bool dark = isDarkAppearance();
    if (dialogMode) {
        setBackgroundColor(dark ? ColorScheme::mainForeForeground() : ColorScheme::mainForeground());
        // selectedBackgroundColor is only stored here for the row's pressed look.
        selectedBackgroundColor = dark ? ColorScheme::mainForeForegroundPressed() : ColorScheme::mainForegroundPressed();
    } else {
        setBackgroundColor(ColorScheme::mainForeground());
        selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    }
    checkBox->setTintColor(ColorScheme::mainAccent());
}

void WordStatusSelectionAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    constexpr double square = 16;
    constexpr double box = 24;
    squareView->setFrame({ 16, b.midY() - square / 2, square, square });
    // The label spans from x 44 to the check box; at width 375 it is 375 - 44 - 24 - 32 = 275
    // wide, and it is clamped at 0 on narrow rows.
    titleLabel->setFrame({ 44, 0, std::max(0.0, b.width() - 44 - box - 32), b.height() });
    // The check box keeps a 16-point right margin; at width 375 it sits at x 335.
    checkBox->setFrame({ b.width() - 16 - box, b.midY() - box / 2, box, box });
}

// Fixed height, whatever the title length.
Size WordStatusSelectionAdapterDelegateCell::sizeThatFits(Size size) const { return { size.width, 52 }; }

WordStatusSelectionAdapterDelegate::Item::Item(std::string id, std::optional<std::string> title, bool selected, std::string squareColorName,
    WordStatus status)
    : ListItem(std::move(id))
    , title(std::move(title))
    , selected(selected)
    , squareColorName(std::move(squareColorName))
    , status(status)
{
}

bool WordStatusSelectionAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Another item class is never the same content; otherwise every bound field is compared.
    return o && o->title == title && o->selected == selected && o->squareColorName == squareColorName && o->status == status;
}

void WordStatusSelectionAdapterDelegate::bindItem(WordStatusSelectionAdapterDelegateCell& cell, const Item& item, bool isUpdate)
{
    cell.titleLabel->setText(item.title.value_or(""));
    cell.checkBox->setState(item.selected ? CheckState::On : CheckState::Off, isUpdate);
    cell.squareView->setBackgroundColor(ColorScheme::lookup(item.squareColorName));
    // Done once per cell, so reused cells keep the dialog colours without recomputing them.
    if (!cell.dialogMode) {
        cell.dialogMode = true;
        cell.applyColors();
    }
    cell.setNeedsLayout();
}
