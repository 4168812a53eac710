/*
 * Tests the SRS spreading rules that keep a word's recognition and reproduction reviews from
 * falling due too close together. Side describes one direction relative to kNow. makeFields turns
 * two Sides into WordFields, storing each due time as an interval after the last time, and run
 * dispatches to spreadAfterLearning, spreadAfterReviewSuccess or spreadAfterReviewFailure.
 * relative turns due times back into offsets from kNow. The checks expect only the intervals to
 * change, and nothing at all to change in single-direction modes, in queues 0, 1 and 3, or when a
 * direction has no last time.
 */
#include "learning/rules/SRS.h"

#include <gtest/gtest.h>

namespace {

// A fixed "now" passed to every rule keeps the expected due times exact.
constexpr std::int64_t kNow = 1'700'000'000;
using Mode = LearningWordCardMode;

// One direction written relative to now: queue, last time, due time (both optional) and step.
struct Side {
    std::int64_t queue = 2;
    // Last defaults to kNow itself (offset 0), while due has no default, leaving the interval
    // unset.
    std::optional<std::int64_t> last = 0;
    std::optional<std::int64_t> due;
    std::int64_t step = 1;
};

SRS::WordFields makeFields(const Side& rec, const Side& rep)
{
    SRS::WordFields f;
    f.queueRecognition = rec.queue;
    f.queueReproduction = rep.queue;
    if (rec.last)
        f.tsLastRecognition = kNow + *rec.last;
    if (rep.last)
        f.tsLastReproduction = kNow + *rep.last;
    // The interval is chosen so last plus interval equals due: Side{2, -100, 900} stores last as
    // kNow-100 and an interval of 1000, so the due time is kNow+900.
    if (rec.due)
        f.intervalRecognition = *rec.due - rec.last.value_or(0);
    if (rep.due)
        f.intervalReproduction = *rep.due - rep.last.value_or(0);
    f.stepRecognition = rec.step;
    f.stepReproduction = rep.step;
    // ef and fails get distinct values so the equality check in the spreading test catches any
    // change to them.
    f.efRecognition = 2.1;
    f.efReproduction = 2.9;
    f.failsRecognition = 1;
    f.failsReproduction = 2;
    return f;
}

std::optional<std::int64_t> relative(std::optional<std::int64_t> due)
{
    if (!due)
        return std::nullopt;
    return *due - kNow;
}

enum class Rule { Learning, ReviewSuccess, ReviewFailure };

SRS::WordFields run(Rule rule, WordCardMode answered, Mode mode, const SRS::WordFields& f)
{
    switch (rule) {
    case Rule::Learning:
        return SRS::spreadAfterLearning(kNow, answered, mode, f);
    case Rule::ReviewSuccess:
        return SRS::spreadAfterReviewSuccess(kNow, answered, mode, f);
    case Rule::ReviewFailure:
        return SRS::spreadAfterReviewFailure(kNow, answered, mode, f);
    }
    // Reached only for a value outside the enum; the fields come back unchanged.
    return f;
}

TEST(SRSTest, StepGapTable)
{
    // Steps 1 to 4 have their own gaps, while 0, negatives and every step from 5 up share the
    // 172800-second gap.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {1, 900}, {2, 5400}, {3, 43200}, {4, 86400}, {0, 172800}, {5, 172800}, {7, 172800}, {-1, 172800}};
    for (auto [step, gap] : cases)
        EXPECT_EQ(SRS::stepGap(step), gap) << step;
}

struct SpreadCase {
    const char* name;
    Rule rule;
    WordCardMode answered;
    Side rec;
    Side rep;
    std::optional<std::int64_t> expectedRecDue;
    std::optional<std::int64_t> expectedRepDue;
};

TEST(SRSTest, SpreadingKeepsTheDirectionsApart)
{
    const auto R = WordCardMode::Recognition;
    const auto P = WordCardMode::Reproduction;
    // In the first case recognition is answered and both directions are due at +1800 with step 1,
    // so reproduction moves to 1800 + stepGap(1) = 2700. In "failure, step 0 gap" the other
    // direction goes to 60 + stepGap(0) = 172860.
    const SpreadCase cases[] = {
        // Equal schedules: the other direction moves by its gap; a distance equal to the gap stays.
        {"learning, equal schedules", Rule::Learning, R, {2, 0, 1800, 1}, {2, 0, 1800, 1}, 1800, 2700},
        {"learning, other too close", Rule::Learning, P, {2, 0, 500, 3}, {2, 0, 1800, 1}, 43200, 1800},
        // After the push the answered direction is moved behind the other one by its own gap.
        {"learning, answered moves away", Rule::Learning, R, {2, 0, 1800, 1}, {2, 0, 2000, 1}, 2900, 2000},
        {"learning, other due exactly at gap", Rule::Learning, R, {2, 0, 1800, 1}, {2, -100, 900, 1}, 1800, 900},
        {"success, push then exact distance", Rule::ReviewSuccess, R, {2, 0, 10800, 2}, {2, -100, 400, 2}, 10800,
         5400},
        {"success, answered moved away", Rule::ReviewSuccess, R, {2, 0, 5500, 2}, {2, -100, 400, 2}, 10800, 5400},
        {"success, other completely learned", Rule::ReviewSuccess, P, {4, -10, std::nullopt, 0}, {2, 0, 1800, 2},
         std::nullopt, 1800},
        {"success, answered completely learned", Rule::ReviewSuccess, R, {4, 0, std::nullopt, 0},
         {2, -100, 400, 2}, std::nullopt, 5400},
        {"failure, other pushed then moved", Rule::ReviewFailure, R, {2, -1000, 60, 2}, {2, -100, 100, 2}, 60,
         5460},
        {"failure, other far enough", Rule::ReviewFailure, R, {2, -1000, 60, 2}, {2, -100, 9000, 2}, 60, 9000},
        {"failure, step 0 gap", Rule::ReviewFailure, P, {2, -1000, 100, 0}, {2, -1000, 60, 5}, 172860, 60},
    };
    for (const auto& c : cases) {
        const auto before = makeFields(c.rec, c.rep);
        const auto after = run(c.rule, c.answered, Mode::RecognitionOrReproduction, before);
        EXPECT_EQ(relative(after.dueRecognition()), c.expectedRecDue) << c.name;
        EXPECT_EQ(relative(after.dueReproduction()), c.expectedRepDue) << c.name;
        // Only the intervals may change.
        auto onlyIntervals = after;
        onlyIntervals.intervalRecognition = before.intervalRecognition;
        onlyIntervals.intervalReproduction = before.intervalReproduction;
        // After the intervals are restored, the fields must equal the originals, which proves
        // nothing but the two intervals changed.
        EXPECT_EQ(onlyIntervals, before) << c.name;
    }
}

TEST(SRSTest, SharedModesAndUnscheduledQueuesAreLeftAlone)
{
    // Both directions are due at +1800 with step 1, the same schedule the first spreading case
    // moves apart in the shared mode.
    const Side close{2, 0, 1800, 1};
    for (auto rule : {Rule::Learning, Rule::ReviewSuccess, Rule::ReviewFailure}) {
        for (auto mode : {Mode::Recognition, Mode::Reproduction, Mode::Random}) {
            const auto f = makeFields(close, close);
            EXPECT_EQ(run(rule, WordCardMode::Recognition, mode, f), f);
        }
        for (std::int64_t queue : {0, 1, 3}) {
            const auto a = makeFields(Side{queue, 0, 1800, 1}, close);
            const auto b = makeFields(close, Side{queue, 0, 1800, 1});
            EXPECT_EQ(run(rule, WordCardMode::Recognition, Mode::RecognitionOrReproduction, a), a);
            EXPECT_EQ(run(rule, WordCardMode::Recognition, Mode::RecognitionOrReproduction, b), b);
        }
        // Reproduction has neither a last time nor an interval, so it has no due time and nothing
        // is spread.
        const auto noTime = makeFields(close, Side{2, std::nullopt, std::nullopt, 1});
        EXPECT_EQ(run(rule, WordCardMode::Recognition, Mode::RecognitionOrReproduction, noTime), noTime);
    }
}

TEST(SRSTest, FieldsCopyToAndFromAWordRow)
{
    struct Row {
        std::int64_t queueRecognition = 2, queueReproduction = 1;
        std::optional<std::int64_t> tsLastRecognition = 10, tsLastReproduction;
        std::optional<std::int64_t> intervalRecognition = 20, intervalReproduction;
        std::int64_t stepRecognition = 3, stepReproduction = 1;
        double efRecognition = 2.75, efReproduction = 2.5;
        std::int64_t failsRecognition = 1, failsReproduction = 0;
    } row;
    auto fields = SRS::WordFields::from(row);
    // The due time is last plus interval, 10 + 20 = 30; reproduction has neither value, so it has
    // no due time.
    EXPECT_EQ(fields.dueRecognition(), 30);
    EXPECT_FALSE(fields.dueReproduction());
    fields.queueReproduction = 4;
    fields.apply(row);
    EXPECT_EQ(row.queueReproduction, 4);
    // apply writes every field back, so reading the row again gives fields equal to those written.
    EXPECT_EQ(SRS::WordFields::from(row), fields);
}

} // namespace
