#pragma once

#include "settings/ui/DailyGoalSelectionView.h"
#include "ui/CustomizedTableViewCell.h"
#include "ui/ListItem.h"
#include "ui/RowDelegate.h"

#include <cstdint>
#include <functional>
#include <optional>

// The dialog's side of the grid row.
class DailyGoalSelectionAdapterDelegateListener {
public:
    virtual ~DailyGoalSelectionAdapterDelegateListener() = default;
    virtual void onGoalChanged(std::optional<int64_t> goal) = 0;
    virtual void onGoalSelectionHeightChanged() = 0;
};

// The row cell holding the daily-goal grid, 16 points in from every side, so the gaps between
// the cells match the margins. Main thread.
class DailyGoalSelectionAdapterDelegateCell : public CustomizedTableViewCell, public DailyGoalSelectionViewListener {
public:
    static constexpr double kMargin = 16;
    DailyGoalSelectionAdapterDelegateCell();
    const char* className() const override { return "DailyGoalSelectionAdapterDelegateCell"; }

    DailyGoalSelectionView* goalSelectionView = nullptr;
    // The grid's height as the row last took it.
    double goalSelectionViewHeight = 0;
    std::function<void(std::optional<int64_t>)> goalChangeListener;

    void onGoalValueSelected(std::optional<int64_t> goal) override;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};

// The grid row: passes the grid's choices to its listener and keeps the row as tall as the grid.
class DailyGoalSelectionAdapterDelegate
    : public RowDelegate<DailyGoalSelectionAdapterDelegate, DailyGoalSelectionAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::optional<int64_t> selectedGoal);
        std::optional<int64_t> selectedGoal;
        bool isContentTheSame(const ListItem& other) const override;
    };

    // The listener is the list owner, which outlives the delegate.
    DailyGoalSelectionAdapterDelegate(DailyGoalSelectionAdapterDelegateListener* listener, bool dialogMode)
        : listener(listener)
        , dialogMode(dialogMode)
    {
    }
    DailyGoalSelectionAdapterDelegateListener* const listener;
    const bool dialogMode;

    std::string identifier() const override { return "DailyGoalSelectionAdapterDelegate"; }
    void bindItem(DailyGoalSelectionAdapterDelegateCell& cell, const Item& item, bool isUpdate);
};
