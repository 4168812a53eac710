/*
 * Builds, lays out and binds two kinds of picker rows. Each cell's constructor adds its subviews
 * to the content view and keeps non-owning pointers to them. For the text option, layoutSubviews
 * and sizeThatFits subtract the same widths, so the measured height matches the laid-out labels.
 * bindItem copies an item's fields into these views and then replaces the constructor's background
 * colours with the dialog colours. isContentTheSame compares every item field, so the adapter's
 * diff notices any change.
 */
#include "ui/OptionRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

namespace {

// Side of the check mark in points; both layouts reserve this width on the right.
constexpr double kCheckSize = 24;

std::unique_ptr<ImageView> makeCheckMark()
{
    auto check = std::make_unique<ImageView>(Image::named("ic_check", kCheckSize));
    check->setTintColor(ColorScheme::mainAccent());
    check->setContentMode(ContentMode::Center);
    return check;
}

// A template because the two cell classes share no base that declares these members.
template <class CellT>
void applyOptionColors(CellT& cell)
{
    cell.selectedBackgroundColor = dialogPressedColor();
    cell.setBackgroundColor(dialogForegroundColor());
}

} // namespace

// Text option ------------------------------------------------------------------------------------------

SelectionOptionAdapterDelegateCell::SelectionOptionAdapterDelegateCell()
{
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setNumberOfLines(0);
    titleLabel->setFont(Fonts::mediumText());
    titleLabel->setTextColor(ColorScheme::textNormal());
    subtitleLabel = contentView().addSubview(std::make_unique<Label>());
    subtitleLabel->setNumberOfLines(0);
    subtitleLabel->setFont(Fonts::mediumText());
    subtitleLabel->setTextColor(ColorScheme::textLight());
    checkImageView = contentView().addSubview(makeCheckMark());
}

void SelectionOptionAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // Label width is the content width minus 16 left padding, 16 right padding, the 24-point check
    // mark and an 8-point gap. Example: 375 − 64 = 311.
    double width = b.width() - 16 - 16 - kCheckSize - 8;
    // The floor of 1 keeps the measuring width positive when the bounds are still zero or narrower
    // than the padding.
    double titleHeight = titleLabel->sizeThatFits({ std::max(1.0, width), 0 }).height;
    // A hidden subtitle adds no height, so the title is centred on its own.
    double subtitleHeight = subtitleLabel->isHidden() ? 0 : subtitleLabel->sizeThatFits({ std::max(1.0, width), 0 }).height;
    // Centres the title and subtitle as one block; text taller than the cell gives a negative top.
    double top = (b.height() - titleHeight - subtitleHeight) / 2;
    titleLabel->setFrame({ 16, top, width, titleHeight });
    subtitleLabel->setFrame({ 16, top + titleHeight, width, subtitleHeight });
    // The check mark sits at the right edge, vertically centred whatever the text height.
    checkImageView->setFrame({ b.width() - 16 - kCheckSize, b.midY() - kCheckSize / 2, kCheckSize, kCheckSize });
}

Size SelectionOptionAdapterDelegateCell::sizeThatFits(Size size) const
{
    double width = std::max(1.0, size.width - 16 - 16 - kCheckSize - 8);
    double height = titleLabel->sizeThatFits({ width, 0 }).height
        + (subtitleLabel->isHidden() ? 0 : subtitleLabel->sizeThatFits({ width, 0 }).height);
    // Adds 12 points above and below, with a minimum of 48. Example: a 20-point title with no
    // subtitle gives 44, which becomes 48.
    return { size.width, std::max(48.0, height + 24) };
}

SelectionOptionAdapterDelegate::Item::Item(std::string id, std::string title, std::optional<std::string> subtitle, bool checked)
    : ListItem(std::move(id))
    , title(std::move(title))
    , subtitle(std::move(subtitle))
    , checked(checked)
{
}

bool SelectionOptionAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // A different item class gives null here, and the comparison is then false.
    return o && id == o->id && title == o->title && subtitle == o->subtitle && checked == o->checked;
}

void SelectionOptionAdapterDelegate::bindItem(SelectionOptionAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleLabel->setText(item.title);
    cell.subtitleLabel->setText(item.subtitle.value_or(""));
    // The hidden flag matters for layout, which reads isHidden to size and centre the labels.
    cell.subtitleLabel->setHidden(!item.subtitle);
    cell.checkImageView->setHidden(!item.checked);
    applyOptionColors(cell);
    // Needed because the subtitle's presence and text change the label heights and frames.
    cell.setNeedsLayout();
}

// Large option -----------------------------------------------------------------------------------------

LargeSelectionOptionAdapterDelegateCell::LargeSelectionOptionAdapterDelegateCell()
{
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setContentMode(ContentMode::ScaleAspectFit);
    titleLabel = contentView().addSubview(std::make_unique<Label>());
    titleLabel->setFont(Fonts::mediumText());
    titleLabel->setTextColor(ColorScheme::textNormal());
    checkImage = contentView().addSubview(makeCheckMark());
}

void LargeSelectionOptionAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    constexpr double icon = 32;
    iconView->setFrame({ 16, b.midY() - icon / 2, icon, icon });
    // Width example: 375 − (16 + 32 + 16) − 24 − 24 = 263; the label spans the full height so its
    // text is vertically centred.
    titleLabel->setFrame({ 16 + icon + 16, 0, b.width() - 16 - icon - 16 - kCheckSize - 24, b.height() });
    checkImage->setFrame({ b.width() - 16 - kCheckSize, b.midY() - kCheckSize / 2, kCheckSize, kCheckSize });
}

Size LargeSelectionOptionAdapterDelegateCell::sizeThatFits(Size size) const
{
    // The height is fixed at 60 whatever the title length.
    return { size.width, 60 };
}

LargeSelectionOptionAdapterDelegate::Item::Item(std::string id, std::string title, std::string iconName, bool selected)
    : ListItem(std::move(id))
    , title(std::move(title))
    , iconName(std::move(iconName))
    , selected(selected)
{
}

bool LargeSelectionOptionAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && iconName == o->iconName && selected == o->selected;
}

void LargeSelectionOptionAdapterDelegate::bindItem(LargeSelectionOptionAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleLabel->setText(item.title);
    // The icon is loaded at 32 points, matching the icon frame in layoutSubviews.
    cell.iconView->setImage(Image::named(item.iconName, 32));
    cell.checkImage->setHidden(!item.selected);
    // Without setNeedsLayout here, because this cell's frames do not depend on item content.
    applyOptionColors(cell);
}
