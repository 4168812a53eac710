/*
 * Table rows that host ActionFab buttons: either one wide button, or a narrow left button beside a
 * wide right one. Each delegate's bindItem writes the item's title, appearance and margins or
 * enabled state onto the cell's buttons, replaces their listener and asks for layout. Each cell's
 * layoutSubviews and sizeThatFits use the constants below, so row height and button frames agree.
 * Items compare every stored field, so the list rebinds a row whenever any of them changes.
 */
#include "ui/ActionFabRows.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kButtonHeight = 50;
constexpr double kSideInset = 16;
// Cap on the left button's width; on narrow cells a third of the content width is used instead.
constexpr double kLeftButtonWidth = 120;

} // namespace

// One button -----------------------------------------------------------------------------------------------

ActionFabAdapterDelegateCell::ActionFabAdapterDelegateCell()
{
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
    // The cell has no click handling of its own; bindItem sets the button's listener on every
    // bind.
    actionFab = contentView().addSubview(std::make_unique<ActionFab>());
}

void ActionFabAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // 32 pt inset on each side: 375 pt of content gives a button at x 32 that is 311 wide, its top
    // 8 pt below topMargin.
    actionFab->setFrame({ 32, topMargin + 8, b.width() - 64, kButtonHeight });
}

Size ActionFabAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Matches layoutSubviews: both margins plus 8 pt above and below the 50 pt button, so margins
    // of 0 and 0 give a 66 pt row.
    return { size.width, topMargin + 8 + kButtonHeight + 8 + bottomMargin };
}

ActionFabAdapterDelegate::Item::Item(std::string id, std::string title, ActionFab::Appearance appearance, double topMargin,
    double bottomMargin, Color backgroundColor)
    : ListItem(std::move(id))
    , title(std::move(title))
    , appearance(appearance)
    , topMargin(topMargin)
    , bottomMargin(bottomMargin)
    , backgroundColor(backgroundColor)
{
}

bool ActionFabAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    // When other is a different item class, sameItemClass yields null and the result is false.
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && title == o->title && appearance == o->appearance && topMargin == o->topMargin
        && bottomMargin == o->bottomMargin && backgroundColor == o->backgroundColor;
}

void ActionFabAdapterDelegate::bindItem(ActionFabAdapterDelegateCell& cell, const Item& item, bool)
{
    cell.actionFab->setTitle(item.title);
    // The closure keeps its own copy of the item, so a click reports the values of the last bind
    // even after the list replaces its items.
    auto bound = std::make_shared<const Item>(item);
    cell.actionFab->listener = platform::guard(*this, [this, bound] {
        if (clickListener)
            clickListener(*bound);
    });
    // true turns the button's shadow on.
    cell.actionFab->setAppearance(item.appearance, true);
    cell.topMargin = item.topMargin;
    cell.bottomMargin = item.bottomMargin;
    cell.setBackgroundColor(item.backgroundColor);
    // Margins reach the button frame only through layoutSubviews, so a layout pass is requested.
    cell.setNeedsLayout();
}

// Two buttons ----------------------------------------------------------------------------------------------

TwinActionButtonsAdapterDelegateCell::TwinActionButtonsAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    leftButton = contentView().addSubview(std::make_unique<ActionFab>());
    leftButton->setAccessibilityIdentifier("twin_left_button");
    rightButton = contentView().addSubview(std::make_unique<ActionFab>());
    rightButton->setAccessibilityIdentifier("twin_right_button");
}

void TwinActionButtonsAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // Example: a 375 pt cell gives min(120, 125) = 120; at 300 pt, a third (100) is smaller and
    // wins.
    double leftWidth = std::min(kLeftButtonWidth, b.width() / 3);
    leftButton->setFrame({ kSideInset, 8, leftWidth, kButtonHeight });
    // Measured from the cell's own bounds: 375 wide with the left button ending at 136 leaves 375
    // − 136 − 16 = 223. The clamp at 0 keeps a very narrow cell from getting a negative width.
    double width = std::max(0.0, bounds().width() - leftButton->frame().maxX() - 16);
    if (width != rightButtonWidth)
        rightButtonWidth = width;
    // The right button starts exactly at the left button's right edge and shares its 8 pt top.
    rightButton->setFrame({ leftButton->frame().maxX(), 8, rightButtonWidth, kButtonHeight });
}

Size TwinActionButtonsAdapterDelegateCell::sizeThatFits(Size size) const
{
    // 8 pt above and below the 50 pt button, giving a 66 pt row.
    return { size.width, kButtonHeight + 16 };
}

TwinActionButtonsAdapterDelegate::Item::Item(std::string id, std::string leftTitle, std::string rightTitle,
    ActionFab::Appearance leftButtonAppearance, ActionFab::Appearance rightButtonAppearance, bool rightButtonEnabled)
    : ListItem(std::move(id))
    , leftTitle(std::move(leftTitle))
    , rightTitle(std::move(rightTitle))
    , leftButtonAppearance(leftButtonAppearance)
    , rightButtonAppearance(rightButtonAppearance)
    , rightButtonEnabled(rightButtonEnabled)
{
}

bool TwinActionButtonsAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && leftTitle == o->leftTitle && rightTitle == o->rightTitle
        && leftButtonAppearance == o->leftButtonAppearance && rightButtonAppearance == o->rightButtonAppearance
        && rightButtonEnabled == o->rightButtonEnabled;
}

void TwinActionButtonsAdapterDelegate::bindItem(TwinActionButtonsAdapterDelegateCell& cell, const Item& item, bool isUpdate)
{
    cell.leftButton->setAppearance(item.leftButtonAppearance, true);
    cell.rightButton->setAppearance(item.rightButtonAppearance, true);
    // One copy, shared by both closures, so each click reports the item as it was at this bind.
    auto bound = std::make_shared<const Item>(item);
    cell.leftButton->setTitle(item.leftTitle);
    cell.leftButton->listener = platform::guard(*this, [this, bound] {
        if (listener)
            listener->onLeftButtonClick(*bound);
    });
    cell.rightButton->setTitle(item.rightTitle);
    cell.rightButton->listener = platform::guard(*this, [this, bound] {
        if (listener)
            listener->onRightButtonClick(*bound);
    });
    // Animates only when an existing row is rebound, so a freshly bound cell shows its enabled
    // state at once.
    cell.rightButton->setEnabled(item.rightButtonEnabled, { .animated = isUpdate });
    cell.setNeedsLayout();
}
