#include "persistence/Schema.h"

#include "persistence/SQLiteBase.h"
#include "persistence/SQLValue.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace Schema {

const std::vector<std::string>& coreTables()
{
    static const std::vector<std::string> tables { "word", "category", "word_category" };
    return tables;
}

// Keep in step with the last upgrade script, which rebuilds older files into these tables.
const std::vector<std::string>& statements()
{
    static const std::vector<std::string> sql {
        "CREATE TABLE word (id INTEGER PRIMARY KEY, ext_source TEXT, ext_source_id TEXT, word TEXT NOT NULL, pos INTEGER, reg INTEGER, transcription TEXT, picture_id INTEGER, "
        "q_rec INTEGER NOT NULL DEFAULT 0, q_rep INTEGER NOT NULL DEFAULT 0, t_rec INTEGER, t_rep INTEGER, i_rec INTEGER, i_rep INTEGER, "
        "s_rec INTEGER NOT NULL DEFAULT 0, s_rep INTEGER NOT NULL DEFAULT 0, e_rec REAL NOT NULL DEFAULT 2.5, e_rep REAL NOT NULL DEFAULT 2.5, "
        "f_rec INTEGER NOT NULL DEFAULT 0, f_rep INTEGER NOT NULL DEFAULT 0, "
        "rus TEXT, eng TEXT, tur TEXT, spa TEXT, por TEXT, ita TEXT, fra TEXT, ukr TEXT, "
        "examples_rus TEXT, examples_eng TEXT, examples_tur TEXT, examples_spa TEXT, examples_por TEXT, examples_ita TEXT, examples_fra TEXT, examples_ukr TEXT)",
        "CREATE TABLE category (id TEXT PRIMARY KEY NOT NULL, is_custom INTEGER NOT NULL DEFAULT 0, is_selected INTEGER NOT NULL DEFAULT 0, custom_icon TEXT, reg INTEGER, "
        "name_rus TEXT, name_eng TEXT, name_tur TEXT, name_spa TEXT, name_por TEXT, name_ita TEXT, name_fra TEXT, name_ukr TEXT)",
        "CREATE TABLE word_category (id INTEGER PRIMARY KEY, word_id INTEGER NOT NULL, category_id TEXT NOT NULL, UNIQUE (word_id, category_id))",
        "CREATE TABLE log (id INTEGER PRIMARY KEY, timestamp INTEGER NOT NULL, local_date TEXT NOT NULL, word_id INTEGER NOT NULL, mode INTEGER NOT NULL, "
        "queue INTEGER NOT NULL, step INTEGER NOT NULL, nqueue INTEGER NOT NULL, flags INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE audio (id TEXT PRIMARY KEY NOT NULL, is_custom INTEGER NOT NULL DEFAULT 0, content BLOB, var INTEGER)",
        "CREATE TABLE word_audio (id INTEGER PRIMARY KEY, word_id INTEGER NOT NULL, audio_id TEXT NOT NULL, ord INTEGER NOT NULL)",
        "CREATE TABLE PICTURE (ID INTEGER PRIMARY KEY, SOURCE TEXT, SOURCE_ID TEXT, CONTENT BLOB, IS_CUSTOM INTEGER NOT NULL)",
        "CREATE TABLE DAILY_GOAL (DATE TEXT PRIMARY KEY NOT NULL, GOAL INTEGER DEFAULT NULL, ADJUSTED_GOAL INTEGER)",
        "CREATE TABLE SETTINGS (NAME TEXT PRIMARY KEY NOT NULL, VALUE TEXT)",
        "CREATE INDEX word_ext_source ON word (ext_source, ext_source_id)",
        "CREATE INDEX word_picture_id ON word (picture_id)",
        "CREATE INDEX word_category_category_id ON word_category (category_id)",
        "CREATE INDEX log_word_id ON log (word_id)",
        "CREATE INDEX log_local_date ON log (local_date)",
        "CREATE INDEX word_audio_word_id ON word_audio (word_id)",
        "CREATE INDEX picture_source ON picture (source, source_id)",
        // Words by spelling (the import's match), a category's words without reading its links, the
        // learning queues by due time, and transition counts for statistics and streaks.
        "CREATE INDEX word_word ON word (word)",
        "CREATE INDEX word_category_category_word ON word_category (category_id, word_id)",
        "CREATE INDEX word_due_rec ON word (q_rec, (t_rec + i_rec))",
        "CREATE INDEX word_due_rep ON word (q_rep, (t_rep + i_rep))",
        "CREATE INDEX log_transition ON log (queue, nqueue, local_date, mode, flags, word_id)",
        "CREATE INDEX log_word_transition ON log (word_id, queue, nqueue, mode, flags, local_date)",
    };
    return sql;
}

namespace {

// A unit of the schema steps, which may run inside the upgrade's own transaction: a savepoint named
// `name` that `body` keeps or undoes by its result. False when the unit could not start, was undone,
// or could not be kept.
bool inSavepoint(SQLiteBase& db, const std::string& name, const std::function<TransactionBody()>& body)
{
    if (!db.executeWithChanges("SAVEPOINT " + name).ok)
        return false;
    if (body() == TransactionBody::RollBack) {
        db.executeWithChanges("ROLLBACK TO " + name);
        db.executeWithChanges("RELEASE " + name);
        return false;
    }
    return db.executeWithChanges("RELEASE " + name).ok;
}

const std::vector<std::string>& plainIndexStatements()
{
    static const std::vector<std::string> sql {
        // Answers by time, for the hours of the day with the most answers.
        "CREATE INDEX IF NOT EXISTS log_timestamp ON log (timestamp)",
        // What the category list counts of each linked word (translated or not, learned or not),
        // without reading the word rows with their examples: the start screen reads it at once.
        "CREATE INDEX IF NOT EXISTS word_counts ON word (id, q_rec, q_rep, rus, eng, tur)",
    };
    return sql;
}

// A log row that counts as a review: one of the review transitions, neither deleted nor automatic.
std::string countedReview(const char* row)
{
    const std::string r(row);
    return r + ".queue = 2 AND " + r + ".nqueue IN (2, 4) AND (" + r + ".flags & 3) = 0";
}

// Adds the row's (word, day) to the reviewed days, or one more row to it.
std::string addReviewDay(const char* row)
{
    const std::string r(row);
    return "INSERT INTO stat_review_day (word_id, day, rows, prev_day) VALUES (" + r + ".word_id, " + r + ".local_date, 1,"
           " (SELECT MAX(day) FROM stat_review_day WHERE word_id = " + r + ".word_id AND day < " + r + ".local_date))"
           " ON CONFLICT (word_id, day) DO UPDATE SET rows = rows + 1;";
}

// Takes the row's share out of its (word, day); the day goes when no row of it is left.
std::string removeReviewDay(const char* row)
{
    const std::string r(row);
    return "UPDATE stat_review_day SET rows = rows - 1 WHERE word_id = " + r + ".word_id AND day = " + r + ".local_date;"
           " DELETE FROM stat_review_day WHERE word_id = " + r + ".word_id AND day = " + r + ".local_date AND rows <= 0;";
}

// A log row of a word's memorising step (new in progress to learned) that counts: either direction,
// not deleted.
std::string memorizingRow(const std::string& r)
{
    return r + ".queue = 1 AND " + r + ".nqueue = 2 AND " + r + ".mode IN (1, 2) AND (" + r + ".flags & 1) = 0";
}

// The day on which the word `wordId` had memorised in both directions: the later of the first
// memorising days of the two; NULL while a direction has none.
std::string memorizedDay(const std::string& wordId)
{
    // MIN of an expression: of the column itself, the planner may walk a day index from its start
    // for the word's rows instead of looking them up by word.
    auto first = [&](int mode) {
        return "(SELECT MIN(f.local_date || '') FROM log AS f WHERE f.word_id = " + wordId + " AND " + memorizingRow("f") + " AND f.mode = "
            + std::to_string(mode) + ")";
    };
    return "MAX(" + first(1) + ", " + first(2) + ")";
}

// Makes the memorised days of the word `wordId` anew from its log rows: the day on which it had
// memorised in both directions and every later day with a memorising row, each with its previous one.
std::string refreshMemorizedDays(const std::string& wordId)
{
    return "DELETE FROM stat_memorized_day WHERE word_id = " + wordId + ";"
           " INSERT INTO stat_memorized_day (word_id, day, prev_day) SELECT " + wordId + ", d, LAG(d) OVER (ORDER BY d) FROM"
           " (SELECT done AS d FROM (SELECT " + memorizedDay(wordId) + " AS done) WHERE done IS NOT NULL"
           " UNION SELECT l.local_date FROM log AS l WHERE l.word_id = " + wordId + " AND " + memorizingRow("l")
        + " AND l.local_date > " + memorizedDay(wordId) + ");";
}

// The word's first kept memorised day, which is the day it had memorised in both directions while
// its days are in step with its log rows.
std::string firstMemorizedDay(const std::string& wordId)
{
    return "(SELECT day FROM stat_memorized_day WHERE word_id = " + wordId + " AND prev_day IS NULL)";
}

// Counts the day `row` of a word in `gap` under its previous day.
std::string addGap(const char* gap, const char* row)
{
    const std::string r(row);
    return "INSERT INTO " + std::string(gap) + " (day, prev_day, words) VALUES (" + r + ".day, IFNULL(" + r + ".prev_day, ''), 1)"
           " ON CONFLICT (day, prev_day) DO UPDATE SET words = words + 1;";
}

std::string removeGap(const char* gap, const char* row)
{
    const std::string r(row);
    const std::string where = " WHERE day = " + r + ".day AND prev_day = IFNULL(" + r + ".prev_day, '')";
    return "UPDATE " + std::string(gap) + " SET words = words - 1" + where + "; DELETE FROM " + gap + where + " AND words <= 0;";
}

// A statement as SQLite keeps it in sqlite_master: without its IF NOT EXISTS.
std::string storedForm(std::string statement)
{
    constexpr std::string_view kIfNotExists = " IF NOT EXISTS";
    if (auto at = statement.find(kIfNotExists); at != std::string::npos)
        statement.erase(at, kIfNotExists.size());
    return statement;
}

// Whether the objects named by `names` (a condition on sqlite_master's name) are exactly those that
// `statements` create, each as it defines them; nullopt when the schema cannot be read.
std::optional<bool> holdsExactly(SQLiteBase& db, const std::string& names, const std::vector<std::string>& statements)
{
    auto present = db.checkedQuery("SELECT sql FROM sqlite_master WHERE " + names);
    if (!present.ok())
        return std::nullopt;
    if (present.rows.size() != statements.size())
        return false;
    for (const auto& row : present.rows) {
        const auto* sql = rowText(row, "sql");
        if (!sql || std::none_of(statements.begin(), statements.end(), [&](const auto& s) { return storedForm(s) == *sql; }))
            return false;
    }
    return true;
}

const std::vector<std::string>& wordCountStatements();
const std::vector<std::string>& wordLowerStatements();

// A group of our own objects: its names (a condition on sqlite_master's name), its statements, and
// the columns it is made from (a query counting those the file has, and how many it needs).
struct KeptGroup {
    const char* names;
    const std::vector<std::string>& (*statements)();
    const char* columnsQuery;
    int64_t columns;
};

const KeptGroup& keptGroup(Kept group)
{
    static const KeptGroup reviewFigures { "substr(name, 1, 12) = 'stat_review_' OR substr(name, 1, 15) = 'stat_memorized_'",
        &reviewFigureStatements,
        "SELECT COUNT(*) AS n FROM pragma_table_info('log') WHERE name IN ('word_id', 'local_date', 'queue', 'nqueue', 'flags')", 5 };
    static const KeptGroup wordSearch { "name IN ('word_search', 'word_search_insert', 'word_search_delete', 'word_search_update')",
        &wordSearchStatements, "SELECT COUNT(*) AS n FROM pragma_table_info('word') WHERE name IN ('id', 'word', 'rus', 'eng', 'tur')", 5 };
    static const KeptGroup wordCounts { "substr(name, 1, 20) = 'category_word_counts'", &wordCountStatements,
        "SELECT (SELECT COUNT(*) FROM pragma_table_info('word') WHERE name IN ('id', 'q_rec', 'q_rep'))"
        " + (SELECT COUNT(*) FROM pragma_table_info('word_category') WHERE name IN ('word_id', 'category_id')) AS n",
        5 };
    static const KeptGroup wordLower { "substr(name, 1, 10) = 'word_lower'", &wordLowerStatements,
        "SELECT COUNT(*) AS n FROM pragma_table_info('word') WHERE name IN ('id', 'word', 'rus', 'eng', 'tur')", 5 };
    switch (group) {
    case Kept::ReviewFigures:
        return reviewFigures;
    case Kept::WordSearch:
        return wordSearch;
    case Kept::WordLower:
        return wordLower;
    case Kept::WordCounts:
        break;
    }
    return wordCounts;
}

} // namespace

std::optional<bool> mustMake(SQLiteBase& db, Kept group)
{
    const auto& kept = keptGroup(group);
    // An older file gets the columns from its upgrade first; a legacy one without them gets none.
    auto columns = db.checkedQuery(kept.columnsQuery);
    if (!columns.ok())
        return std::nullopt;
    if (columns.rows.empty() || rowInt(columns.rows.front(), "n").value_or(0) != kept.columns)
        return false;
    const auto present = holdsExactly(db, kept.names, kept.statements());
    if (!present)
        return std::nullopt;
    return !*present;
}

const std::vector<std::string>& reviewFigureStatements()
{
    // The days on which each word was reviewed (rows of counted review answers per word and day, with
    // the word's previous such day), and per month the number of words reviewed in it. A word was
    // reviewed in [from, to) exactly when one of its days there has no previous day at or after
    // `from`, so counting those days counts the words without a DISTINCT over the log. The log's
    // triggers keep both tables; the days' own triggers keep the links and the months.
    static const std::vector<std::string> sql {
        "CREATE TABLE IF NOT EXISTS stat_review_day (word_id INTEGER NOT NULL, day TEXT NOT NULL, rows INTEGER NOT NULL, prev_day TEXT,"
        " PRIMARY KEY (word_id, day)) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS stat_review_month (month TEXT PRIMARY KEY NOT NULL, words INTEGER NOT NULL) WITHOUT ROWID",
        "CREATE INDEX IF NOT EXISTS stat_review_day_day ON stat_review_day (day, prev_day)",
        "CREATE INDEX IF NOT EXISTS stat_review_day_first ON stat_review_day (prev_day) WHERE prev_day IS NULL",
        "CREATE TRIGGER IF NOT EXISTS stat_review_log_insert AFTER INSERT ON log WHEN " + countedReview("NEW") + " BEGIN "
            + addReviewDay("NEW") + " END",
        "CREATE TRIGGER IF NOT EXISTS stat_review_log_delete AFTER DELETE ON log WHEN " + countedReview("OLD") + " BEGIN "
            + removeReviewDay("OLD") + " END",
        // An update is the old row taken out before it and the new one added after it.
        "CREATE TRIGGER IF NOT EXISTS stat_review_log_update_old BEFORE UPDATE OF word_id, local_date, queue, nqueue, flags ON log WHEN "
            + countedReview("OLD") + " BEGIN " + removeReviewDay("OLD") + " END",
        "CREATE TRIGGER IF NOT EXISTS stat_review_log_update_new AFTER UPDATE OF word_id, local_date, queue, nqueue, flags ON log WHEN "
            + countedReview("NEW") + " BEGIN " + addReviewDay("NEW") + " END",
        // A new day becomes the previous day of the word's next day, and counts its word in its month
        // unless the word has another day there; a removed day hands its previous day on.
        "CREATE TRIGGER IF NOT EXISTS stat_review_day_insert AFTER INSERT ON stat_review_day BEGIN"
        " UPDATE stat_review_day SET prev_day = NEW.day WHERE word_id = NEW.word_id"
        " AND day = (SELECT MIN(day) FROM stat_review_day WHERE word_id = NEW.word_id AND day > NEW.day);"
        " INSERT INTO stat_review_month (month, words) SELECT substr(NEW.day, 1, 7), 1 WHERE NOT EXISTS (SELECT 1 FROM stat_review_day"
        " WHERE word_id = NEW.word_id AND day >= substr(NEW.day, 1, 7) || '-' AND day < substr(NEW.day, 1, 7) || '.' AND day != NEW.day)"
        " ON CONFLICT (month) DO UPDATE SET words = words + 1; END",
        "CREATE TRIGGER IF NOT EXISTS stat_review_day_delete AFTER DELETE ON stat_review_day BEGIN"
        " UPDATE stat_review_day SET prev_day = OLD.prev_day WHERE word_id = OLD.word_id"
        " AND day = (SELECT MIN(day) FROM stat_review_day WHERE word_id = OLD.word_id AND day > OLD.day);"
        " UPDATE stat_review_month SET words = words - 1 WHERE month = substr(OLD.day, 1, 7) AND NOT EXISTS (SELECT 1 FROM stat_review_day"
        " WHERE word_id = OLD.word_id AND day >= substr(OLD.day, 1, 7) || '-' AND day < substr(OLD.day, 1, 7) || '.');"
        " DELETE FROM stat_review_month WHERE month = substr(OLD.day, 1, 7) AND words <= 0; END",
        // The memorised days of each word: the day on which it had memorised in both directions and
        // every later day with a memorising row. A word memorised in [from, to) (a memorising row there,
        // both directions memorised before `to`) is one that has such a day there, so the words are
        // counted as the reviewed ones are, by the days without a previous day at or after `from`.
        // A change to a word's memorising rows makes its days anew from them.
        "CREATE TABLE IF NOT EXISTS stat_memorized_day (word_id INTEGER NOT NULL, day TEXT NOT NULL, prev_day TEXT,"
        " PRIMARY KEY (word_id, day)) WITHOUT ROWID",
        "CREATE INDEX IF NOT EXISTS stat_memorized_day_day ON stat_memorized_day (day, prev_day)",
        "CREATE INDEX IF NOT EXISTS stat_memorized_day_first ON stat_memorized_day (prev_day) WHERE prev_day IS NULL",
        // A new row after the word's memorised day that leaves that day as it was adds its own day
        // alone; any other new row makes the word's days anew (nothing to do while neither is there).
        "CREATE TRIGGER IF NOT EXISTS stat_memorized_log_insert AFTER INSERT ON log WHEN " + memorizingRow("NEW") + " AND "
            + firstMemorizedDay("NEW.word_id") + " IS NOT " + memorizedDay("NEW.word_id") + " BEGIN " + refreshMemorizedDays("NEW.word_id") + " END",
        "CREATE TRIGGER IF NOT EXISTS stat_memorized_log_insert_later AFTER INSERT ON log WHEN " + memorizingRow("NEW") + " AND "
            + firstMemorizedDay("NEW.word_id") + " IS " + memorizedDay("NEW.word_id") + " AND NEW.local_date > " + firstMemorizedDay("NEW.word_id")
            // Not INSERT OR IGNORE: an answer written with OR REPLACE makes every conflict in its triggers
            // a replacement, whose removal of the old day no trigger sees.
            + " BEGIN INSERT INTO stat_memorized_day (word_id, day, prev_day) SELECT NEW.word_id, NEW.local_date,"
              " (SELECT MAX(day) FROM stat_memorized_day WHERE word_id = NEW.word_id AND day < NEW.local_date)"
              " WHERE NOT EXISTS (SELECT 1 FROM stat_memorized_day WHERE word_id = NEW.word_id AND day = NEW.local_date);"
              " UPDATE stat_memorized_day SET prev_day = NEW.local_date WHERE word_id = NEW.word_id"
              " AND day = (SELECT MIN(day) FROM stat_memorized_day WHERE word_id = NEW.word_id AND day > NEW.local_date); END",
        "CREATE TRIGGER IF NOT EXISTS stat_memorized_log_delete AFTER DELETE ON log WHEN " + memorizingRow("OLD") + " BEGIN "
            + refreshMemorizedDays("OLD.word_id") + " END",
        "CREATE TRIGGER IF NOT EXISTS stat_memorized_log_update AFTER UPDATE OF word_id, local_date, mode, queue, nqueue, flags ON log WHEN ("
            + memorizingRow("OLD") + ") OR (" + memorizingRow("NEW") + ") BEGIN " + refreshMemorizedDays("OLD.word_id")
            + " " + refreshMemorizedDays("NEW.word_id") + " END",
        // Per day, the number of reviewed and of memorised days there by their previous day ('' for
        // none): the words of a period are those of its days whose previous day lies before it, so a
        // period reads one row per previous day of each of its days instead of one per word. Kept by
        // the days' own triggers.
        "CREATE TABLE IF NOT EXISTS stat_review_gap (day TEXT NOT NULL, prev_day TEXT NOT NULL, words INTEGER NOT NULL,"
        " PRIMARY KEY (day, prev_day)) WITHOUT ROWID",
        "CREATE TRIGGER IF NOT EXISTS stat_review_gap_insert AFTER INSERT ON stat_review_day BEGIN " + addGap("stat_review_gap", "NEW") + " END",
        "CREATE TRIGGER IF NOT EXISTS stat_review_gap_delete AFTER DELETE ON stat_review_day BEGIN " + removeGap("stat_review_gap", "OLD") + " END",
        "CREATE TRIGGER IF NOT EXISTS stat_review_gap_update AFTER UPDATE OF day, prev_day ON stat_review_day BEGIN "
            + removeGap("stat_review_gap", "OLD") + " " + addGap("stat_review_gap", "NEW") + " END",
        "CREATE TABLE IF NOT EXISTS stat_memorized_gap (day TEXT NOT NULL, prev_day TEXT NOT NULL, words INTEGER NOT NULL,"
        " PRIMARY KEY (day, prev_day)) WITHOUT ROWID",
        "CREATE TRIGGER IF NOT EXISTS stat_memorized_gap_insert AFTER INSERT ON stat_memorized_day BEGIN " + addGap("stat_memorized_gap", "NEW")
            + " END",
        "CREATE TRIGGER IF NOT EXISTS stat_memorized_gap_delete AFTER DELETE ON stat_memorized_day BEGIN "
            + removeGap("stat_memorized_gap", "OLD") + " END",
        "CREATE TRIGGER IF NOT EXISTS stat_memorized_gap_update AFTER UPDATE OF day, prev_day ON stat_memorized_day BEGIN "
            + removeGap("stat_memorized_gap", "OLD") + " " + addGap("stat_memorized_gap", "NEW") + " END",
    };
    return sql;
}

bool dropReviewFigures(SQLiteBase& db)
{
    // Named in the file itself: an attached database may hold objects of the same names.
    for (const char* statement : {"DROP TRIGGER IF EXISTS main.stat_review_log_insert", "DROP TRIGGER IF EXISTS main.stat_review_log_delete",
                                  "DROP TRIGGER IF EXISTS main.stat_review_log_update_old", "DROP TRIGGER IF EXISTS main.stat_review_log_update_new",
                                  "DROP TRIGGER IF EXISTS main.stat_memorized_log_insert", "DROP TRIGGER IF EXISTS main.stat_memorized_log_insert_later",
                                  "DROP TRIGGER IF EXISTS main.stat_memorized_log_delete",
                                  "DROP TRIGGER IF EXISTS main.stat_memorized_log_update", "DROP TABLE IF EXISTS main.stat_review_day",
                                  "DROP TABLE IF EXISTS main.stat_review_month", "DROP TABLE IF EXISTS main.stat_memorized_day",
                                  "DROP TABLE IF EXISTS main.stat_review_gap", "DROP TABLE IF EXISTS main.stat_memorized_gap"})
        if (!db.executeWithChanges(statement).ok)
            return false;
    return true;
}

bool createReviewFigures(SQLiteBase& db)
{
    const auto must = mustMake(db, Kept::ReviewFigures);
    if (!must)
        return false;
    if (!*must)
        return true;
    // Missing, partial or of another definition: made anew from the log in one transaction, the tables filled before their
    // triggers exist.
    return inSavepoint(db, "review_figures", [&db] {
        bool ok = dropReviewFigures(db);
        for (const auto& statement : reviewFigureStatements()) {
            if (!ok)
                break;
            if (statement.rfind("CREATE TRIGGER", 0) != 0)
                ok = db.executeWithChanges(statement).ok;
        }
        if (ok)
            ok = db.executeWithChanges("INSERT INTO stat_review_day (word_id, day, rows, prev_day) SELECT word_id, local_date, n,"
                                       " LAG(local_date) OVER (PARTITION BY word_id ORDER BY local_date) FROM (SELECT word_id, local_date, COUNT(*) AS n"
                                       " FROM log AS l WHERE " + countedReview("l") + " GROUP BY word_id, local_date)").ok
                && db.executeWithChanges("INSERT INTO stat_review_month (month, words) SELECT substr(day, 1, 7), COUNT(DISTINCT word_id)"
                                         " FROM stat_review_day GROUP BY 1").ok
                && db.executeWithChanges("WITH r AS (SELECT word_id, local_date, mode FROM log AS l INDEXED BY log_transition WHERE " + memorizingRow("l")
                                         + "), w AS (SELECT word_id, MAX(MIN(CASE WHEN mode = 1 THEN local_date END), MIN(CASE WHEN mode = 2 THEN local_date END))"
                                           " AS done FROM r GROUP BY word_id)"
                                           " INSERT INTO stat_memorized_day (word_id, day, prev_day) SELECT word_id, d, LAG(d) OVER (PARTITION BY word_id ORDER BY d)"
                                           " FROM (SELECT word_id, done AS d FROM w WHERE done IS NOT NULL"
                                           " UNION SELECT r.word_id, r.local_date FROM r JOIN w ON w.word_id = r.word_id WHERE r.local_date > w.done)").ok
                && db.executeWithChanges("INSERT INTO stat_review_gap (day, prev_day, words) SELECT day, IFNULL(prev_day, ''), COUNT(*)"
                                         " FROM stat_review_day GROUP BY 1, 2").ok
                && db.executeWithChanges("INSERT INTO stat_memorized_gap (day, prev_day, words) SELECT day, IFNULL(prev_day, ''), COUNT(*)"
                                         " FROM stat_memorized_day GROUP BY 1, 2").ok;
        for (const auto& statement : reviewFigureStatements()) {
            if (!ok)
                break;
            if (statement.rfind("CREATE TRIGGER", 0) == 0)
                ok = db.executeWithChanges(statement).ok;
        }
        return ok ? TransactionBody::Commit : TransactionBody::RollBack;
    });
}

const std::vector<std::string>& wordSearchStatements()
{
    // The lower-cased spelling and translations of every word, by trigrams: a search narrows the words
    // to those holding every trigram of its lower-cased text, then matches them as before. The
    // application's lower() is the one LIKE applies to both of its sides, so a word that LIKE finds
    // holds the text's trigrams here. Contentless: the texts themselves stay in the word table.
    auto values = [](const char* row) {
        const std::string r(row);
        return r + ".id, lower(" + r + ".word), lower(" + r + ".rus), lower(" + r + ".eng), lower(" + r + ".tur)";
    };
    static const std::vector<std::string> sql {
        "CREATE VIRTUAL TABLE IF NOT EXISTS word_search USING fts5(word, rus, eng, tur, content = '', columnsize = 0, detail = 'column',"
        " tokenize = 'trigram')",
        "CREATE TRIGGER IF NOT EXISTS word_search_insert AFTER INSERT ON word BEGIN"
        " INSERT INTO word_search (rowid, word, rus, eng, tur) VALUES (" + values("NEW") + "); END",
        "CREATE TRIGGER IF NOT EXISTS word_search_delete AFTER DELETE ON word BEGIN"
        " INSERT INTO word_search (word_search, rowid, word, rus, eng, tur) VALUES ('delete', " + values("OLD") + "); END",
        "CREATE TRIGGER IF NOT EXISTS word_search_update AFTER UPDATE OF id, word, rus, eng, tur ON word BEGIN"
        " INSERT INTO word_search (word_search, rowid, word, rus, eng, tur) VALUES ('delete', " + values("OLD") + ");"
        " INSERT INTO word_search (rowid, word, rus, eng, tur) VALUES (" + values("NEW") + "); END",
    };
    return sql;
}

bool createWordSearch(SQLiteBase& db)
{
    const auto must = mustMake(db, Kept::WordSearch);
    if (!must)
        return false;
    if (!*must)
        return true;
    return inSavepoint(db, "word_search", [&db] {
        bool ok = true;
        for (const char* statement : {"DROP TRIGGER IF EXISTS word_search_insert", "DROP TRIGGER IF EXISTS word_search_delete",
                                      "DROP TRIGGER IF EXISTS word_search_update", "DROP TABLE IF EXISTS word_search"})
            ok = ok && db.executeWithChanges(statement).ok;
        for (const auto& statement : wordSearchStatements())
            ok = ok && db.executeWithChanges(statement).ok;
        ok = ok && db.executeWithChanges("INSERT INTO word_search (rowid, word, rus, eng, tur) SELECT id, lower(word), lower(rus), lower(eng), lower(tur)"
                                         " FROM word").ok;
        return ok ? TransactionBody::Commit : TransactionBody::RollBack;
    });
}

namespace {

// Each word's spelling and translations lower-cased, by text and column (0 the spelling, 1 rus, 2
// eng, 3 tur): a search finds the words a query names exactly without lower-casing every word. The
// word table's triggers keep it; a row goes by the texts it was stored under.
const std::vector<std::string>& wordLowerStatements()
{
    auto remove = [](const char* row) {
        const std::string r(row);
        std::string sql;
        const char* columns[] {"word", "rus", "eng", "tur"};
        for (int c = 0; c < 4; ++c)
            sql += " DELETE FROM word_lower WHERE text = lower(" + r + "." + columns[c] + ") AND col = " + std::to_string(c) + " AND word_id = " + r + ".id;";
        return sql;
    };
    auto add = [](const char* row) {
        const std::string r(row);
        return " INSERT OR IGNORE INTO word_lower (text, col, word_id) SELECT column1, column2, " + r + ".id FROM (VALUES (lower(" + r
            + ".word), 0), (lower(" + r + ".rus), 1), (lower(" + r + ".eng), 2), (lower(" + r + ".tur), 3)) WHERE column1 IS NOT NULL;";
    };
    static const std::vector<std::string> sql {
        "CREATE TABLE IF NOT EXISTS word_lower (text TEXT NOT NULL, col INTEGER NOT NULL, word_id INTEGER NOT NULL,"
        " PRIMARY KEY (text, col, word_id)) WITHOUT ROWID",
        "CREATE TRIGGER IF NOT EXISTS word_lower_insert AFTER INSERT ON word BEGIN" + add("NEW") + " END",
        "CREATE TRIGGER IF NOT EXISTS word_lower_delete AFTER DELETE ON word BEGIN" + remove("OLD") + " END",
        "CREATE TRIGGER IF NOT EXISTS word_lower_update AFTER UPDATE OF id, word, rus, eng, tur ON word BEGIN" + remove("OLD") + add("NEW") + " END",
    };
    return sql;
}

} // namespace

bool createWordLower(SQLiteBase& db)
{
    const auto must = mustMake(db, Kept::WordLower);
    if (!must)
        return false;
    if (!*must)
        return true;
    return inSavepoint(db, "word_lower", [&db] {
        bool ok = true;
        for (const char* statement : {"DROP TRIGGER IF EXISTS word_lower_insert", "DROP TRIGGER IF EXISTS word_lower_delete",
                                      "DROP TRIGGER IF EXISTS word_lower_update", "DROP TABLE IF EXISTS word_lower"})
            ok = ok && db.executeWithChanges(statement).ok;
        for (const auto& statement : wordLowerStatements())
            ok = ok && db.executeWithChanges(statement).ok;
        ok = ok && db.executeWithChanges("INSERT OR IGNORE INTO word_lower (text, col, word_id) SELECT text, col, id FROM (SELECT lower(word) AS text, 0 AS col, id FROM word"
                                         " UNION ALL SELECT lower(rus), 1, id FROM word UNION ALL SELECT lower(eng), 2, id FROM word"
                                         " UNION ALL SELECT lower(tur), 3, id FROM word) WHERE text IS NOT NULL ORDER BY 1, 2, 3").ok;
        return ok ? TransactionBody::Commit : TransactionBody::RollBack;
    });
}

namespace {

// Whether a word row is new in both directions, and whether it is in learning in either; 1 or 0.
std::string isNewWord(const std::string& r)
{
    return "(" + r + ".q_rec = 0 AND " + r + ".q_rep = 0)";
}

std::string isLearningWord(const std::string& r)
{
    return "(" + r + ".q_rec = 1 OR " + r + ".q_rep = 1)";
}

std::string isCounted(const std::string& r)
{
    return "(" + isNewWord(r) + " OR " + isLearningWord(r) + ")";
}

// Adds the word row `r`'s share to the categories that `links` (a statement's FROM and WHERE over
// the links, as `l`) give.
std::string addWord(const std::string& r, const std::string& links)
{
    return "INSERT INTO category_word_counts (category_id, new_words, learning_words) SELECT l.category_id, " + isNewWord(r) + ", "
        + isLearningWord(r) + " " + links + " AND " + isCounted(r)
        + " ON CONFLICT (category_id) DO UPDATE SET new_words = new_words + excluded.new_words,"
          " learning_words = learning_words + excluded.learning_words;";
}

// Takes the word row `r`'s share out of the categories that `categories` (a list of ids) give; a
// category left with nothing counted goes.
std::string removeWord(const std::string& r, const std::string& categories)
{
    return "UPDATE category_word_counts SET new_words = new_words - " + isNewWord(r) + ", learning_words = learning_words - "
        + isLearningWord(r) + " WHERE category_id IN (" + categories + ") AND " + isCounted(r) + ";"
        " DELETE FROM category_word_counts WHERE category_id IN (" + categories + ") AND new_words <= 0 AND learning_words <= 0;";
}

const std::vector<std::string>& wordCountStatements()
{
    // Per category, the number of its links to words that are new in both directions and to words in
    // learning in either (categories with neither have no row), so the choice of a new word and the
    // count of the words in learning pass over the categories that have none without reading their
    // words. The triggers on the links and on the words keep it.
    auto linksOfWord = [](const char* row) { return "FROM word_category AS l WHERE l.word_id = " + std::string(row) + ".id"; };
    auto categoriesOfWord = [](const char* row) { return "SELECT category_id FROM word_category WHERE word_id = " + std::string(row) + ".id"; };
    auto linkShare = [](const char* link, bool add) {
        const std::string l(link);
        if (add)
            return "INSERT INTO category_word_counts (category_id, new_words, learning_words) SELECT " + l + ".category_id, "
                + isNewWord("n") + ", " + isLearningWord("n") + " FROM word AS n WHERE n.id = " + l + ".word_id AND " + isCounted("n")
                + " ON CONFLICT (category_id) DO UPDATE SET new_words = new_words + excluded.new_words,"
                  " learning_words = learning_words + excluded.learning_words;";
        return "UPDATE category_word_counts SET new_words = new_words - (SELECT " + isNewWord("n") + " FROM word AS n WHERE n.id = " + l
            + ".word_id), learning_words = learning_words - (SELECT " + isLearningWord("n") + " FROM word AS n WHERE n.id = " + l
            + ".word_id) WHERE category_id = " + l + ".category_id AND EXISTS (SELECT 1 FROM word AS n WHERE n.id = " + l + ".word_id AND "
            + isCounted("n") + "); DELETE FROM category_word_counts WHERE category_id = " + l
            + ".category_id AND new_words <= 0 AND learning_words <= 0;";
    };
    // A word's share changes when it changes its id or enters or leaves either state.
    const std::string changed = "(NEW.id != OLD.id OR " + isNewWord("NEW") + " != " + isNewWord("OLD") + " OR " + isLearningWord("NEW")
        + " != " + isLearningWord("OLD") + ")";
    static const std::vector<std::string> sql {
        "CREATE TABLE IF NOT EXISTS category_word_counts (category_id TEXT PRIMARY KEY NOT NULL, new_words INTEGER NOT NULL,"
        " learning_words INTEGER NOT NULL) WITHOUT ROWID",
        "CREATE TRIGGER IF NOT EXISTS category_word_counts_link_insert AFTER INSERT ON word_category BEGIN " + linkShare("NEW", true) + " END",
        "CREATE TRIGGER IF NOT EXISTS category_word_counts_link_delete AFTER DELETE ON word_category BEGIN " + linkShare("OLD", false) + " END",
        // An update takes the old link out and adds the new one; only rows that were updated fire it.
        "CREATE TRIGGER IF NOT EXISTS category_word_counts_link_update AFTER UPDATE OF word_id, category_id ON word_category BEGIN "
            + linkShare("OLD", false) + " " + linkShare("NEW", true) + " END",
        "CREATE TRIGGER IF NOT EXISTS category_word_counts_word_insert AFTER INSERT ON word WHEN " + isCounted("NEW") + " BEGIN "
            + addWord("NEW", linksOfWord("NEW")) + " END",
        "CREATE TRIGGER IF NOT EXISTS category_word_counts_word_delete AFTER DELETE ON word WHEN " + isCounted("OLD") + " BEGIN "
            + removeWord("OLD", categoriesOfWord("OLD")) + " END",
        // The links still name the old id after the word's row changed.
        "CREATE TRIGGER IF NOT EXISTS category_word_counts_word_update AFTER UPDATE OF id, q_rec, q_rep ON word WHEN " + changed + " BEGIN "
            + removeWord("OLD", categoriesOfWord("OLD")) + " " + addWord("NEW", linksOfWord("NEW")) + " END",
    };
    return sql;
}

} // namespace

bool createWordCounts(SQLiteBase& db)
{
    const auto must = mustMake(db, Kept::WordCounts);
    if (!must)
        return false;
    if (!*must)
        return true;
    // Missing, partial or of another definition: made anew from the links in one transaction.
    return inSavepoint(db, "word_counts", [&] {
        auto old = db.checkedQuery("SELECT type, name FROM sqlite_master WHERE " + std::string(keptGroup(Kept::WordCounts).names)
                                   + " AND type IN ('trigger', 'table')");
        bool ok = old.ok();
        for (const auto& row : old.rows) {
            const auto* type = rowText(row, "type");
            const auto* name = rowText(row, "name");
            if (ok && type && name)
                ok = db.executeWithChanges(std::string(*type == "trigger" ? "DROP TRIGGER IF EXISTS " : "DROP TABLE IF EXISTS ") + *name).ok;
        }
        for (const auto& statement : wordCountStatements())
            ok = ok && db.executeWithChanges(statement).ok;
        ok = ok && db.executeWithChanges("INSERT INTO category_word_counts (category_id, new_words, learning_words) SELECT wc.category_id,"
                                         " SUM(" + isNewWord("w") + "), SUM(" + isLearningWord("w") + ") FROM word_category AS wc"
                                         " JOIN word AS w ON w.id = wc.word_id WHERE " + isCounted("w") + " GROUP BY wc.category_id").ok;
        return ok ? TransactionBody::Commit : TransactionBody::RollBack;
    });
}

const std::vector<std::string>& ownIndexStatements()
{
    static const std::vector<std::string> sql = [] {
        auto all = plainIndexStatements();
        all.insert(all.end(), reviewFigureStatements().begin(), reviewFigureStatements().end());
        all.insert(all.end(), wordSearchStatements().begin(), wordSearchStatements().end());
        all.insert(all.end(), wordCountStatements().begin(), wordCountStatements().end());
        all.insert(all.end(), wordLowerStatements().begin(), wordLowerStatements().end());
        return all;
    }();
    return sql;
}

namespace {

// The name a plain index statement gives its index.
std::string indexName(const std::string& statement)
{
    constexpr std::string_view kExists = "IF NOT EXISTS ";
    const size_t start = statement.find(kExists) + kExists.size();
    return statement.substr(start, statement.find(' ', start) - start);
}

// The table a plain index statement is on.
std::string indexedTable(const std::string& statement)
{
    constexpr std::string_view kOn = " ON ";
    const size_t on = statement.find(kOn);
    const size_t start = on == std::string::npos ? statement.size() : on + kOn.size();
    return statement.substr(start, statement.find(' ', start) - start);
}

// The plain indexes that must be made: those whose name the file lacks while it has their table.
// Nothing when the schema cannot be read.
std::optional<std::vector<std::string>> missingPlainIndexes(SQLiteBase& db)
{
    std::vector<std::string> missing;
    for (const auto& statement : plainIndexStatements()) {
        auto found = db.checkedQuery("SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE) AS tables,"
                                     " (SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE) AS indexes",
                                     SQLParams { indexedTable(statement), indexName(statement) });
        if (!found.ok() || found.rows.empty())
            return std::nullopt;
        const auto& row = found.rows.front();
        // An older file without the table gets none.
        if (rowInt(row, "tables").value_or(0) != 0 && rowInt(row, "indexes").value_or(0) == 0)
            missing.push_back(statement);
    }
    return missing;
}

} // namespace

bool createPlainIndexes(SQLiteBase& db)
{
    const auto missing = missingPlainIndexes(db);
    if (!missing)
        return false;
    bool ok = true;
    for (const auto& statement : *missing)
        ok = db.executeWithChanges(statement).ok && ok;
    return ok;
}

bool createOwnIndexes(SQLiteBase& db)
{
    bool ok = createReviewFigures(db);
    ok = createWordSearch(db) && ok;
    ok = createWordCounts(db) && ok;
    ok = createWordLower(db) && ok;
    return createPlainIndexes(db) && ok;
}

std::optional<bool> lacksOwnObjects(SQLiteBase& db)
{
    for (Kept group : { Kept::ReviewFigures, Kept::WordSearch, Kept::WordCounts, Kept::WordLower }) {
        const auto must = mustMake(db, group);
        if (!must)
            return std::nullopt;
        if (*must)
            return true;
    }
    const auto missing = missingPlainIndexes(db);
    if (!missing)
        return std::nullopt;
    return !missing->empty();
}

bool isKept(SQLiteBase& db, Kept group)
{
    // Read once per schema of the connection: the schema version changes with every change of the
    // file's schema, ours or another connection's.
    struct Seen {
        uint64_t opening { 0 };
        int64_t schema { -1 };
        std::array<std::optional<bool>, 4> kept;
    };
    static std::mutex mutex;
    static std::map<const SQLiteBase*, Seen> seen;
    const auto& kept = keptGroup(group);
    const auto version = db.contentVersion();
    auto schema = db.checkedQuery("PRAGMA schema_version");
    if (!version || !schema.ok() || schema.rows.empty())
        return holdsExactly(db, kept.names, kept.statements()).value_or(false);
    const int64_t schemaVersion = rowInt(schema.rows.front(), "schema_version").value_or(-1);
    const size_t index = static_cast<size_t>(group);
    {
        std::lock_guard lock(mutex);
        auto& entry = seen[&db];
        if (entry.opening != version->opening || entry.schema != schemaVersion)
            entry = Seen { version->opening, schemaVersion, {} };
        if (entry.kept[index])
            return *entry.kept[index];
    }
    const bool present = holdsExactly(db, kept.names, kept.statements()).value_or(false);
    std::lock_guard lock(mutex);
    auto& entry = seen[&db];
    if (entry.opening == version->opening && entry.schema == schemaVersion)
        entry.kept[index] = present;
    return present;
}

bool installReviewFigures(SQLiteBase& db, const std::string& from, const std::string& changedWords)
{
    std::vector<std::string> tables;
    constexpr std::string_view kCreateTable = "CREATE TABLE IF NOT EXISTS ";
    for (const auto& statement : reviewFigureStatements())
        if (statement.starts_with(kCreateTable))
            tables.push_back(statement.substr(kCreateTable.size(), statement.find(' ', kCreateTable.size()) - kCreateTable.size()));
    return inSavepoint(db, "review_figures_install", [&] {
        // Tables and indexes as defined, filled from the copy row for row before their triggers exist.
        bool ok = dropReviewFigures(db);
        for (const auto& statement : reviewFigureStatements())
            if (ok && !statement.starts_with("CREATE TRIGGER"))
                ok = db.executeWithChanges(statement).ok;
        for (const auto& table : tables)
            ok = ok && db.executeWithChanges("INSERT INTO main." + table + " SELECT * FROM " + from + "." + table).ok;
        for (const auto& statement : reviewFigureStatements())
            if (ok && statement.starts_with("CREATE TRIGGER"))
                ok = db.executeWithChanges(statement).ok;
        // The words whose log rows changed after the copy: their days are made anew from their rows
        // now, through the days' own triggers, which keep the months and the gaps. A word's days are
        // taken out, then its review days put back from the latest, each without a previous day at
        // that moment, so that the earlier one that follows becomes it.
        const std::string remake = "CREATE TEMP TRIGGER review_figures_remake_word AFTER INSERT ON review_figures_remake BEGIN"
                                   " DELETE FROM stat_review_day WHERE word_id = NEW.word_id;"
                                   " INSERT INTO stat_review_day (word_id, day, rows, prev_day) SELECT l.word_id, l.local_date, COUNT(*), NULL"
                                   " FROM log AS l WHERE l.word_id = NEW.word_id AND " + countedReview("l") + " GROUP BY l.local_date"
                                   " ORDER BY l.local_date DESC; " + refreshMemorizedDays("NEW.word_id") + " END";
        ok = ok && db.executeWithChanges("CREATE TEMP TABLE review_figures_remake (word_id INTEGER)").ok;
        ok = ok && db.executeWithChanges(remake).ok;
        ok = ok && db.executeWithChanges("INSERT INTO review_figures_remake (word_id) SELECT word_id FROM " + changedWords).ok;
        ok = ok && db.executeWithChanges("DROP TABLE temp.review_figures_remake").ok; // with its trigger
        return ok ? TransactionBody::Commit : TransactionBody::RollBack;
    });
}

bool create(SQLiteBase& db)
{
    for (const auto& statement : statements())
        if (!db.executeWithChanges(statement).ok)
            return false;
    if (!createOwnIndexes(db))
        return false;
    return db.executeWithChanges("PRAGMA user_version=" + std::to_string(kVersion)).ok;
}

} // namespace Schema
