/*
 * Checks the spaced-repetition rules of AnswerRules on SRS::WordFields. For each direction,
 * recognition and reproduction, these fields hold a queue, last time, interval, step, ease and
 * fail count. Each rule takes the current time and the old fields and returns new fields, optional
 * where the answer may not apply. answerLogRows and bothLogRows describe the change as log rows,
 * and the learning mode decides whether one direction's answer is mirrored into the other.
 */
#include "learning/rules/AnswerRules.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kNow = 1'700'000'000;
// kCI is 60 days in seconds, the cap on the intervals the growth cases reach.
constexpr std::int64_t kCI = 60 * 86400;
using Mode = LearningWordCardMode;

// Builds fields in which both directions are identical and in queue 2, last answered elapsed
// seconds ago, with the given interval.
SRS::WordFields inReview(std::int64_t step, std::int64_t fails, double ease, std::int64_t elapsed,
                         std::int64_t interval)
{
    SRS::WordFields f;
    f.queueRecognition = f.queueReproduction = 2;
    f.tsLastRecognition = f.tsLastReproduction = kNow - elapsed;
    f.intervalRecognition = f.intervalReproduction = interval;
    f.stepRecognition = f.stepReproduction = step;
    f.efRecognition = f.efReproduction = ease;
    f.failsRecognition = f.failsReproduction = fails;
    return f;
}

struct GrowthCase {
    const char* name;
    std::int64_t step;
    std::int64_t fails;
    double ease;
    std::int64_t elapsed;
    std::int64_t queue;
    std::optional<std::int64_t> interval;
    double newEase;
    std::int64_t newStep;
};

// Steps 0 to 3 give fixed intervals of 1800, 10800, 86400 and 432000 seconds, whatever the elapsed
// time. From step 4 on, the interval is the new ease times the elapsed time: 2.75 × 432000 =
// 1188000. A product a little below kCI snaps up to it: 2.75 × 1745280 = 4799520 becomes kCI,
// while 4752000 stays. Without fails, ease rises by 0.25, yet 4.2 ends at 4.25 and 0.5 at 1.25.
// Fails reset to 0 in every case.
TEST(AnswerRulesTest, ReviewIntervalGrowsAndStopsAtTheCompletelyLearnedCap)
{
    // Step 6 with no fails and almost kCI elapsed leaves queue 2 for queue 4, with no interval and
    // step 0. With a fail it stays in queue 2 at step 7. A negative step is never capped: 2.25 ×
    // (kCI − 100) stands.
    const GrowthCase cases[] = {
        {"step 0", 0, 0, 2.5, 2000, 2, 1800, 2.75, 1},
        {"step 1", 1, 0, 2.5, 2000, 2, 10800, 2.75, 2},
        {"step 2", 2, 0, 2.5, 20000, 2, 86400, 2.75, 3},
        {"step 3 far below cap", 3, 0, 2.5, 100000, 2, 432000, 2.75, 4},
        {"step 4 ease times elapsed", 4, 0, 2.5, 432000, 2, 1188000, 2.75, 5},
        {"step 5 just above snap", 5, 0, 2.5, 1728000, 2, 4752000, 2.75, 6},
        {"step 5 snaps to cap", 5, 0, 2.5, 1745280, 2, kCI, 2.75, 6},
        {"step 5 capped", 5, 1, 2.0, 3000000, 2, 432000, 2.0, 6},
        {"step 4 with fails scales too", 4, 1, 2.0, 3000000, 2, kCI, 2.0, 5},
        {"ease stays within range", 2, 0, 4.2, 20000, 2, 86400, 4.25, 3},
        {"low ease raised", 2, 0, 0.5, 20000, 2, 86400, 1.25, 3},
        {"completely learned", 6, 0, 2.5, kCI - 60, 4, std::nullopt, 2.75, 0},
        {"completely learned only without fails", 6, 1, 2.5, kCI - 60, 2, 432000, 2.5, 7},
        {"negative step not capped", -1, 0, 2.0, kCI - 100, 2, (kCI - 100) * 9 / 4, 2.25, 0},
    };
    for (const auto& c : cases) {
        const auto before = inReview(c.step, c.fails, c.ease, c.elapsed, 1);
        const auto after = AnswerRules::reviewSucceeded(kNow, WordCardMode::Recognition, Mode::RecognitionOrReproduction,
                                                        60, before);
        ASSERT_TRUE(after) << c.name;
        EXPECT_EQ(after->queueRecognition, c.queue) << c.name;
        EXPECT_EQ(after->intervalRecognition, c.interval) << c.name;
        EXPECT_DOUBLE_EQ(after->efRecognition, c.newEase) << c.name;
        EXPECT_EQ(after->stepRecognition, c.newStep) << c.name;
        EXPECT_EQ(after->failsRecognition, 0) << c.name;
        EXPECT_EQ(after->tsLastRecognition, kNow) << c.name;
    }
}

// Setting the interval to 10000 + s after 10000 seconds elapsed makes the card due s seconds from
// now. Success applies up to 60 seconds early, the allowance passed in; failure applies only once
// the card is due.
TEST(AnswerRulesTest, ReviewAnswersApplyOnlyInsideTheirTimeWindows)
{
    struct Case {
        std::int64_t secondsBeforeDue;
        bool successApplies;
        bool failureApplies;
    };
    const Case cases[] = {{61, false, false}, {60, true, false}, {30, true, false}, {0, true, true}, {-5, true, true}};
    for (const auto& c : cases) {
        const auto f = inReview(2, 0, 2.5, 10000, 10000 + c.secondsBeforeDue);
        EXPECT_EQ(AnswerRules::reviewSucceeded(kNow, WordCardMode::Reproduction, Mode::Reproduction, 60, f).has_value(),
                  c.successApplies)
            << c.secondsBeforeDue;
        EXPECT_EQ(AnswerRules::reviewFailed(kNow, WordCardMode::Reproduction, Mode::Reproduction, f).has_value(),
                  c.failureApplies)
            << c.secondsBeforeDue;
    }
    SRS::WordFields unscheduled;
    EXPECT_FALSE(AnswerRules::reviewSucceeded(kNow, WordCardMode::Recognition, Mode::Random, 60, unscheduled));
    // A last time that is not in the past never applies.
    const auto future = inReview(2, 0, 2.5, 0, -100);
    EXPECT_FALSE(AnswerRules::reviewFailed(kNow, WordCardMode::Recognition, Mode::Random, future));
}

// The first failure lowers ease from 1.5 to 1.25, counts a fail, keeps the step and makes the card
// due 60 seconds later. A second failure 100 seconds on counts another fail but leaves ease at
// 1.25.
TEST(AnswerRulesTest, ReviewFailureLowersEaseOnceAndComesBackInAMinute)
{
    auto f = inReview(3, 0, 1.5, 5000, 4000);
    const auto first = AnswerRules::reviewFailed(kNow, WordCardMode::Recognition, Mode::Recognition, f);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->efRecognition, 1.25);
    EXPECT_EQ(first->failsRecognition, 1);
    EXPECT_EQ(first->stepRecognition, 3);
    EXPECT_EQ(first->dueRecognition(), kNow + 60);
    // Recognition mirrors: the other direction follows.
    EXPECT_EQ(first->dueReproduction(), kNow + 60);
    EXPECT_EQ(first->failsReproduction, 1);

    const auto second = AnswerRules::reviewFailed(kNow + 100, WordCardMode::Recognition, Mode::Recognition, *first);
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->efRecognition, 1.25);
    EXPECT_EQ(second->failsRecognition, 2);
}

// In Random mode, finishing one direction moves both to queue 2 and logs two rows. In a separate
// mode only the answered direction is logged; the other keeps its queue and interval, yet its ease
// returns to 2.5 and its fails to 0.
TEST(AnswerRulesTest, LearningAnswersMirrorByLearningMode)
{
    SRS::WordFields f;
    f.queueRecognition = f.queueReproduction = 1;
    f.tsLastRecognition = f.tsLastReproduction = kNow - 100;
    f.intervalRecognition = f.intervalReproduction = 30;
    f.stepRecognition = f.stepReproduction = 1;
    f.efReproduction = 3.0;
    f.failsReproduction = 4;

    const auto random = AnswerRules::finishLearningWord(kNow, WordCardMode::Recognition, Mode::Random,
                                                        Mode::RecognitionOrReproduction, f);
    EXPECT_EQ(random.queueRecognition, 2);
    EXPECT_EQ(random.queueReproduction, 2);
    EXPECT_EQ(random.intervalRecognition, 1800);
    EXPECT_EQ(random.intervalReproduction, 2700);
    const auto rows = AnswerRules::answerLogRows(WordCardMode::Recognition, Mode::Random, f, random);
    const std::vector<AnswerRules::LogRow> expectedRows = {{WordCardMode::Recognition, 1, 1, 2, 0},
                                                           {WordCardMode::Reproduction, 1, 1, 2, 2}};
    EXPECT_EQ(rows, expectedRows);

    const auto separate = AnswerRules::finishLearningWord(kNow, WordCardMode::Recognition,
                                                          Mode::RecognitionOrReproduction, Mode::Reproduction, f);
    EXPECT_EQ(separate.queueReproduction, 1);
    EXPECT_EQ(separate.intervalReproduction, 30);
    EXPECT_DOUBLE_EQ(separate.efReproduction, 2.5);
    EXPECT_EQ(separate.failsReproduction, 0);
    EXPECT_EQ(AnswerRules::answerLogRows(WordCardMode::Recognition, Mode::RecognitionOrReproduction, f, separate).size(),
              1u);

    // Starting to learn again in Random mode puts both directions back in queue 1, which
    // startLearningChangesQueues reports; for fields already in queue 1 it reports no change.
    auto learnt = random;
    const auto again = AnswerRules::startLearningWord(kNow, WordCardMode::Reproduction, Mode::Random, learnt);
    EXPECT_EQ(again.queueRecognition, 1);
    EXPECT_EQ(again.queueReproduction, 1);
    EXPECT_TRUE(AnswerRules::startLearningChangesQueues(learnt, again));
    EXPECT_FALSE(AnswerRules::startLearningChangesQueues(f, AnswerRules::startLearningWord(kNow, WordCardMode::Reproduction,
                                                                                          Mode::Random, f)));
}

// Marking a word known puts both directions in queue 3 with no interval. Restarting sets step 1,
// due in 30 seconds. Postponing moves both to queue 0, due after the given seconds.
TEST(AnswerRulesTest, WholeWordAnswers)
{
    SRS::WordFields f;
    const auto known = AnswerRules::markWordKnown(kNow, f);
    EXPECT_EQ(known.queueRecognition, 3);
    EXPECT_EQ(known.queueReproduction, 3);
    EXPECT_FALSE(known.intervalRecognition);
    EXPECT_EQ(known.tsLastReproduction, kNow);
    const std::vector<AnswerRules::LogRow> rows = {{WordCardMode::Recognition, 0, 0, 3, 0},
                                                   {WordCardMode::Reproduction, 0, 0, 3, 0}};
    EXPECT_EQ(AnswerRules::bothLogRows(f, known), rows);

    const auto restarted = AnswerRules::restartLearningWord(kNow, f);
    EXPECT_EQ(restarted.dueRecognition(), kNow + 30);
    EXPECT_EQ(restarted.stepReproduction, 1);

    const auto postponed = AnswerRules::postponeWord(kNow, 86400, f);
    EXPECT_EQ(postponed.queueRecognition, 0);
    EXPECT_EQ(postponed.dueRecognition(), kNow + 86400);
    EXPECT_EQ(postponed.dueReproduction(), kNow + 86400);
}

} // namespace
