// The data repository on a large learning database: 50,000 words in 100 categories and 1,000,000
// log rows over two years. Measures the next card, search as you type, a statistics period, the
// streak and an import of 20,000 new words; then the next card, search and a period again at
// 200,000 words and 4,000,000 log rows. Reports the process's peak memory.

#include "bench/BenchSupport.h"
#include "core/BaseDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"
#include "tests/support/fixtures/LearningDatabase.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using Fixture = LearningDatabase;

// The database of `words` words; one at a time, as they share the connection.
Fixture& fixture(int words = LearningDatabase::kWords)
{
    // Only one fixture lives at a time. Asking for a different word count throws the current
    // database away and builds the other one, so switching sizes costs a full rebuild.
    static std::unique_ptr<Fixture> f;
    if (!f || f->words != words) {
        // Resetting before building means the old database is torn down first, so two fixtures
        // never exist together on the shared connection.
        f.reset();
        // The word count is part of the database name, so each size gets its own database.
        f = std::make_unique<Fixture>("bench_repository_" + std::to_string(words), "BENCH_REPOSITORY_KEEP_DB", words);
    }
    return *f;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the peak over
    // the whole process life, so it never falls from one benchmark to the next.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void reportMemory(benchmark::State& state)
{
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_NextCard(benchmark::State& state)
{
    auto& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        // DoNotOptimize below keeps the card alive, so the query cannot be optimised away.
        auto card = runSingle(f.repository->getLearningWords(std::nullopt, 20, 5, {.allowNew = true, .allowReview = true}));
        benchmark::DoNotOptimize(card);
    }
    reportMemory(state);
    // The scale case gets a looser goal: 10 when the argument is above the default word count,
    // otherwise 5.
    bench::goal(state, bench::kTimePerIteration, state.range(0) > LearningDatabase::kWords ? 10 : 5);
}

void BM_SearchAsYouType(benchmark::State& state)
{
    auto& f = fixture(int(state.range(0)));
    // Five prefixes in rotation. Iteration 7, for example, uses queries[7 % 5], which is "ana", so
    // a single cached result cannot serve every call.
    const char* queries[] = {"ber", "Sch", "ana", "ein", "hau"};
    size_t i = 0;
    for (auto _ : state) {
        auto hits = runSingle(f.repository->searchWords(queries[i++ % 5]));
        benchmark::DoNotOptimize(hits);
    }
    reportMemory(state);
    bench::goal(state, bench::kTimePerIteration, state.range(0) > LearningDatabase::kWords ? 20 : 15);
}

void BM_PeriodStat(benchmark::State& state)
{
    auto& f = fixture(int(state.range(0)));
    auto calendar = platform::Calendar::current();
    // `to` is the start of the day after kNow's day, so that whole day falls inside the range.
    auto to = calendar->addDays(calendar->startOfDay(LearningDatabase::kNow), 1);
    // `from` is 30 days before `to`, which makes a 30-day window ending with kNow's day.
    auto from = calendar->addDays(to, -30);
    for (auto _ : state) {
        auto value = f.repository->getPeriodStat(from, to);
        benchmark::DoNotOptimize(value);
    }
    reportMemory(state);
    bench::goal(state, bench::kTimePerIteration, state.range(0) > LearningDatabase::kWords ? 30 : 15);
}

void BM_Streak(benchmark::State& state)
{
    // Always the default size. The large benchmarks are registered after this one, so no rebuild
    // is needed here.
    auto& f = fixture();
    for (auto _ : state) {
        auto value = f.repository->getStreakData();
        benchmark::DoNotOptimize(value);
    }
    reportMemory(state);
}

void BM_Import20000(benchmark::State& state)
{
    auto& f = fixture();
    // A fixed seed gives the same random words in every run.
    std::mt19937 rng(7);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto file = std::make_shared<ImportWordList>();
        for (int i = 0; i < 20000; ++i) {
            WordToImport item;
            // The appended index keeps the 20,000 words of one round distinct even when the random
            // part repeats.
            item.word.setWord(LearningDatabase::randomWord(rng, 4, 12) + std::to_string(i));
            item.word.rus = "импорт " + std::to_string(round) + " " + std::to_string(i);
            file->push_back(item);
        }
        // round++ gives each iteration its own category, "import0" then "import1", so the rounds
        // never mix their words.
        std::string category = "import" + std::to_string(round++);
        // The category row must exist before importWords links words to it. It is inserted with
        // the timer paused.
        SQLiteBase::shared().execute("INSERT INTO category (id, is_custom, is_selected, name_rus) VALUES (?, 1, 0, ?)",
                                     SQLParams {category, category});
        // The peak can only grow, so comparing peak_before_MB with peak_prepared_MB shows what
        // preparing the import added, if it reached a new high.
        state.counters["peak_before_MB"] = peakMegabytes();
        state.ResumeTiming();
        // The manual clocks split the timed work into its two phases: preparing (t0 to t1) and
        // inserting with linking (t1 to t2).
        auto t0 = std::chrono::steady_clock::now();
        auto prepared = runSingle(f.repository->prepareImport(file, {}));
        auto t1 = std::chrono::steady_clock::now();
        state.counters["peak_prepared_MB"] = peakMegabytes();
        const auto imported = runSingle(f.repository->importWords(file, prepared, category, {}));
        auto t2 = std::chrono::steady_clock::now();
        state.counters["prepare_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["insert_link_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        // Leave the database as it was for the other measurements.
        auto subscription = f.repository->clearCategory(category).asObservable().subscribe([](const rx::Unit&) {});
        // The category row is deleted after its words are cleared, and the timer stays paused, so
        // the removal does not count toward the import.
        SQLiteBase::shared().execute("DELETE FROM category WHERE id = ?", SQLParams {category});
        state.ResumeTiming();
    }
    reportMemory(state);
    // Only two iterations are registered for this benchmark, since each one builds and imports
    // 20,000 words.
    bench::goal(state, bench::kTimePerIteration, 1000);
}

} // namespace

// The argument is the number of words: the default database first, then the scale case.
BENCHMARK(BM_NextCard)->Arg(LearningDatabase::kWords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchAsYouType)->Arg(LearningDatabase::kWords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PeriodStat)->Arg(LearningDatabase::kWords)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Streak)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Import20000)->Unit(benchmark::kMillisecond)->Iterations(2);
// The scale cases come last, so fixture() switches from the default database to the large one only
// once.
BENCHMARK(BM_NextCard)->Arg(LearningDatabase::kLargeWords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchAsYouType)->Arg(LearningDatabase::kLargeWords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PeriodStat)->Arg(LearningDatabase::kLargeWords)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
