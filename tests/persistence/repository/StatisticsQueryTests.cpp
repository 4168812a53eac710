// The grouped statistics statements and the review figures the log's triggers keep, checked against
// the statements they replace: every period, every bar of every chart, after every kind of write.

#include "RepositoryFixture.h"

#include "persistence/Schema.h"
#include "tests/support/fixtures/TestData.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <random>
#include <regex>
#include <set>

#include <sqlite3.h>

namespace {

using StatValue = DataRepository::StatValue;
using GroupBy = DataRepository::StatGroupBy;

// The reviewed count as it was read before the review figures: the distinct reviewed words of the
// period, then those completed in both directions taken out one log row at a time.
int64_t referenceReviewed(std::optional<std::string> from, std::optional<std::string> to)
{
    SQLParams params;
    std::string sql = "SELECT COUNT(*) FROM (SELECT DISTINCT word_id FROM log WHERE ((queue = 2 AND nqueue IN (2, 4)))";
    if (from) {
        sql += " AND local_date >= ?";
        params.emplace_back(*from);
    }
    if (to) {
        sql += " AND local_date < ?";
        params.emplace_back(*to);
    }
    sql += " AND (flags & 3) = 0) WHERE word_id NOT IN (SELECT c.word_id FROM log c WHERE ((c.queue = 2 AND c.nqueue IN (4)))"
           " AND c.mode IN (1, 2) AND (c.flags & 1) = 0";
    if (from) {
        sql += " AND c.local_date >= ?";
        params.emplace_back(*from);
    }
    if (to) {
        sql += " AND c.local_date < ?";
        params.emplace_back(*to);
    }
    sql += " AND EXISTS (SELECT 1 FROM log o WHERE o.word_id = c.word_id AND o.queue = c.queue AND o.nqueue = c.nqueue"
           " AND o.mode = 3 - c.mode AND (o.flags & 1) = 0";
    if (to) {
        sql += " AND o.local_date < ?";
        params.emplace_back(*to);
    }
    sql += "))";
    return DataRepository::queryCount(sql, params);
}

class StatisticsQueries : public RepositoryTest {
protected:
    StatisticsQueries() { addCategory("a", "А"); }

    static int64_t day(const std::string& text) { return *platform::Calendar::current()->parseDay(text); }
    static std::string text(int64_t moment) { return platform::Calendar::current()->formatDay(moment); }

    // A period's values as they were read before: one count per figure.
    StatValue reference(std::optional<int64_t> from, std::optional<int64_t> to)
    {
        using Mode = LearningWordCardMode;
        const DataRepository::TransitionCountOptions distinct {.distinct = true, .excludeAuto = false};
        StatValue value;
        value.memorized = repository.countWordsWithTransitions({{WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED}}, Mode::Random, from, to, distinct);
        value.reviewed = referenceReviewed(from ? std::optional(text(*from)) : std::nullopt, to ? std::optional(text(*to)) : std::nullopt);
        value.learnedCompletely
            = repository.countWordsWithTransitions({{WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED}}, Mode::Random, from, to, distinct);
        value.alreadyKnown = repository.countWordsWithTransitions({{WordStatus::NEW, WordStatus::ALREADY_KNOWN},
                                                                   {WordStatus::ALREADY_KNOWN, WordStatus::ALREADY_KNOWN}},
                                                                  Mode::RecognitionOrReproduction, from, to, distinct);
        value.periodStart = from;
        if (to)
            value.periodEnd = *to - 1;
        return value;
    }

    // The chart as it was read before: the values of each bar's period one after another.
    std::vector<StatValue> referenceTimeline(GroupBy groupBy, int64_t start, int64_t end)
    {
        std::vector<StatValue> values;
        for (const auto& [from, to] : bars(groupBy, start, end))
            values.push_back(reference(from, to));
        return values;
    }

    // The periods of a chart's bars, as the repository makes them: days, weeks, or calendar months
    // (the first from `start`) up to the one that holds `end`.
    static std::vector<std::pair<int64_t, int64_t>> bars(GroupBy groupBy, int64_t start, int64_t end)
    {
        auto calendar = platform::Calendar::current();
        std::vector<std::pair<int64_t, int64_t>> periods;
        if (groupBy == GroupBy::DAY) {
            for (int64_t d = start; d < end; d = calendar->addDays(d, 1))
                periods.emplace_back(d, calendar->addDays(d, 1));
            return periods;
        }
        auto after = [&](int64_t c) {
            if (groupBy == GroupBy::WEEK)
                return calendar->addDays(c, 7);
            auto parts = calendar->parts(c);
            return calendar->addMonths(calendar->date(parts.year, parts.month, 1).value_or(c), 1);
        };
        int64_t cursor = start;
        do {
            periods.emplace_back(cursor, after(cursor));
            cursor = after(cursor);
        } while (cursor < end);
        return periods;
    }

    // A learner's log over January to May 2026 (across the change to summer time): every transition,
    // both directions and others, deleted and automatic rows, several rows of one word on one day.
    void generate(unsigned seed, int words, int rows)
    {
        for (int w = 0; w < words; ++w)
            addWord("Wort" + std::to_string(w), {"a"});
        generateLog(seed, words, rows);
    }

    // The log of generate() for the words with ids 1 to `words`.
    void generateLog(unsigned seed, int words, int rows)
    {
        std::mt19937 rng(seed);
        auto& db = SQLiteBase::shared();
        db.execute("BEGIN");
        const std::pair<int64_t, int64_t> transitions[] {{0, 1}, {1, 1}, {1, 2}, {1, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 4}, {2, 4}, {0, 3}, {3, 3}, {4, 4}};
        const int64_t first = day("2026-01-01");
        for (int r = 0; r < rows; ++r) {
            const int64_t wordId = 1 + int64_t(rng() % unsigned(words));
            const auto [queue, nqueue] = transitions[rng() % std::size(transitions)];
            const int64_t mode = rng() % 20 == 0 ? int64_t(rng() % 4) : 1 + int64_t(rng() % 2);
            const int64_t flags = rng() % 6 == 0 ? int64_t(rng() % 4) : 0;
            addLog(wordId, text(platform::Calendar::current()->addDays(first, int(rng() % 130))), mode, queue, nqueue, flags);
        }
        db.execute("COMMIT");
    }

    void expectSameAsBefore(const std::string& where)
    {
        SCOPED_TRACE(where);
        auto calendar = platform::Calendar::current();
        const std::vector<std::optional<int64_t>> bounds {std::nullopt, day("2025-12-01"), day("2026-01-01"), day("2026-02-14"),
                                                          day("2026-03-29"), day("2026-03-30"), day("2026-05-01"), day("2026-06-01")};
        for (const auto& from : bounds)
            for (const auto& to : bounds)
                EXPECT_EQ(repository.getPeriodStat(from, to), reference(from, to))
                    << (from ? text(*from) : "-") << " to " << (to ? text(*to) : "-");
        const int64_t tomorrow = day("2026-05-06");
        struct Chart {
            GroupBy groupBy;
            int64_t start;
        };
        for (const Chart& chart : {Chart {GroupBy::DAY, calendar->addDays(tomorrow, -7)}, Chart {GroupBy::DAY, calendar->addDays(tomorrow, -30)},
                                   Chart {GroupBy::DAY, day("2026-03-20")}, Chart {GroupBy::WEEK, calendar->addDays(tomorrow, -90)},
                                   Chart {GroupBy::WEEK, day("2025-12-29")}, Chart {GroupBy::MONTH, day("2026-01-01")},
                                   Chart {GroupBy::MONTH, day("2025-01-01")}, Chart {GroupBy::MONTH, day("2026-02-14")}}) {
            SCOPED_TRACE("chart from " + text(chart.start) + " by " + std::to_string(int(chart.groupBy)));
            EXPECT_EQ(valueOf(repository.getStatTimeline(chart.groupBy, chart.start, tomorrow)), referenceTimeline(chart.groupBy, chart.start, tomorrow));
        }
    }

    // The review figures as made anew from the log equal the ones the triggers kept.
    void expectFiguresKept()
    {
        auto& db = SQLiteBase::shared();
        auto kept = [&] {
            std::string out;
            for (const auto& row : db.query("SELECT word_id || ' ' || day || ' ' || rows || ' ' || IFNULL(prev_day, '-') AS line FROM stat_review_day"
                                            " ORDER BY word_id, day"))
                out += *rowText(row, "line") + "\n";
            for (const auto& row : db.query("SELECT month || ' ' || words AS line FROM stat_review_month ORDER BY month"))
                out += *rowText(row, "line") + "\n";
            for (const auto& row : db.query("SELECT word_id || ' ' || day || ' ' || IFNULL(prev_day, '-') AS line FROM stat_memorized_day"
                                            " ORDER BY word_id, day"))
                out += "memorized " + *rowText(row, "line") + "\n";
            for (const char* gap : {"stat_review_gap", "stat_memorized_gap"})
                for (const auto& row : db.query(std::string("SELECT day || ' ' || prev_day || ' ' || words AS line FROM ") + gap + " ORDER BY day, prev_day"))
                    out += std::string(gap) + " " + *rowText(row, "line") + "\n";
            return out;
        };
        const auto before = kept();
        ASSERT_TRUE(Schema::dropReviewFigures(db));
        ASSERT_TRUE(Schema::createReviewFigures(db));
        EXPECT_EQ(before, kept());
    }
};

} // namespace

TEST_F(StatisticsQueries, EveryPeriodAndChartAsBefore)
{
    generate(1, 40, 1500);
    const auto all = repository.getPeriodStat(std::nullopt, std::nullopt);
    EXPECT_GT(all.memorized * all.reviewed * all.learnedCompletely * all.alreadyKnown, 0);
    expectFiguresKept();
    expectSameAsBefore("generated");
}

TEST_F(StatisticsQueries, FiguresFollowEveryWrite)
{
    generate(2, 30, 900);
    auto& db = SQLiteBase::shared();
    std::mt19937 rng(3);
    // Rows removed, moved to other days and words, marked deleted or automatic and back, turned
    // into other transitions; words reset and a word's answers undone as the repository does it.
    for (int i = 0; i < 60; ++i) {
        const int64_t id = 1 + int64_t(rng() % 900);
        switch (i % 6) {
        case 0: db.execute("DELETE FROM log WHERE id = ?", SQLParams {id}); break;
        case 1: db.execute("UPDATE log SET local_date = ? WHERE id = ?", SQLParams {text(day("2026-02-01") + int64_t(rng() % 60) * 86400), id}); break;
        case 2: db.execute("UPDATE log SET word_id = ? WHERE id = ?", SQLParams {int64_t(1 + rng() % 30), id}); break;
        case 3: {
            const int64_t bits = 1 + int64_t(rng() % 3);
            db.execute("UPDATE log SET flags = (flags | ?) - (flags & ?) WHERE id = ?", SQLParams {bits, bits, id});
            break;
        }
        case 4: db.execute("UPDATE log SET nqueue = 6 - nqueue WHERE id = ? AND queue = 2", SQLParams {id}); break;
        default: db.execute("UPDATE log SET step = step + 1 WHERE id = ?", SQLParams {id}); break;
        }
    }
    db.execute("UPDATE LOG SET FLAGS = (FLAGS | 1) WHERE WORD_ID IN (3, 4, 5)");
    db.execute("DELETE FROM LOG WHERE WORD_ID = 6 AND (FLAGS & 1) = 0");
    db.execute("INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags)"
               " SELECT timestamp, local_date, word_id, 3 - mode, queue, step, nqueue, flags FROM log WHERE word_id IN (7, 8) AND queue = 2");
    expectFiguresKept();
    expectSameAsBefore("after writes");
}

// The learner's own writes: answers that memorise a word, learn it again (its memorising rows
// flagged as deleted) and their undo, a word reset and a word removed with its log.
TEST_F(StatisticsQueries, FiguresFollowAnswersUndoResetAndRemoval)
{
    generate(7, 24, 700);
    setSetting("word_learning_card_mode", "random");
    for (int64_t id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        SQLiteBase::shared().execute("UPDATE word SET q_rec = 1, q_rep = 1 WHERE id = ?", SQLParams {id});
        auto learned = valueOf(repository.finishLearningWord(*word(id), WordCardMode::Recognition));
        learned = valueOf(repository.finishLearningWord(*word(id), WordCardMode::Reproduction));
        expectFiguresKept();
        const auto before = *word(id);
        auto again = valueOf(repository.startLearningWord(before, WordCardMode::Recognition));
        expectFiguresKept();
        if (id % 2 == 0) {
            valueOf(repository.undoAnswer(id, SRS::WordFields::from(before), again.logsIds, WordCardMode::Recognition, std::nullopt,
                                          again.deletedLogs));
            expectFiguresKept();
        }
    }
    valueOf(repository.resetWords(std::vector<Word> {*word(7), *word(8)}));
    EXPECT_EQ(outcomeOf(repository.removeWordsFromCategories({9, 10}, std::nullopt)), "");
    expectFiguresKept();
    expectSameAsBefore("after answers, undo, resets and removals");
}

TEST_F(StatisticsQueries, ResetOfAllProgressLeavesFiguresThatKeepCounting)
{
    generate(4, 20, 400);
    EXPECT_EQ(outcomeOf(repository.resetAllProgress()), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM stat_review_day") + count("SELECT COUNT(*) FROM stat_review_month")
                  + count("SELECT COUNT(*) FROM stat_memorized_day") + count("SELECT COUNT(*) FROM stat_review_gap")
                  + count("SELECT COUNT(*) FROM stat_memorized_gap"),
              0);
    addLog(1, "2026-05-04", 1, 2, 2);
    addLog(1, "2026-05-05", 2, 2, 2);
    addLog(2, "2026-05-03", 2, 1, 2);
    addLog(2, "2026-05-05", 1, 1, 2);
    expectFiguresKept();
    expectSameAsBefore("after a reset");
    EXPECT_EQ(repository.getPeriodStat(std::nullopt, std::nullopt).reviewed, 1);
    EXPECT_EQ(repository.getPeriodStat(std::nullopt, std::nullopt).memorized, 1);
}

TEST_F(StatisticsQueries, FiguresAreMadeFromTheLogOnceWhenMissing)
{
    generate(5, 20, 400);
    auto& db = SQLiteBase::shared();
    // A file of an earlier build: the log without the figures, or with only a part of them.
    ASSERT_TRUE(Schema::dropReviewFigures(db));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'stat_review%' OR name LIKE 'stat_memorized%'"), 0);
    // Until they are made, every count is read from the log itself.
    expectSameAsBefore("without the figures");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    expectSameAsBefore("made on open");
    db.execute("DROP TRIGGER stat_review_log_delete");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    db.execute("DROP TRIGGER stat_memorized_log_update");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'stat_memorized_log_update'"), 1);
    // One of an earlier definition.
    db.execute("DROP INDEX stat_review_day_first");
    db.execute("CREATE INDEX stat_review_day_first ON stat_review_day (word_id) WHERE prev_day IS NULL");
    db.execute("UPDATE stat_review_gap SET words = words + 5"); // not read while of another definition
    expectSameAsBefore("with figures of an earlier definition");
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'stat_review_day_first' AND sql LIKE '%(prev_day) WHERE%'"), 1);
    db.execute("DELETE FROM log WHERE id % 3 = 0");
    expectFiguresKept();
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'stat_review%' OR name LIKE 'stat_memorized%'"),
              int64_t(Schema::reviewFigureStatements().size()));
}

TEST_F(StatisticsQueries, OnTheSeedWithALearnersLog)
{
    const testdata::SeedCopy seed("seed_stats");
    if (!seed.bundleNamed())
        GTEST_SKIP() << "LEXAFY_BUNDLE names the folder of the seed database";
    ASSERT_FALSE(seed.path().empty()) << "no seed database in the bundle";
    const auto& copy = seed.path();
    auto& db = SQLiteBase::shared();
    db.close();
    ASSERT_TRUE(db.open(copy.string()));
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    const int words = int(count("SELECT MAX(id) FROM word"));
    ASSERT_GT(words, 1000);
    generateLog(6, words, 8000);
    expectFiguresKept();
    expectSameAsBefore("seed");
}


// Counts the statements that read the log on the shared connection while it exists.
struct LogReads {
    int count = 0;
    LogReads()
    {
        sqlite3_trace_v2(SQLiteBase::shared().handle(), SQLITE_TRACE_STMT, &LogReads::seen, this);
    }
    ~LogReads() { sqlite3_trace_v2(SQLiteBase::shared().handle(), 0, nullptr, nullptr); }
    LogReads(const LogReads&) = delete;
    LogReads& operator=(const LogReads&) = delete;

    static int seen(unsigned, void* self, void* statement, void*)
    {
        static const std::regex readsLog(R"(FROM log\b)", std::regex::icase);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::regex_search(sql, readsLog))
            ++static_cast<LogReads*>(self)->count;
        return 0;
    }
};

// The charts of the start tab and a few more, each ending with today, and the periods whose values
// it shows beside them: every bound a bar of those charts has, with the days either side of it.
struct ChartSpec {
    GroupBy groupBy;
    const char* start;
};
const ChartSpec kCharts[] {{GroupBy::DAY, "2026-04-29"}, {GroupBy::DAY, "2026-04-06"}, {GroupBy::DAY, "2026-02-05"},
                           {GroupBy::WEEK, "2026-02-05"}, {GroupBy::WEEK, "2025-12-29"}, {GroupBy::MONTH, "2025-01-01"},
                           {GroupBy::MONTH, "2026-02-14"}, {GroupBy::MONTH, "2024-01-01"}};

// While the figures the log's triggers keep are not built (a file of an earlier build, until the
// build beside the application is done), every count is read from the log itself. Those counts are
// the kept figures' own: for every bar of every chart, every period between two bar bounds and all
// time, on a log spread over sixteen months with many rows on the bars' first and last days and on
// today.
TEST_F(StatisticsQueries, CountsReadFromTheLogEqualTheKeptFigures)
{
    auto calendar = platform::Calendar::current();
    const int64_t today = calendar->startOfDay(int64_t(kNow));
    const int64_t tomorrow = calendar->addDays(today, 1);
    std::set<int64_t> edges {today, tomorrow};
    for (const auto& chart : kCharts)
        for (const auto& [start, end] : bars(chart.groupBy, day(chart.start), tomorrow)) {
            for (int64_t moment : {start, end})
                for (int shift : {-1, 0})
                    edges.insert(calendar->addDays(moment, shift));
        }
    const std::vector<int64_t> edgeDays(edges.begin(), edges.end());
    const int words = 60;
    for (int w = 0; w < words; ++w)
        addWord("Wort" + std::to_string(w), {"a"});
    std::mt19937 rng(11);
    auto& db = SQLiteBase::shared();
    db.execute("BEGIN");
    const std::pair<int64_t, int64_t> transitions[] {{0, 1}, {1, 1}, {1, 2}, {1, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 4}, {2, 4}, {0, 3}, {3, 3}, {4, 4}};
    const int64_t first = day("2025-01-01");
    for (int r = 0; r < 4000; ++r) {
        const int64_t wordId = 1 + int64_t(rng() % unsigned(words));
        const auto [queue, nqueue] = transitions[rng() % std::size(transitions)];
        const int64_t mode = rng() % 20 == 0 ? int64_t(rng() % 4) : 1 + int64_t(rng() % 2);
        const int64_t flags = rng() % 6 == 0 ? int64_t(rng() % 4) : 0;
        const int64_t when = rng() % 2 ? edgeDays[rng() % edgeDays.size()] : calendar->addDays(first, int(rng() % 491));
        addLog(wordId, text(when), mode, queue, nqueue, flags);
    }
    db.execute("COMMIT");

    struct Counts {
        std::vector<StatValue> periods;
        std::vector<std::vector<StatValue>> charts;
        bool operator==(const Counts&) const = default;
    };
    std::vector<std::optional<int64_t>> bounds {std::nullopt, day("2024-12-31")};
    for (size_t i = 0; i < edgeDays.size(); ++i)
        if (i % 12 == 0 || edgeDays[i] >= calendar->addDays(today, -2))
            bounds.push_back(edgeDays[i]);
    auto read = [&](DataRepository& reader) {
        Counts counts;
        for (const auto& chart : kCharts)
            counts.charts.push_back(valueOf(reader.getStatTimeline(chart.groupBy, day(chart.start), tomorrow)));
        for (const auto& from : bounds)
            for (const auto& to : bounds)
                counts.periods.push_back(reader.getPeriodStat(from, to));
        counts.periods.push_back(valueOf(reader.getCombinedStat(day("2026-04-06"), tomorrow)).statPeriod);
        counts.periods.push_back(valueOf(reader.getCombinedStat(day("2026-04-06"), tomorrow)).statAllTime);
        return counts;
    };
    ASSERT_TRUE(Schema::isKept(db, Schema::Kept::ReviewFigures));
    const Counts kept = read(repository);
    const auto all = kept.periods.back();
    EXPECT_GT(all.memorized * all.reviewed * all.learnedCompletely * all.alreadyKnown, 0);

    ASSERT_TRUE(Schema::dropReviewFigures(db));
    ASSERT_FALSE(Schema::isKept(db, Schema::Kept::ReviewFigures));
    DataRepository fromLog {settings}; // nothing kept from the reads above
    const Counts counted = read(fromLog);
    ASSERT_EQ(counted.periods.size(), kept.periods.size());
    for (size_t i = 0; i < kept.periods.size(); ++i)
        EXPECT_EQ(counted.periods[i], kept.periods[i]) << "period " << i;
    for (size_t c = 0; c < std::size(kCharts); ++c)
        EXPECT_EQ(counted.charts[c], kept.charts[c]) << "chart from " << kCharts[c].start;

    // A chart whose bars hold every row of the log counts all time in the same read: the all-time
    // values beside it read no more of the log than whether the period holds every row.
    DataRepository whole {settings};
    const int64_t afterLog = day("2026-06-02");
    const auto months = valueOf(whole.getStatTimeline(GroupBy::MONTH, day("2022-01-01"), afterLog));
    LogReads reads;
    const auto combined = valueOf(whole.getCombinedStat(day("2022-01-01"), afterLog));
    EXPECT_EQ(combined.statAllTime, all);
    EXPECT_EQ(reads.count, 1);
    StatValue sum;
    for (const auto& month : months) {
        sum.memorized += month.memorized;
        sum.alreadyKnown += month.alreadyKnown;
    }
    EXPECT_GE(sum.memorized, all.memorized); // a word may count in several months, never in none
    EXPECT_GE(sum.alreadyKnown, all.alreadyKnown);
}

// Without the kept figures a chart reads the log's rows once for all its bars, not once per bar:
// the statements that read the log are as many for a week as for months of days.
TEST_F(StatisticsQueries, AChartWithoutTheKeptFiguresReadsTheLogOnce)
{
    generate(8, 20, 600);
    ASSERT_TRUE(Schema::dropReviewFigures(SQLiteBase::shared()));
    auto calendar = platform::Calendar::current();
    const int64_t tomorrow = calendar->addDays(calendar->startOfDay(int64_t(kNow)), 1);
    std::vector<int> readsPerChart;
    for (int days : {7, 30, 130}) {
        LogReads reads;
        const auto timeline = valueOf(repository.getStatTimeline(GroupBy::DAY, calendar->addDays(tomorrow, -days), tomorrow));
        EXPECT_EQ(timeline.size(), size_t(days));
        readsPerChart.push_back(reads.count);
    }
    // One range of the log's word ids, one read per kind of counted row, and whether the chart holds
    // every row of the log.
    EXPECT_LE(readsPerChart.front(), 7);
    EXPECT_EQ(readsPerChart, std::vector<int>(3, readsPerChart.front()));
}
