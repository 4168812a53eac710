#pragma once

#include "learning/rules/CardModes.h"
#include "learning/rules/SRS.h"

#include <cstdint>
#include <optional>
#include <vector>

// The new learning fields that each answer of the learner gives a word. Pure rules: the repository
// reads the settings, takes `now` once per answer, calls these and stores the result together with the
// log rows of `answerLogRows`.
class AnswerRules {
public:
    AnswerRules() = delete;

    static constexpr std::int64_t kSecondsPerDay = 86400;
    static constexpr std::int64_t kLearningInterval = 30;
    static constexpr std::int64_t kFirstReviewInterval = 1800;
    static constexpr std::int64_t kReviewSuccessTolerance = 60;
    static constexpr std::int64_t kFailedReviewDelay = 60;
    static constexpr double kStartEase = 2.5;
    static constexpr double kMinEase = 1.25;
    static constexpr double kMaxEase = 4.25;
    static constexpr std::int64_t kDefaultCompletelyLearnedDays = 60;

    // "Already known": both directions ALREADY_KNOWN, no interval.
    static SRS::WordFields markWordKnown(std::int64_t now, const SRS::WordFields& fields);
    // "Start learning" on a new card: both directions NEW_IN_PROGRESS, due in 30 s.
    static SRS::WordFields restartLearningWord(std::int64_t now, const SRS::WordFields& fields);
    // Both directions due `seconds` from now; queues, steps, ease and fails kept.
    static SRS::WordFields postponeWord(std::int64_t now, std::int64_t seconds, const SRS::WordFields& fields);
    // "Learnt" on a card in learning.
    static SRS::WordFields finishLearningWord(std::int64_t now, WordCardMode answered,
                                              LearningWordCardMode learningMode,
                                              LearningWordCardMode reviewMode, const SRS::WordFields& fields);
    // "Learn again" on a card in learning.
    static SRS::WordFields startLearningWord(std::int64_t now, WordCardMode answered,
                                             LearningWordCardMode learningMode, const SRS::WordFields& fields);
    // Whether "learn again" changed a queue, in which case the word's live log rows are dropped.
    static bool startLearningChangesQueues(const SRS::WordFields& before, const SRS::WordFields& after);

    // A successful review; nothing when the answer does not apply (no schedule for the direction, or
    // more than 60 s before it is due).
    static std::optional<SRS::WordFields> reviewSucceeded(std::int64_t now, WordCardMode answered,
                                                          LearningWordCardMode reviewMode,
                                                          std::int64_t completelyLearnedDays,
                                                          const SRS::WordFields& fields);
    // A failed review; nothing when the answer does not apply (no schedule, or not yet due).
    static std::optional<SRS::WordFields> reviewFailed(std::int64_t now, WordCardMode answered,
                                                       LearningWordCardMode reviewMode,
                                                       const SRS::WordFields& fields);

    // The interval after a successful review at `oldStep`, before the completely-learned check.
    static std::int64_t reviewInterval(std::int64_t oldStep, std::int64_t fails, double ease, std::int64_t elapsed,
                                       std::int64_t completelyLearnedInterval);

    // One learning-log row as an answer writes it (time, date and word id are the caller's).
    struct LogRow {
        WordCardMode mode = WordCardMode::Recognition;
        std::int64_t queue = 0;
        std::int64_t step = 0;
        std::int64_t nqueue = 0;
        std::int64_t flags = 0;

        bool operator==(const LogRow&) const = default;
    };

    // The bits of a log row's `flags`.
    static constexpr std::int64_t kFlagIsDeleted = 1; // the word's learning was reset afterwards
    static constexpr std::int64_t kFlagIsAuto = 2;    // written for the other direction automatically

    // Rows of "learnt" and of a review success: the answered direction, then, when the mode shares one
    // schedule, the other direction flagged as automatic.
    static std::vector<LogRow> answerLogRows(WordCardMode answered, LearningWordCardMode mode,
                                             const SRS::WordFields& before, const SRS::WordFields& after);
    // Rows of "already known": recognition, then reproduction, both answered.
    static std::vector<LogRow> bothLogRows(const SRS::WordFields& before, const SRS::WordFields& after);
};
