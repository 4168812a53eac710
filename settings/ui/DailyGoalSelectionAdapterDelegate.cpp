/*
 * Builds the table row that hosts the daily-goal grid and wires it to the dialog. The cell frames
 * the grid and forwards its choices through goalChangeListener. bindItem sets the grid's dialog
 * style and value and installs that listener. After the current run-loop pass it compares the
 * grid's laid-out height with the one the cell last stored, and tells the listener only when they
 * differ.
 */
#include "settings/ui/DailyGoalSelectionAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/TableView.h"

#include <algorithm>

using namespace platform::kit;

DailyGoalSelectionAdapterDelegateCell::DailyGoalSelectionAdapterDelegateCell()
{
    hasDividers = false;
    selectionStyle = CellSelectionStyle::None;
    setBackgroundColor(ColorScheme::clear());
    goalSelectionView = contentView().addSubview(std::make_unique<DailyGoalSelectionView>());
    goalSelectionView->listener = this;
}

void DailyGoalSelectionAdapterDelegateCell::onGoalValueSelected(std::optional<int64_t> goal)
{
    if (goalChangeListener)
        goalChangeListener(goal);
}

void DailyGoalSelectionAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // With the grid kMargin in from both sides, the grid's own gap rule (holder width minus grid
    // width, halved) also gives kMargin, so this height matches the grid's. A 375-point row gives
    // width 343, cells of 55.6 and height 127.2.
    const double width = std::max(0.0, b.width() - 2 * kMargin);
    goalSelectionView->setFrame({ kMargin, kMargin, width, DailyGoalSelectionView::metricsFor(width, kMargin).height });
}

Size DailyGoalSelectionAdapterDelegateCell::sizeThatFits(Size size) const
{
    const double width = std::max(0.0, size.width - 2 * kMargin);
    // Adds the top and bottom margins, so 127.2 becomes 159.2 for a 375-point row.
    return { size.width, DailyGoalSelectionView::metricsFor(width, kMargin).height + 2 * kMargin };
}

DailyGoalSelectionAdapterDelegate::Item::Item(std::string id, std::optional<int64_t> selectedGoal)
    : ListItem(std::move(id))
    , selectedGoal(selectedGoal)
{
}

bool DailyGoalSelectionAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    return o && id == o->id && selectedGoal == o->selectedGoal;
}

void DailyGoalSelectionAdapterDelegate::bindItem(DailyGoalSelectionAdapterDelegateCell& cell, const Item& item, bool)
{
    DailyGoalSelectionView& grid = *cell.goalSelectionView;
    if (grid.style != DailyGoalSelectionView::Style::InsetGroupedDialog) {
        grid.style = DailyGoalSelectionView::Style::InsetGroupedDialog;
        grid.setNeedsLayout();
    }
    grid.setValue(item.selectedGoal);
    DailyGoalSelectionAdapterDelegateListener* owner = listener;
    cell.goalChangeListener = platform::guard(*this, [owner](std::optional<int64_t> goal) {
        if (owner)
            owner->onGoalChanged(goal);
    });
    DailyGoalSelectionAdapterDelegateCell* boundCell = &cell;
    // The delegate lives as long as the table that holds the cell.
    platform::RunLoop::main().post(platform::guard(*this, [owner, boundCell] {
        const double height = boundCell->goalSelectionView->intrinsicContentSize().height;
        // An unchanged height stops here, so a rebind after the listener's relayout does not
        // notify it again.
        if (height == boundCell->goalSelectionViewHeight)
            return;
        boundCell->goalSelectionViewHeight = height;
        boundCell->setNeedsLayout();
        if (owner)
            owner->onGoalSelectionHeightChanged();
    }));
}
