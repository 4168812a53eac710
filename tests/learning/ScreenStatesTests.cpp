/*
 * Checks isSame on screen states, which decides whether a new state counts as the one already
 * shown. Word states never compare equal, not even to themselves. Messages compare text, action
 * and undo, and the daily goal states compare their kind, progress and undo but not confetti.
 * Rate-app requests always compare equal. progress() builds a DailyProgressInfo for a fixed day
 * with a base goal of 10, an optional adjusted goal and an optional next review time.
 */
#include "learning/ScreenStates.h"
#include "persistence/WordCardData.h"

#include <gtest/gtest.h>

namespace {

using Action = WordCardStateHelper::MessageAction;

// The adjusted goal defaults to 10, equal to the base goal; passing nullopt leaves no adjusted
// goal, and the last test expects the goal then never counts as reached.
DailyProgressInfo progress(int learnedToday, std::optional<std::int64_t> adjustedGoal = 10,
                           std::optional<std::int64_t> next = std::nullopt)
{
    return DailyProgressInfo(DailyGoal("2026-12-13", 10, adjustedGoal), learnedToday, next);
}

TEST(ScreenStatesTest, WordStatesAreNeverTheSame)
{
    auto card = std::make_shared<WordCardData>();
    const StateWord a(card, 1, std::nullopt, 1, 10, false);
    const StateWord b(card, 1, std::nullopt, 1, 10, false);
    EXPECT_FALSE(a.isSame(b));
    // Even a state compared with itself is not the same, so every word state counts as new.
    EXPECT_FALSE(a.isSame(a));
}

TEST(ScreenStatesTest, MessagesCompareTextActionAndUndo)
{
    const StateMessage shown("No new words", Action::None, false);
    struct Case {
        const char* name;
        StateMessage next;
        bool same;
    };
    const Case cases[] = {
        {"equal", StateMessage("No new words", Action::None, false), true},
        {"undo differs", StateMessage("No new words", Action::None, true), false},
        {"text differs", StateMessage("Nothing learnt", Action::None, false), false},
        {"action differs", StateMessage("No new words", Action::Vocabulary, false), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.next.isSame(shown), c.same) << c.name;
    // A message and a rate-app state are different kinds and never the same.
    EXPECT_FALSE(shown.isSame(StateRateApp()));
}

TEST(ScreenStatesTest, GoalStatesCompareKindProgressAndUndoButNotConfetti)
{
    const StateDailyGoalAndContinue shown({.showConfetti = false, .dailyProgress = progress(10)});
    // Only confetti differs here, and the states still count as the same.
    EXPECT_TRUE(StateDailyGoalAndContinue({.showConfetti = true, .dailyProgress = progress(10)}).isSame(shown));
    EXPECT_FALSE(StateDailyGoalAndContinue({.showConfetti = false, .dailyProgress = progress(11)}).isSame(shown));
    EXPECT_FALSE(StateDailyGoalAndContinue({.showConfetti = false, .dailyProgress = progress(10), .undoVisible = true}).isSame(shown));
    // The same fields under a different state type are not the same.
    EXPECT_FALSE(StateDailyGoalAndContinueOrReview({.showConfetti = false, .dailyProgress = progress(10)}).isSame(shown));
    EXPECT_FALSE(StateDailyGoalAndWordsForReviewCountdown({.showConfetti = false, .dailyProgress = progress(10)}).isSame(shown));
    EXPECT_FALSE(StateWordsForReviewCountdown(progress(10)).isSame(shown));

    const StateWordsForReviewCountdown countdown(progress(3, 10, 1000));
    EXPECT_TRUE(StateWordsForReviewCountdown(progress(3, 10, 1000)).isSame(countdown));
    // Countdown states also compare the next review time and whether a goal adjustment exists.
    EXPECT_FALSE(StateWordsForReviewCountdown(progress(3, 10, 1001)).isSame(countdown));
    EXPECT_FALSE(StateWordsForReviewCountdown(progress(3, std::nullopt, 1000)).isSame(countdown));
}

TEST(ScreenStatesTest, SettingUndoVisibility)
{
    StateMessage message("x", Action::None);
    message.setUndoVisible(true);
    EXPECT_TRUE(message.undoVisible);
    // StateWord keeps its flag in undoEnabled and StateMessage in undoVisible; setUndoVisible sets
    // whichever the type has.
    StateWord word(std::make_shared<WordCardData>(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    word.setUndoVisible(true);
    EXPECT_TRUE(word.undoEnabled);
}

TEST(ScreenStatesTest, RateRequestsAreAlwaysTheSame)
{
    EXPECT_TRUE(StateRateApp().isSame(StateRateApp()));
}

TEST(ScreenStatesTest, GoalIsReachedOnlyWithARaisedGoal)
{
    // With the goal at 10, learning 10 reaches it and 9 does not.
    EXPECT_TRUE(progress(10).isGoalReached());
    EXPECT_FALSE(progress(9).isGoalReached());
    EXPECT_FALSE(progress(50, std::nullopt).isGoalReached());
}

} // namespace
