#include "settings/ui/DailyGoalSelectionAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/TableView.h"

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
    const double height = goalSelectionView->sizeThatFits({ b.width() - 2 * kMargin, 0 }).height;
    goalSelectionView->setFrame({ kMargin, 0, b.width() - 2 * kMargin, height });
}

Size DailyGoalSelectionAdapterDelegateCell::sizeThatFits(Size size) const
{
    return { size.width, goalSelectionView->sizeThatFits({ size.width - 2 * kMargin, 0 }).height };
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
    std::weak_ptr<int> alive = aliveGuard();
    DailyGoalSelectionAdapterDelegateListener* owner = listener;
    cell.goalChangeListener = [alive, owner](std::optional<int64_t> goal) {
        if (alive.lock() && owner)
            owner->onGoalChanged(goal);
    };
    DailyGoalSelectionAdapterDelegateCell* boundCell = &cell;
    platform::RunLoop::main().post([alive, owner, boundCell] {
        // The delegate lives as long as the table that holds the cell.
        if (!alive.lock())
            return;
        const double height = boundCell->goalSelectionView->sizeThatFits({ boundCell->bounds().width() - 2 * boundCell->kMargin, 0 }).height;
        if (height == boundCell->goalSelectionViewHeight)
            return;
        boundCell->goalSelectionViewHeight = height;
        boundCell->setNeedsLayout();
        if (owner)
            owner->onGoalSelectionHeightChanged();
    });
}
