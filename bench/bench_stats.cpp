// The statistics section of the start menu on the large learning database (50,000 words, about
// 1,000,000 log rows): its first frame (repository loads, binds, layout and paint of the streak,
// goal, period selector, 7-day chart and legend), a switch to each other period and back again (the
// counts and charts, kept by the repository while the database is unchanged, come from the switches
// before), the first switch to each on a repository that has kept nothing, a frame of the 30-day
// chart while it is dragged, and a bind of a 100-bar timeline. A 390 × 844 point phone at scale 2, offscreen.
// Reports the process's peak memory. Last, the repository's load of each period while the figures
// the log's triggers keep are not built, as on a file of an earlier build until the build beside
// the application is done.

#include "bench/BenchSupport.h"
#include "persistence/SQLTable.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/Word.h"
#include "platform/base/Calendar.h"
#include "platform/base/RunLoop.h"
#include "platform/charts/BarChartView.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/TableView.h"
#include "platform/kit/Window.h"
#include "stats/GoalProgressAdapterDelegate.h"
#include "stats/StatsChartAdapterDelegate.h"
#include "stats/StatsLegendAdapterDelegate.h"
#include "stats/StreakProgressViewAdapterDelegate.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffDataSource.h"
#include "ui/SegmentedControls.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

using namespace platform::kit;
using StatValue = DataRepository::StatValue;
using GroupBy = DataRepository::StatGroupBy;

namespace {

LearningDatabase& database()
{
    static LearningDatabase db("bench_stats", "BENCH_STATS_KEEP_DB");
    return db;
}

// The run loop and clock the views live on, at the database's moment.
platform::VirtualTime& loop()
{
    static platform::VirtualTime time(double(LearningDatabase::kNow));
    return time;
}

void prepare()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LEXAFY_BUNDLE", LEXAFY_BENCH_BUNDLE, 0);
    Application::ensure();
    database();
    loop();
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The periods of the selector: the last 7 and 30 days by day, 90 days by week, all time by month.
struct Period {
    GroupBy groupBy;
    bool isWeek;
    int days; // 0: from the first year with activity
};
const Period kPeriods[] { { GroupBy::DAY, true, 7 }, { GroupBy::DAY, false, 30 }, { GroupBy::WEEK, false, 90 }, { GroupBy::MONTH, false, 0 } };

// The start menu's statistics section, loaded from the repository as the start tab loads it.
struct Section {
    Window window { *DeviceProfile::named("phone-notch") };
    DiffAdapter adapter { { std::make_shared<StreakProgressViewAdapterDelegate>(), std::make_shared<GoalProgressAdapterDelegate>(nullptr),
        std::make_shared<SegmentedControlAdapterDelegate>(nullptr), std::make_shared<StatsChartAdapterDelegate>(),
        std::make_shared<StatsLegendAdapterDelegate>() } };
    TableView* table = nullptr;
    ImagePainter image { { 390, 844 }, 2 };
    std::vector<SectionItem> sections;

    Section()
    {
        window.makeKey();
        table = window.addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
        table->setFrame(window.bounds());
        adapter.attach(*table, nullptr);
    }

    struct Loaded {
        std::vector<StatValue> timeline;
        DataRepository::CombinedStatValue combined;
    };

    // The rows of a period as the start tab reads them.
    Loaded read(const Period& period)
    {
        DataRepository& repository = *database().repository;
        auto calendar = platform::Calendar::current();
        const int64_t now = platform::currentClock().unixSeconds();
        const int64_t tomorrow = calendar->addDays(calendar->startOfDay(now), 1);
        const int64_t start = period.days > 0 ? calendar->addDays(tomorrow, -period.days)
                                              : *calendar->date(int(repository.getFirstActivityYear()), 1, 1);
        if (sections.empty()) {
            auto week = runSingle(repository.getWeekStats());
            auto streak = runSingle(repository.getStreakDataSingle());
            const int64_t today = runSingle(repository.countMemorizedWordsSingle({.eitherDirection = false, .todayOnly = true}));
            sections.emplace_back(std::vector<ListItemPtr> {
                                      makeItem<StreakProgressViewAdapterDelegate::Item>("streak", week, streak, 10),
                                      makeItem<GoalProgressAdapterDelegate::Item>("daily_goal", today, 10),
                                  },
                "daily_goal", std::string("Statistics"));
            sections.emplace_back(std::vector<ListItemPtr> {}, "stats");
        }
        return { runSingle(repository.getStatTimeline(period.groupBy, start, tomorrow)), runSingle(repository.getCombinedStat(start, tomorrow)) };
    }

    // The section's diff update with those rows and one rendered frame.
    void show(const Period& period, const Loaded& loaded)
    {
        sections[1].items = {
            makeItem<SegmentedControlAdapterDelegate::Item>("stats_period", std::vector<std::string> { "7 days", "30 days", "90 days", "All time" },
                int(&period - kPeriods)),
            makeItem<StatsChartAdapterDelegate::Item>("stats_chart", loaded.timeline, period.groupBy, period.isWeek),
            makeItem<StatsLegendAdapterDelegate::Item>("stats_legend", "period", loaded.combined),
        };
        // As the start tab shows its sections: a diff against the rows on screen once there are any.
        adapter.dataSource()->update(sections, !adapter.dataSource()->sections().empty());
        window.renderFrame(image.painter(), 2, false);
    }

    void load(const Period& period) { show(period, read(period)); }
};

void StatsSectionFirstFrame(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        // A first frame reads everything anew: a change to the database drops the all-time counts the
        // repository keeps between reads.
        SQLiteBase::shared().execute("UPDATE log SET flags = flags WHERE id = 1");
        state.ResumeTiming();
        Section section;
        section.load(kPeriods[0]);
    }
    state.counters["peak_MB"] = peakMegabytes();
    bench::goal(state, bench::kTimePerIteration, 100);
}
// Three runs: the first also pays for loading fonts and icons once per process.
BENCHMARK(StatsSectionFirstFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

void StatsPeriodSwitch(benchmark::State& state)
{
    prepare();
    Section section;
    section.load(kPeriods[0]);
    const Period& period = kPeriods[state.range(0)];
    for (auto _ : state) {
        section.load(period);
        state.PauseTiming();
        section.load(kPeriods[0]);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
    bench::goal(state, bench::kTimePerIteration, 15);
}
BENCHMARK(StatsPeriodSwitch)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// What the section itself takes of a switch: the diff update with the period's rows read before,
// and one rendered frame.
void StatsPeriodSwitchView(benchmark::State& state)
{
    prepare();
    Section section;
    const Section::Loaded first = section.read(kPeriods[0]);
    section.show(kPeriods[0], first);
    const Period& period = kPeriods[state.range(0)];
    const Section::Loaded loaded = section.read(period);
    for (auto _ : state) {
        section.show(period, loaded);
        state.PauseTiming();
        section.show(kPeriods[0], first);
        state.ResumeTiming();
    }
}
BENCHMARK(StatsPeriodSwitchView)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The first switch to a period after the section's first frame, on a repository that has kept
// nothing yet: the counts of the period and the all-time ones read from the database.
void StatsFirstSwitch(benchmark::State& state)
{
    prepare();
    const Period& period = kPeriods[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        Section section;
        section.load(kPeriods[0]);
        database().repository = std::make_unique<DataRepository>(database().settings);
        state.ResumeTiming();
        section.load(period);
    }
    // All time: its chart and the all-time counts; the other periods also count all time once.
    bench::goal(state, bench::kTimePerIteration, 60);
}
BENCHMARK(StatsFirstSwitch)->Arg(1)->Arg(2)->Arg(3)->Iterations(5)->Unit(benchmark::kMillisecond);

// One frame per step of a drag across the 30-day chart: scroll, then redraw what changed.
void StatsChartDragFrame(benchmark::State& state)
{
    prepare();
    Section section;
    section.load(kPeriods[1]);
    auto* cell = dynamic_cast<StatsChartAdapterDelegateCell*>(section.adapter.cellForItem("stats_chart"));
    if (!cell) {
        state.SkipWithError("the chart row is not on screen");
        return;
    }
    platform::charts::Viewport& viewport = cell->barChartView->viewport();
    double step = 6;
    for (auto _ : state) {
        if (viewport.isAtLeftEnd() || viewport.isAtRightEnd())
            step = -step;
        viewport.setTranslationX(viewport.translationX() + step);
        cell->barChartView->setNeedsDisplay();
        section.window.renderFrame(section.image.painter(), 2, false);
    }
}
BENCHMARK(StatsChartDragFrame)->Unit(benchmark::kMillisecond);

// What the repository alone takes of a first frame and of each period switch: the share of the
// goals above that the rows cannot change.
void StatsRepositoryLoads(benchmark::State& state)
{
    prepare();
    DataRepository& repository = *database().repository;
    auto calendar = platform::Calendar::current();
    const int64_t now = platform::currentClock().unixSeconds();
    const int64_t tomorrow = calendar->addDays(calendar->startOfDay(now), 1);
    const Period& period = kPeriods[state.range(0)];
    for (auto _ : state) {
        const int64_t start = period.days > 0 ? calendar->addDays(tomorrow, -period.days)
                                              : *calendar->date(int(repository.getFirstActivityYear()), 1, 1);
        if (state.range(0) == 0) {
            state.PauseTiming();
            SQLiteBase::shared().execute("UPDATE log SET flags = flags WHERE id = 1"); // as in the first frame
            state.ResumeTiming();
            benchmark::DoNotOptimize(runSingle(repository.getWeekStats()));
            benchmark::DoNotOptimize(runSingle(repository.getStreakDataSingle()));
            benchmark::DoNotOptimize(runSingle(repository.countMemorizedWordsSingle({.eitherDirection = false, .todayOnly = true})));
        }
        benchmark::DoNotOptimize(runSingle(repository.getStatTimeline(period.groupBy, start, tomorrow)));
        benchmark::DoNotOptimize(runSingle(repository.getCombinedStat(start, tomorrow)));
    }
}
BENCHMARK(StatsRepositoryLoads)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The pieces of a period's loads: 0 the all-time values counted, 1 the 30-day timeline, 2 the 30-day
// values, 3 the 90-day timeline, 4 the 90-day values, 5 the all-time timeline, 6 the values from the
// first year with activity, 7 the all-time values as the repository keeps them between reads.
void StatsRepositoryParts(benchmark::State& state)
{
    prepare();
    DataRepository& repository = *database().repository;
    auto calendar = platform::Calendar::current();
    const int64_t now = platform::currentClock().unixSeconds();
    const int64_t tomorrow = calendar->addDays(calendar->startOfDay(now), 1);
    const int64_t firstYear = *calendar->date(int(repository.getFirstActivityYear()), 1, 1);
    const bool timeline = state.range(0) % 2 == 1 && state.range(0) < 7;
    for (auto _ : state) {
        if (timeline) {
            // The charts are kept between reads too: a change to the database has them counted anew.
            state.PauseTiming();
            SQLiteBase::shared().execute("UPDATE log SET flags = flags WHERE id = 1");
            state.ResumeTiming();
        }
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(repository.getPeriodStat(std::nullopt, std::nullopt)); break;
        case 1: benchmark::DoNotOptimize(runSingle(repository.getStatTimeline(GroupBy::DAY, calendar->addDays(tomorrow, -30), tomorrow))); break;
        case 2: benchmark::DoNotOptimize(repository.getPeriodStat(calendar->addDays(tomorrow, -30), tomorrow)); break;
        case 3: benchmark::DoNotOptimize(runSingle(repository.getStatTimeline(GroupBy::WEEK, calendar->addDays(tomorrow, -90), tomorrow))); break;
        case 4: benchmark::DoNotOptimize(repository.getPeriodStat(calendar->addDays(tomorrow, -90), tomorrow)); break;
        case 5: benchmark::DoNotOptimize(runSingle(repository.getStatTimeline(GroupBy::MONTH, firstYear, tomorrow))); break;
        case 6: benchmark::DoNotOptimize(repository.getPeriodStat(firstYear, tomorrow)); break;
        default: benchmark::DoNotOptimize(repository.getAllTimeStat()); break;
        }
    }
}
BENCHMARK(StatsRepositoryParts)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void StatsChartBindHundredBars(benchmark::State& state)
{
    prepare();
    Window window { *DeviceProfile::named("phone-notch") };
    window.makeKey();
    StatsChartAdapterDelegate delegate;
    auto* cell = static_cast<StatsChartAdapterDelegateCell*>(window.addSubview(delegate.makeCell()));
    cell->setFrame({ 0, 0, 390, 256 });
    cell->layoutIfNeeded();
    std::vector<StatValue> timeline;
    for (int i = 0; i < 100; ++i) {
        StatValue v;
        v.memorized = (i * 37) % 50;
        v.reviewed = (i * 11) % 80;
        v.learnedCompletely = i % 7;
        v.alreadyKnown = i % 3;
        v.periodStart = 1'700'000'000 + int64_t(i) * 86400;
        timeline.push_back(v);
    }
    StatsChartAdapterDelegate::Item item("stats_chart", timeline, GroupBy::DAY, false);
    for (auto _ : state) {
        delegate.bind(*cell, item, false);
        benchmark::DoNotOptimize(cell->barChartView->data());
    }
}
BENCHMARK(StatsChartBindHundredBars)->Unit(benchmark::kMicrosecond);

// A switch to all time right after an answer (a new word marked as known, two log rows of today): the
// answer keeps the counts of the periods that end before today, so the months before this one come
// from the first switch and only this month and the all-time values are counted anew. Last: it
// changes the database.
void StatsAllTimeAfterAnswer(benchmark::State& state)
{
    prepare();
    Section section;
    section.load(kPeriods[3]);
    DataRepository& repository = *database().repository;
    int64_t wordId = 1; // ids ending in 00 to 54 are new words
    for (auto _ : state) {
        state.PauseTiming();
        auto word = SQLTable::findByKey<Word>(wordId);
        wordId += wordId % 100 == 54 ? 47 : 1;
        if (!word) {
            state.SkipWithError("no new word to answer");
            return;
        }
        runSingle(repository.markWordKnown(*word));
        state.ResumeTiming();
        section.load(kPeriods[3]);
    }
}
BENCHMARK(StatsAllTimeAfterAnswer)->Unit(benchmark::kMillisecond);

// The section's whole load from the repository for each period (the week, the streak and today's
// count, the chart, the period's and the all-time values) on a repository that has kept nothing,
// while the objects of ours that the build beside the application makes are not built (a file of
// an earlier build): every count read from the log's rows. Takes those objects out of the file for
// its run and makes them again after it.
void StatsLoadWithoutKeptFigures(benchmark::State& state)
{
    prepare();
    auto& db = SQLiteBase::shared();
    bool dropped = Schema::dropReviewFigures(db);
    for (const auto& row : db.query("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'index')"
                                    " AND (substr(name, 1, 11) = 'word_search' OR substr(name, 1, 10) = 'word_lower'"
                                    " OR substr(name, 1, 20) = 'category_word_counts' OR name IN ('log_timestamp', 'word_counts'))"))
        dropped = dropped && db.execute("DROP " + std::get<std::string>(row.at("type")) + " " + std::get<std::string>(row.at("name"))) != 0;
    for (const char* table : { "word_search", "category_word_counts", "word_lower" })
        dropped = dropped && db.execute(std::string("DROP TABLE IF EXISTS ") + table) != 0;
    if (!dropped || !Schema::lacksOwnObjects(db).value_or(false)) {
        state.SkipWithError("the objects of ours could not be taken out");
        return;
    }
    auto calendar = platform::Calendar::current();
    const int64_t now = platform::currentClock().unixSeconds();
    const int64_t tomorrow = calendar->addDays(calendar->startOfDay(now), 1);
    const Period& period = kPeriods[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        database().repository = std::make_unique<DataRepository>(database().settings);
        DataRepository& repository = *database().repository;
        state.ResumeTiming();
        const int64_t start = period.days > 0 ? calendar->addDays(tomorrow, -period.days)
                                              : *calendar->date(int(repository.getFirstActivityYear()), 1, 1);
        benchmark::DoNotOptimize(runSingle(repository.getWeekStats()));
        benchmark::DoNotOptimize(runSingle(repository.getStreakDataSingle()));
        benchmark::DoNotOptimize(runSingle(repository.countMemorizedWordsSingle({.eitherDirection = false, .todayOnly = true})));
        benchmark::DoNotOptimize(runSingle(repository.getStatTimeline(period.groupBy, start, tomorrow)));
        benchmark::DoNotOptimize(runSingle(repository.getCombinedStat(start, tomorrow)));
    }
    if (!Schema::createOwnIndexes(db))
        state.SkipWithError("the objects of ours could not be made again");
    bench::goal(state, bench::kTimePerIteration, 300);
}
BENCHMARK(StatsLoadWithoutKeptFigures)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
