/*
 * Loads message and daily-goal pages, one at a time, as the window's root and taps their buttons.
 * A Listener implements both the message listener and the goal-page delegate, appending one word
 * per call to calls. Pages get the listener as a weak pointer from its factory, so a destroyed
 * listener leaves them an empty pointer. The static review-hint text is also checked directly.
 */
#include "StudyFixture.h"

#include "core/Localization.h"
#include "persistence/DailyGoal.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "study/DailyGoalPages.h"
#include "study/MessageController.h"
#include "ui/ActionFab.h"

using namespace platform::kit;

namespace {

// Both undo callbacks record "undo", so the call list alone does not tell which interface was
// called.
class Listener : public MessageControllerButtonClickListener, public DailyGoalPageDelegate {
public:
    std::vector<std::string> calls;
    void onMessageAction(WordCardStateHelper::MessageAction action) override
    {
        calls.push_back(action == WordCardStateHelper::MessageAction::LearnNewWords ? "learn" : "vocabulary");
    }
    void onUndoClicked() override { calls.push_back("undo"); }
    void increaseDailyGoal(const DailyProgressInfo&, std::int64_t by) override { calls.push_back("raise " + std::to_string(by)); }
    void undoLastSwipe() override { calls.push_back("undo"); }
    void selectStudySegment(int index) override { calls.push_back("segment " + std::to_string(index)); }
    void getBackLater() override { calls.push_back("later"); }
    ViewController& hostController() override { return host; }
    ViewController host;
    // Declared last, so it is destroyed first and its weak pointers expire before the rest of the
    // listener goes.
    platform::WeakPtrFactory<Listener> weakFactory { this };
};

class StatePagesTest : public StudyTest {
protected:
    // Sets a 358 by 700 frame, makes the window key, makes the page the root (replacing the
    // previous one) and lays out. The reference is valid until the next load.
    template <class Page>
    Page& load(std::unique_ptr<Page> page)
    {
        auto* raw = page.get();
        raw->view().setFrame({ 0, 0, 358, 700 });
        window.makeKey();
        setRootViewController(window, std::move(page));
        window.layoutIfNeeded();
        return *raw;
    }
    static DailyGoalInfo info(std::optional<int64_t> adjustedGoal, std::optional<int64_t> nextReview)
    {
        // Base goal 10 both in the goal and as the second argument; only the adjusted goal and the
        // next review time vary.
        return DailyGoalInfo(DailyGoal("2026-05-05", 10, adjustedGoal), 10, nextReview);
    }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    Listener listener;
};

TEST_F(StatePagesTest, MessageButtonsFollowTheActionAndTheUndoFlag)
{
    struct Case {
        std::optional<WordCardStateHelper::MessageAction> action;
        const char* titleKey; // nullptr: hidden
        const char* call;
    };
    // None and an absent action both hide the button; only the first two map to a title and a
    // listener call.
    const Case cases[] = {
        { WordCardStateHelper::MessageAction::LearnNewWords, "btn_learn_new_words", "learn" },
        { WordCardStateHelper::MessageAction::Vocabulary, "btn_choose_categories", "vocabulary" },
        { WordCardStateHelper::MessageAction::None, nullptr, nullptr },
        { std::nullopt, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titleKey ? c.titleKey : "hidden");
        listener.calls.clear();
        auto page = std::make_unique<MessageController>();
        page->text = "Nothing left";
        page->action = c.action;
        page->listener = listener.weakFactory.weakPtr();
        auto& shown = load(std::move(page));
        EXPECT_EQ(shown.messageView()->text(), "Nothing left");
        // Undo starts hidden in every case, and setUndoVisible(true) shows it afterwards.
        EXPECT_TRUE(shown.undoButton()->isHidden());
        EXPECT_EQ(shown.actionButton()->isHidden(), c.titleKey == nullptr);
        if (c.call) {
            // Advances 0.5 s after the tap before checking the recorded calls.
            ASSERT_TRUE(driver.tap(*shown.actionButton()));
            driver.advance(0.5);
            EXPECT_EQ(listener.calls, std::vector<std::string> { c.call });
        }
        shown.setUndoVisible(true);
        EXPECT_FALSE(shown.undoButton()->isHidden());
    }
}

TEST_F(StatePagesTest, UndoWithoutAListenerDoesNothingAndTheListenerIsNotKept)
{
    auto page = std::make_unique<MessageController>();
    page->undoButtonVisible = true;
    {
        // The listener is destroyed before the page loads, so the page holds an expired weak
        // pointer.
        Listener gone;
        page->listener = gone.weakFactory.weakPtr();
    }
    auto& shown = load(std::move(page));
    // The tap on undo must go through without a crash, and the page's pointer reports null.
    ASSERT_TRUE(driver.tap(*shown.undoButton()));
    EXPECT_EQ(shown.listener.get(), nullptr);
}

TEST_F(StatePagesTest, GoalPagesShowTheGoalAndCallTheirDelegate)
{
    auto newOnly = std::make_unique<DailyGoalNewOnlyController>();
    // Adjusted goal 12 shows in the localized title. The second button selects segment 1, and undo
    // is recorded after it.
    newOnly->dailyGoalInfo = info(12, std::nullopt);
    newOnly->reviewButtonVisible = true;
    newOnly->undoButtonVisible = true;
    newOnly->delegate = listener.weakFactory.weakPtr();
    auto& page = load(std::move(newOnly));
    EXPECT_EQ(page.goalTitleNumber()->text(), localizedFormat("achieved_goal_new_words", 12));
    EXPECT_FALSE(page.secondButton()->isHidden());
    ASSERT_TRUE(driver.tap(*page.secondButton()));
    driver.advance(0.5);
    ASSERT_TRUE(driver.tap(*page.undoButton()));
    EXPECT_EQ(listener.calls, (std::vector<std::string> { "segment 1", "undo" }));

    // No raised goal: no number rather than a failure.
    auto smart = std::make_unique<DailyGoalSmartController>();
    // No adjusted goal, next review an hour ahead: the number is empty, a review hint shows, and
    // undo is hidden by default.
    smart->dailyGoalInfo = info(std::nullopt, kNow + 3600);
    auto& smartPage = load(std::move(smart));
    EXPECT_EQ(smartPage.goalTitleNumber()->text(), "");
    EXPECT_FALSE(smartPage.goalReviewHint()->text().empty());
    EXPECT_TRUE(smartPage.undoButton()->isHidden());
}

TEST_F(StatePagesTest, TheReviewHintIsEmptyWithoutANextTimeAndNeverNegative)
{
    // No info, or info without a next time, gives an empty hint. A next time 100 s in the past
    // reads the same as one due exactly now.
    EXPECT_EQ(DailyGoalPage::reviewHintText(std::nullopt, kNow), "");
    EXPECT_EQ(DailyGoalPage::reviewHintText(info(10, std::nullopt), kNow), "");
    EXPECT_EQ(DailyGoalPage::reviewHintText(info(10, kNow - 100), kNow), DailyGoalPage::reviewHintText(info(10, kNow), kNow));
}

} // namespace
