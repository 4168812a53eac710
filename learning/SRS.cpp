/*
 * Keeps a word's two card directions apart in time after an answer, when the review mode gives
 * each direction its own schedule. Each spread function copies the fields and views the answered
 * and the other direction through a Direction of references into that copy. It first pushes the
 * other direction to at least now plus its step gap. When the two due times still lie closer than
 * a gap, it then moves one past the other. The input comes back unchanged when the mode shares one
 * schedule or a direction lacks the queue or times the rule needs.
 */
#include "learning/SRS.h"

#include "learning/WordStatus.h"

#include <cstdlib>

namespace {

// One direction of the fields, seen through references so a rule can read and move it alike.
struct Direction {
    // These are references into the WordFields given to direction(), so every write lands in that
    // object; a Direction must not outlive it.
    std::int64_t& queue;
    std::optional<std::int64_t>& tsLast;
    std::optional<std::int64_t>& interval;
    std::int64_t& step;

    // Both need tsLast present; setDue keeps tsLast and rewrites only interval, e.g. tsLast 1000
    // and due 2800 give interval 1800.
    std::int64_t due() const { return *tsLast + *interval; }
    void setDue(std::int64_t due) { interval = due - *tsLast; }
};

Direction direction(SRS::WordFields& f, WordCardMode mode)
{
    if (mode == WordCardMode::Recognition)
        return {f.queueRecognition, f.tsLastRecognition, f.intervalRecognition, f.stepRecognition};
    return {f.queueReproduction, f.tsLastReproduction, f.intervalReproduction, f.stepReproduction};
}

WordCardMode otherMode(WordCardMode mode)
{
    return mode == WordCardMode::Recognition ? WordCardMode::Reproduction : WordCardMode::Recognition;
}

constexpr std::int64_t kLearned = rawValue(WordStatus::LEARNED);
constexpr std::int64_t kCompletelyLearned = rawValue(WordStatus::COMPLETELY_LEARNED);

bool hasFullSchedule(const Direction& d)
{
    return d.tsLast.has_value() && d.interval.has_value();
}

// Moves the other direction so that it comes due no earlier than now + its gap. A due time exactly
// there is left alone.
void push(Direction& other, std::int64_t now)
{
    // Example: now 1000 and other.step 1 give target 1900; a due time of 1500 becomes 1900, one of
    // 2000 stays.
    const auto target = now + SRS::stepGap(other.step);
    if (other.due() < target)
        other.setDue(target);
}

std::int64_t distance(const Direction& a, const Direction& b)
{
    return std::llabs(a.due() - b.due());
}

} // namespace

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

// Gap in seconds for a step: 1 gives 900, 2 gives 5400, 3 gives 43200, 4 gives 86400; step 0, a
// negative step or one above 4 gives 172800.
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

SRS::WordFields SRS::spreadAfterLearning(std::int64_t now, WordCardMode answered, LearningWordCardMode mode,
                                         const WordFields& fields)
{
    if (isSharedSchedule(mode))
        return fields;
    WordFields result = fields;
    auto x = direction(result, answered);
    auto o = direction(result, otherMode(answered));
    if (!hasFullSchedule(x) || !hasFullSchedule(o) || x.queue != kLearned || o.queue != kLearned)
        return fields;

    // Two directions learnt at the same moment with the same interval would come due together.
    if (*x.tsLast == *o.tsLast && *x.interval == *o.interval)
        *o.interval += stepGap(o.step);
    push(o, now);
    if (distance(x, o) < stepGap(x.step))
        x.setDue(o.due() + stepGap(x.step));
    return result;
}

SRS::WordFields SRS::spreadAfterReviewSuccess(std::int64_t now, WordCardMode answered,
                                              LearningWordCardMode mode, const WordFields& fields)
{
    if (isSharedSchedule(mode))
        return fields;
    WordFields result = fields;
    auto x = direction(result, answered);
    auto o = direction(result, otherMode(answered));
    const auto inReview = [](std::int64_t queue) { return queue == kLearned || queue == kCompletelyLearned; };
    if (!x.tsLast || !o.tsLast || !inReview(x.queue) || !inReview(o.queue))
        return fields;
    // Without the other direction's interval there is no due time to move.
    if (!o.interval)
        return fields;

    push(o, now);
    // The answered direction may have become completely learned with no interval; then only the
    // other direction is pushed.
    if (!x.interval)
        return result;
    if (distance(x, o) < stepGap(x.step))
        x.setDue(o.due() + stepGap(x.step));
    return result;
}

SRS::WordFields SRS::spreadAfterReviewFailure(std::int64_t now, WordCardMode answered,
                                              LearningWordCardMode mode, const WordFields& fields)
{
    if (isSharedSchedule(mode))
        return fields;
    WordFields result = fields;
    auto x = direction(result, answered);
    auto o = direction(result, otherMode(answered));
    if (!hasFullSchedule(x) || !hasFullSchedule(o) || x.queue != kLearned || o.queue != kLearned)
        return fields;

    // The failed direction comes back within a minute; the other one is the one moved away.
    push(o, now);
    // After a failure the other direction is moved behind the failed one, not the reverse, and the
    // other direction's gap is the measure.
    if (distance(x, o) < stepGap(o.step))
        o.setDue(x.due() + stepGap(o.step));
    return result;
}
