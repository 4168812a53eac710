// Speed goals of the database layer on a generated database of 50,000 words, 100 categories and
// 1,000,000 log rows: opening with the upgrade check, loading a word by key, and inserting 10,000
// words in one transaction.
#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/Word.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWords = 50'000;
constexpr int kCategories = 100;
constexpr int kLogRows = 1'000'000;

// Built once per process: removes a leftover folder of the same pid, creates "support", and
// registers removal at exit. The exit hook recomputes the path because a capture-less lambda is
// needed to pass it to atexit.
fs::path benchFolder()
{
    static const fs::path folder = [] {
        auto path = fs::temp_directory_path() / ("lexafy-bench-persistence-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path / "support");
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("lexafy-bench-persistence-" + std::to_string(::getpid()))); });
        return path;
    }();
    return folder;
}

void generate(const fs::path& file)
{
    SQLiteBase db;
    db.open(file.string());
    Schema::create(db);
    // Every insert runs in one transaction; if it does not commit, the run stops with an
    // exception.
    const auto outcome = db.transaction([&] {
        for (int c = 0; c < kCategories; ++c)
            db.execute("INSERT INTO category (id, is_custom, is_selected, name_rus, name_eng) VALUES (?, 0, ?, ?, ?)",
                SQLParams { "cat" + std::to_string(c), c % 3 == 0, "Категория " + std::to_string(c), "Category " + std::to_string(c) });
        // A recursive CTE produces ids 1 to kWords inside SQLite, so 50,000 rows need a single
        // statement.
        db.execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(kWords) + ") "
                   "INSERT INTO word (id, word, pos, transcription, q_rec, q_rep, t_rec, i_rec, s_rec, e_rec, e_rep, rus, eng, tur, examples_rus) "
                   "SELECT x, 'das Wort ' || x, 1, 'vɔʁt', x % 5, x % 4, 1700000000 + x, 86400, x % 7, 2.5, 2.5, 'слово ' || x, 'word ' || x, 'kelime ' || x, "
                   "'[{\"o\":\"Das ist ein Satz.\",\"t\":\"Это предложение.\"}]' FROM n");
        // Word x goes to category "cat" followed by x % 100, e.g. word 250 to cat50, matching the
        // ids inserted above.
        db.execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(kWords) + ") "
                   "INSERT INTO word_category (word_id, category_id) SELECT x, 'cat' || (x % " + std::to_string(kCategories) + ") FROM n");
        // One row per minute; word_id is 1 + x % 50,000, so each word gets about 20 rows; mode
        // alternates between 1 and 2.
        db.execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(kLogRows) + ") "
                   "INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags) "
                   "SELECT 1700000000 + x * 60, date(1700000000 + x * 60, 'unixepoch'), 1 + x % " + std::to_string(kWords) + ", 1 + x % 2, 1, x % 5, 2, 0 FROM n");
        return TransactionBody::Commit;
    });
    if (!outcome.committed())
        throw std::runtime_error("the benchmark database could not be written");
    db.close();
}

// The generated database as the application's file, opened once on the shared connection.
void prepareSharedDatabase()
{
    // Several benchmarks call this; the static flag makes the database get generated only once per
    // process.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // Set before databaseUrl() is asked which file to fill.
    DatabaseManager::setEnvironment(DatabaseEnvironment { benchFolder() / "support", benchFolder() / "documents", LEXAFY_BENCH_BUNDLE, nullptr });
    generate(DatabaseManager::databaseUrl());
    // Created after the file is filled, so the manager opens the generated database.
    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
}

void BM_OpenAndMigrationCheck(benchmark::State& state)
{
    prepareSharedDatabase();
    for (auto _ : state) {
        // Manager dropped and connection closed, so each iteration reopens and runs the upgrade
        // check from scratch.
        DatabaseManager::shared().reset();
        SQLiteBase::shared().close();
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
        benchmark::DoNotOptimize(SQLiteBase::shared().isOpen());
    }
    // Checked after the loop, outside the timing.
    if (SQLiteBase::shared().userVersion() != Schema::kVersion)
        state.SkipWithError("database not at the current version");
}
BENCHMARK(BM_OpenAndMigrationCheck)->Unit(benchmark::kMillisecond);

void BM_WordLoadByKey(benchmark::State& state)
{
    prepareSharedDatabase();
    // Fixed seed gives the same key sequence each run; every id in 1..kWords exists.
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> ids(1, kWords);
    for (auto _ : state) {
        auto word = SQLTable::findByKey<Word>(ids(random));
        if (!word)
            state.SkipWithError("word not found");
        benchmark::DoNotOptimize(word);
    }
}
BENCHMARK(BM_WordLoadByKey)->Unit(benchmark::kMicrosecond);

void BM_Insert10000WordsInOneTransaction(benchmark::State& state)
{
    prepareSharedDatabase();
    SQLiteBase& db = SQLiteBase::shared();
    std::vector<Word> words(10'000);
    for (size_t i = 0; i < words.size(); ++i) {
        words[i].setWord("das neue Wort " + std::to_string(i));
        words[i].rus = "новое слово " + std::to_string(i);
        words[i].eng = "new word " + std::to_string(i);
        words[i].examplesRus = "[{\"o\":\"Ein Satz.\",\"t\":\"Предложение.\"}]";
        words[i].partsOfSpeech = 1;
    }
    for (auto _ : state) {
        const auto outcome = db.transaction([&] {
            for (auto& word : words) {
                // Cleared so each insert assigns a fresh id; the Word objects are reused across
                // iterations.
                word.id.reset();
                if (word.insert() == 0)
                    return TransactionBody::RollBack;
            }
            return TransactionBody::Commit;
        });
        if (!outcome.committed()) {
            state.SkipWithError("the words could not be inserted");
            break;
        }
        state.PauseTiming();
        // New ids lie above kWords, so this restores the table to its 50,000 generated words
        // between iterations, untimed.
        db.execute("DELETE FROM word WHERE id > " + std::to_string(kWords));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Insert10000WordsInOneTransaction)->Unit(benchmark::kMillisecond);

} // namespace
