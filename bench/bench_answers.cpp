// Applying one answer to a word (new learning fields and log rows, one transaction) on the large
// learning database of the repository benchmark: 50,000 words in 100 categories and 1,000,000 log
// rows over two years, in a file on disk as the application keeps it, on a connection with the
// application's own settings (every commit waits for the disk).

#include "core/BaseDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RowSelect.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"
#include "tests/support/fixtures/LearningDatabase.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using Fixture = LearningDatabase;

Fixture& fixture()
{
    static Fixture f("bench_answers", "BENCH_ANSWERS_KEEP_DB");
    return f;
}

// Words as the learning screen holds them: the objects keep the fields they were loaded with, so
// every answer on them applies again (and writes its fields and rows) however often it is repeated.
std::vector<Word> words(const std::string& filter)
{
    return selectRows<Word>("SELECT * FROM word WHERE " + filter + " ORDER BY id LIMIT 500");
}

template <class Answer>
void answerLoop(benchmark::State& state, const std::vector<Word>& pool, Answer answer)
{
    if (pool.empty()) {
        state.SkipWithError("no words for this answer");
        return;
    }
    size_t i = 0;
    size_t rows = 0;
    for (auto _ : state) {
        auto result = answer(pool[i++ % pool.size()]);
        rows += result.logsIds.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["log_rows_per_answer"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void BM_ReviewSucceeded(benchmark::State& state)
{
    auto& f = fixture();
    // Learned words, as loaded at the moment their reproduction became due.
    static const auto pool = [] {
        auto due = words("q_rec = 2 AND q_rep = 2 AND i_rep IS NOT NULL");
        for (auto& w : due)
            w.tsLastReproduction = LearningDatabase::kNow - *w.intervalReproduction;
        return due;
    }();
    answerLoop(state, pool, [&](const Word& w) { return runSingle(f.repository->reviewSucceeded(w, WordCardMode::Reproduction)); });
}

void BM_FinishLearning(benchmark::State& state)
{
    auto& f = fixture();
    static const auto pool = words("q_rec = 1 AND q_rep = 1");
    answerLoop(state, pool, [&](const Word& w) { return runSingle(f.repository->finishLearningWord(w, WordCardMode::Reproduction)); });
}

void BM_MarkWordKnown(benchmark::State& state)
{
    auto& f = fixture();
    static const auto pool = words("q_rec = 0 AND q_rep = 0");
    answerLoop(state, pool, [&](const Word& w) { return runSingle(f.repository->markWordKnown(w)); });
}

// An answer and its undo: "learn again" on a learned word deletes its 46 log rows, undo puts them back.
void BM_LearnAgainAndUndo(benchmark::State& state)
{
    auto& f = fixture();
    static const auto pool = words("q_rec = 2 AND q_rep = 2");
    size_t i = 0;
    for (auto _ : state) {
        const auto& w = pool[i++ % pool.size()];
        auto result = runSingle(f.repository->startLearningWord(w, WordCardMode::Reproduction));
        auto card = runSingle(f.repository->undoAnswer(*w.id, SRS::WordFields::from(w), result.logsIds, WordCardMode::Reproduction,
                                                 std::vector<int64_t> {}, result.deletedLogs));
        benchmark::DoNotOptimize(card);
    }
}

} // namespace

BENCHMARK(BM_ReviewSucceeded)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FinishLearning)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MarkWordKnown)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LearnAgainAndUndo)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
