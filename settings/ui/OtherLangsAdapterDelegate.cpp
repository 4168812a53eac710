/*
 * Lays out and binds a course row: a 32-point flag at the left margin, then a title and subtitle
 * stacked with a 2-point gap and centred vertically in the remaining width. sizeThatFits measures
 * the same labels at the same width, so the row height agrees with layoutSubviews, with a 64-point
 * minimum. Item comparison decides whether a row is rebound, and it compares the flag by image
 * name rather than by image.
 */
#include "settings/ui/OtherLangsAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"

using namespace platform::kit;

namespace {
constexpr double kFlagSize = 32;
constexpr double kMargin = 16;
}

OtherLangsAdapterDelegateCell::OtherLangsAdapterDelegateCell()
{
    flagImage = contentView().addSubview(std::make_unique<ImageView>());
    languageTitle = contentView().addSubview(std::make_unique<Label>());
    languageTitle->setFont(Fonts::mediumText());
    languageTitle->setTextColor(ColorScheme::textNormal());
    languageSubtitle = contentView().addSubview(std::make_unique<Label>());
    languageSubtitle->setFont(Fonts::mediumSmallText());
    languageSubtitle->setTextColor(ColorScheme::textLight());
    setBackgroundColor(ColorScheme::mainForeground());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
}

void OtherLangsAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // The flag is centred vertically whatever the row height.
    flagImage->setFrame({ kMargin, (b.height() - kFlagSize) / 2, kFlagSize, kFlagSize });
    const double left = kMargin * 2 + kFlagSize;
    // Clamped at zero so a narrow cell never gives the labels a negative width. Example: a content
    // width of 320 gives left 64 and width 320 − 64 − 16 = 240.
    const double width = std::max(0.0, b.width() - left - kMargin);
    const double titleHeight = languageTitle->sizeThatFits({ width, 0 }).height;
    const double subtitleHeight = languageSubtitle->sizeThatFits({ width, 0 }).height;
    // Centres the title, gap and subtitle as one block. If the labels are taller than the cell,
    // top goes negative.
    const double top = (b.height() - titleHeight - 2 - subtitleHeight) / 2;
    languageTitle->setFrame({ left, top, width, titleHeight });
    languageSubtitle->setFrame({ left, top + titleHeight + 2, width, subtitleHeight });
}

Size OtherLangsAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Takes off the same 80 points (three margins plus the flag) as layoutSubviews, so a width of
    // 320 again leaves 240.
    const double width = std::max(0.0, size.width - kMargin * 3 - kFlagSize);
    const double text = languageTitle->sizeThatFits({ width, 0 }).height + 2 + languageSubtitle->sizeThatFits({ width, 0 }).height;
    // Adds 20 points of padding with a floor of 64. Example: labels of 20 and 16 give 38 + 20 =
    // 58, which is raised to 64.
    return { size.width, std::max(64.0, text + 20) };
}

OtherLangsAdapterDelegate::Item::Item(std::string id, std::string title, std::string subtitle, std::optional<Image> flag, std::string flagName,
    std::any payload)
    : ListItem(std::move(id))
    , title(std::move(title))
    , subtitle(std::move(subtitle))
    , flag(std::move(flag))
    , flagName(std::move(flagName))
    , payload(std::move(payload))
{
}

bool OtherLangsAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // payload is not compared, so changes carried only there do not rebind the row. flagName
    // counts only when this row has a flag, because a row without one gets an empty name.
    return o && id == o->id && title == o->title && subtitle == o->subtitle && flag.has_value() == o->flag.has_value()
        && (!flag || flagName == o->flagName);
}

void OtherLangsAdapterDelegate::bindItem(OtherLangsAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.languageTitle->setText(item.title);
    cell.languageSubtitle->setText(item.subtitle);
    // A row without a flag gets an empty Image, which clears any flag set earlier on this cell.
    cell.flagImage->setImage(item.flag.value_or(Image()));
    // New text can change the label heights, so the frames are recomputed.
    cell.setNeedsLayout();
}
