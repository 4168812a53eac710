#pragma once

#include "learning/rules/WordCardStateHelper.h"
#include "persistence/DailyGoal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class WordCardData;

// Today's goal row, the words learnt today and the time of the next due review: what the goal and
// countdown pages of the learning screen show.
struct DailyProgressInfo {
    DailyProgressInfo(DailyGoal dailyGoal, int learnedToday, std::optional<std::int64_t> nextWordForReviewAppearanceTs);

    DailyGoal dailyGoal;
    int learnedToday = 0;
    std::optional<std::int64_t> nextWordForReviewAppearanceTs;

    // The raised goal exists and today's learnt words reach it.
    bool isGoalReached() const;

    // The goal rows' date, goal and raised goal, the words learnt and the next review time.
    bool operator==(const DailyProgressInfo& other) const;
};

// One thing the learning screen shows. The screen renders a new state only when it is not the same as
// the one it shows. Values made and compared on the main thread.
class ScreenState {
public:
    virtual ~ScreenState() = default;
    virtual bool isSame(const ScreenState& other) const = 0;
};

// A state whose page can show the undo button.
class ScreenStateWithUndo : public ScreenState {
public:
    virtual void setUndoVisible(bool visible) = 0;
};

// The card stack with a word and the progress bar. Every word state is new: the card is rendered again.
class StateWord final : public ScreenStateWithUndo {
public:
    StateWord(std::shared_ptr<WordCardData> wordData, std::optional<int> wordsLearned, std::optional<int> wordsReviewed,
              std::optional<int> currentProgress, std::optional<int> maxProgress, bool undoEnabled);

    bool isSame(const ScreenState& other) const override;
    void setUndoVisible(bool visible) override { undoEnabled = visible; }

    std::shared_ptr<WordCardData> wordData;
    std::optional<int> wordsLearned;
    std::optional<int> wordsReviewed;
    std::optional<int> currentProgress;
    std::optional<int> maxProgress;
    bool undoEnabled = false;
};

// A message page with an optional action button; `text` is already localised.
class StateMessage final : public ScreenStateWithUndo {
public:
    StateMessage(std::string text, WordCardStateHelper::MessageAction action, bool undoVisible = false);

    bool isSame(const ScreenState& other) const override;
    void setUndoVisible(bool visible) override { undoVisible = visible; }

    std::string text;
    WordCardStateHelper::MessageAction action;
    bool undoVisible = false;
};

// A countdown to the next review.
class StateWordsForReviewCountdown final : public ScreenStateWithUndo {
public:
    explicit StateWordsForReviewCountdown(DailyProgressInfo dailyProgress, bool undoVisible = false);

    bool isSame(const ScreenState& other) const override;
    void setUndoVisible(bool visible) override { undoVisible = visible; }

    DailyProgressInfo dailyProgress;
    bool undoVisible = false;
};

// The pages shown once today's goal is reached. Two of them are the same only when they are of the
// same kind with equal daily information and undo flag; the confetti takes no part.
class DailyGoalState : public ScreenStateWithUndo {
public:
    bool isSame(const ScreenState& other) const override;
    void setUndoVisible(bool visible) override { undoVisible = visible; }

    bool showConfetti = false;
    DailyProgressInfo dailyProgress;
    bool undoVisible = false;

    // What a goal page shows.
    struct Page {
        bool showConfetti { false };
        DailyProgressInfo dailyProgress;
        bool undoVisible { false };
    };

protected:
    explicit DailyGoalState(Page page);
};

// Goal reached; go on learning.
class StateDailyGoalAndContinue final : public DailyGoalState {
public:
    explicit StateDailyGoalAndContinue(Page page)
        : DailyGoalState(std::move(page))
    {
    }
};

// Goal reached; go on learning or review.
class StateDailyGoalAndContinueOrReview final : public DailyGoalState {
public:
    explicit StateDailyGoalAndContinueOrReview(Page page)
        : DailyGoalState(std::move(page))
    {
    }
};

// Goal reached; a countdown to the next review.
class StateDailyGoalAndWordsForReviewCountdown final : public DailyGoalState {
public:
    explicit StateDailyGoalAndWordsForReviewCountdown(Page page)
        : DailyGoalState(std::move(page))
    {
    }
};

// The rate-the-application page; every one is the same as any other.
class StateRateApp final : public ScreenState {
public:
    bool isSame(const ScreenState& other) const override;
};
