/*
 * Defines the database's upgrade steps and the helpers they share. Each step reports the schema
 * version it produces: ScriptMigration runs a file named after that version, InlineMigration runs
 * fixed statements, and the steps written out in full also move values between the preferences and
 * the SETTINGS table. Every statement goes through AbstractMigration::run, which throws
 * MigrationError on the first failure, so a step stops at the statement that failed.
 * MigrationsProvider::migrations hands out fresh instances of all steps in ascending version
 * order.
 */
#include "core/PreferenceKeys.h"
#include "persistence/AbstractMigration.h"

#include "persistence/PreferenceAccess.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Its statements live outside the code: migrate reads migration<version>.sql from the context's
// scripts folder, e.g. version 86 reads migration86.sql.
class ScriptMigration : public AbstractMigration {
public:
    explicit ScriptMigration(int64_t version)
        : m_version(version)
    {
    }
    int64_t version() const override { return m_version; }
    void migrate(SQLiteBase& db, const MigrationContext& context) const override
    {
        runScript("migration" + std::to_string(m_version), db, context);
    }

private:
    int64_t m_version;
};

class InlineMigration : public AbstractMigration {
public:
    InlineMigration(int64_t version, std::vector<std::string> statements)
        : m_version(version)
        , m_statements(std::move(statements))
    {
    }
    int64_t version() const override { return m_version; }
    void migrate(SQLiteBase& db, const MigrationContext&) const override
    {
        // Statements run in list order; a failure throws out of the loop, so the rest of the list
        // is not run.
        for (const auto& sql : m_statements)
            run(db, sql);
    }

private:
    int64_t m_version;
    std::vector<std::string> m_statements;
};

// Steps named by the version they produce.
#define LEXAFY_SCRIPT_STEP(V)                      \
    class MigrationV##V final : public ScriptMigration { \
    public:                                        \
        MigrationV##V()                            \
            : ScriptMigration(V)                   \
        {                                          \
        }                                          \
    };
LEXAFY_SCRIPT_STEP(86)
LEXAFY_SCRIPT_STEP(94)
LEXAFY_SCRIPT_STEP(95)
LEXAFY_SCRIPT_STEP(96)
LEXAFY_SCRIPT_STEP(99)
LEXAFY_SCRIPT_STEP(100)
LEXAFY_SCRIPT_STEP(106)
LEXAFY_SCRIPT_STEP(108)
LEXAFY_SCRIPT_STEP(109)
LEXAFY_SCRIPT_STEP(110)
LEXAFY_SCRIPT_STEP(111)
LEXAFY_SCRIPT_STEP(112)
LEXAFY_SCRIPT_STEP(113)
LEXAFY_SCRIPT_STEP(115)
#undef LEXAFY_SCRIPT_STEP

class MigrationV56 final : public InlineMigration {
public:
    // Rows with COUNT_REPEATED 5 are raised to 6 before POS is added; the new column is NULL for
    // every existing word.
    MigrationV56()
        : InlineMigration(56, {
                                  "UPDATE WORD SET COUNT_REPEATED = 6 WHERE COUNT_REPEATED = 5;",
                                  "ALTER TABLE WORD ADD COLUMN POS INTEGER DEFAULT NULL;",
                              })
    {
    }
};

class MigrationV62 final : public InlineMigration {
public:
    MigrationV62()
        : InlineMigration(62, { "ALTER TABLE LOG ADD COLUMN REPETITION INTEGER NOT NULL DEFAULT 0;" })
    {
    }
};

class MigrationV74 final : public InlineMigration {
public:
    // Every earlier log row gets STATUS 2, then each word whose STATUS is 3 gets one extra log row
    // with status 3, REPETITION 0 and its TS_LAST_DISPLAYED as the timestamp.
    MigrationV74()
        : InlineMigration(74, {
                                  "CREATE TABLE IF NOT EXISTS DAILY_GOAL (DATE TEXT PRIMARY KEY NOT NULL, GOAL INTEGER DEFAULT NULL);",
                                  "ALTER TABLE LOG ADD COLUMN STATUS INTEGER NOT NULL DEFAULT 2;",
                                  "ALTER TABLE LOG ADD COLUMN IS_DELETED INTEGER NOT NULL DEFAULT 0;",
                                  "UPDATE LOG SET STATUS = 2;",
                                  "INSERT INTO LOG (TIMESTAMP, WORD_ID, REPETITION, STATUS, IS_DELETED) SELECT TS_LAST_DISPLAYED, ID, 0, 3, 0 FROM WORD WHERE STATUS = 3;",
                              })
    {
    }
};

class MigrationV83 final : public InlineMigration {
public:
    MigrationV83()
        : InlineMigration(83, {
                                  "ALTER TABLE WORD ADD COLUMN PICTURE_ID INTEGER;",
                                  "CREATE TABLE IF NOT EXISTS PICTURE (ID INTEGER PRIMARY KEY, SOURCE TEXT, SOURCE_ID TEXT, CONTENT BLOB, IS_CUSTOM INTEGER NOT NULL);",
                              })
    {
    }
};

class MigrationV88 final : public InlineMigration {
public:
    // Removes words whose STATUS or POS is not a whole number, e.g. STATUS 2.5 casts to 2 and 2.5
    // != 2 matches. Log and word_category rows go first because their subqueries read word;
    // deleting from word first would leave them nothing to match. A NULL POS compares as NULL, so
    // such a word is kept.
    MigrationV88()
        : InlineMigration(88, {
                                  "delete from log where word_id in (select id from word where status != cast(status as integer) or pos != cast(pos as integer));",
                                  "delete from word_category where word_id in (select id from word where status != cast(status as integer) or pos != cast(pos as integer));",
                                  "delete from word where id in (select id from word where status != cast(status as integer) or pos != cast(pos as integer));",
                              })
    {
    }
};

class MigrationV59 final : public AbstractMigration {
public:
    int64_t version() const override { return 59; }
    void migrate(SQLiteBase& db, const MigrationContext& context) const override
    {
        run(db, "CREATE TABLE IF NOT EXISTS SETTINGS (NAME TEXT PRIMARY KEY NOT NULL, VALUE TEXT);");
        // The native language preference is set to RUS whatever it held, and a stored legacy input
        // mode is copied to the keyboard input key; without a preference store only the table work
        // is done.
        if (auto* preferences = context.preferences) {
            preferences->setString(std::string(PreferenceKeys::nativeLanguage), "RUS");
            if (auto mode = preferences->string(std::string(PreferenceKeys::legacyWordInputMode)))
                preferences->setString(std::string(PreferenceKeys::enableWordsKeyboardInput), *mode);
        }
        run(db, "CREATE TABLE IF NOT EXISTS \"CATEGORY2\" (\"ID\" TEXT PRIMARY KEY NOT NULL, \"NAME_RUS\" TEXT, \"NAME_ENG\" TEXT, \"NAME_TUR\" TEXT, \"IS_CUSTOM\" INTEGER NOT NULL, \"IS_SELECTED\" INTEGER NOT NULL, \"PROGRESS\" REAL NOT NULL, \"CUSTOM_ICON\" TEXT);");
        // Each table is rebuilt by copying into the new table before dropping the old one and
        // renaming. The old single-language data becomes the Russian columns: NAME fills NAME_RUS,
        // and below TRANSLATION fills RUS and EXAMPLES fills EXAMPLES_RUS, while the other
        // languages start NULL.
        run(db, "INSERT INTO CATEGORY2 SELECT ID, NAME, NULL, NULL, IS_CUSTOM, IS_SELECTED, PROGRESS, CUSTOM_ICON FROM CATEGORY;");
        run(db, "DROP TABLE CATEGORY;");
        run(db, "ALTER TABLE CATEGORY2 RENAME TO CATEGORY;");
        run(db, "CREATE TABLE IF NOT EXISTS \"WORD2\" (\"ID\" INTEGER PRIMARY KEY, \"WORD\" TEXT NOT NULL, \"TRANSCRIPTION\" TEXT NOT NULL, \"RUS\" TEXT, \"ENG\" TEXT, \"TUR\" TEXT, \"EXAMPLES_RUS\" TEXT, \"EXAMPLES_ENG\" TEXT, \"EXAMPLES_TUR\" TEXT, \"POS\" INTEGER, \"STATUS\" INTEGER NOT NULL, \"TS_LAST_DISPLAYED\" INTEGER, \"OFFSET_TO_NEXT_DISPLAY\" INTEGER, \"COUNT_REPEATED\" INTEGER NOT NULL);");
        run(db, "INSERT INTO WORD2 SELECT ID, WORD, TRANSCRIPTION, TRANSLATION, NULL, NULL, EXAMPLES, NULL, NULL, POS, STATUS, TS_LAST_DISPLAYED, OFFSET_TO_NEXT_DISPLAY, COUNT_REPEATED FROM WORD;");
        run(db, "DROP TABLE WORD;");
        run(db, "ALTER TABLE WORD2 RENAME TO WORD;");
    }
};

class MigrationV64 final : public AbstractMigration {
public:
    int64_t version() const override { return 64; }
    void migrate(SQLiteBase& db, const MigrationContext& context) const override
    {
        // RUS is used both when there is no preference store and when the key is absent, so
        // SETTINGS always receives a row for the native language.
        std::string language = "RUS";
        if (context.preferences)
            language = context.preferences->string(std::string(PreferenceKeys::nativeLanguage)).value_or("RUS");
        // The stored text is bound: a preference value never becomes SQL.
        run(db, "INSERT OR REPLACE INTO SETTINGS(NAME, VALUE) VALUES(?, ?)", { std::string(PreferenceKeys::nativeLanguage), language });
    }
};

// Maps a legacy first-language value to a card mode: native gives reproduction, random gives
// random, and anything else, an absent value included, gives recognition.
std::string cardModeFromFirstLanguage(const std::optional<std::string>& firstLanguage)
{
    if (firstLanguage == "native")
        return "reproduction";
    if (firstLanguage == "random")
        return "random";
    return "recognition";
}

class MigrationV114 final : public AbstractMigration {
public:
    int64_t version() const override { return 114; }
    void migrate(SQLiteBase& db, const MigrationContext& context) const override
    {
        // Drops every index on WORD except the ones SQLite makes for PRIMARY KEY and UNIQUE
        // constraints, whose names begin sqlite_autoindex_ and which DROP INDEX cannot remove; the
        // script then runs with those indexes gone.
        for (const auto& name : indexNames("WORD", db))
            if (name.rfind("sqlite_autoindex_", 0) != 0)
                run(db, "DROP INDEX IF EXISTS \"" + name + "\";");
        runScript("migration114", db, context);

        PreferenceAccess* preferences = context.preferences;
        // The new-word mode goes to the preferences when there are any and always to SETTINGS,
        // then the legacy key is removed from both; with no preference store SETTINGS still gets
        // recognition.
        auto newMode = cardModeFromFirstLanguage(preferences ? preferences->string(std::string(PreferenceKeys::legacyWordNewFirstLanguage)) : std::nullopt);
        if (preferences)
            preferences->setString(std::string(PreferenceKeys::newWordsCardMode), newMode);
        run(db, "INSERT OR REPLACE INTO SETTINGS(NAME, VALUE) VALUES (?, ?);", { std::string(PreferenceKeys::newWordsCardMode), newMode });
        if (preferences)
            preferences->remove(std::string(PreferenceKeys::legacyWordNewFirstLanguage));
        run(db, "DELETE FROM SETTINGS WHERE NAME = ?;", { std::string(PreferenceKeys::legacyWordNewFirstLanguage) });

        // One legacy review value sets both the learning and the review card mode, in the
        // preferences and in SETTINGS alike.
        auto reviewMode = cardModeFromFirstLanguage(preferences ? preferences->string(std::string(PreferenceKeys::legacyWordReviewFirstLanguage)) : std::nullopt);
        if (preferences) {
            preferences->setString(std::string(PreferenceKeys::wordLearningCardMode), reviewMode);
            preferences->setString(std::string(PreferenceKeys::wordReviewCardMode), reviewMode);
        }
        run(db, "INSERT OR REPLACE INTO SETTINGS(NAME, VALUE) VALUES (?, ?);", { std::string(PreferenceKeys::wordLearningCardMode), reviewMode });
        run(db, "INSERT OR REPLACE INTO SETTINGS(NAME, VALUE) VALUES (?, ?);", { std::string(PreferenceKeys::wordReviewCardMode), reviewMode });
        if (preferences)
            preferences->remove(std::string(PreferenceKeys::legacyWordReviewFirstLanguage));
        run(db, "DELETE FROM SETTINGS WHERE NAME = ?;", { std::string(PreferenceKeys::legacyWordReviewFirstLanguage) });
        if (preferences)
            preferences->setBool(std::string(PreferenceKeys::needShowRecRepDialog), true);
    }
};

} // namespace

// Binds the texts in order to the statement's placeholders; an empty list passes no parameters
// rather than an empty set. A failed statement becomes a MigrationError carrying its SQL.
void AbstractMigration::run(SQLiteBase& db, const std::string& sql, const std::vector<std::string>& textParameters)
{
    std::optional<SQLParams> params;
    if (!textParameters.empty()) {
        params.emplace();
        for (const auto& text : textParameters)
            params->push_back(text);
    }
    if (!db.executeWithChanges(sql, params).ok)
        throw MigrationError("failed statement: " + sql);
}

// Reads the whole script as bytes and runs each non-empty line as one statement, so a statement
// must fit on one line.
void AbstractMigration::runScript(const std::string& name, SQLiteBase& db, const MigrationContext& context)
{
    const auto path = context.scriptsFolder / (name + ".sql");
    std::ifstream in(path, std::ios::binary);
    // A missing file goes to platform::fatal rather than becoming a MigrationError; a read error
    // or text that is not valid UTF-8 throws.
    if (!in)
        platform::fatal("Missing package resource " + name + ".sql in " + context.scriptsFolder.string());
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    if (in.bad() || !platform::text::isValidUtf8(text))
        throw MigrationError("could not read " + name + ".sql as UTF-8 text");
    size_t start = 0;
    // The <= lets a last line without a newline run: for "A;\nB;" of size 5 the lines are A; (0 to
    // 2) and B; (3 to 5), then start is 6 and the loop ends. A trailing newline yields one empty
    // line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty())
            run(db, line);
        start = end + 1;
    }
}

std::vector<std::string> AbstractMigration::indexNames(const std::string& table, SQLiteBase& db)
{
    std::vector<std::string> names;
    for (auto row : db.query("pragma index_list(" + table + ");")) {
        lowercaseRowKeys(row);
        if (const std::string* name = rowText(row, "name"))
            names.push_back(*name);
    }
    return names;
}

// Each call builds a new owning list, one instance per step, from version 56 up to 115.
std::vector<std::unique_ptr<AbstractMigration>> MigrationsProvider::migrations()
{
    std::vector<std::unique_ptr<AbstractMigration>> steps;
    steps.push_back(std::make_unique<MigrationV56>());
    steps.push_back(std::make_unique<MigrationV59>());
    steps.push_back(std::make_unique<MigrationV62>());
    steps.push_back(std::make_unique<MigrationV64>());
    steps.push_back(std::make_unique<MigrationV74>());
    steps.push_back(std::make_unique<MigrationV83>());
    steps.push_back(std::make_unique<MigrationV86>());
    steps.push_back(std::make_unique<MigrationV88>());
    steps.push_back(std::make_unique<MigrationV94>());
    steps.push_back(std::make_unique<MigrationV95>());
    steps.push_back(std::make_unique<MigrationV96>());
    steps.push_back(std::make_unique<MigrationV99>());
    steps.push_back(std::make_unique<MigrationV100>());
    steps.push_back(std::make_unique<MigrationV106>());
    steps.push_back(std::make_unique<MigrationV108>());
    steps.push_back(std::make_unique<MigrationV109>());
    steps.push_back(std::make_unique<MigrationV110>());
    steps.push_back(std::make_unique<MigrationV111>());
    steps.push_back(std::make_unique<MigrationV112>());
    steps.push_back(std::make_unique<MigrationV113>());
    steps.push_back(std::make_unique<MigrationV114>());
    steps.push_back(std::make_unique<MigrationV115>());
    return steps;
}
