#include "tests/persistence/Fixtures.h"

#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "tests/persistence/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace fixtures {

namespace {

// Turns a failed statement into an exception that carries its SQL, so a broken fixture stops the
// test at that statement. None of the builders here opens a transaction, so statements that ran
// before the failure stay applied.
void run(SQLiteBase& db, const std::string& sql)
{
    if (!db.executeWithChanges(sql).ok)
        throw std::runtime_error("fixture statement failed: " + sql);
}

// Old files write names in capitals, sometimes quoted, while the current schema may not. Lowering
// every name, type and default makes "WORD" and "word" describe the same thing.
std::string lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values, which it does not accept.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string textOf(const Row& row, const char* key)
{
    auto it = row.find(key);
    if (it == row.end())
        return "null";
    return toDisplayText(it->second);
}

} // namespace

std::filesystem::path bundleFolder()
{
    const char* bundle = std::getenv("LEXAFY_BUNDLE");
    // std::getenv returns null only when the variable is unset, so the compiled-in default is used
    // only then; an empty value still counts as set.
    return bundle ? std::filesystem::path(bundle) : std::filesystem::path(LEXAFY_TEST_BUNDLE);
}

// Version-55 layout with one TRANSLATION column and one category NAME. Five words cover statuses 0
// to 3: word 3 was never displayed and word 4 has COUNT_REPEATED 5. Only word 1 has a log row, and
// the step-by-step walk in MigrationTests checks against these values.
void createVersion55(SQLiteBase& db)
{
    // Tables are created before their rows, and user_version is stamped last, so a file that fails
    // midway never claims version 55.
    for (const char* sql : {
             "CREATE TABLE WORD (ID INTEGER PRIMARY KEY, WORD TEXT NOT NULL, TRANSCRIPTION TEXT NOT NULL, TRANSLATION TEXT, EXAMPLES TEXT, STATUS INTEGER NOT NULL, TS_LAST_DISPLAYED INTEGER, OFFSET_TO_NEXT_DISPLAY INTEGER, COUNT_REPEATED INTEGER NOT NULL)",
             "CREATE TABLE CATEGORY (ID TEXT PRIMARY KEY NOT NULL, NAME TEXT, IS_CUSTOM INTEGER NOT NULL, IS_SELECTED INTEGER NOT NULL, PROGRESS REAL NOT NULL, CUSTOM_ICON TEXT)",
             "CREATE TABLE WORD_CATEGORY (ID INTEGER PRIMARY KEY, WORD_ID INTEGER NOT NULL, CATEGORY_ID TEXT NOT NULL)",
             "CREATE TABLE LOG (ID INTEGER PRIMARY KEY, TIMESTAMP INTEGER NOT NULL, WORD_ID INTEGER NOT NULL)",
             "INSERT INTO WORD VALUES (1, 'der Hund', 'hʊnt', 'собака', '[{\"o\":\"Der Hund bellt.\",\"t\":\"Собака лает.\"}]', 2, 1700000000, 86400, 3)",
             "INSERT INTO WORD VALUES (2, 'die Katze', '', 'кошка', NULL, 3, 1700000100, NULL, 0)",
             "INSERT INTO WORD VALUES (3, 'laufen', '', 'бегать', NULL, 0, NULL, NULL, 0)",
             "INSERT INTO WORD VALUES (4, 'das Haus', '', 'дом', NULL, 2, 1700000200, 1000, 5)",
             "INSERT INTO WORD VALUES (5, 'gehen', '', 'идти', NULL, 1, 1700000300, NULL, 0)",
             "INSERT INTO CATEGORY VALUES ('top100', 'Топ 100', 0, 1, 0.5, NULL)",
             "INSERT INTO CATEGORY VALUES ('mine', 'Мои', 1, 0, 0.0, 'star')",
             "INSERT INTO WORD_CATEGORY VALUES (1, 1, 'top100'), (2, 2, 'top100'), (3, 3, 'mine'), (4, 4, 'mine'), (5, 5, 'top100')",
             "INSERT INTO LOG VALUES (1, 1700000000, 1)",
             "PRAGMA user_version=55",
         })
        run(db, sql);
}

// Version-87 layout with one column per language (RUS, ENG, TUR) and the audio tables. Word 2
// stores the text 'x' in the INTEGER STATUS column, and word 3 stores 1.5 in POS; SQLite keeps
// both as given because neither converts to an integer without loss. Both words have a link and a
// log row (word 3's is marked deleted), so a test can check that rows pointing at dropped words go
// too.
void createVersion87(SQLiteBase& db)
{
    for (const char* sql : {
             "CREATE TABLE SETTINGS (NAME TEXT PRIMARY KEY NOT NULL, VALUE TEXT)",
             "CREATE TABLE \"CATEGORY\" (\"ID\" TEXT PRIMARY KEY NOT NULL, \"NAME_RUS\" TEXT, \"NAME_ENG\" TEXT, \"NAME_TUR\" TEXT, \"IS_CUSTOM\" INTEGER NOT NULL, \"IS_SELECTED\" INTEGER NOT NULL, \"PROGRESS\" REAL NOT NULL, \"CUSTOM_ICON\" TEXT)",
             "CREATE TABLE \"WORD\" (\"ID\" INTEGER PRIMARY KEY, \"WORD\" TEXT NOT NULL, \"TRANSCRIPTION\" TEXT NOT NULL, \"RUS\" TEXT, \"ENG\" TEXT, \"TUR\" TEXT, \"EXAMPLES_RUS\" TEXT, \"EXAMPLES_ENG\" TEXT, \"EXAMPLES_TUR\" TEXT, \"POS\" INTEGER, \"STATUS\" INTEGER NOT NULL, \"TS_LAST_DISPLAYED\" INTEGER, \"OFFSET_TO_NEXT_DISPLAY\" INTEGER, \"COUNT_REPEATED\" INTEGER NOT NULL, PICTURE_ID INTEGER)",
             "CREATE TABLE WORD_CATEGORY (ID INTEGER PRIMARY KEY, WORD_ID INTEGER NOT NULL, CATEGORY_ID TEXT NOT NULL)",
             "CREATE TABLE LOG (ID INTEGER PRIMARY KEY, TIMESTAMP INTEGER NOT NULL, WORD_ID INTEGER NOT NULL, REPETITION INTEGER NOT NULL DEFAULT 0, STATUS INTEGER NOT NULL DEFAULT 2, IS_DELETED INTEGER NOT NULL DEFAULT 0)",
             "CREATE TABLE DAILY_GOAL (DATE TEXT PRIMARY KEY NOT NULL, GOAL INTEGER DEFAULT NULL)",
             "CREATE TABLE PICTURE (ID INTEGER PRIMARY KEY, SOURCE TEXT, SOURCE_ID TEXT, CONTENT BLOB, IS_CUSTOM INTEGER NOT NULL)",
             "CREATE TABLE AUDIO (ID TEXT PRIMARY KEY NOT NULL, IS_CUSTOM INTEGER NOT NULL DEFAULT 0, CONTENT BLOB)",
             "CREATE TABLE WORD_AUDIO (ID INTEGER PRIMARY KEY, WORD_ID INTEGER NOT NULL, AUDIO_ID TEXT NOT NULL, ORD INTEGER NOT NULL)",
             "INSERT INTO SETTINGS VALUES ('native_language', 'ENG')",
             "INSERT INTO CATEGORY VALUES ('top100', 'Топ 100', 'Top 100', NULL, 0, 1, 0.25, NULL)",
             "INSERT INTO WORD VALUES (1, 'der Hund', 'hʊnt', 'собака', 'dog', NULL, NULL, '[{\"o\":\"Der Hund bellt.\",\"t\":\"The dog barks.\"}]', NULL, 1, 2, 1700000000, 86400, 3, NULL)",
             "INSERT INTO WORD VALUES (2, 'kaputt', '', 'сломанный', 'broken', NULL, NULL, NULL, NULL, 4, 'x', NULL, NULL, 0, NULL)",
             "INSERT INTO WORD VALUES (3, 'na ja', '', 'ну', 'well', NULL, NULL, NULL, NULL, 1.5, 0, NULL, NULL, 0, NULL)",
             "INSERT INTO WORD_CATEGORY VALUES (1, 1, 'top100'), (2, 2, 'top100'), (3, 3, 'top100')",
             "INSERT INTO LOG VALUES (1, 1700000000, 1, 2, 2, 0), (2, 1700000050, 2, 0, 2, 0), (3, 1700000060, 3, 0, 2, 1)",
             "INSERT INTO DAILY_GOAL VALUES ('2023-11-14', 10)",
             "INSERT INTO AUDIO VALUES ('a1', 0, x'0102')",
             "INSERT INTO WORD_AUDIO VALUES (1, 1, 'a1', 1)",
             "PRAGMA user_version=87",
         })
        run(db, sql);
}

// Version-113 layout: the per-language columns plus the Q_, T_, I_, S_, E_ and F_ pairs with _REC
// and _REP suffixes. Word 1 and the LOG, DAILY_GOAL and AUDIO rows hold non-default values (E_REC
// 3.0, I_REP 30, FLAGS 2, VAR 2), so a test can see steps 114 and 115 carry them over. The indexes
// include word_status and word_ext_source.
void createVersion113(SQLiteBase& db)
{
    // Adjacent string literals with no comma between them join at compile time. So the WORD and
    // LOG definitions and the long WORD insert each run as one statement.
    for (const char* sql : {
             "CREATE TABLE SETTINGS (NAME TEXT PRIMARY KEY NOT NULL, VALUE TEXT)",
             "CREATE TABLE \"CATEGORY\" (\"ID\" TEXT PRIMARY KEY NOT NULL, \"NAME_RUS\" TEXT, \"NAME_ENG\" TEXT, \"NAME_TUR\" TEXT, \"IS_CUSTOM\" INTEGER NOT NULL, \"IS_SELECTED\" INTEGER NOT NULL, \"PROGRESS\" REAL NOT NULL, \"CUSTOM_ICON\" TEXT, REG INTEGER, NAME_SPA TEXT, NAME_POR TEXT, NAME_ITA TEXT, NAME_FRA TEXT, NAME_UKR TEXT)",
             "CREATE TABLE \"WORD\" (\"ID\" INTEGER PRIMARY KEY, \"WORD\" TEXT NOT NULL, \"TRANSCRIPTION\" TEXT NOT NULL, \"RUS\" TEXT, \"ENG\" TEXT, \"TUR\" TEXT, \"EXAMPLES_RUS\" TEXT, \"EXAMPLES_ENG\" TEXT, \"EXAMPLES_TUR\" TEXT, \"POS\" INTEGER, \"STATUS\" INTEGER NOT NULL, \"TS_LAST_DISPLAYED\" INTEGER, \"OFFSET_TO_NEXT_DISPLAY\" INTEGER, \"COUNT_REPEATED\" INTEGER NOT NULL, PICTURE_ID INTEGER, "
             "EXT_SOURCE TEXT, EXT_SOURCE_ID TEXT, REG INTEGER, SPA TEXT, POR TEXT, ITA TEXT, FRA TEXT, UKR TEXT, EXAMPLES_SPA TEXT, EXAMPLES_POR TEXT, EXAMPLES_ITA TEXT, EXAMPLES_FRA TEXT, EXAMPLES_UKR TEXT, "
             "Q_REC INTEGER NOT NULL DEFAULT 0, Q_REP INTEGER NOT NULL DEFAULT 0, T_REC INTEGER, T_REP INTEGER, I_REC INTEGER, I_REP INTEGER, S_REC INTEGER NOT NULL DEFAULT 0, S_REP INTEGER NOT NULL DEFAULT 0, E_REC REAL NOT NULL DEFAULT 2.5, E_REP REAL NOT NULL DEFAULT 2.5, F_REC INTEGER NOT NULL DEFAULT 0, F_REP INTEGER NOT NULL DEFAULT 0)",
             "CREATE TABLE WORD_CATEGORY (ID INTEGER PRIMARY KEY, WORD_ID INTEGER NOT NULL, CATEGORY_ID TEXT NOT NULL)",
             "CREATE TABLE LOG (ID INTEGER PRIMARY KEY, TIMESTAMP INTEGER NOT NULL, WORD_ID INTEGER NOT NULL, REPETITION INTEGER NOT NULL DEFAULT 0, STATUS INTEGER NOT NULL DEFAULT 2, IS_DELETED INTEGER NOT NULL DEFAULT 0, "
             "LOCAL_DATE TEXT NOT NULL DEFAULT '', MODE INTEGER NOT NULL DEFAULT 1, QUEUE INTEGER NOT NULL DEFAULT 0, STEP INTEGER NOT NULL DEFAULT 0, NQUEUE INTEGER NOT NULL DEFAULT 0, FLAGS INTEGER NOT NULL DEFAULT 0)",
             "CREATE TABLE DAILY_GOAL (DATE TEXT PRIMARY KEY NOT NULL, GOAL INTEGER DEFAULT NULL, ADJUSTED_GOAL INTEGER)",
             "CREATE TABLE PICTURE (ID INTEGER PRIMARY KEY, SOURCE TEXT, SOURCE_ID TEXT, CONTENT BLOB, IS_CUSTOM INTEGER NOT NULL)",
             "CREATE TABLE AUDIO (ID TEXT PRIMARY KEY NOT NULL, IS_CUSTOM INTEGER NOT NULL DEFAULT 0, CONTENT BLOB, VAR INTEGER)",
             "CREATE TABLE WORD_AUDIO (ID INTEGER PRIMARY KEY, WORD_ID INTEGER NOT NULL, AUDIO_ID TEXT NOT NULL, ORD INTEGER NOT NULL)",
             "CREATE UNIQUE INDEX word_category_word_category ON WORD_CATEGORY (WORD_ID, CATEGORY_ID)",
             "CREATE INDEX log_word_id ON LOG (WORD_ID)",
             "CREATE INDEX log_local_date ON LOG (LOCAL_DATE)",
             "CREATE INDEX word_audio_word_id ON WORD_AUDIO (WORD_ID)",
             "CREATE INDEX word_category_category_id ON WORD_CATEGORY (CATEGORY_ID)",
             "CREATE INDEX word_status ON WORD (STATUS)",
             "CREATE INDEX word_ext_source ON WORD (EXT_SOURCE, EXT_SOURCE_ID)",
             "INSERT INTO SETTINGS VALUES ('native_language', 'TUR'), ('word_review_first_language', 'native'), ('word_new_first_language', 'native')",
             "INSERT INTO CATEGORY (ID, NAME_RUS, NAME_ENG, NAME_TUR, IS_CUSTOM, IS_SELECTED, PROGRESS, CUSTOM_ICON, NAME_UKR) VALUES ('top100', 'Топ 100', 'Top 100', 'İlk 100', 0, 1, 0.25, NULL, 'Топ 100')",
             "INSERT INTO WORD (ID, WORD, TRANSCRIPTION, RUS, ENG, TUR, POS, STATUS, COUNT_REPEATED, EXT_SOURCE, EXT_SOURCE_ID, UKR, Q_REC, Q_REP, T_REC, T_REP, I_REC, I_REP, S_REC, S_REP, E_REC, E_REP, F_REC, F_REP) "
             "VALUES (1, 'der Hund', 'hʊnt', 'собака', 'dog', 'köpek', 1, 2, 3, 'deck', '42', 'собака', 2, 1, 1700000000, 1700000500, 86400, 30, 3, 1, 3.0, 2.5, 1, 0)",
             "INSERT INTO WORD_CATEGORY VALUES (1, 1, 'top100')",
             "INSERT INTO LOG (ID, TIMESTAMP, WORD_ID, LOCAL_DATE, MODE, QUEUE, STEP, NQUEUE, FLAGS) VALUES (1, 1700000000, 1, '2023-11-14', 2, 1, 1, 2, 2)",
             "INSERT INTO DAILY_GOAL VALUES ('2023-11-14', 10, 12)",
             "INSERT INTO PICTURE VALUES (1, 'user', '1', x'89504e47', 1)",
             "INSERT INTO AUDIO VALUES ('a1', 0, x'0102', 2)",
             "INSERT INTO WORD_AUDIO VALUES (1, 1, 'a1', 1)",
             "PRAGMA user_version=113",
         })
        run(db, sql);
}

// Writes a "table" line per table, then a line per column, then that table's index lines in sorted
// order. For example, a column declared ID TEXT PRIMARY KEY NOT NULL prints as id, text, notnull=1
// and pk=1.
std::string describeSchema(SQLiteBase& db)
{
    std::string text;
    // Tables are ordered by lower(name), so a table sorts to the same place whatever case a file
    // uses. Only the type is filtered, so internal tables such as sqlite_sequence are listed too
    // when present.
    auto tables = db.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY lower(name)");
    for (const auto& table : tables) {
        const std::string name = *rowText(table, "name");
        text.append("table ").append(lower(name)).append("\n");
        // Columns come in declaration order, so two layouts match only if their columns are in the
        // same order, not just the same set.
        for (const auto& column : db.query("PRAGMA table_info(\"" + name + "\")")) {
            text.append("  ").append(lower(textOf(column, "name")));
            text.append(" ").append(lower(textOf(column, "type")));
            // notnull and pk are numbers and go in unlowered. pk is the column's 1-based position
            // in the primary key, or 0 for other columns.
            text.append(" notnull=").append(textOf(column, "notnull"));
            // dflt_value is the default's text as written, such as 2.5 or '', lowered so DEFAULT
            // NULL and default null read the same.
            text.append(" default=").append(lower(textOf(column, "dflt_value")));
            text.append(" pk=").append(textOf(column, "pk")).append("\n");
        }
        std::vector<std::string> described;
        for (const auto& index : db.query("SELECT name, \"unique\" AS u FROM pragma_index_list(?)", SQLParams { name })) {
            const std::string indexName = *rowText(index, "name");
            std::string line("  index ");
            // SQLite names an index made for a UNIQUE or PRIMARY KEY constraint
            // sqlite_autoindex_<table>_<n>. It prints as "(constraint)" so the number does not
            // make layouts differ. rfind from position 0 matches only at the start, so it works as
            // a starts-with test.
            line.append(indexName.rfind("sqlite_autoindex_", 0) == 0 ? std::string("(constraint)") : lower(indexName));
            line.append(" on");
            // Key columns are listed in seqno order, so an index on (WORD_ID, CATEGORY_ID) differs
            // from one on (CATEGORY_ID, WORD_ID).
            for (const auto& column : db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", SQLParams { indexName }))
                line.append(" ").append(lower(textOf(column, "name")));
            line.append(" unique=").append(textOf(index, "u")).append("\n");
            described.push_back(line);
        }
        // Whole lines are sorted, so "(constraint)" lines come before named ones: '(' sorts before
        // any letter.
        std::sort(described.begin(), described.end());
        for (const auto& line : described)
            text.append(line);
    }
    return text;
}

std::string currentSchemaDescription()
{
    // dir is declared before db, so db is destroyed first and the file is closed before the folder
    // is removed.
    TempDir dir;
    SQLiteBase db;
    db.open(dir.file("current.db"));
    // This is the reference layout. Tests compare migrated files with it after running
    // Schema::createOwnIndexes on them.
    Schema::create(db);
    return describeSchema(db);
}

// build is a plain function pointer, so callers pass a function such as createVersion55, not a
// capturing lambda.
std::string databaseBytes(void (*build)(SQLiteBase&))
{
    // dir outlives the inner block, so the file still exists when it is read below.
    TempDir dir;
    {
        // The block ends right after close, so the connection is gone before the bytes are read.
        SQLiteBase db;
        db.open(dir.file("fixture.db"));
        build(db);
        db.close();
    }
    // The bytes are read while dir still exists; the folder is removed when the function returns.
    return readFile(dir.path() / "fixture.db");
}

} // namespace fixtures
