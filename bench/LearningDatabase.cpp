/*
 * Builds the benchmark database and its repository. The constructor installs the virtual clock and
 * in-memory preferences, then opens a fresh SQLite file in the temporary folder on the shared
 * connection. It creates the schema, fills it through generate(), and only then applies the
 * application's connection settings and builds the repository on top. The fill is deterministic: a
 * fixed-seed generator and each word's id drive it, so every run at the same size gets the same
 * rows. The destructor works in reverse: repository, connection, file (kept if the environment
 * variable is set), clock.
 */
#include "bench/LearningDatabase.h"

#include "persistence/ConnectionSettings.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/RowSelect.h"
#include "platform/base/PreferenceStore.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kCategories = LearningDatabase::kCategories;
constexpr int64_t kNow = LearningDatabase::kNow;

} // namespace

std::string LearningDatabase::randomWord(std::mt19937& rng, int minLength, int maxLength)
{
    static const char* letters = "abcdefghijklmnopqrstuvwxyzäöü";
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string out;
    int n = length(rng);
    for (int i = 0; i < n; ++i)
        out += letters[letter(rng)];
    // The first letter always comes from a–z, so shifting it by the distance from 'a' to 'A'
    // capitalises it.
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

LearningDatabase::LearningDatabase(const std::string& name, const char* keepVariable, int wordCount)
    : words(wordCount)
    , m_keepVariable(keepVariable)
{
    // The clock is installed before anything reads the time, and the destructor clears it again.
    platform::setCurrentClock(&clock);
    platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
    platform::PreferenceStore::standard().setString("native_language", "RUS");
    // The process id in the file name keeps concurrent runs with the same name apart; any file
    // already at that path is removed first.
    path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(path);
    auto& db = SQLiteBase::shared();
    db.open(path.string());
    Schema::create(db);
    generate();
    // Applied after the fill, so the bulk load runs under the connection's defaults and only the
    // benchmarked calls run under the application's settings.
    ConnectionSettings::apply(db); // the application's own connection settings
    // Created last, once the data exists; the destructor resets it before closing the connection.
    repository = std::make_unique<DataRepository>(settings);
}

LearningDatabase::~LearningDatabase()
{
    repository.reset();
    SQLiteBase::shared().close();
    // Setting the named environment variable to any value keeps the file for inspection.
    if (!std::getenv(m_keepVariable))
        std::filesystem::remove(path);
    else
        std::printf("database kept at %s\n", path.c_str());
    platform::setCurrentClock(nullptr);
}

void LearningDatabase::generate()
{
    auto& db = SQLiteBase::shared();
    // A fixed seed makes the words, translations and dates the same on every run.
    std::mt19937 rng(42);
    // One transaction wraps the whole fill, so it commits once.
    db.execute("BEGIN TRANSACTION");
    for (int c = 0; c < kCategories; ++c) {
        // The first five categories get fixed ids and the rest "cat5" to "cat99"; every third one
        // (0, 3, … 99, 34 in all) is selected.
        auto id = c < 5 ? std::vector<std::string> {"top100", "top1000", "top2000", "top3000", "top4000"}[static_cast<size_t>(c)]
                        : "cat" + std::to_string(c);
        db.execute("INSERT INTO category (id, is_custom, is_selected, name_rus) VALUES (?, 0, ?, ?)",
                   SQLParams {id, int64_t(c % 3 == 0 ? 1 : 0), "Категория " + std::to_string(c)});
        categoryIds.push_back(id);
    }
    // A heavy learner after two years: 55 % of the words new, 1 % in learning, 39 % learned,
    // 4 % completely learned, 1 % already known.
    std::uniform_int_distribution<int> days(0, 99);
    // The review figures are made once from the finished log rather than row by row.
    Schema::dropReviewFigures(db);
    for (int w = 1; w <= words; ++w) {
        const int kind = w % 100;
        // The queue follows the id's last two digits: 00–54 give 0, 55 gives 1, 56–94 give 2,
        // 95–98 give 4 and 99 gives 3, so word 155 is in learning and word 199 is already known.
        int64_t qRec = kind < 55 ? 0 : kind < 56 ? 1 : kind < 95 ? 2 : kind < 99 ? 4 : 3;
        int64_t qRep = qRec;
        std::optional<int64_t> t;
        std::optional<int64_t> i;
        if (qRec == 1 || qRec == 2) {
            // Words in learning or learned were last seen 0 to 99 hours before kNow; words in
            // learning are due again after ten minutes, learned ones after 0 to 99 days plus an
            // hour.
            t = kNow - days(rng) * 3600;
            i = qRec == 1 ? int64_t(600) : int64_t(days(rng)) * 86400 + 3600;
        }
        db.execute("INSERT INTO word (id, word, rus, q_rec, q_rep, t_rec, i_rec, t_rep, i_rep, s_rec, s_rep, e_rec, e_rep, f_rec, f_rep)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 2.5, 2.5, 0, 0)",
                   SQLParams {int64_t(w), randomWord(rng, 3, 12), "перевод " + randomWord(rng, 3, 8), qRec, qRep, optionalValue(t),
                              optionalValue(i), optionalValue(t), optionalValue(i)});
        // Each word belongs to category w mod 100, and every tenth word also to (w/10) mod 100:
        // word 20 goes to categories 20 and 2, while for word 1000 both are 0 and OR IGNORE drops
        // the repeat.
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
    // Two years split by integer division into 23 slots of 2,742,260 seconds; each visit falls in
    // its own slot at an offset taken from the word id.
    const int64_t slot = 2 * 365 * 86400 / 23;
    // Learned words get visits 0–22 and words in queue 1 or 3 only visits 0 and 1; each visit is
    // logged once per mode, 5 and 10 seconds after its time, so a learned word has 46 rows,
    // inserted in time order.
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
    Schema::createReviewFigures(db);
    db.execute("COMMIT TRANSACTION");
    // Gives the query planner statistics on the finished tables.
    db.execute("ANALYZE");
}
