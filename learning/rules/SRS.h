#pragma once

#include "learning/rules/CardModes.h"

#include <cstdint>
#include <optional>

// The spaced-repetition schedule of a word and the rules that keep the two directions of a word from
// coming due together. Stateless: every operation is a pure function of its arguments. Times are whole
// seconds of Unix time, intervals whole seconds.
class SRS {
public:
    SRS() = delete;

    // The twelve learning fields of a word, six per direction, in their stored order. Copied out of a
    // word before an answer, changed by the answer, written back, and kept in the swipe history so that
    // undo can restore them.
    struct WordFields {
        std::int64_t queueRecognition = 0;
        std::int64_t queueReproduction = 0;
        std::optional<std::int64_t> tsLastRecognition;
        std::optional<std::int64_t> tsLastReproduction;
        std::optional<std::int64_t> intervalRecognition;
        std::optional<std::int64_t> intervalReproduction;
        std::int64_t stepRecognition = 0;
        std::int64_t stepReproduction = 0;
        double efRecognition = 2.5;
        double efReproduction = 2.5;
        std::int64_t failsRecognition = 0;
        std::int64_t failsReproduction = 0;

        // Copies the fields out of any row type that has them under the same names (the word row lives
        // in the persistence layer, above this library).
        template <class WordRow>
        static WordFields from(const WordRow& word)
        {
            WordFields f;
            f.queueRecognition = word.queueRecognition;
            f.queueReproduction = word.queueReproduction;
            f.tsLastRecognition = word.tsLastRecognition;
            f.tsLastReproduction = word.tsLastReproduction;
            f.intervalRecognition = word.intervalRecognition;
            f.intervalReproduction = word.intervalReproduction;
            f.stepRecognition = word.stepRecognition;
            f.stepReproduction = word.stepReproduction;
            f.efRecognition = word.efRecognition;
            f.efReproduction = word.efReproduction;
            f.failsRecognition = word.failsRecognition;
            f.failsReproduction = word.failsReproduction;
            return f;
        }

        // Writes the fields into the row object in memory; storing them is the caller's business.
        template <class WordRow>
        void apply(WordRow& word) const
        {
            word.queueRecognition = queueRecognition;
            word.queueReproduction = queueReproduction;
            word.tsLastRecognition = tsLastRecognition;
            word.tsLastReproduction = tsLastReproduction;
            word.intervalRecognition = intervalRecognition;
            word.intervalReproduction = intervalReproduction;
            word.stepRecognition = stepRecognition;
            word.stepReproduction = stepReproduction;
            word.efRecognition = efRecognition;
            word.efReproduction = efReproduction;
            word.failsRecognition = failsRecognition;
            word.failsReproduction = failsReproduction;
        }

        // Last time + interval; present only when both are.
        std::optional<std::int64_t> dueRecognition() const;
        std::optional<std::int64_t> dueReproduction() const;

        bool operator==(const WordFields&) const = default;
    };

    // One direction of a word's fields, seen through references so that a rule can read and move it
    // alike.
    struct Direction {
        std::int64_t& queue;
        std::optional<std::int64_t>& tsLast;
        std::optional<std::int64_t>& interval;
        std::int64_t& step;
        double& ease;
        std::int64_t& fails;

        // Last time + interval; both must be present.
        std::int64_t due() const { return *tsLast + *interval; }
        void setDue(std::int64_t due) { interval = due - *tsLast; }
    };
    static Direction direction(WordFields& fields, WordCardMode mode);

    // Seconds kept between the due times of the two directions, by the step of the one that moves.
    static std::int64_t stepGap(std::int64_t step);

    // In all three, `now` is the instant the answer used, `answered` the direction of the answered card,
    // `mode` the review card mode, and `fields` the values after the answer (and its mirroring) were
    // applied. Only the two intervals can change, and only in mode RecognitionOrReproduction.
    static WordFields spreadAfterLearning(std::int64_t now, WordCardMode answered, LearningWordCardMode mode,
                                          const WordFields& fields);
    static WordFields spreadAfterReviewSuccess(std::int64_t now, WordCardMode answered,
                                               LearningWordCardMode mode, const WordFields& fields);
    static WordFields spreadAfterReviewFailure(std::int64_t now, WordCardMode answered,
                                               LearningWordCardMode mode, const WordFields& fields);
};
