/*
 * Lays out and binds the start tab's two row kinds: an entry row with a tinted icon beside a title
 * and optional subtitle, and a categories row with a title over a strip of category icons. Each
 * delegate's bindItem copies an Item's fields into the cell's views and asks for layout.
 * layoutSubviews then places the views, and sizeThatFits computes the height from the same
 * measurements, so the two must keep the same insets. isContentTheSame compares every field an
 * Item carries and returns false for an item of another class.
 */
#include "shell/StartMenuRows.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

namespace {
// Icon side, and the least space above and below the text. The entry row's 16-point side insets
// and 14-point icon gap are written inline in both the layout code and the size code.
constexpr double kIcon = 28;
constexpr double kPadding = 14;

// A row in the middle of its section keeps square corners, also when its height changes after the
// table placed it.
void keepMiddleRowSquare(View& cell)
{
    // Only a cell that does not clip to its bounds is reset to square; a clipping cell keeps its
    // radius. The layouts call this after the base layout, so it replaces any radius that layout
    // set on such a cell.
    if (!cell.clipsToBounds())
        cell.setCornerRadius(0);
}

// A hidden or empty label measures 0, so a missing subtitle adds no height; any other label is
// measured at the given width with a height limit far beyond any row.
double fittedHeight(const Label& label, double width)
{
    if (label.isHidden() || label.text().empty())
        return 0;
    return label.sizeThatFits({ width, 10000 }).height;
}
} // namespace

StartMenuItemAdapterDelegateCell::StartMenuItemAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    // Subviews are owned by the content view; the cell keeps raw pointers to them for binding and
    // layout.
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setContentMode(ContentMode::ScaleAspectFit);
    titleView = contentView().addSubview(std::make_unique<Label>());
    titleView->setTextColor(ColorScheme::textNormal());
    titleView->setFont(Fonts::mediumText());
    titleView->setNumberOfLines(0);
    // The subtitle's font is set in bindItem each time a subtitle is shown.
    subtitleView = contentView().addSubview(std::make_unique<Label>());
    subtitleView->setTextColor(ColorScheme::textLight());
    subtitleView->setNumberOfLines(0);
}

void StartMenuItemAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    keepMiddleRowSquare(*this);
    // Text starts after the 16-point inset, the icon and a 14-point gap (16 + 28 + 14 = 58), and
    // another 16 is kept free on the right.
    const double x = 16 + kIcon + 14;
    const double width = contentView().bounds().width() - x - 16;
    const double title = fittedHeight(*titleView, width);
    const double subtitle = fittedHeight(*subtitleView, width);
    const double total = title + titleToSubtitle + subtitle;
    // The text block is centred vertically but never starts above kPadding. With content height
    // 80, title 20, gap 4 and subtitle 16, total is 40 and top is max(14, 20) = 20.
    const double top = std::max(kPadding, (contentView().bounds().height() - total) / 2);
    titleView->setFrame({ x, top, width, title });
    subtitleView->setFrame({ x, top + title + titleToSubtitle, width, subtitle });
    // The icon is centred on the content height, apart from where the text sits.
    iconView->setFrame({ 16, contentView().bounds().height() / 2 - kIcon / 2, kIcon, kIcon });
}

Size StartMenuItemAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Same text width as layoutSubviews; if either changes, the other must follow, or text is
    // measured at a width it is not drawn at.
    const double width = size.width - (16 + kIcon + 14) - 16;
    const double text = fittedHeight(*titleView, width) + titleToSubtitle + fittedHeight(*subtitleView, width);
    // Measures whatever text the last bindItem set. The row fits the taller of text and icon, plus
    // padding above and below: a 20-point title with no subtitle gives max(20, 28) + 28 = 56.
    return { size.width, std::max(text, kIcon) + 2 * kPadding };
}

StartMenuItemAdapterDelegate::Item::Item(std::string id, std::string iconName, Color iconTint, std::string title,
    std::optional<std::string> subtitle, std::optional<std::string> accessibilityIdentifier)
    : ListItem(std::move(id))
    , iconName(std::move(iconName))
    , iconTint(iconTint)
    , title(std::move(title))
    , subtitle(std::move(subtitle))
    , accessibilityIdentifier(std::move(accessibilityIdentifier))
{
}

bool StartMenuItemAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // Null when other is not an entry-row Item, which makes the two rows differ.
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && iconName == o->iconName && iconTint == o->iconTint && title == o->title
        && subtitle == o->subtitle && accessibilityIdentifier == o->accessibilityIdentifier;
}

void StartMenuItemAdapterDelegate::bindItem(StartMenuItemAdapterDelegateCell& cell, const Item& item, bool)
{
    // Template rendering draws the image in iconTint rather than in its own colours.
    cell.iconView->setImage(Image::named(item.iconName, kIcon).withRenderingMode(RenderingMode::Template));
    cell.iconView->setTintColor(item.iconTint);
    cell.titleView->setText(item.title);
    // A subtitle gets a 4-point gap under the title. Without one, the label is emptied and hidden
    // and the gap is set to 0, so neither the label nor the gap adds height.
    if (item.subtitle) {
        cell.subtitleView->setText(*item.subtitle);
        cell.subtitleView->setHidden(false);
        cell.subtitleView->setFont(Fonts::mediumSmallText());
        cell.titleToSubtitle = 4;
    } else {
        cell.subtitleView->setText("");
        cell.subtitleView->setHidden(true);
        cell.titleToSubtitle = 0;
    }
    // An absent identifier sets an empty one rather than keeping the identifier the cell had
    // before.
    cell.setAccessibilityIdentifier(item.accessibilityIdentifier.value_or(""));
    // Frames depend on the new texts and gap, so layout must run again.
    cell.setNeedsLayout();
}

StartMenuSelectedCategoriesAdapterDelegateCell::StartMenuSelectedCategoriesAdapterDelegateCell()
{
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    titleView = contentView().addSubview(std::make_unique<Label>());
    titleView->setTextColor(ColorScheme::textNormal());
    titleView->setFont(Fonts::mediumText());
    categoriesIconsContainer = contentView().addSubview(std::make_unique<View>());
    categoriesIconsContainer->setBackgroundColor(Color());
    // Clipping cuts off icons beyond the row's width; gradientView covers the last 48 points of
    // the strip.
    categoriesIconsContainer->setClipsToBounds(true);
    gradientView = contentView().addSubview(std::make_unique<View>());
    gradientView->setBackgroundColor(ColorScheme::mainForeground());
    gradientView->setUserInteractionEnabled(false);
}

void StartMenuSelectedCategoriesAdapterDelegateCell::placeIcons(const std::vector<std::string>& iconNames)
{
    // Removes the icons of any earlier bound item before adding the new ones.
    while (!categoriesIconsContainer->subviews().empty())
        categoriesIconsContainer->subviews().back()->removeFromSuperview();
    // Icons take the container's height once it has been laid out; before that the height is 0 and
    // kIconsHeight (30) is used.
    const double h = categoriesIconsContainer->bounds().height() > 0 ? categoriesIconsContainer->bounds().height() : kIconsHeight;
    for (size_t i = 0; i < iconNames.size(); ++i) {
        auto icon = std::make_unique<ImageView>();
        // An empty name gives a plain filled square in place of an image.
        if (!iconNames[i].empty())
            icon->setImage(Image::named(iconNames[i], h));
        else
            icon->setBackgroundColor(ColorScheme::mainForegroundInner());
        icon->setCornerRadius(6);
        icon->setContentMode(ContentMode::ScaleAspectFit);
        // Square icons side by side; an empty square keeps a small gap to the next one.
        icon->setFrame({ double(i) * h + 2, 2, h - 4, h - 4 });
        categoriesIconsContainer->addSubview(std::move(icon));
    }
    // The width the icons span; layoutSubviews uses it to decide whether the cover at the right
    // edge shows. Five icons at height 30 span 150.
    iconsTotalWidth = double(iconNames.size()) * h;
    setNeedsLayout();
}

void StartMenuSelectedCategoriesAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    keepMiddleRowSquare(*this);
    // Title and icon strip share the width inside 16-point insets on both sides.
    const double width = contentView().bounds().width() - 32;
    const double title = fittedHeight(*titleView, width);
    titleView->setFrame({ 16, kPadding, width, title });
    categoriesIconsContainer->setFrame({ 16, kPadding + title + 8, width, kIconsHeight });
    gradientView->setFrame({ 16 + width - 48, kPadding + title + 8, 48, kIconsHeight });
    // The container's bounds already have the new width here. The cover shows only once the icons
    // come within 12 points of the right edge: with width 300, 9 icons (270 < 288) leave it
    // hidden, and 10 icons (300) show it.
    gradientView->setHidden(iconsTotalWidth < categoriesIconsContainer->bounds().width() - 12);
}

Size StartMenuSelectedCategoriesAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Mirrors layoutSubviews: padding, title, 8-point gap, 30-point icon strip, padding. A
    // 20-point title gives 14 + 20 + 8 + 30 + 14 = 86.
    return { size.width, kPadding + fittedHeight(*titleView, size.width - 32) + 8 + kIconsHeight + kPadding };
}

StartMenuSelectedCategoriesAdapterDelegate::Item::Item(std::string id, std::string title, std::vector<std::string> categoriesIconNames)
    : ListItem(std::move(id))
    , title(std::move(title))
    , categoriesIconNames(std::move(categoriesIconNames))
{
}

bool StartMenuSelectedCategoriesAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && categoriesIconNames == o->categoriesIconNames;
}

void StartMenuSelectedCategoriesAdapterDelegate::bindItem(StartMenuSelectedCategoriesAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.titleView->setText(item.title);
    // Title first, then the icons, which ask for layout themselves.
    cell.placeIcons(item.categoriesIconNames);
}
