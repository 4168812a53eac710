/*
 * Tests for DailyGoalIncreaseDialog. A table fixes the pair that computeBounds derives from the
 * goal setting, the adjusted goal and today's learned count. A fixture presents the dialog in a
 * window and checks its list, its stepper limits and what its two buttons do. The second member of
 * each pair shows up as the stepper's starting value and as the raise sent to the delegate: 5 for
 * goal 10 reached, 16 for goal 20 passed with 26 words.
 */
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "ui/PanModalPresentable.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "ui/DailyGoalIncreaseDialog.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

using Bounds = DailyGoalIncreaseDialog::Bounds;

TEST(DailyGoalIncreaseDialogTest, BoundsFollowTheGoalAndTodaysWords)
{
    // Each case gives computeBounds the raw setting string or none, the adjusted goal or none, and
    // the count learned today.
    struct Case {
        const char* what;
        std::optional<std::string> setting;
        std::optional<int64_t> adjustedGoal;
        int64_t learned;
        Bounds expected;
    };
    // The "decimal setting" and "far behind the goal" cases give the same pair as "goal 10 reached
    // exactly", so with setting 10 neither the fraction nor an adjusted goal of 30 with 2 learned
    // changes the result.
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
    // The application, a key window and a root view controller must exist before a dialog can be
    // presented.
    DailyGoalDialogFlowTest()
    {
        Application::ensure();
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
        platform::setAnalyticsClient(&analytics);
    }
    // Unsets the global analytics client, which points at the member analytics that is destroyed
    // with the fixture.
    ~DailyGoalDialogFlowTest() override { platform::setAnalyticsClient(nullptr); }

    // The pointer is taken before std::move empties the unique_ptr, so the returned dialog is the
    // one the presentation now owns; one driver step lets the presentation finish before the
    // caller reads the screen.
    DailyGoalIncreaseDialog& open(const std::string& goal, int64_t adjusted, int learned)
    {
        prefs.standard().setString("daily_goal", goal);
        auto dialog = DailyGoalIncreaseDialog::create(&recorder, DailyProgressInfo(DailyGoal("2026-12-13", adjusted, adjusted), learned, std::nullopt));
        DailyGoalIncreaseDialog* d = dialog.get();
        presentPanModal(*rootViewController(window), std::move(dialog));
        driver.advance(1);
        return *d;
    }
    static const NumberStepperAdapterDelegate::Item& stepper(const DailyGoalIncreaseDialog& d)
    {
        // A dynamic_cast on a reference throws std::bad_cast if the first item of the first
        // section is not the stepper row.
        return dynamic_cast<const NumberStepperAdapterDelegate::Item&>(*d.sections().at(0).items.at(0));
    }
    bool isShown() { return rootViewController(window)->presentedViewController() != nullptr; }

    platform::ScopedMemoryPreferences prefs;
    platform::RecordingAnalyticsClient analytics;
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    Recorder recorder;
};

TEST_F(DailyGoalDialogFlowTest, ListHoldsTheStepperThenTheButtons)
{
    DailyGoalIncreaseDialog& dialog = open("10", 10, 10);
    EXPECT_FALSE(dialog.hasHapticFeedback);
    const auto& sections = dialog.sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].id, "main");
    EXPECT_EQ(sections[1].id, "buttons");
    EXPECT_EQ(stepper(dialog).id, "stepper");
    EXPECT_EQ(stepper(dialog).value, 5);
    EXPECT_EQ(stepper(dialog).minValue, 1);
    EXPECT_EQ(stepper(dialog).maxValue, 999);
    ASSERT_EQ(sections[1].items.size(), 2u);
    EXPECT_EQ(sections[1].items[0]->id, "space");
    auto& buttons = dynamic_cast<const TwinActionButtonsAdapterDelegate::Item&>(*sections[1].items[1]);
    EXPECT_EQ(buttons.id, "buttons");
    EXPECT_EQ(buttons.leftButtonAppearance, ActionFab::Appearance::ClearAccent);
    EXPECT_EQ(buttons.rightButtonAppearance, ActionFab::Appearance::Accent);
    EXPECT_TRUE(buttons.rightButtonEnabled);
    // The stepper row is on screen with its number.
    EXPECT_NE(driver.findText("5"), nullptr);
}

// With bounds {1, 1} the stepper starts at 1. Pressing minus at the floor must leave increaseBy
// alone and must not rebuild the list, which the test checks by the pointer identity of the row.
TEST_F(DailyGoalDialogFlowTest, StepperStaysWithinItsBounds)
{
    DailyGoalIncreaseDialog& dialog = open("1", 1, 1);
    EXPECT_EQ(stepper(dialog).value, 1);
    ListItemPtr before = dialog.sections()[0].items[0];
    dialog.onMinusClicked(stepper(dialog));
    EXPECT_EQ(dialog.increaseBy, 1);
    EXPECT_EQ(dialog.sections()[0].items[0], before); // no rebuild
    View* plus = driver.find("stepper_plus");
    ASSERT_NE(plus, nullptr);
    driver.tap(*plus);
    EXPECT_EQ(stepper(dialog).value, 2);

    // Jumps straight to the cap, then reloads so the row shows 999 before plus is tried there.
    dialog.increaseBy = 999;
    dialog.reloadItems();
    before = dialog.sections()[0].items[0];
    dialog.onPlusClicked(stepper(dialog));
    EXPECT_EQ(dialog.increaseBy, 999);
    EXPECT_EQ(dialog.sections()[0].items[0], before);
}

TEST_F(DailyGoalDialogFlowTest, CancelChangesNothing)
{
    open("20", 20, 26);
    View* cancel = driver.find("twin_left_button");
    ASSERT_NE(cancel, nullptr);
    driver.tap(*cancel);
    driver.advance(1);
    EXPECT_TRUE(recorder.raises.empty());
    EXPECT_TRUE(analytics.events().empty());
    EXPECT_FALSE(isShown());
}

TEST_F(DailyGoalDialogFlowTest, ContinueRaisesTheGoalAndLogs)
{
    open("20", 20, 26);
    View* go = driver.find("twin_right_button");
    ASSERT_NE(go, nullptr);
    driver.tap(*go);
    driver.advance(1);
    // 16 is the second bound computeBounds gives for setting 20, goal 20 and 26 learned.
    EXPECT_EQ(recorder.raises, std::vector<int64_t> { 16 });
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].name, "daily_goal_reached_dialog_increase");
    EXPECT_FALSE(isShown());
}

TEST_F(DailyGoalDialogFlowTest, ContinueWithoutDelegateDoesNothing)
{
    DailyGoalIncreaseDialog& dialog = open("20", 20, 26);
    dialog.delegate = nullptr;
    dialog.continueTapped();
    driver.advance(1);
    EXPECT_TRUE(recorder.raises.empty());
    EXPECT_TRUE(isShown());
}

} // namespace
