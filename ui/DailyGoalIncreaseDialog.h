#pragma once

#include "learning/ScreenStates.h"
#include "ui/ActionFabRows.h"
#include "ui/BaseBottomDialog.h"
#include "ui/ListItem.h"
#include "ui/ValueRows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The learning screen's side of the goal-raising dialog.
class DailyGoalDelegate {
public:
    virtual ~DailyGoalDelegate() = default;
    // Raise today's goal by `increaseBy` words.
    virtual void increaseDailyGoal(const DailyProgressInfo& dailyProgress, int64_t increaseBy) = 0;
};

// The bottom dialog in which the learner picks by how many words today's goal grows: a stepper,
// a cancel button and a continue button, shown with presentPanModal.
//
// Owned by its presentation; the delegate (the learning screen) is not owned. Main thread.
class DailyGoalIncreaseDialog : public BaseBottomDialog,
                                public NumberStepperAdapterDelegateListener,
                                public TwinActionButtonsAdapterDelegateListener {
public:
    static constexpr int64_t maxIncreaseBy = 999;

    // The stepper's bounds and first value for a "daily_goal" setting (absent or "none": no number),
    // today's raised goal (5 when absent) and the words learnt today.
    struct Bounds {
        int64_t minIncreaseBy = 1;
        int64_t increaseBy = 1;
        bool operator==(const Bounds&) const = default;
    };
    static Bounds computeBounds(const std::optional<std::string>& dailyGoalSetting, std::optional<int64_t> adjustedGoal,
        int64_t learnedToday);

    static std::unique_ptr<DailyGoalIncreaseDialog> create(DailyGoalDelegate* delegate, std::optional<DailyProgressInfo> dailyProgress);

    // The row kinds of the dialog's list, in order: title, stepper (in a sheet, this dialog
    // listening), the two buttons (this dialog listening), the spacer.
    std::vector<DiffAdapterDelegatePtr> delegates() override;
    // Reads the goal setting and today's numbers, then builds the list.
    void viewDidLoad() override;
    // Builds the two sections from the current numbers and hands them to the list.
    void reloadItems();
    // The sections built last.
    const std::vector<SectionItem>& sections() const { return m_sections; }
    void continueTapped();

    void onMinusClicked(const NumberStepperAdapterDelegate::Item& item) override;
    void onPlusClicked(const NumberStepperAdapterDelegate::Item& item) override;
    void onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;
    void onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item& item) override;

    DailyGoalDelegate* delegate = nullptr;
    std::optional<DailyProgressInfo> dailyProgress;
    int64_t minIncreaseBy = 1;
    int64_t increaseBy = 1;

private:
    DailyGoalIncreaseDialog() = default;
    void close();
    // The "daily_goal" setting as stored (text or number).
    static std::optional<std::string> dailyGoalSetting();
    std::vector<SectionItem> m_sections;
};
