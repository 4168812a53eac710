#pragma once

#include "settings/ui/DailyGoalSelectionAdapterDelegate.h"
#include "ui/ActionFabRows.h"
#include "ui/BaseBottomDialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The bottom sheet in which the learner changes the daily goal: a title, the goal grid, a note with
// the words the goal gives in 30 days, Cancel and Save. Save reports the chosen goal when it differs
// from the one the sheet was opened with. Owned by its presentation. Main thread.
class DailyGoalSelectionDialogController : public BaseBottomDialog,
                                           public DailyGoalSelectionAdapterDelegateListener,
                                           public TwinActionButtonsAdapterDelegateListener {
public:
    std::optional<int64_t> initialGoalValue;
    std::optional<int64_t> currentGoalValue;
    std::function<void(std::optional<int64_t>)> onGoalSelectedListener;

    // The note under the grid for a goal.
    static std::string noteFor(std::optional<int64_t> goal);

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    virtual void reloadItems();
    const std::vector<SectionItem>& sections() const { return m_sections; }

    void onGoalChanged(std::optional<int64_t> goal) override;
    void onGoalSelectionHeightChanged() override;
    void onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;
    void onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;

private:
    std::vector<SectionItem> m_sections;
};
