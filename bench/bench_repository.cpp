// The data repository on a large learning database: 50,000 words in 100 categories and 1,000,000
// log rows over two years. Measures the next card, search as you type, a statistics period, the
// streak and an import of 20,000 new words; reports the process's peak memory.

#include "core/BaseDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"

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

constexpr int kWords = 50000;
constexpr int kCategories = 100;
constexpr int64_t kNow = 1777975200; // 2026-05-05 10:00 UTC

std::string randomWord(std::mt19937& rng, int minLength, int maxLength)
{
    static const char* letters = "abcdefghijklmnopqrstuvwxyzäöü";
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string out;
    int n = length(rng);
    for (int i = 0; i < n; ++i)
        out += letters[letter(rng)];
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

class Fixture {
public:
    Fixture()
    {
        platform::setCurrentClock(&clock);
        platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
        platform::PreferenceStore::standard().setString("native_language", "RUS");
        path = std::filesystem::temp_directory_path() / ("bench_repository_" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(path);
        auto& db = SQLiteBase::shared();
        db.open(path.string());
        Schema::create(db);
        generate();
        // The page cache the application's connection is recommended to use for databases this size.
        db.execute("PRAGMA cache_size = -32768");
        repository = std::make_unique<DataRepository>(settings);
    }
    ~Fixture()
    {
        repository.reset();
        SQLiteBase::shared().close();
        if (!std::getenv("BENCH_REPOSITORY_KEEP_DB"))
            std::filesystem::remove(path);
        else
            std::printf("database kept at %s\n", path.c_str());
    }

    void generate()
    {
        auto& db = SQLiteBase::shared();
        std::mt19937 rng(42);
        db.execute("BEGIN TRANSACTION");
        for (int c = 0; c < kCategories; ++c) {
            auto id = c < 5 ? std::vector<std::string> {"top100", "top1000", "top2000", "top3000", "top4000"}[static_cast<size_t>(c)]
                            : "cat" + std::to_string(c);
            db.execute("INSERT INTO category (id, is_custom, is_selected, name_rus) VALUES (?, 0, ?, ?)",
                       SQLParams {id, int64_t(c % 3 == 0 ? 1 : 0), "Категория " + std::to_string(c)});
            categoryIds.push_back(id);
        }
        // A heavy learner after two years: 55 % of the words new, 1 % in learning, 39 % learned,
        // 4 % completely learned, 1 % already known.
        std::uniform_int_distribution<int> days(0, 99);
        for (int w = 1; w <= kWords; ++w) {
            const int kind = w % 100;
            int64_t qRec = kind < 55 ? 0 : kind < 56 ? 1 : kind < 95 ? 2 : kind < 99 ? 4 : 3;
            int64_t qRep = qRec;
            std::optional<int64_t> t;
            std::optional<int64_t> i;
            if (qRec == 1 || qRec == 2) {
                t = kNow - days(rng) * 3600;
                i = qRec == 1 ? int64_t(600) : int64_t(days(rng)) * 86400 + 3600;
            }
            db.execute("INSERT INTO word (id, word, rus, q_rec, q_rep, t_rec, i_rec, t_rep, i_rep, s_rec, s_rep, e_rec, e_rep, f_rec, f_rep)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 2.5, 2.5, 0, 0)",
                       SQLParams {int64_t(w), randomWord(rng, 3, 12), "перевод " + randomWord(rng, 3, 8), qRec, qRep, optionalValue(t),
                                  optionalValue(i), optionalValue(t), optionalValue(i)});
            db.execute("INSERT INTO word_category (word_id, category_id) VALUES (?, ?)",
                       SQLParams {int64_t(w), categoryIds[static_cast<size_t>(w % kCategories)]});
            if (w % 10 == 0)
                db.execute("INSERT OR IGNORE INTO word_category (word_id, category_id) VALUES (?, ?)",
                           SQLParams {int64_t(w), categoryIds[static_cast<size_t>((w / 10) % kCategories)]});
        }
        // Every word that is not new has its history in both directions: 23 visits of each learned
        // word over two years (start, a learning step, memorised, reviews, completed at the end for
        // completely learned words), two visits of words in learning, two of already known words.
        const int64_t start = kNow - 2 * 365 * 86400;
        const int64_t slot = 2 * 365 * 86400 / 23;
        db.execute("WITH RECURSIVE n(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM n WHERE v < 22),"
                   " w(id, q) AS (SELECT id, q_rec FROM word WHERE q_rec != 0),"
                   " ev(id, v, ts, queue, nqueue) AS (SELECT w.id, n.v, " + std::to_string(start) + " + n.v * " + std::to_string(slot)
                   + " + (w.id * 7919) % " + std::to_string(slot) + ","
                   " CASE WHEN w.q = 3 THEN CASE WHEN n.v = 0 THEN 0 ELSE 3 END WHEN n.v = 0 THEN 0 WHEN n.v = 1 THEN 1 WHEN n.v = 2 THEN 1 ELSE 2 END,"
                   " CASE WHEN w.q = 3 THEN 3 WHEN n.v = 0 THEN 1 WHEN n.v = 1 THEN 1 WHEN n.v = 2 THEN 2"
                   " WHEN n.v = 22 AND w.q = 4 THEN 4 ELSE 2 END"
                   " FROM w, n WHERE n.v < CASE WHEN w.q IN (1, 3) THEN 2 ELSE 23 END),"
                   " m(mode) AS (VALUES (1), (2))"
                   " INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags)"
                   " SELECT ts + mode * 5, date(ts + mode * 5, 'unixepoch', 'localtime'), id, mode, queue, 1, nqueue, 0"
                   " FROM ev, m ORDER BY ts + mode * 5");
        db.execute("COMMIT TRANSACTION");
        db.execute("ANALYZE");
    }

    platform::VirtualClock clock { double(kNow) };
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    std::filesystem::path path;
    BaseDefaults settings;
    std::vector<std::string> categoryIds;
    std::unique_ptr<DataRepository> repository;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

template <class T>
T run(const rx::Single<T>& single)
{
    std::optional<T> value;
    single.subscribe([&](const T& v) { value = v; });
    return *value;
}

void reportMemory(benchmark::State& state)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_NextCard(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto card = run(f.repository->getLearningWords(std::nullopt, 20, 5, true, true));
        benchmark::DoNotOptimize(card);
    }
    reportMemory(state);
}

void BM_SearchAsYouType(benchmark::State& state)
{
    auto& f = fixture();
    const char* queries[] = {"ber", "Sch", "ana", "ein", "hau"};
    size_t i = 0;
    for (auto _ : state) {
        auto hits = run(f.repository->searchWords(queries[i++ % 5]));
        benchmark::DoNotOptimize(hits);
    }
    reportMemory(state);
}

void BM_PeriodStat(benchmark::State& state)
{
    auto& f = fixture();
    auto calendar = platform::Calendar::current();
    auto to = calendar->addDays(calendar->startOfDay(kNow), 1);
    auto from = calendar->addDays(to, -30);
    for (auto _ : state) {
        auto value = f.repository->getPeriodStat(from, to);
        benchmark::DoNotOptimize(value);
    }
    reportMemory(state);
}

void BM_Streak(benchmark::State& state)
{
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
    std::mt19937 rng(7);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<WordToImport> file;
        for (int i = 0; i < 20000; ++i) {
            WordToImport item;
            item.word.setWord(randomWord(rng, 4, 12) + std::to_string(i));
            item.word.rus = "импорт " + std::to_string(round) + " " + std::to_string(i);
            file.push_back(std::move(item));
        }
        std::string category = "import" + std::to_string(round++);
        SQLiteBase::shared().execute("INSERT INTO category (id, is_custom, is_selected, name_rus) VALUES (?, 1, 0, ?)",
                                     SQLParams {category, category});
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        auto prepared = run(f.repository->prepareImport(std::move(file), {}));
        auto t1 = std::chrono::steady_clock::now();
        auto words = std::make_shared<std::vector<Word>>();
        for (auto& item : prepared->first)
            words->push_back(std::move(item.word));
        f.repository->importWords(words, std::move(prepared->second), category, {}).asObservable().subscribe([](const rx::Unit&) {});
        auto t2 = std::chrono::steady_clock::now();
        state.counters["prepare_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["insert_link_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        // Leave the database as it was for the other measurements.
        f.repository->clearCategory(category).asObservable().subscribe([](const rx::Unit&) {});
        SQLiteBase::shared().execute("DELETE FROM category WHERE id = ?", SQLParams {category});
        state.ResumeTiming();
    }
    reportMemory(state);
}

} // namespace

BENCHMARK(BM_NextCard)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchAsYouType)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PeriodStat)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Streak)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Import20000)->Unit(benchmark::kMillisecond)->Iterations(2);
