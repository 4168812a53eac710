/*
 * Builds, binds and lays out the row cell for one word field of the package import. The
 * constructor adds four labels to the content view. bindItem sets their texts, colours and
 * visibility, then asks for a layout. layoutSubviews puts the word field label and the value in a
 * left column, and the title and chosen note field name in a right column. sizeThatFits gives the
 * row height from a similar column split.
 */
#include "transfer/ApkgFieldPickerAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/Label.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kMargin = 16;
constexpr double kGap = 4;

} // namespace

ApkgFieldPickerAdapterDelegateCell::ApkgFieldPickerAdapterDelegateCell()
{
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
    wordFieldNameLabel = contentView().addSubview(std::make_unique<Label>());
    wordFieldNameLabel->setFont(Fonts::mediumSmallText());
    wordFieldNameLabel->setTextColor(ColorScheme::textLight());
    apkgFieldTitleLabel = contentView().addSubview(std::make_unique<Label>());
    apkgFieldTitleLabel->setFont(Fonts::mediumSmallText());
    apkgFieldTitleLabel->setTextColor(ColorScheme::textLight());
    apkgFieldTitleLabel->setTextAlignment(TextAlignment::Right);
    fieldValueLabel = contentView().addSubview(std::make_unique<Label>());
    fieldValueLabel->setFont(Fonts::mediumText());
    fieldValueLabel->setNumberOfLines(0);
    apkgFieldNameLabel = contentView().addSubview(std::make_unique<Label>());
    apkgFieldNameLabel->setFont(Fonts::mediumText());
    apkgFieldNameLabel->setTextColor(ColorScheme::mainAccent());
    apkgFieldNameLabel->setTextAlignment(TextAlignment::Right);
}

void ApkgFieldPickerAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // Inner width between the margins, kept at 1 or more so a zero-width bounds still gives every
    // label a positive width to measure against.
    const double inner = std::max(1.0, b.width() - 2 * kMargin);
    // The right column fits the wider of its two labels but takes at most 40% of the inner width:
    // a 343-wide row gives inner 311, so right is capped at 124.4.
    const double right = std::min(inner * 0.4, std::max(apkgFieldNameLabel->sizeThatFits({ inner, 0 }).width,
                                                   apkgFieldTitleLabel->sizeThatFits({ inner, 0 }).width));
    // The 8-point gap between the columns is kept only when the right column has any width at all.
    const double left = std::max(1.0, inner - right - (right > 0 ? 8 : 0));
    const double top = 10;
    const double labelHeight = wordFieldNameLabel->sizeThatFits({ left, 0 }).height;
    wordFieldNameLabel->setFrame({ kMargin, top, left, labelHeight });
    const double valueHeight = fieldValueLabel->sizeThatFits({ left, 0 }).height;
    // The value sits kGap under the word field label; setNumberOfLines(0) in the constructor lets
    // it wrap to any height.
    fieldValueLabel->setFrame({ kMargin, top + labelHeight + kGap, left, valueHeight });
    // The right column lines its title up with the word field label and the field name with the
    // value, both ending kMargin from the right edge.
    apkgFieldTitleLabel->setFrame({ b.width() - kMargin - right, top, right, apkgFieldTitleLabel->sizeThatFits({ right, 0 }).height });
    apkgFieldNameLabel->setFrame({ b.width() - kMargin - right, top + labelHeight + kGap, right,
        apkgFieldNameLabel->sizeThatFits({ right, 0 }).height });
}

Size ApkgFieldPickerAdapterDelegateCell::sizeThatFits(Size size) const
{
    const double inner = std::max(1.0, size.width - 2 * kMargin);
    const double right = std::min(inner * 0.4, apkgFieldNameLabel->sizeThatFits({ inner, 0 }).width);
    const double left = std::max(1.0, inner - right - 8);
    // The height is the word field label, the gap, and the taller of the value and the chosen
    // field name: 18 + 4 + max(40, 20) = 62.
    const double height = wordFieldNameLabel->sizeThatFits({ left, 0 }).height + kGap
        + std::max(fieldValueLabel->sizeThatFits({ left, 0 }).height, apkgFieldNameLabel->sizeThatFits({ right, 0 }).height);
    // 10 points go above and below, and a row is never shorter than 56: 62 + 20 gives 82.
    return { size.width, std::max(56.0, height + 20) };
}

ApkgFieldPickerAdapterDelegate::Item::Item(std::string id, std::string fieldValue, std::string apkgFieldName, std::string wordFieldName, bool isOptional)
    : ListItem(std::move(id))
    , fieldValue(std::move(fieldValue))
    , apkgFieldName(std::move(apkgFieldName))
    , wordFieldName(std::move(wordFieldName))
    , isOptional(isOptional)
    , apkgFieldTitle(localized("import_apkg_field"))
{
}

// Every field counts, the localized title included, so the table rebinds a row whenever any shown
// text or the optional flag differs; an item of another class is never the same.
bool ApkgFieldPickerAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && fieldValue == o->fieldValue && wordFieldName == o->wordFieldName && apkgFieldName == o->apkgFieldName
        && isOptional == o->isOptional && apkgFieldTitle == o->apkgFieldTitle;
}

void ApkgFieldPickerAdapterDelegate::bindItem(ApkgFieldPickerAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.apkgFieldNameLabel->setText(item.apkgFieldName);
    cell.apkgFieldTitleLabel->setText(item.apkgFieldTitle);
    // With no field chosen the title is hidden and the value is drawn in textLight, so the row
    // reads as unset.
    cell.apkgFieldTitleLabel->setHidden(item.apkgFieldName.empty());
    cell.wordFieldNameLabel->setText(item.wordFieldName);
    cell.fieldValueLabel->setText(item.fieldValue);
    cell.fieldValueLabel->setTextColor(item.apkgFieldName.empty() ? ColorScheme::textLight() : ColorScheme::textNormal());
    // The new texts change label widths, so the column split has to be worked out again.
    cell.setNeedsLayout();
}
