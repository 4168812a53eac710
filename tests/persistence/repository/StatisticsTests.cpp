/*
 * Checks the statistics that DataRepository reads from the log: period counts of memorised,
 * reviewed, completely learned and already known words, streaks, day, week and month timelines,
 * combined and all-time values, the most active hours and the counts kept between reads. The
 * Statistics fixture adds category "a" and turns date text into day starts with the current
 * platform calendar. It can set the clock to noon of a day and write one memorising row per
 * direction for a word. Tests build small logs with addLog (word id, local date, mode, queue,
 * nqueue, optional flags and timestamp) and compare each read with hand-traced numbers or with
 * counts made separately in SQL.
 */
#include "RepositoryFixture.h"

#include "persistence/Schema.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include <sqlite3.h>

namespace {

class Statistics : public RepositoryTest {
protected:
    // Each addWord in these tests puts its word in this category "a".
    Statistics() { addCategory("a", "А"); }
    int64_t day(const std::string& text) { return *platform::Calendar::current()->parseDay(text); }
    // Noon of the given day puts the repository's "today" on that date.
    void setToday(const std::string& text) { clock.setWall(static_cast<double>(day(text) + 12 * 3600)); }
    // Memorised in both directions on the given days.
    void memorized(int64_t wordId, const std::string& recDay, const std::string& repDay, int64_t flags = 0)
    {
        // Recognition (mode 1) and reproduction (mode 2) rows, both going from queue 1 to 2, which
        // is NEW_IN_PROGRESS to LEARNED.
        addLog(wordId, recDay, 1, 1, 2, flags);
        addLog(wordId, repDay, 2, 1, 2, flags);
    }
};

} // namespace

TEST_F(Statistics, EmptyLog)
{
    // With no log rows, every period count and both streak values are zero.
    EXPECT_EQ(repository.getPeriodStat(std::nullopt, std::nullopt), DataRepository::StatValue {});
    EXPECT_EQ(repository.getStreakData(), (DataRepository::StreakData {0, 0}));
    // With nothing logged, the first activity year still reads as 2026 here.
    EXPECT_EQ(repository.getFirstActivityYear(), 2026);
    EXPECT_TRUE(repository.getMostActiveHours(14, false).empty());
    // Seven day bars run from 1 May up to 8 May, which is excluded. Each bar ends one second
    // before the next day starts.
    auto timeline = valueOf(repository.getStatTimeline(DataRepository::StatGroupBy::DAY, day("2026-05-01"), day("2026-05-08")));
    ASSERT_EQ(timeline.size(), 7u);
    EXPECT_EQ(timeline[0].periodStart, day("2026-05-01"));
    EXPECT_EQ(timeline[0].periodEnd, day("2026-05-02") - 1);
    EXPECT_EQ(timeline[0].memorized, 0);
}

TEST_F(Statistics, MemorizedCountsTheLaterDayOfBothDirections)
{
    auto w = addWord("Hund", {"a"});
    memorized(*w.id, "2026-05-01", "2026-05-02");
    auto oneRec = addWord("Katze", {"a"});
    addLog(*oneRec.id, "2026-05-01", 1, 1, 2);
    // Hund's pair completes on 2 May, so it counts in 2 May's period and not in 1 May's. Katze has
    // recognition only and is never counted as memorised.
    EXPECT_EQ(repository.getPeriodStat(day("2026-05-01"), day("2026-05-02")).memorized, 0);
    EXPECT_EQ(repository.getPeriodStat(day("2026-05-02"), day("2026-05-03")).memorized, 1);
    EXPECT_EQ(repository.getPeriodStat(std::nullopt, std::nullopt).memorized, 1);
    // Counting either direction takes in Katze's single recognition, which gives 2 against 1.
    EXPECT_EQ(repository.countMemorizedWords({.eitherDirection = true, .todayOnly = false}), 2);
    EXPECT_EQ(repository.countMemorizedWords({.eitherDirection = false, .todayOnly = false}), 1);
}

TEST_F(Statistics, ReviewedCompletedAndKnown)
{
    setToday("2026-05-05");
    auto reviewedTwice = addWord("zwei", {"a"});
    // Two recognition reviews and an automatic reproduction row of one word count as one reviewed
    // word.
    addLog(*reviewedTwice.id, "2026-05-05", 1, 2, 2);
    addLog(*reviewedTwice.id, "2026-05-05", 1, 2, 2);
    addLog(*reviewedTwice.id, "2026-05-05", 2, 2, 2, Log::FLAG_IS_AUTO);
    auto completed = addWord("fertig", {"a"});
    // A word completed in both directions on one day counts as completely learned, not as
    // reviewed.
    addLog(*completed.id, "2026-05-05", 1, 2, 4);
    addLog(*completed.id, "2026-05-05", 2, 2, 4);
    auto known = addWord("bekannt", {"a"});
    // Recognition 0 to 3 and reproduction 3 to 3 are the two transitions that count a word as
    // already known.
    addLog(*known.id, "2026-05-05", 1, 0, 3);
    addLog(*known.id, "2026-05-05", 2, 3, 3);
    auto stat = repository.getPeriodStat(day("2026-05-05"), day("2026-05-06"));
    EXPECT_EQ(stat.reviewed, 1);
    EXPECT_EQ(stat.learnedCompletely, 1);
    EXPECT_EQ(stat.alreadyKnown, 1);
    // The 4 are zwei's two reviews plus fertig's two completing answers; the automatic row is left
    // out.
    EXPECT_EQ(repository.countReviewAnswersToday(), 4); // two reviews + two completing answers, no mirrored copy
}

TEST_F(Statistics, ResetRowsLeaveStatisticsButNotTheStreak)
{
    setToday("2026-05-05");
    auto w = addWord("Hund", {"a"});
    // Rows flagged deleted leave out the memorised count, but the streak still counts their day:
    // {1, 1}.
    memorized(*w.id, "2026-05-05", "2026-05-05", Log::FLAG_IS_DELETED);
    EXPECT_EQ(repository.getPeriodStat(std::nullopt, std::nullopt).memorized, 0);
    EXPECT_EQ(repository.getStreakData(), (DataRepository::StreakData {1, 1}));
}

TEST_F(Statistics, Streaks)
{
    struct Case {
        std::vector<std::string> days;
        std::string today;
        DataRepository::StreakData expected;
    };
    // The expected pair is the current streak, then the longest one. Days up to yesterday still
    // make a current streak ({2, 2} on 5 May after 3 and 4 May), while a gap of two days or more
    // ends it ({0, 2}).
    const std::vector<Case> cases = {
        {{"2026-05-03", "2026-05-04", "2026-05-05"}, "2026-05-05", {3, 3}},
        {{"2026-05-03", "2026-05-04"}, "2026-05-05", {2, 2}},
        {{"2026-05-01", "2026-05-02", "2026-05-03", "2026-05-10"}, "2026-05-10", {1, 3}},
        {{"2026-05-01", "2026-05-03"}, "2026-05-03", {1, 1}},
        {{"2026-05-01", "2026-05-02"}, "2026-05-05", {0, 2}},
        {{"2026-04-29", "2026-04-30", "2026-05-01"}, "2026-05-02", {3, 3}},                   // across a month end
        {{"2026-03-28", "2026-03-29", "2026-03-30"}, "2026-03-30", {3, 3}},                   // across the spring DST change
        {{"2026-10-24", "2026-10-25", "2026-10-26", "2026-10-27"}, "2026-10-27", {4, 4}},     // across the autumn DST change
        {{"2025-12-31", "2026-01-01"}, "2026-01-01", {2, 2}},                                 // across a year end
    };
    for (const auto& c : cases) {
        // Emptying log and word makes each case start from an empty log.
        SQLiteBase::shared().execute("DELETE FROM log");
        SQLiteBase::shared().execute("DELETE FROM word");
        for (const auto& d : c.days) {
            auto w = addWord("w" + d, {"a"});
            memorized(*w.id, d, d);
        }
        setToday(c.today);
        EXPECT_EQ(repository.getStreakData(), c.expected) << "today " << c.today;
        // getStreakDataSingle must agree with getStreakData in every case.
        EXPECT_EQ(valueOf(repository.getStreakDataSingle()), c.expected);
    }
}

TEST_F(Statistics, Timelines)
{
    // Twelve month bars cover 2026, and each ends one second before the next month starts, March
    // with its DST change among them.
    auto months = valueOf(repository.getStatTimeline(DataRepository::StatGroupBy::MONTH, day("2026-01-01"), day("2027-01-01")));
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[0].periodEnd, day("2026-02-01") - 1);
    EXPECT_EQ(months[2].periodEnd, day("2026-04-01") - 1); // March holds the DST change
    auto start = day("2026-02-04");
    auto end = platform::Calendar::current()->addDays(start, 90);
    // Ninety days give twelve full weeks plus a thirteenth bar that starts 84 days in. That bar
    // keeps its full seven days, so it ends one second before day 91, past `end`.
    auto weeks = valueOf(repository.getStatTimeline(DataRepository::StatGroupBy::WEEK, start, end));
    ASSERT_EQ(weeks.size(), 13u);
    EXPECT_EQ(weeks.back().periodEnd, platform::Calendar::current()->addDays(end, 1) - 1);

    setToday("2026-05-06"); // a Wednesday; weeks start on Monday in de-DE
    // The week holds seven bars from Monday 4 May. In this read a bar's periodEnd is the start of
    // the next day itself, not one second before it.
    auto week = valueOf(repository.getWeekStats());
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week[0].periodStart, day("2026-05-04"));
    EXPECT_EQ(week[0].periodEnd, day("2026-05-05"));
}

TEST_F(Statistics, CombinedStatAndFirstYear)
{
    // A word still in learning, which the combined read counts as memorisingNow = 1.
    auto learning = addWord("lernend", {"a"}, "п", 1, 0);
    auto w = addWord("Hund", {"a"});
    memorized(*w.id, "2025-03-01", "2025-03-01");
    // A deleted row from 2024 does not make 2024 the first activity year; the result stays 2025.
    addLog(*learning.id, "2024-01-01", 1, 0, 1, Log::FLAG_IS_DELETED, day("2024-01-01"));
    auto combined = valueOf(repository.getCombinedStat(day("2025-03-01"), day("2025-03-02")));
    EXPECT_EQ(combined.memorizingNow, 1);
    EXPECT_EQ(combined.statAllTime.memorized, 1);
    EXPECT_EQ(combined.statPeriod.memorized, 1);
    EXPECT_EQ(repository.getFirstActivityYear(), 2025);
}

TEST_F(Statistics, MostActiveHours)
{
    auto w = addWord("Hund", {"a"});
    auto today = day("2026-05-05");
    for (int minute : {10, 40})
        addLog(*w.id, "2026-05-04", 1, 0, 1, 0, today - 86400 + 7 * 3600 + minute * 60);
    addLog(*w.id, "2026-05-04", 1, 0, 1, 0, today - 86400 + 21 * 3600);
    // Three rows at 05 on 1 January lie outside the 14 days. With true as the second argument they
    // come first, so that read reaches past the window.
    addLog(*w.id, "2026-01-01", 1, 0, 1, 0, day("2026-01-01") + 5 * 3600); // older than 14 days
    addLog(*w.id, "2026-01-01", 1, 0, 1, 0, day("2026-01-01") + 5 * 3600 + 60);
    addLog(*w.id, "2026-01-01", 1, 0, 1, 0, day("2026-01-01") + 5 * 3600 + 120);
    auto hours = repository.getMostActiveHours(14, false);
    ASSERT_EQ(hours.size(), 2u);
    EXPECT_EQ(hours[0], 7);
    EXPECT_EQ(repository.getMostActiveHours(14, true).front(), 5);
}

// Rows of one word in both directions on different days, relearned words, and rows flagged on one
// side only: a word counts on the later day of a (recognition, reproduction) pair, once per period.
TEST_F(Statistics, PairsAcrossPeriodBoundsAndRelearnedWords)
{
    const auto straddling = *addWord("vorher", {"a"}).id; // recognition before the period, reproduction in it
    addLog(straddling, "2026-04-28", 1, 1, 2);
    addLog(straddling, "2026-05-02", 2, 1, 2);
    const auto late = *addWord("später", {"a"}).id; // the pair completes after the period
    addLog(late, "2026-05-02", 1, 1, 2);
    addLog(late, "2026-05-09", 2, 1, 2);
    const auto relearned = *addWord("wieder", {"a"}).id; // memorised in April, reset without flags, again in May
    for (const auto* d : {"2026-04-20", "2026-05-03"})
        addLog(relearned, d, 1, 1, 2);
    for (const auto* d : {"2026-04-20", "2026-05-04"})
        addLog(relearned, d, 2, 1, 2);
    const auto halfDeleted = *addWord("gelöscht", {"a"}).id;
    addLog(halfDeleted, "2026-05-02", 1, 1, 2, Log::FLAG_IS_DELETED);
    addLog(halfDeleted, "2026-05-02", 2, 1, 2);
    const auto mirrored = *addWord("gespiegelt", {"a"}).id;
    addLog(mirrored, "2026-05-03", 1, 1, 2);
    addLog(mirrored, "2026-05-03", 2, 1, 2, Log::FLAG_IS_AUTO);
    const auto otherTransition = *addWord("anders", {"a"}).id;
    addLog(otherTransition, "2026-05-03", 1, 1, 2);
    addLog(otherTransition, "2026-05-03", 2, 2, 4);
    const auto completed = *addWord("fertig", {"a"}).id; // completed across the start of May, reviewed in both months
    addLog(completed, "2026-04-30", 1, 2, 4);
    addLog(completed, "2026-05-01", 2, 2, 4);
    addLog(completed, "2026-05-01", 1, 2, 2);

    struct Case {
        const char* from;
        const char* to;
        int64_t memorized;
        int64_t mirroredLeftOut;
        int64_t learnedCompletely;
        int64_t reviewed;
    };
    // For 1 to 8 May, straddling (2 May), relearned (4 May) and mirrored (3 May) give memorised 3.
    // Leaving out automatic rows drops mirrored, which gives 2, and completed's pair ends on 1
    // May, which gives learnedCompletely 1.
    const Case cases[] = {
        {"2026-04-15", "2026-04-25", 1, 1, 0, 0},
        {"2026-04-25", "2026-05-01", 0, 0, 0, 1}, // one direction completed: a review, not completed yet
        {"2026-05-01", "2026-05-08", 3, 2, 1, 1}, // completed in both directions: not a review; the other word's (2, 4) is
        {"2026-05-02", "2026-05-03", 1, 1, 0, 0},
        {"2026-05-08", "2026-05-15", 1, 1, 0, 0},
        {"2026-04-01", "2026-06-01", 4, 3, 1, 1},
    };
    const auto memorizing = DataRepository::TransitionPairs {{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        auto stat = repository.getPeriodStat(day(c.from), day(c.to));
        EXPECT_EQ(stat.memorized, c.memorized);
        EXPECT_EQ(repository.countWordsWithTransitions(memorizing, LearningWordCardMode::Random, day(c.from), day(c.to), {.distinct = true, .excludeAuto = true}),
                  c.mirroredLeftOut);
        EXPECT_EQ(stat.learnedCompletely, c.learnedCompletely);
        EXPECT_EQ(stat.reviewed, c.reviewed);
    }
    auto allTime = repository.getPeriodStat(std::nullopt, std::nullopt);
    EXPECT_EQ(allTime.memorized, 4);
    EXPECT_EQ(allTime.learnedCompletely, 1);
    // Before 3 May only straddling (2 May) and relearned's April pair count; mirrored's 3 May pair
    // falls outside.
    EXPECT_EQ(repository.countWordsWithTransitions(memorizing, LearningWordCardMode::Random, std::nullopt, day("2026-05-03"), {.distinct = true, .excludeAuto = false}), 2);
    // Pairs, not words: three of the relearned word's four pairs end in May.
    EXPECT_EQ(repository.countWordsWithTransitions(memorizing, LearningWordCardMode::Random, day("2026-05-01"), day("2026-05-08"), {.distinct = false, .excludeAuto = false}),
              5);

    // Streak days take every flag: 20 April, 2, 3 and 4 May, 9 May.
    setToday("2026-05-10");
    // On 10 May the current streak is 9 May alone, and the longest is 2 to 4 May.
    EXPECT_EQ(repository.getStreakData(), (DataRepository::StreakData {1, 3}));
    setToday("2026-05-05");
    // On 5 May the run 2 to 4 May ends yesterday, so it is both current and longest.
    EXPECT_EQ(repository.getStreakData(), (DataRepository::StreakData {3, 3}));
}

// The counts against the self-join of recognition and reproduction rows that defines them, over a
// made-up log with every transition, flag and a few days, for several periods.
TEST_F(Statistics, CountsAgreeWithTheJoinOfBothDirections)
{
    std::mt19937 rng(11);
    const std::pair<int, int> transitions[] = {{0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 4}, {0, 3}, {3, 3}};
    const char* days[] = {"2026-04-29", "2026-04-30", "2026-05-01", "2026-05-02", "2026-05-03"};
    for (int w = 0; w < 12; ++w) {
        const auto id = *addWord("w" + std::to_string(w), {"a"}).id;
        for (int r = 0; r < 10; ++r) {
            // Index 2, the memorising {1, 2}, is taken 3 times in 7 before any random pick, so
            // memorising rows are the most common.
            auto [queue, nqueue] = transitions[rng() % 7 < 3 ? 2 : rng() % 7];
            // Flags 0 to 3 cover every mix of the deleted bit (1) and the automatic bit (2).
            addLog(id, days[rng() % 5], 1 + static_cast<int64_t>(rng() % 2), queue, nqueue, static_cast<int64_t>(rng() % 4));
        }
    }
    // Builds the reference count: each recognition row is joined with each reproduction row of the
    // same word and transition, and rows flagged deleted (and automatic, if asked) are left out.
    // The period is tested against the later of the two dates. Distinct counts words; otherwise it
    // counts pairs.
    auto joined = [&](const DataRepository::TransitionPairs& pairs, const std::optional<std::string>& from,
                      const std::optional<std::string>& to, bool distinct, bool excludeAuto) {
        std::string sql = std::string("SELECT ") + (distinct ? "COUNT(DISTINCT lrec.word_id)" : "COUNT(*)")
            + " FROM log lrec INNER JOIN log lrep ON lrep.word_id = lrec.word_id AND lrep.queue = lrec.queue AND lrep.nqueue = lrec.nqueue"
              " AND lrep.mode = 2 AND (lrep.flags & 1) = 0" + (excludeAuto ? " AND (lrep.flags & 2) = 0" : "") + " WHERE (0";
        // Opening the condition with "(0" lets each pair be appended as " OR (...)"; no pairs
        // leave it false.
        for (auto [a, b] : pairs)
            sql += " OR (lrec.queue = " + std::to_string(rawValue(a)) + " AND lrec.nqueue = " + std::to_string(rawValue(b)) + ")";
        sql += ") AND lrec.mode = 1 AND (lrec.flags & 1) = 0" + std::string(excludeAuto ? " AND (lrec.flags & 2) = 0" : "");
        // The dates are compared as text, which keeps the order of YYYY-MM-DD days.
        if (from)
            sql += " AND MAX(lrec.local_date, lrep.local_date) >= '" + *from + "'";
        if (to)
            sql += " AND MAX(lrec.local_date, lrep.local_date) < '" + *to + "'";
        return count(sql);
    };
    const std::vector<DataRepository::TransitionPairs> pairLists = {
        {{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}},
        {{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}},
        {{WordStatus::LEARNED, WordStatus::LEARNED}, {WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}},
        {{WordStatus::NEW, WordStatus::ALREADY_KNOWN}, {WordStatus::ALREADY_KNOWN, WordStatus::ALREADY_KNOWN}},
    };
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> periods = {
        {std::nullopt, std::nullopt}, {"2026-05-01", "2026-05-02"}, {"2026-04-30", "2026-05-03"},
        {"2026-05-02", std::nullopt}, {std::nullopt, "2026-05-01"}, {"2026-05-04", "2026-05-05"},
    };
    for (const auto& pairs : pairLists) {
        for (const auto& [from, to] : periods) {
            auto start = from ? std::optional<int64_t>(day(*from)) : std::nullopt;
            auto end = to ? std::optional<int64_t>(day(*to)) : std::nullopt;
            // Bit 0 of variant sets distinct and bit 1 sets excludeAuto, which gives all four
            // combinations.
            for (int variant = 0; variant < 4; ++variant) {
                const bool distinct = variant & 1;
                const bool excludeAuto = variant & 2;
                SCOPED_TRACE(from.value_or("-") + " to " + to.value_or("-") + " distinct " + std::to_string(distinct) + " excludeAuto "
                             + std::to_string(excludeAuto) + " pairs " + std::to_string(pairs.size()));
                EXPECT_EQ(repository.countWordsWithTransitions(pairs, LearningWordCardMode::Random, start, end, {.distinct = distinct, .excludeAuto = excludeAuto}),
                          joined(pairs, from, to, distinct, excludeAuto));
            }
        }
    }
}

// A period that holds every log row (the all-time choice starts with the first year of activity)
// takes the all-time counts; they must be the period's own counts, and a period that leaves out a
// day must still be counted with its bounds.
TEST_F(Statistics, CombinedPeriodOverTheWholeLogCountsAsThePeriod)
{
    // With an empty log, any period covers the whole log.
    EXPECT_TRUE(repository.periodCoversWholeLog(day("2026-05-01"), day("2026-05-02")));
    std::mt19937 rng(5);
    const std::pair<int, int> transitions[] = {{0, 1}, {1, 2}, {2, 2}, {2, 4}, {0, 3}, {3, 3}};
    const char* days[] = {"2026-04-29", "2026-04-30", "2026-05-01", "2026-05-02", "2026-05-03"};
    for (int w = 0; w < 15; ++w) {
        const auto id = *addWord("w" + std::to_string(w), {"a"}).id;
        for (int r = 0; r < 8; ++r) {
            auto [queue, nqueue] = transitions[rng() % 6];
            addLog(id, days[rng() % 5], 1 + static_cast<int64_t>(rng() % 2), queue, nqueue, static_cast<int64_t>(rng() % 4));
        }
    }
    struct Case {
        const char* from;
        const char* to;
        bool coversWholeLog;
    };
    // The rows fall on 29 April to 3 May, and the end date is excluded. Starting on 30 April
    // leaves out 29 April; ending on 3 May leaves out 3 May.
    const Case cases[] = {
        {"2026-04-29", "2026-05-04", true},
        {"2026-01-01", "2026-06-01", true},
        {"2026-04-30", "2026-05-04", false},
        {"2026-04-29", "2026-05-03", false},
    };
    const auto allTime = repository.getPeriodStat(std::nullopt, std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        EXPECT_EQ(repository.periodCoversWholeLog(day(c.from), day(c.to)), c.coversWholeLog);
        const auto combined = valueOf(repository.getCombinedStat(day(c.from), day(c.to)));
        // Whether or not the whole log is covered, the all-time part must equal the all-time count
        // and the period part its own bounded count.
        EXPECT_EQ(combined.statAllTime, allTime);
        EXPECT_EQ(combined.statPeriod, repository.getPeriodStat(day(c.from), day(c.to)));
    }
}

// The all-time counts are kept between reads while the database stays the same; every change of the
// log, through rows added, flags changed or a rolled-back transaction, reads them anew.
TEST_F(Statistics, AllTimeCountsFollowEveryChangeOfTheLog)
{
    // Reads only the all-time part of a combined read; the period given does not change it.
    auto allTime = [&] { return valueOf(repository.getCombinedStat(day("2026-05-01"), day("2026-05-02"))).statAllTime; };
    const auto first = *addWord("eins", {"a"}).id;
    memorized(first, "2026-04-01", "2026-04-02");
    EXPECT_EQ(allTime().memorized, 1);
    // A second read with no change in between must give the same kept value.
    EXPECT_EQ(allTime().memorized, 1);
    const auto second = *addWord("zwei", {"a"}).id;
    memorized(second, "2026-04-03", "2026-04-03");
    EXPECT_EQ(allTime().memorized, 2);
    // Flag 1 marks the first word's rows deleted, so the kept count must drop to 1.
    SQLiteBase::shared().execute("UPDATE log SET flags = 1 WHERE word_id = " + std::to_string(first));
    EXPECT_EQ(allTime().memorized, 1);
    // The transaction's change is rolled back, so the log is as before and the count must still be
    // 1.
    const auto outcome = SQLiteBase::shared().transaction([&] {
        SQLiteBase::shared().execute("UPDATE log SET flags = 0");
        return TransactionBody::RollBack;
    });
    ASSERT_EQ(outcome.result, TransactionOutcome::Result::RolledBackByBody);
    EXPECT_EQ(allTime().memorized, 1);
    EXPECT_EQ(allTime(), repository.getPeriodStat(std::nullopt, std::nullopt));
}

// The counts kept between reads are tied to the file's content: after every kind of write to the log
// (answers, undo, word resets, deleted words, a database swapped for a restored copy, a reset of all
// progress) a kept period, timeline and combined value equals the one counted anew.
TEST_F(Statistics, KeptCountsEqualFreshCountsAfterEveryWriteToTheLog)
{
    namespace fs = std::filesystem;
    // A folder named after the process id keeps parallel runs from sharing one file.
    const fs::path folder = fs::temp_directory_path() / ("lexafy_kept_stats_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto& db = SQLiteBase::shared();
    db.close();
    ASSERT_TRUE(db.open((folder / "words.db").string()));
    ASSERT_TRUE(Schema::create(db));
    ASSERT_TRUE(db.contentVersion().has_value()); // a file: its counts are kept
    addCategory("a", "А");
    setToday("2026-05-05");
    setSetting("word_learning_card_mode", "random");
    setSetting("word_review_card_mode", "random");

    // Adds a word at the given queue in both directions and sets its schedule from a moment one
    // day before kNow. It returns the word as stored.
    auto stored = [&](const std::string& text, int64_t queue) {
        auto w = addWord(text, {"a"}, "перевод", queue, queue);
        const int64_t yesterday = static_cast<int64_t>(kNow) - 86400;
        setSchedule(*w.id, yesterday, 3600, yesterday, 3600);
        return *word(*w.id);
    };
    // History on earlier days: a memorised word, a reviewed one, a completed one and one in learning.
    const auto learned = stored("gelernt", 2);
    memorized(*learned.id, "2026-04-10", "2026-04-12");
    addLog(*learned.id, "2026-05-01", 1, 2, 2);
    const auto done = stored("fertig", 4);
    memorized(*done.id, "2026-03-02", "2026-03-03");
    addLog(*done.id, "2026-04-20", 1, 2, 4);
    addLog(*done.id, "2026-05-04", 2, 2, 4);
    const auto learning = stored("neu", 1);
    addLog(*learning.id, "2026-05-03", 1, 0, 1);
    addLog(*learning.id, "2026-05-04", 1, 1, 2);
    const auto fresh = stored("frisch", 0);

    using Bounds = std::pair<std::optional<int64_t>, std::optional<int64_t>>;
    const std::vector<Bounds> periods {
        {std::nullopt, std::nullopt}, {day("2026-05-05"), day("2026-05-06")}, {day("2026-05-04"), day("2026-05-05")},
        {day("2026-04-06"), day("2026-05-06")}, {day("2026-04-01"), day("2026-05-01")}, {day("2026-01-01"), day("2026-05-06")},
    };
    // Fills the kept counts for every period, the month timeline and the combined value before a
    // write.
    auto read = [&] {
        for (const auto& [from, to] : periods)
            repository.getPeriodStatKept(from, to);
        valueOf(repository.getStatTimeline(DataRepository::StatGroupBy::MONTH, day("2026-01-01"), day("2026-05-06")));
        valueOf(repository.getCombinedStat(day("2026-04-06"), day("2026-05-06")));
    };
    auto expectFresh = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (const auto& [from, to] : periods)
            EXPECT_EQ(repository.getPeriodStatKept(from, to), repository.getPeriodStat(from, to));
        const auto timeline = valueOf(repository.getStatTimeline(DataRepository::StatGroupBy::MONTH, day("2026-01-01"), day("2026-05-06")));
        ASSERT_EQ(timeline.size(), 5u);
        // Month m + 1 is compared with its own period; for m = 4 (May) the next bound is 1 June.
        // The text built here holds only for months 1 to 9.
        for (int m = 0; m < 5; ++m) {
            const auto month = "2026-0" + std::to_string(m + 1) + "-01";
            const auto next = m == 4 ? std::string("2026-06-01") : "2026-0" + std::to_string(m + 2) + "-01";
            EXPECT_EQ(timeline[static_cast<size_t>(m)], repository.getPeriodStat(day(month), day(next))) << month;
        }
        const auto combined = valueOf(repository.getCombinedStat(day("2026-04-06"), day("2026-05-06")));
        EXPECT_EQ(combined.statAllTime, repository.getPeriodStat(std::nullopt, std::nullopt));
        EXPECT_EQ(combined.statPeriod, repository.getPeriodStat(day("2026-04-06"), day("2026-05-06")));
    };
    // Reading first makes each write change counts already kept, which expectFresh then compares
    // with fresh ones.
    auto step = [&](const std::string& name, const std::function<void()>& write) {
        read(); // the counts are kept before each write
        write();
        expectFresh(name);
    };

    const auto before = repository.getPeriodStat(std::nullopt, std::nullopt);
    // The copy is taken before any step, so restoring it later must bring back the value in
    // `before`.
    fs::copy_file(folder / "words.db", folder / "backup.db");

    step("review", [&] { valueOf(repository.reviewSucceeded(learned, WordCardMode::Recognition)); });
    step("completed", [&] {
        valueOf(repository.reviewSucceeded(*word(*done.id), WordCardMode::Recognition));
        valueOf(repository.reviewSucceeded(*word(*done.id), WordCardMode::Reproduction));
    });
    step("memorised", [&] {
        valueOf(repository.finishLearningWord(learning, WordCardMode::Reproduction));
        valueOf(repository.markWordKnown(fresh));
    });
    DataRepository::WordWithDeletedLogs again;
    const auto learnedAgain = *word(*learned.id);
    step("learn again", [&] { again = valueOf(repository.startLearningWord(learnedAgain, WordCardMode::Recognition)); });
    step("undo", [&] {
        valueOf(repository.undoAnswer(*learned.id, SRS::WordFields::from(learnedAgain), again.logsIds, WordCardMode::Recognition,
                                      std::nullopt, again.deletedLogs));
    });
    step("word reset", [&] { valueOf(repository.resetWords(std::vector<Word> {*word(*done.id)})); });
    step("word deleted", [&] { EXPECT_EQ(outcomeOf(repository.removeWordsFromCategories({*learning.id}, std::nullopt)), ""); });
    step("restored copy", [&] {
        db.close();
        fs::copy_file(folder / "backup.db", folder / "words.db", fs::copy_options::overwrite_existing);
        ASSERT_TRUE(db.open((folder / "words.db").string()));
    });
    // After the restored copy is reopened, the kept all-time value equals the one read before
    // every step.
    EXPECT_EQ(repository.getPeriodStatKept(std::nullopt, std::nullopt), before);
    step("all progress reset", [&] { EXPECT_EQ(outcomeOf(repository.resetAllProgress()), ""); });
    // After a reset of all progress, the kept all-time value is all zero.
    EXPECT_EQ(repository.getPeriodStatKept(std::nullopt, std::nullopt), DataRepository::StatValue {});

    db.close();
    fs::remove_all(folder);
}

// A file whose planner has no statistics yet (an older file, before its first analysis) still finds
// each word's other direction among that word's own rows: the streak reads a long log in a bounded
// number of steps, not a walk of every earlier transition for every row.
TEST_F(Statistics, TheStreakOfALongUnanalysedLogIsReadWordByWord)
{
    auto& db = SQLiteBase::shared();
    // Dropping sqlite_stat1 takes away SQLite's planner statistics, as in a file that was never
    // analysed.
    db.execute("DROP TABLE IF EXISTS sqlite_stat1");
    // 6,000 words memorised in both directions, spread over the 30 days up to today.
    db.execute("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 6000), m(mode) AS (VALUES (1), (2))"
               " INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags)"
               " SELECT 0, date('2026-05-30', '-' || (v % 30) || ' days'), 100000 + v, mode, 1, 1, 2, 0 FROM n, m");
    setToday("2026-05-30");
    struct Budget {
        int64_t calls = 0;
        static int onProgress(void* self)
        {
            // SQLite calls this every 1000 steps. A nonzero return interrupts the statement, so
            // passing the budget fails the read instead of only making it slow.
            return ++static_cast<Budget*>(self)->calls > 5000 ? 1 : 0; // 5,000,000 virtual machine steps
        }
    } budget;
    sqlite3_progress_handler(db.handle(), 1000, &Budget::onProgress, &budget);
    const auto streak = repository.getStreakData();
    // The handler is removed at once, so later statements run without the budget.
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    // v % 30 spreads the words over each of the 30 days up to 30 May, so current and longest
    // streak are both 30.
    EXPECT_EQ(streak, (DataRepository::StreakData {30, 30}));
    EXPECT_LE(budget.calls, 5000);
}
