/*
 * Builds the learning screen's states and decides when two of them count as the same, so the
 * screen can skip rendering a state equal to the one it shows. Each isSame checks the other
 * state's dynamic type and then compares the fields the page shows. A word state never equals
 * anything, so every word is rendered again.
 */
#include "learning/ScreenStates.h"

#include "persistence/WordCardData.h"

#include <typeinfo>

DailyProgressInfo::DailyProgressInfo(DailyGoal dailyGoal, int learnedToday,
                                     std::optional<std::int64_t> nextWordForReviewAppearanceTs)
    : dailyGoal(std::move(dailyGoal))
    , learnedToday(learnedToday)
    , nextWordForReviewAppearanceTs(nextWordForReviewAppearanceTs)
{
}

bool DailyProgressInfo::isGoalReached() const
{
    // A missing raised goal means the goal is never reached; with a raised goal of 10, 10 learnt
    // words reach it and 9 do not.
    return dailyGoal.adjustedGoal && learnedToday >= *dailyGoal.adjustedGoal;
}

bool DailyProgressInfo::operator==(const DailyProgressInfo& other) const
{
    return dailyGoal.date == other.dailyGoal.date && dailyGoal.goal == other.dailyGoal.goal &&
        dailyGoal.adjustedGoal == other.dailyGoal.adjustedGoal && learnedToday == other.learnedToday &&
        nextWordForReviewAppearanceTs == other.nextWordForReviewAppearanceTs;
}

StateWord::StateWord(std::shared_ptr<WordCardData> wordData, std::optional<int> wordsLearned,
                     std::optional<int> wordsReviewed, std::optional<int> currentProgress,
                     std::optional<int> maxProgress, bool undoEnabled)
    : wordData(std::move(wordData))
    , wordsLearned(wordsLearned)
    , wordsReviewed(wordsReviewed)
    , currentProgress(currentProgress)
    , maxProgress(maxProgress)
    , undoEnabled(undoEnabled)
{
}

// Always false, even against an identical state, so each new card is drawn.
bool StateWord::isSame(const ScreenState&) const
{
    return false;
}

StateMessage::StateMessage(std::string text, WordCardStateHelper::MessageAction action, bool undoVisible)
    : text(std::move(text))
    , action(action)
    , undoVisible(undoVisible)
{
}

bool StateMessage::isSame(const ScreenState& other) const
{
    const auto* message = dynamic_cast<const StateMessage*>(&other);
    return message && message->text == text && message->action == action && message->undoVisible == undoVisible;
}

StateWordsForReviewCountdown::StateWordsForReviewCountdown(DailyProgressInfo dailyProgress, bool undoVisible)
    : dailyProgress(std::move(dailyProgress))
    , undoVisible(undoVisible)
{
}

bool StateWordsForReviewCountdown::isSame(const ScreenState& other) const
{
    const auto* countdown = dynamic_cast<const StateWordsForReviewCountdown*>(&other);
    return countdown && countdown->dailyProgress == dailyProgress && countdown->undoVisible == undoVisible;
}

DailyGoalState::DailyGoalState(Page page)
    : showConfetti(page.showConfetti)
    , dailyProgress(std::move(page.dailyProgress))
    , undoVisible(page.undoVisible)
{
}

bool DailyGoalState::isSame(const ScreenState& other) const
{
    // typeid rather than dynamic_cast: all three goal pages derive from DailyGoalState, and only
    // the exact same kind may match; showConfetti is left out of the comparison.
    if (typeid(other) != typeid(*this))
        return false;
    const auto& goal = static_cast<const DailyGoalState&>(other);
    return goal.dailyProgress == dailyProgress && goal.undoVisible == undoVisible;
}

bool StateRateApp::isSame(const ScreenState& other) const
{
    // Any two rate-app states match, since the state carries no fields.
    return dynamic_cast<const StateRateApp*>(&other) != nullptr;
}
