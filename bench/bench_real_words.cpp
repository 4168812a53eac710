// Search and the next card on real vocabulary: the seed's German words with their Russian, English
// and Turkish translations and examples, and compounds of them, 50,000 and 200,000 words with about
// 20 log rows each (see LearningDatabase). Search: the first page the search list asks for, for the
// queries a learner types (three letters of German, a Cyrillic and, for a Turkish learner, a Turkish
// beginning), each against the same statements stepped by SQLite alone on the same connection. Next
// card: the learning screen's choice at 200,000 words, against its statements likewise.

#include "bench/BenchSupport.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Random.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "words/SearchPresenter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::millisecondsOf;
using bench::percentile;

// The database of `words` real words; one at a time, as they share the connection.
LearningDatabase& fixture(int words)
{
    static std::unique_ptr<LearningDatabase> f;
    if (!f || f->words != words) {
        f.reset();
        setenv("LEXAFY_BUNDLE", LEXAFY_BENCH_BUNDLE, 0);
        f = std::make_unique<LearningDatabase>("bench_real_words_" + std::to_string(words), "BENCH_REAL_WORDS_KEEP_DB", words,
                                               LearningDatabase::Vocabulary::Seed);
    }
    return *f;
}

struct Query {
    const char* text;
    const char* nativeLanguage;
    const char* label; // of its counter
};

constexpr Query kQueries[] {
    {"sch", "RUS", "sch"}, {"ein", "RUS", "ein"}, {"hau", "RUS", "hau"}, {"ung", "RUS", "ung"},
    {"ver", "RUS", "ver"}, {"при", "RUS", "pri_cyrillic"}, {"çal", "TUR", "cal_turkish"},
};

// The statements `call` runs on the shared connection, with their parameters written in (the
// statements of triggers left out: they run inside the others).
std::vector<std::string> statementsOf(const std::function<void()>& call)
{
    std::vector<std::string> statements;
    sqlite3* db = SQLiteBase::shared().handle();
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void* text) {
            if (text && std::strncmp(static_cast<const char*>(text), "--", 2) == 0)
                return 0;
            if (char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
                static_cast<std::vector<std::string>*>(context)->push_back(expanded);
                sqlite3_free(expanded);
            }
            return 0;
        },
        &statements);
    call();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return statements;
}

// SQLite alone: each statement compiled, every row stepped with each column read, finalized.
void runBare(const std::vector<std::string>& statements)
{
    sqlite3* db = SQLiteBase::shared().handle();
    for (const auto& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare statement failed: %s\n", sqlite3_errmsg(db));
            std::abort();
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
        }
        sqlite3_finalize(statement);
    }
}

void SearchRealWords(benchmark::State& state)
{
    auto& f = fixture(int(state.range(0)));
    auto& preferences = platform::PreferenceStore::standard();
    constexpr int kRounds = 25;
    double slowest = 0;
    double worstRatio = 0;
    for (auto _ : state) {
        for (const auto& query : kQueries) {
            preferences.setString("native_language", query.nativeLanguage);
            auto firstPage = [&] {
                return runSingle(f.repository->searchWordsPage(DataRepository::SearchCursor::start(query.text), SearchPresenter::kFirstPageRows));
            };
            const auto statements = statementsOf([&] { firstPage(); });
            std::vector<double> ours;
            std::vector<double> bare;
            size_t rows = 0;
            for (int round = 0; round < kRounds; ++round) {
                ours.push_back(millisecondsOf([&] { rows = firstPage().words.size(); }));
                bare.push_back(millisecondsOf([&] { runBare(statements); }));
            }
            const double median = percentile(ours, 0.5);
            const double ratio = median / std::max(percentile(bare, 0.5), 1e-6);
            state.counters[std::string(query.label) + "_ms"] = median;
            state.counters[std::string(query.label) + "_rows"] = double(rows);
            slowest = std::max(slowest, median);
            worstRatio = std::max(worstRatio, ratio);
        }
        preferences.setString("native_language", "RUS");
    }
    state.counters["slowest_median_ms"] = slowest;
    state.counters["vs_sqlite"] = worstRatio;
    bench::goal(state, "slowest_median_ms", state.range(0) > LearningDatabase::kWords ? 20 : 15);
    bench::goal(state, "vs_sqlite", 1.5);
}

// The learning screen's next card at 200,000 words, 25 draws. Each draw is made from the same random
// draws of ours twice, first traced (which also reads its pages into the cache), then timed; SQLite
// alone then steps the traced statements. "vs_sqlite" is the median of the draws' ratios, as the
// draws take different ways (a new word, a word in learning or in review).
void NextCardRealWords(benchmark::State& state)
{
    auto& f = fixture(int(state.range(0)));
    auto nextCard = [&] { return runSingle(f.repository->getLearningWords(std::nullopt, 20, 5, {.allowNew = true, .allowReview = true})); };
    std::vector<double> ours;
    std::vector<double> ratios;
    for (auto _ : state) {
        ours.clear();
        ratios.clear();
        for (uint64_t round = 0; round < 25; ++round) {
            platform::SeededRandom traced(round);
            platform::setRandomSource(&traced);
            const auto statements = statementsOf([&] { nextCard(); });
            platform::SeededRandom timed(round);
            platform::setRandomSource(&timed);
            ours.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(nextCard()); }));
            platform::setRandomSource(nullptr);
            const double bare = millisecondsOf([&] { runBare(statements); });
            ratios.push_back(ours.back() / std::max(bare, 1e-6));
        }
    }
    bench::reportTimes(state, ours, {.medianMs = 10});
    state.counters["vs_sqlite"] = percentile(ratios, 0.5);
    bench::goal(state, "vs_sqlite", 1.5);
}

} // namespace

BENCHMARK(SearchRealWords)->Arg(LearningDatabase::kWords)->Arg(LearningDatabase::kLargeWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NextCardRealWords)->Arg(LearningDatabase::kLargeWords)->Iterations(1)->Unit(benchmark::kMillisecond);
