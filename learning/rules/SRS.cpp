#include "learning/rules/SRS.h"

#include "learning/rules/WordStatus.h"

#include <cstdlib>

namespace {

using Direction = SRS::Direction;

constexpr std::int64_t kLearned = rawValue(WordStatus::LEARNED);
constexpr std::int64_t kCompletelyLearned = rawValue(WordStatus::COMPLETELY_LEARNED);

// Both directions learnt, each with its last time and its interval.
bool bothLearnedAndScheduled(const Direction& a, const Direction& b)
{
    const auto ready = [](const Direction& d) { return d.queue == kLearned && d.tsLast && d.interval; };
    return ready(a) && ready(b);
}

// Moves the other direction so that it comes due no earlier than now + its gap. A due time exactly
// there is left alone.
void push(Direction& other, std::int64_t now)
{
    const auto target = now + SRS::stepGap(other.step);
    if (other.due() < target)
        other.setDue(target);
}

// Moves `moving` to the stated gap after `fixed` when their due times are closer than that gap.
void keepApart(Direction& moving, const Direction& fixed)
{
    const auto gap = SRS::stepGap(moving.step);
    if (std::llabs(moving.due() - fixed.due()) < gap)
        moving.setDue(fixed.due() + gap);
}

} // namespace

SRS::Direction SRS::direction(WordFields& f, WordCardMode mode)
{
    if (mode == WordCardMode::Recognition)
        return {f.queueRecognition, f.tsLastRecognition, f.intervalRecognition, f.stepRecognition, f.efRecognition,
                f.failsRecognition};
    return {f.queueReproduction, f.tsLastReproduction, f.intervalReproduction, f.stepReproduction, f.efReproduction,
            f.failsReproduction};
}

std::optional<std::int64_t> SRS::WordFields::dueRecognition() const
{
    if (!tsLastRecognition || !intervalRecognition)
        return std::nullopt;
    return *tsLastRecognition + *intervalRecognition;
}

std::optional<std::int64_t> SRS::WordFields::dueReproduction() const
{
    if (!tsLastReproduction || !intervalReproduction)
        return std::nullopt;
    return *tsLastReproduction + *intervalReproduction;
}

std::int64_t SRS::stepGap(std::int64_t step)
{
    switch (step) {
    case 1:
        return 900;
    case 2:
        return 5400;
    case 3:
        return 43200;
    case 4:
        return 86400;
    default:
        return 172800;
    }
}

namespace {

// Runs a spreading rule on a copy of the fields with the answered direction and the other one. The
// rule returns false when it does not apply, and the fields then stay as they were. With a shared
// schedule the directions move as one and there is nothing to spread.
template <class Rule>
SRS::WordFields spread(WordCardMode answered, LearningWordCardMode mode, const SRS::WordFields& fields, Rule rule)
{
    if (isSharedSchedule(mode))
        return fields;
    SRS::WordFields result = fields;
    auto x = SRS::direction(result, answered);
    auto o = SRS::direction(result, otherMode(answered));
    return rule(x, o) ? result : fields;
}

} // namespace

SRS::WordFields SRS::spreadAfterLearning(std::int64_t now, WordCardMode answered, LearningWordCardMode mode,
                                         const WordFields& fields)
{
    return spread(answered, mode, fields, [now](Direction& x, Direction& o) {
        if (!bothLearnedAndScheduled(x, o))
            return false;
        // Two directions learnt at the same moment with the same interval would come due together.
        if (*x.tsLast == *o.tsLast && *x.interval == *o.interval)
            *o.interval += stepGap(o.step);
        push(o, now);
        keepApart(x, o);
        return true;
    });
}

SRS::WordFields SRS::spreadAfterReviewSuccess(std::int64_t now, WordCardMode answered,
                                              LearningWordCardMode mode, const WordFields& fields)
{
    return spread(answered, mode, fields, [now](Direction& x, Direction& o) {
        const auto inReview = [](std::int64_t queue) { return queue == kLearned || queue == kCompletelyLearned; };
        if (!x.tsLast || !o.tsLast || !inReview(x.queue) || !inReview(o.queue) || !o.interval)
            return false;
        push(o, now);
        if (x.interval)
            keepApart(x, o);
        return true;
    });
}

SRS::WordFields SRS::spreadAfterReviewFailure(std::int64_t now, WordCardMode answered,
                                              LearningWordCardMode mode, const WordFields& fields)
{
    return spread(answered, mode, fields, [now](Direction& x, Direction& o) {
        if (!bothLearnedAndScheduled(x, o))
            return false;
        // The failed direction comes back within a minute; the other one is the one moved away.
        push(o, now);
        keepApart(o, x);
        return true;
    });
}
