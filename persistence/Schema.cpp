#include "persistence/Schema.h"

#include "persistence/SQLiteBase.h"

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

const std::vector<std::string>& ownIndexStatements()
{
    static const std::vector<std::string> sql {
        // Answers by time, for the hours of the day with the most answers.
        "CREATE INDEX IF NOT EXISTS log_timestamp ON log (timestamp)",
    };
    return sql;
}

bool createOwnIndexes(SQLiteBase& db)
{
    constexpr std::string_view kOn = " ON ";
    bool ok = true;
    for (const auto& statement : ownIndexStatements()) {
        const size_t on = statement.find(kOn);
        const size_t start = on == std::string::npos ? statement.size() : on + kOn.size();
        const std::string table = statement.substr(start, statement.find(' ', start) - start);
        auto found = db.checkedQuery("SELECT 1 AS found FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", SQLParams { table });
        if (!found.ok()) {
            ok = false;
            continue;
        }
        if (found.rows.empty())
            continue; // an older file without the table
        if (!db.executeWithChanges(statement).ok)
            ok = false;
    }
    return ok;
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
