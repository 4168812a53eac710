/*
 * Computes the new learning fields for each answer without touching storage. Learning answers go
 * through learningAnswer, which sets the answered direction and, when the mode mirrors it, copies
 * that schedule to the other direction. Review answers first check that the direction is due, then
 * update queue, interval, step, ease and fails and mirror in the same way. They then hand the
 * result to the SRS spread rules, which keep the two directions apart. The log-row helpers turn a
 * before and after pair into the rows the repository stores.
 */
#include "learning/rules/AnswerRules.h"

#include "learning/rules/WordStatus.h"

#include <algorithm>

namespace {

using Direction = SRS::Direction;

// In Random every answer mirrors; in Recognition only a recognition answer does and in
// Reproduction only a reproduction answer; in RecognitionOrReproduction none does.
bool isMirrored(WordCardMode answered, LearningWordCardMode mode)
{
    return answered == WordCardMode::Recognition ? mirrorsRecognition(mode) : mirrorsReproduction(mode);
}

// The other direction takes the answered one's queue, time, interval (present or not) and step.
void copySchedule(const Direction& from, Direction& to)
{
    to.queue = from.queue;
    to.tsLast = from.tsLast;
    to.interval = from.interval;
    to.step = from.step;
}

void setBoth(SRS::WordFields& f, std::int64_t queue, std::optional<std::int64_t> ts,
             std::optional<std::int64_t> interval, std::int64_t step)
{
    f.queueRecognition = f.queueReproduction = queue;
    f.tsLastRecognition = f.tsLastReproduction = ts;
    f.intervalRecognition = f.intervalReproduction = interval;
    f.stepRecognition = f.stepReproduction = step;
    f.efRecognition = f.efReproduction = AnswerRules::kStartEase;
    f.failsRecognition = f.failsReproduction = 0;
}

SRS::WordFields learningAnswer(std::int64_t now, WordCardMode answered, LearningWordCardMode learningMode,
                               const SRS::WordFields& fields, WordStatus queue, std::int64_t interval)
{
    SRS::WordFields result = fields;
    auto x = SRS::direction(result, answered);
    auto o = SRS::direction(result, otherMode(answered));
    x.queue = rawValue(queue);
    x.tsLast = now;
    x.interval = interval;
    // Every learning answer restarts the answered direction at step 1.
    x.step = 1;
    if (isMirrored(answered, learningMode))
        copySchedule(x, o);
    // Ease and fails are reset for both directions even when the other direction's schedule is not
    // copied.
    result.efRecognition = result.efReproduction = AnswerRules::kStartEase;
    result.failsRecognition = result.failsReproduction = 0;
    return result;
}

AnswerRules::LogRow logRow(WordCardMode mode, const SRS::WordFields& before, const SRS::WordFields& after,
                           std::int64_t flags)
{
    const bool isRecognition = mode == WordCardMode::Recognition;
    // Queue and step come from the fields before the answer and the new queue from those after,
    // all for the given direction.
    return {mode, isRecognition ? before.queueRecognition : before.queueReproduction,
            isRecognition ? before.stepRecognition : before.stepReproduction,
            isRecognition ? after.queueRecognition : after.queueReproduction, flags};
}

} // namespace

SRS::WordFields AnswerRules::markWordKnown(std::int64_t now, const SRS::WordFields& fields)
{
    SRS::WordFields result = fields;
    setBoth(result, rawValue(WordStatus::ALREADY_KNOWN), now, std::nullopt, 0);
    return result;
}

SRS::WordFields AnswerRules::restartLearningWord(std::int64_t now, const SRS::WordFields& fields)
{
    SRS::WordFields result = fields;
    setBoth(result, rawValue(WordStatus::NEW_IN_PROGRESS), now, kLearningInterval, 1);
    return result;
}

SRS::WordFields AnswerRules::postponeWord(std::int64_t now, std::int64_t seconds, const SRS::WordFields& fields)
{
    SRS::WordFields result = fields;
    result.tsLastRecognition = result.tsLastReproduction = now;
    result.intervalRecognition = result.intervalReproduction = seconds;
    return result;
}

SRS::WordFields AnswerRules::finishLearningWord(std::int64_t now, WordCardMode answered,
                                                LearningWordCardMode learningMode, LearningWordCardMode reviewMode,
                                                const SRS::WordFields& fields)
{
    const auto learnt = learningAnswer(now, answered, learningMode, fields, WordStatus::LEARNED, kFirstReviewInterval);
    // The spread follows the review mode, not the learning mode, so with RecognitionOrReproduction
    // as the review mode the two directions are pushed apart at once.
    return SRS::spreadAfterLearning(now, answered, reviewMode, learnt);
}

SRS::WordFields AnswerRules::startLearningWord(std::int64_t now, WordCardMode answered,
                                               LearningWordCardMode learningMode, const SRS::WordFields& fields)
{
    return learningAnswer(now, answered, learningMode, fields, WordStatus::NEW_IN_PROGRESS, kLearningInterval);
}

bool AnswerRules::startLearningChangesQueues(const SRS::WordFields& before, const SRS::WordFields& after)
{
    return before.queueRecognition != after.queueRecognition || before.queueReproduction != after.queueReproduction;
}

std::int64_t AnswerRules::reviewInterval(std::int64_t oldStep, std::int64_t fails, double ease, std::int64_t elapsed,
                                         std::int64_t completelyLearnedInterval)
{
    const auto scaled = static_cast<std::int64_t>(ease * static_cast<double>(elapsed));
    std::int64_t base = 0;
    bool capped = true;
    // Steps 0 to 2 and negative steps are returned uncapped: step 0 gives 1800, 1 gives 10800, 2
    // gives 86400 and a negative step gives ease times elapsed. From step 3 on, the result is
    // capped at the completely-learned interval. Step 3 and any step above 4 with fails give
    // 432000, while step 4 or a step above 4 with no fails gives ease times elapsed.
    if (oldStep < 0) {
        base = scaled;
        capped = false;
    } else if (oldStep == 0) {
        base = 1800;
        capped = false;
    } else if (oldStep == 1) {
        base = 10800;
        capped = false;
    } else if (oldStep == 2) {
        base = 86400;
        capped = false;
    } else if (oldStep == 3) {
        base = 432000;
    } else if (oldStep == 4 || fails == 0) {
        base = scaled;
    } else {
        base = 432000;
    }
    if (!capped)
        return base;
    // Intervals close to the completely-learned one snap to it, so reviews do not linger just below it.
    const auto ci = completelyLearnedInterval;
    const auto c = std::min(base, ci);
    // Example with 60 days (5184000 s): ease 2.75 times 1800000 s elapsed gives 4950000, about 4.5
    // % short, so the interval becomes 5184000. A zero interval skips the ratio, which would
    // otherwise divide by zero.
    if (ci != 0 && static_cast<double>(ci - c) / static_cast<double>(ci) <= 0.08)
        return ci;
    return c;
}

std::optional<SRS::WordFields> AnswerRules::reviewSucceeded(std::int64_t now, WordCardMode answered,
                                                            LearningWordCardMode reviewMode,
                                                            std::int64_t completelyLearnedDays,
                                                            const SRS::WordFields& fields)
{
    SRS::WordFields result = fields;
    auto x = SRS::direction(result, answered);
    auto o = SRS::direction(result, otherMode(answered));
    // Example: tsLast 1000 and interval 1800 make the direction due at 2800, so an answer counts
    // from now 2740 on; a tsLast at or after now is rejected too.
    if (!x.tsLast || !x.interval || *x.tsLast >= now || now < *x.tsLast + *x.interval - kReviewSuccessTolerance)
        return std::nullopt;

    const auto ci = completelyLearnedDays * kSecondsPerDay;
    const auto elapsed = now - *x.tsLast;
    // Ease rises by 0.25 only when the direction has no pending fails, clamped to 1.25 to 4.25:
    // 2.5 becomes 2.75.
    if (x.fails == 0)
        x.ease = std::max(std::min(x.ease + 0.25, kMaxEase), kMinEase);
    // A direction with no pending fails whose elapsed time reaches the completely-learned
    // interval, less 60 s, leaves the schedule: no interval and step 0.
    if (x.fails == 0 && elapsed >= ci - kReviewSuccessTolerance) {
        x.queue = rawValue(WordStatus::COMPLETELY_LEARNED);
        x.interval = std::nullopt;
        x.step = 0;
    } else {
        // The old step and the already raised ease go in; the step rises only afterwards.
        const auto interval = reviewInterval(x.step, x.fails, x.ease, elapsed, ci);
        x.queue = rawValue(WordStatus::LEARNED);
        x.step = x.step + 1;
        x.interval = interval;
    }
    x.tsLast = now;
    x.fails = 0;
    if (isMirrored(answered, reviewMode)) {
        copySchedule(x, o);
        o.ease = x.ease;
        o.fails = 0;
    }
    return SRS::spreadAfterReviewSuccess(now, answered, reviewMode, result);
}

std::optional<SRS::WordFields> AnswerRules::reviewFailed(std::int64_t now, WordCardMode answered,
                                                         LearningWordCardMode reviewMode, const SRS::WordFields& fields)
{
    SRS::WordFields result = fields;
    auto x = SRS::direction(result, answered);
    auto o = SRS::direction(result, otherMode(answered));
    // Unlike a success there is no early window: the answer must come at or after the due time.
    if (!x.tsLast || !x.interval || *x.tsLast >= now || now < *x.tsLast + *x.interval)
        return std::nullopt;

    x.queue = rawValue(WordStatus::LEARNED);
    // tsLast stays, so the direction comes due 60 s from now; e.g. tsLast 1000 and now 5000 give
    // interval 4060.
    x.interval = now + kFailedReviewDelay - *x.tsLast;
    // Ease falls by 0.5 only on the first fail in a row, so 2.5 becomes 2.0; later fails only
    // count up, and the step is left as it was.
    if (x.fails == 0)
        x.ease = std::max(std::min(x.ease - 0.5, kMaxEase), kMinEase);
    x.fails = x.fails + 1;
    if (isMirrored(answered, reviewMode)) {
        o.queue = rawValue(WordStatus::LEARNED);
        o.tsLast = x.tsLast;
        o.interval = x.interval;
        o.step = x.step;
        o.ease = x.ease;
        o.fails = x.fails;
    }
    return SRS::spreadAfterReviewFailure(now, answered, reviewMode, result);
}

std::vector<AnswerRules::LogRow> AnswerRules::answerLogRows(WordCardMode answered, LearningWordCardMode mode,
                                                            const SRS::WordFields& before,
                                                            const SRS::WordFields& after)
{
    std::vector<LogRow> rows{logRow(answered, before, after, 0)};
    // Every mode but RecognitionOrReproduction shares one schedule, so the other direction gets an
    // automatic row too.
    if (isSharedSchedule(mode))
        rows.push_back(logRow(otherMode(answered), before, after, kFlagIsAuto));
    return rows;
}

std::vector<AnswerRules::LogRow> AnswerRules::bothLogRows(const SRS::WordFields& before,
                                                          const SRS::WordFields& after)
{
    return {logRow(WordCardMode::Recognition, before, after, 0), logRow(WordCardMode::Reproduction, before, after, 0)};
}
