#include "platform/base/PreferenceStore.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "ui/DailyGoalIncreaseDialog.h"

#include <gtest/gtest.h>

namespace {

using Bounds = DailyGoalIncreaseDialog::Bounds;

TEST(DailyGoalIncreaseDialogTest, BoundsFollowTheGoalAndTodaysWords)
{
    struct Case {
        const char* what;
        std::optional<std::string> setting;
        std::optional<int64_t> adjustedGoal;
        int64_t learned;
        Bounds expected;
    };
    const Case cases[] = {
        { "goal 10 reached exactly", "10", 10, 10, { 1, 5 } },
        { "no goal, no raised goal", "none", std::nullopt, 7, { 3, 4 } },
        { "goal 20 passed", "20", 20, 26, { 7, 16 } },
        // A goal of 1 halves to 0: the first offer is the smallest raise, never 0.
        { "goal 1 reached", "1", 1, 1, { 1, 1 } },
        { "goal 1 passed", "1", 1, 4, { 4, 4 } },
        { "goal 3 reached", "3", 3, 3, { 1, 1 } },
        { "setting absent", std::nullopt, 5, 5, { 1, 2 } },
        { "decimal setting", "10.7", 10, 10, { 1, 5 } },
        { "far behind the goal", "10", 30, 2, { 1, 5 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyGoalIncreaseDialog::computeBounds(c.setting, c.adjustedGoal, c.learned), c.expected) << c.what;
}

class Recorder : public DailyGoalDelegate {
public:
    void increaseDailyGoal(const DailyProgressInfo&, int64_t by) override { raises.push_back(by); }
    std::vector<int64_t> raises;
};

class DailyGoalDialogFlowTest : public ::testing::Test {
protected:
    DailyGoalDialogFlowTest() { platform::setAnalyticsClient(&analytics); }
    ~DailyGoalDialogFlowTest() override { platform::setAnalyticsClient(nullptr); }

    std::unique_ptr<DailyGoalIncreaseDialog> open(const std::string& goal, int64_t adjusted, int learned)
    {
        prefs.standard().setString("daily_goal", goal);
        auto dialog = DailyGoalIncreaseDialog::create(&recorder, DailyProgressInfo(DailyGoal("2026-12-13", adjusted, adjusted), learned, std::nullopt));
        dialog->setSections = [this](std::vector<SectionItem> s) {
            sections = std::move(s);
            ++rebuilds;
        };
        dialog->dismiss = [this] { ++dismissals; };
        dialog->viewDidLoad();
        return dialog;
    }
    const NumberStepperAdapterDelegate::Item& stepper() const
    {
        return dynamic_cast<const NumberStepperAdapterDelegate::Item&>(*sections.at(0).items.at(0));
    }

    platform::ScopedMemoryPreferences prefs;
    platform::RecordingAnalyticsClient analytics;
    Recorder recorder;
    std::vector<SectionItem> sections;
    int rebuilds = 0;
    int dismissals = 0;
};

TEST_F(DailyGoalDialogFlowTest, ListHoldsTheStepperThenTheButtons)
{
    auto dialog = open("10", 10, 10);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].id, "main");
    EXPECT_EQ(sections[1].id, "buttons");
    EXPECT_EQ(stepper().id, "stepper");
    EXPECT_EQ(stepper().value, 5);
    EXPECT_EQ(stepper().minValue, 1);
    EXPECT_EQ(stepper().maxValue, 999);
    ASSERT_EQ(sections[1].items.size(), 2u);
    EXPECT_EQ(sections[1].items[0]->id, "space");
    auto& buttons = dynamic_cast<const TwinActionButtonsAdapterDelegate::Item&>(*sections[1].items[1]);
    EXPECT_EQ(buttons.id, "buttons");
    EXPECT_EQ(buttons.leftButtonAppearance, ActionFab::Appearance::ClearAccent);
    EXPECT_EQ(buttons.rightButtonAppearance, ActionFab::Appearance::Accent);
    EXPECT_TRUE(buttons.rightButtonEnabled);
    EXPECT_EQ(dialog->delegates().size(), 3u);
}

TEST_F(DailyGoalDialogFlowTest, StepperStaysWithinItsBounds)
{
    auto dialog = open("1", 1, 1);
    EXPECT_EQ(stepper().value, 1);
    int before = rebuilds;
    dialog->onMinusClicked(stepper());
    EXPECT_EQ(dialog->increaseBy, 1);
    EXPECT_EQ(rebuilds, before);
    dialog->onPlusClicked(stepper());
    EXPECT_EQ(stepper().value, 2);

    dialog->increaseBy = 999;
    before = rebuilds;
    dialog->onPlusClicked(stepper());
    EXPECT_EQ(dialog->increaseBy, 999);
    EXPECT_EQ(rebuilds, before);
}

TEST_F(DailyGoalDialogFlowTest, ContinueRaisesAndLogsWhileCancelChangesNothing)
{
    auto dialog = open("20", 20, 26);
    auto& buttons = dynamic_cast<const TwinActionButtonsAdapterDelegate::Item&>(*sections[1].items[1]);
    dialog->onLeftButtonClick(buttons);
    EXPECT_TRUE(recorder.raises.empty());
    EXPECT_TRUE(analytics.events().empty());
    EXPECT_EQ(dismissals, 1);

    dialog->onRightButtonClick(buttons);
    EXPECT_EQ(recorder.raises, std::vector<int64_t> { 16 });
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].name, "daily_goal_reached_dialog_increase");
    EXPECT_EQ(dismissals, 2);

    dialog->delegate = nullptr;
    dialog->continueTapped();
    EXPECT_EQ(recorder.raises.size(), 1u);
    EXPECT_EQ(dismissals, 2);
}

} // namespace
