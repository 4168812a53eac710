/*
 * Draws one row of a category list. The cell lays out its icon, title, word count, right text,
 * check box and nested stripe by hand, and CategoryAdapterDelegate fills it from an Item. Item
 * copies its fields at construction and works out the word-count text once. isContentTheSame
 * compares every shown field but not the payload. bindItem sets what is hidden, the texts, the
 * selection state and rightTextToEdgePadding, then asks for layout. layoutSubviews and
 * sizeThatFits read those values, so a row should be bound before it is laid out.
 */
#include "categories/CategoryAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "persistence/Category.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "ui/ButtonRows.h"

#include <algorithm>

using namespace platform::kit;

namespace {
constexpr double kMargin = 16;
constexpr double kGap = 12;
constexpr double kCheckBoxSize = 24;
constexpr double kNestedWidth = 4;
}

CategoryAdapterDelegateCell::CategoryAdapterDelegateCell()
    : CustomizedTableViewCell("CategoryAdapterDelegate")
{
    // Tablets get 16 points of padding above and below, phones 8.
    const bool tablet = isTabletDevice();
    paddingTop = tablet ? 16 : 8;
    paddingBottom = tablet ? 16 : 8;
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setContentMode(ContentMode::ScaleAspectFit);
    titleView = contentView().addSubview(std::make_unique<Label>());
    titleView->setFont(Fonts::mediumText());
    titleView->setNumberOfLines(1);
    wordsCountView = contentView().addSubview(std::make_unique<Label>());
    wordsCountView->setFont(Fonts::mediumSmallText());
    rightText = contentView().addSubview(std::make_unique<Label>());
    rightText->setFont(Fonts::mediumText());
    rightText->setTextAlignment(TextAlignment::Right);
    checkBox = contentView().addSubview(std::make_unique<CheckBox>());
    // The row is the touch target: a tap on the box reaches the row and toggles it once.
    checkBox->setUserInteractionEnabled(false);
    nestedIndicator = contentView().addSubview(std::make_unique<View>());
    // The stripe stays hidden until bindItem shows it for a nested item.
    nestedIndicator->setHidden(true);
    applyColors();
}

void CategoryAdapterDelegateCell::applyColors()
{
    // Colors are read from the scheme on each call, so a change of appearance style picks up the
    // new ones.
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
    titleView->setTextColor(ColorScheme::textNormal());
    wordsCountView->setTextColor(ColorScheme::textLight());
    rightText->setTextColor(ColorScheme::textLight());
    nestedIndicator->setBackgroundColor(ColorScheme::divider());
    checkBox->setTintColor(ColorScheme::mainAccent());
}

void CategoryAdapterDelegateCell::userInterfaceStyleDidChange()
{
    CustomizedTableViewCell::userInterfaceStyleDidChange();
    applyColors();
}

void CategoryAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    nestedIndicator->setFrame({ 0, 0, kNestedWidth, b.height() });
    double left = kMargin;
    // Without an icon the text starts at the 16-point margin; with one, it starts at 16 +
    // kIconSize + 12.
    if (!iconView->isHidden()) {
        iconView->setFrame({ left, (b.height() - kIconSize) / 2, kIconSize, kIconSize });
        left += kIconSize + kGap;
    }
    // The box is placed at the right edge even when hidden. rightTextToEdgePadding, set while
    // binding, keeps the right text clear of it.
    checkBox->setFrame({ b.width() - kMargin - kCheckBoxSize, (b.height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize });
    const double rightEdge = b.width() - rightTextToEdgePadding;
    // The right text is at most a third of the row wide, so a 300-point row caps it at 100. An
    // empty text takes neither width nor gap.
    const double rightWidth = rightText->text().empty() ? 0 : std::min(rightText->sizeThatFits({ b.width(), 0 }).width, b.width() / 3);
    rightText->setFrame({ rightEdge - rightWidth, 0, rightWidth, b.height() });
    const double textRight = rightEdge - (rightWidth > 0 ? rightWidth + kGap : 0);
    // Clamped at zero so a very narrow row gives the labels no negative width.
    const double width = std::max(0.0, textRight - left);
    const double titleHeight = titleView->sizeThatFits({ width, 0 }).height;
    const double countHeight = wordsCountView->isHidden() ? 0 : wordsCountView->sizeThatFits({ width, 0 }).height;
    // Title and count are centered together as one block; a hidden count adds no height.
    const double top = (b.height() - titleHeight - countHeight) / 2;
    titleView->setFrame({ left, top, width, titleHeight });
    wordsCountView->setFrame({ left, top + titleHeight, width, countHeight });
}

Size CategoryAdapterDelegateCell::sizeThatFits(Size size) const
{
    // The height estimate always reserves an icon and takes no width off for the right text.
    const double width = std::max(0.0, size.width - kMargin - kIconSize - kGap - rightTextToEdgePadding);
    const double text = titleView->sizeThatFits({ width, 0 }).height
        + (wordsCountView->isHidden() ? 0 : wordsCountView->sizeThatFits({ width, 0 }).height);
    // The row is at least one icon tall. On a phone, a text block taller than the icon gives its
    // height plus 8 + 8 + 8.
    return { size.width, std::max(kIconSize, text) + paddingTop + paddingBottom + 8 };
}

CategoryAdapterDelegate::Item::Item(std::string id, Fields fields)
    : ListItem(std::move(id))
    , title(std::move(fields.title))
    , wordsCount(fields.wordsCount)
    , wordsCountText(CategoryAdapterDelegate::wordsCountText(fields.wordsCount))
    , iconName(std::move(fields.iconName))
    , selectionType(fields.selectionType)
    , selected(fields.selected)
    , rightText(std::move(fields.rightText))
    , clickable(fields.clickable)
    , nested(fields.nested)
    , payload(std::move(fields.payload))
{
}

// The pointer form of any_cast gives null when the payload holds no Category.
const Category* CategoryAdapterDelegate::Item::category() const { return std::any_cast<Category>(&payload); }

bool CategoryAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = dynamic_cast<const Item*>(&other);
    return o && id == o->id && title == o->title && wordsCount == o->wordsCount && wordsCountText == o->wordsCountText && iconName == o->iconName
        && selectionType == o->selectionType && selected == o->selected && rightText == o->rightText
        && clickable == o->clickable && nested == o->nested;
}

void CategoryAdapterDelegate::showIcon(CategoryAdapterDelegateCell& cell, const std::optional<std::string>& iconName)
{
    // No name hides the icon. An empty name keeps the icon's space but shows no image.
    if (!iconName) {
        cell.iconView->setHidden(true);
        cell.iconView->setImage(Image());
    } else {
        cell.iconView->setImage(iconName->empty() ? Image() : Image::named(*iconName, CategoryAdapterDelegateCell::kIconSize));
        cell.iconView->setHidden(false);
    }
    cell.setNeedsLayout();
}

std::string CategoryAdapterDelegate::wordsCountText(int wordsCount)
{
    // A count below 1 gives an empty text, which hides the count line.
    return wordsCount < 1 ? std::string() : localizedFormat("n_words", wordsCount);
}

void CategoryAdapterDelegate::showWordsCount(CategoryAdapterDelegateCell& cell, const std::string& wordsCountText)
{
    if (wordsCountText.empty()) {
        cell.wordsCountView->setHidden(true);
    } else {
        cell.wordsCountView->setText(wordsCountText);
        cell.wordsCountView->setHidden(false);
    }
    cell.setNeedsLayout();
}

void CategoryAdapterDelegate::bindItem(CategoryAdapterDelegateCell& cell, const Item& item, bool isUpdate)
{
    showIcon(cell, item.iconName);
    cell.titleView->setText(item.title.value_or(""));
    showWordsCount(cell, item.wordsCountText);
    cell.rightText->setText(item.rightText);
    switch (item.selectionType) {
    case SelectionType::NONE:
        cell.setAccessory(CellAccessory::None);
        cell.rightTextToEdgePadding = kPlainEdgePadding;
        cell.checkBox->setHidden(true);
        break;
    case SelectionType::MULTI:
        cell.setAccessory(CellAccessory::None);
        cell.rightTextToEdgePadding = kCheckBoxEdgePadding;
        cell.checkBox->setHidden(false);
        // The check animates only when an existing row is bound again.
        cell.checkBox->setState(item.selected ? CheckState::On : CheckState::Off, isUpdate);
        break;
    case SelectionType::SINGLE:
        cell.setAccessory(CellAccessory::None);
        cell.rightTextToEdgePadding = kCheckBoxEdgePadding;
        // With single selection only the selected row shows the box, and it never animates.
        cell.checkBox->setHidden(!item.selected);
        if (item.selected)
            cell.checkBox->setState(CheckState::On, false);
        break;
    case SelectionType::ARROW:
        cell.setAccessory(CellAccessory::DisclosureIndicator);
        cell.rightTextToEdgePadding = kPlainEdgePadding;
        cell.checkBox->setHidden(true);
        break;
    }
    // A row that is not clickable shows no highlight when tapped.
    cell.selectionStyle = item.clickable ? CellSelectionStyle::Default : CellSelectionStyle::None;
    cell.nestedIndicator->setHidden(!item.nested);
    cell.setNeedsLayout();
}
