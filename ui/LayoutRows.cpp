/*
 * Builds and fills the cells for spacer, loading, image and promotion rows. Constructors set up
 * subviews once. bindItem fills a cell that may have shown an earlier item and then calls
 * setNeedsLayout, so layoutSubviews places subviews from the values just bound. Each Item's
 * isContentTheSame matches only items of exactly its class with an equal id and equal shown
 * fields.
 */
#include "ui/LayoutRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

// Spacer ------------------------------------------------------------------------------------------------

SpaceAdapterDelegateCell::SpaceAdapterDelegateCell()
{
    // Spacers draw no dividers unless their item asks for them, and never highlight on tap.
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
}

SpaceAdapterDelegate::Item::Item(std::string id, double height, BackgroundStyle backgroundStyle, bool hasDividers)
    : ListItem(std::move(id))
    , height(height)
    , backgroundStyle(backgroundStyle)
    , hasDividers(hasDividers)
{
}

bool SpaceAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && height == o->height && backgroundStyle == o->backgroundStyle && hasDividers == o->hasDividers;
}

void SpaceAdapterDelegate::bindItem(SpaceAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.hasDividers = item.hasDividers;
    if (item.hasDividers)
        cell.separatorInset.reset();
    // sizeThatFits reads this, so the row takes exactly item.height.
    cell.height = item.height;
    // BACKGROUND lets the table's background show through. Otherwise the row is filled with the
    // dialog or main foreground colour and may take rounded corners.
    if (item.backgroundStyle == BackgroundStyle::BACKGROUND) {
        cell.setBackgroundColor(ColorScheme::clear());
        cell.supportsRoundedCorners = false;
    } else {
        cell.setBackgroundColor(dialogMode ? dialogForegroundColor() : ColorScheme::mainForeground());
        cell.supportsRoundedCorners = true;
    }
    cell.setNeedsLayout();
}

// Loading -------------------------------------------------------------------------------------------------

LoadingAdapterDelegateCell::LoadingAdapterDelegateCell()
{
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
    // The spinner animates from construction and stays shown because hidesWhenStopped is off.
    // bindItem does nothing, so the cell needs no reset on reuse.
    progressView = contentView().addSubview(std::make_unique<ActivityIndicator>());
    progressView->color = ColorScheme::textLight();
    progressView->hidesWhenStopped = false;
    progressView->startAnimating();
}

void LoadingAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    // Centred in the content view at its own fitting size.
    Size s = progressView->sizeThatFits({});
    progressView->setFrame(Rect::centeredAt(contentView().bounds().center(), s));
}

bool LoadingAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Only the id is compared, as a loading item carries nothing else.
    return o && id == o->id;
}

// Image ---------------------------------------------------------------------------------------------------

ImageAdapterDelegateCell::ImageAdapterDelegateCell()
{
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
    customImageView = contentView().addSubview(std::make_unique<ImageView>());
}

void ImageAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // Centred horizontally, with the top at paddingTopConstraint. With a 375-wide content view and
    // widthConstraint 100, x = 187.5 - 50 = 137.5.
    customImageView->setFrame({ b.midX() - widthConstraint / 2, paddingTopConstraint, widthConstraint, heightConstraint });
}

Size ImageAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Padding above plus image height, with no padding below: topPadding 16 and height 100 give a
    // 116-high row.
    return { size.width, paddingTopConstraint + heightConstraint };
}

ImageAdapterDelegate::Item::Item(std::string id, Image image, std::optional<Color> tintColor, double width, double height,
    double topPadding, ContentMode contentMode, Color backgroundColor)
    : ListItem(std::move(id))
    , image(std::move(image))
    , tintColor(tintColor)
    , width(width)
    , height(height)
    , topPadding(topPadding)
    , contentMode(contentMode)
    , backgroundColor(backgroundColor)
{
}

bool ImageAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Images are compared by their impl pointer, so two Image values that draw the same picture
    // from different impls count as changed and cause a re-bind. cornerRadius is not compared.
    return o && id == o->id && image.impl() == o->image.impl() && tintColor == o->tintColor && width == o->width
        && height == o->height && topPadding == o->topPadding && contentMode == o->contentMode
        && backgroundColor == o->backgroundColor;
}

void ImageAdapterDelegate::bindItem(ImageAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.customImageView->setContentMode(item.contentMode);
    cell.customImageView->setImage(item.image);
    if (item.tintColor)
        cell.customImageView->setTintColor(*item.tintColor);
    // Corner radius and clipping are reset on each bind, so the image is square-cornered whatever
    // the reused view had before.
    cell.customImageView->setCornerRadius(0);
    cell.customImageView->setClipsToBounds(false);
    cell.itemTintColor = item.tintColor;
    cell.widthConstraint = item.width;
    cell.heightConstraint = item.height;
    cell.paddingTopConstraint = item.topPadding;
    cell.setBackgroundColor(item.backgroundColor);
    if (cell.itemTintColor)
        cell.customImageView->setTintColor(*cell.itemTintColor);
    cell.setNeedsLayout();
}

// Promotion -----------------------------------------------------------------------------------------------

AppPromoAdapterDelegateCell::AppPromoAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setCornerRadius(4);
    iconView->setClipsToBounds(true);
    titleView = contentView().addSubview(std::make_unique<Label>());
    titleView->setFont(Fonts::mediumText());
    titleView->setTextColor(ColorScheme::textNormal());
    subtitleView = contentView().addSubview(std::make_unique<Label>());
    subtitleView->setNumberOfLines(2);
    subtitleView->setFont(Fonts::mediumSmallText());
    subtitleView->setTextColor(ColorScheme::textLight());
    hideButton = contentView().addSubview(std::make_unique<Button>());
    hideButton->setImage(Image::named("ic_cancel", 20));
    hideButton->setTintColor(ColorScheme::textLight());
    // The cell owns the button, so the handler may hold the cell.
    hideButton->onTap([this] { onHideButtonClick(); });
}

void AppPromoAdapterDelegateCell::onHideButtonClick()
{
    // A tap does nothing until bindItem has set both a handler and an item.
    if (hideClickListener && item) {
        // Local copies keep the handler and the item alive through the call, even if the call
        // re-binds this cell and replaces both members.
        auto call = hideClickListener;
        auto bound = item;
        call(*bound);
    }
}

void AppPromoAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // The icon is a 48 square at x 16, centred vertically. Text starts at 16 + 48 + 12 = 76.
    constexpr double icon = 48;
    iconView->setFrame({ 16, b.midY() - icon / 2, icon, icon });
    double x = 16 + icon + 12;
    // A right margin of 48 leaves room for the hide button, and 16 when it is hidden. At width 375
    // with the button shown, text width = 375 - 76 - 48 = 251.
    double right = hideButton->isHidden() ? 16 : 16 + 32;
    double width = b.width() - x - right;
    double titleHeight = titleView->sizeThatFits({}).height;
    // The subtitle is measured at the text width, at least 1, so its two lines wrap at the width
    // they are drawn at.
    double subtitleHeight = subtitleView->sizeThatFits({ std::max(1.0, width), 0 }).height;
    // Title and subtitle together are centred vertically in the cell.
    double top = (b.height() - titleHeight - subtitleHeight) / 2;
    titleView->setFrame({ x, top, width, titleHeight });
    subtitleView->setFrame({ x, top + titleHeight, width, subtitleHeight });
    // The 28-square button sits 16 from the right edge and 8 from the top, not centred.
    hideButton->setFrame({ b.width() - 16 - 28, 8, 28, 28 });
}

Size AppPromoAdapterDelegateCell::sizeThatFits(Size size) const
{
    // The row is a fixed 76 high whatever the text; the subtitle is limited to two lines.
    return { size.width, 76 };
}

AppPromoAdapterDelegate::Item::Item(std::string id, std::string title, std::string subtitle, std::string iconName, bool hasHideButton)
    : ListItem(std::move(id))
    , title(std::move(title))
    , subtitle(std::move(subtitle))
    , iconName(std::move(iconName))
    , hasHideButton(hasHideButton)
{
}

bool AppPromoAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && hasHideButton == o->hasHideButton && title == o->title && subtitle == o->subtitle
        && iconName == o->iconName;
}

void AppPromoAdapterDelegate::bindItem(AppPromoAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleView->setText(item.title);
    cell.subtitleView->setText(item.subtitle);
    cell.iconView->setImage(Image::named(item.iconName, 48));
    cell.hideButton->setHidden(!item.hasHideButton);
    // Each bind passes the delegate's current handler and a copy of the item, which
    // onHideButtonClick uses.
    cell.hideClickListener = hideClickListener;
    cell.item = std::make_shared<const Item>(item);
    cell.setNeedsLayout();
}
