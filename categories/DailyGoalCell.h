#pragma once

#include "platform/base/WeakPtr.h"
#include "settings/ui/DailyGoalSelectionView.h"
#include "ui/CustomizedTableViewCell.h"

#include <cstdint>
#include <optional>

namespace platform::kit {
class Label;
class TableView;
}

// The first-start goal row: the daily-goal grid and, under it, what the chosen goal means over a
// month. Owned by the table; owns its grid. Main thread.
class DailyGoalCell : public CustomizedTableViewCell, public DailyGoalSelectionViewListener {
public:
    DailyGoalCell();
    const char* className() const override { return "DailyGoalCell"; }

    platform::kit::Label* bottomLabel = nullptr;
    // Height of the grid's area.
    double cellHeight = 0;
    DailyGoalSelectionView* goalSelectionView = nullptr;

    // The goal chosen in the grid: the typed number for the custom cell; none for the no-goal cell,
    // an empty custom cell or no choice.
    std::optional<int64_t> chosenGoal() const;
    // The hint under the grid for the chosen goal.
    void updateHint();
    // On a later turn of the main queue: takes the grid's height and, when it changed, has the table
    // measure its rows again without animation.
    void updateHeight(platform::kit::TableView& tableView);

    void onGoalValueSelected(std::optional<int64_t> goal) override;
    void userInterfaceStyleDidChange() override;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

    platform::WeakPtr<DailyGoalCell> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    void applyColors();
    platform::WeakPtrFactory<DailyGoalCell> m_weakFactory { this }; // last member
};
