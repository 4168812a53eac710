/*
 * Tests the schema upgrade steps listed by MigrationsProvider and the runner in DatabaseManager.
 * MigrationTest opens a private temporary file and drives steps through runStep, which wraps each
 * step in a transaction the way the runner does. RunnerTest instead sets DatabaseManager's
 * environment and opens the shared connection, and must undo both in TearDown. The longest test
 * walks a version-55 fixture through each step, planting rows before some steps and checking after
 * each one. Other tests start from the 87 and 113 fixtures, check how script lines are run, and
 * check that a failing or blocked step leaves the version where it was.
 */
#include "persistence/AbstractMigration.h"
#include "persistence/DatabaseManager.h"
#include "persistence/PreferenceAccess.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "platform/base/Log.h"
#include "tests/persistence/Fixtures.h"
#include "tests/persistence/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using platform::LogCapture;

namespace {

// Returns the first entry of the first row, which for a single-column query is its only value. No
// rows or an empty row give kSQLNull, so a missing row compares equal to an expected NULL.
SQLValue scalar(SQLiteBase& db, const std::string& sql, const SQLParams& params = {})
{
    auto rows = db.query(sql, params);
    if (rows.empty() || rows[0].empty())
        return kSQLNull;
    return rows[0].begin()->second;
}

SQLValue text(const char* s) { return SQLValue(std::string(s)); }
SQLValue integer(int64_t n) { return SQLValue(n); }

bool hasColumn(SQLiteBase& db, const std::string& table, const std::string& column)
{
    // COLLATE NOCASE makes "WORD" match a column stored as "word".
    return !db.query("SELECT 1 AS found FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE", SQLParams { table, column }).empty();
}

bool hasTable(SQLiteBase& db, const std::string& table)
{
    return !db.query("SELECT 1 AS found FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", SQLParams { table }).empty();
}

bool hasIndex(SQLiteBase& db, const std::string& index)
{
    // Unlike hasTable and hasColumn, index names must match exactly, case included.
    return !db.query("SELECT 1 AS found FROM sqlite_master WHERE type = 'index' AND name = ?", SQLParams { index }).empty();
}

// Runs one step the way the runner does, but lets its error through.
void runStep(SQLiteBase& db, int64_t version, const MigrationContext& context)
{
    // Only the first step with this version runs; if none matches, the loop ends and FAIL reports
    // the version.
    for (const auto& step : MigrationsProvider::migrations()) {
        if (step->version() != version)
            continue;
        // An ASSERT in a void helper returns from runStep only; the calling test goes on, marked
        // failed.
        ASSERT_EQ(db.execute("BEGIN TRANSACTION"), 1);
        try {
            step->migrate(db, context);
            // user_version is set inside the step's transaction, so a rollback also keeps the old
            // number.
            AbstractMigration::run(db, "PRAGMA user_version=" + std::to_string(version));
        } catch (...) {
            // Rolls back, then rethrows the same exception so the caller's ASSERT_NO_THROW or
            // EXPECT_THROW sees the step's own error.
            db.execute("ROLLBACK TRANSACTION");
            throw;
        }
        ASSERT_EQ(db.execute("COMMIT TRANSACTION"), 1);
        return;
    }
    FAIL() << "no step " << version;
}

// Members are built in declaration order. context keeps a pointer to preferences, which lives as
// long as the fixture.
class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new file in its own TempDir.
        ASSERT_TRUE(db.open(dir.file("legacy.db")));
        context.scriptsFolder = fixtures::bundleFolder();
        context.preferences = &preferences;
    }

    TempDir dir;
    SQLiteBase db;
    MemoryPreferences preferences;
    MigrationContext context;
};

} // namespace

TEST(MigrationsProvider, ListsTheStepsInOrder)
{
    std::vector<int64_t> versions;
    for (const auto& step : MigrationsProvider::migrations())
        versions.push_back(step->version());
    EXPECT_EQ(versions, (std::vector<int64_t> { 56, 59, 62, 64, 74, 83, 86, 88, 94, 95, 96, 99, 100, 106, 108, 109, 110, 111, 112, 113, 114, 115 }));
    // Adding a step means changing both this list and Schema::kVersion.
    EXPECT_EQ(versions.back(), Schema::kVersion);
}

// Walks a version-55 file through every step, one at a time, checking what each step is for.
TEST_F(MigrationTest, EachStepDoesItsPartOnAnOldFile)
{
    fixtures::createVersion55(db);
    // Step 59 is expected to carry this "foreign" value into enable_words_keyboard_input.
    preferences.setString("word_input_mode", "foreign");
    preferences.setString("word_review_first_language", "native");

    // before may be null and runs ahead of the step to plant rows it must handle. check is called
    // for every entry, so each entry needs one.
    struct Step {
        int64_t version;
        std::function<void()> before;
        std::function<void()> check;
    };
    // The date comes from SQLite's own localtime conversion, so the LOCAL_DATE expected after step
    // 106 follows the machine's time zone.
    const std::string day = std::get<std::string>(scalar(db, "SELECT date(1700000000, 'unixepoch', 'localtime') AS d"));
    const std::vector<Step> steps {
        { 56, nullptr, [&] {
             // Word 4 had COUNT_REPEATED 5 in the fixture and is expected at 6.
             EXPECT_EQ(scalar(db, "SELECT COUNT_REPEATED FROM WORD WHERE ID = 4"), integer(6));
             EXPECT_TRUE(hasColumn(db, "WORD", "POS"));
         } },
        { 59, nullptr, [&] {
             EXPECT_TRUE(hasTable(db, "SETTINGS"));
             EXPECT_EQ(scalar(db, "SELECT NAME_RUS FROM CATEGORY WHERE ID = 'top100'"), text("Топ 100"));
             EXPECT_EQ(scalar(db, "SELECT PROGRESS FROM CATEGORY WHERE ID = 'top100'"), SQLValue(0.5));
             EXPECT_EQ(scalar(db, "SELECT RUS FROM WORD WHERE ID = 1"), text("собака"));
             EXPECT_EQ(scalar(db, "SELECT EXAMPLES_RUS FROM WORD WHERE ID = 1"), text("[{\"o\":\"Der Hund bellt.\",\"t\":\"Собака лает.\"}]"));
             EXPECT_FALSE(hasColumn(db, "WORD", "TRANSLATION"));
             EXPECT_EQ(preferences.string("native_language"), "RUS");
             EXPECT_EQ(preferences.string("enable_words_keyboard_input"), "foreign");
         } },
        { 62, nullptr, [&] { EXPECT_TRUE(hasColumn(db, "LOG", "REPETITION")); } },
        { 64, nullptr, [&] { EXPECT_EQ(scalar(db, "SELECT VALUE FROM SETTINGS WHERE NAME = 'native_language'"), text("RUS")); } },
        { 74, nullptr, [&] {
             EXPECT_TRUE(hasTable(db, "DAILY_GOAL"));
             // The fixture has one LOG row. After step 74 there are two, and the row for word 2
             // carries 3, word 2's status in the fixture.
             EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM LOG"), integer(2));
             EXPECT_EQ(scalar(db, "SELECT STATUS FROM LOG WHERE WORD_ID = 2"), integer(3));
         } },
        { 83, nullptr, [&] {
             EXPECT_TRUE(hasColumn(db, "WORD", "PICTURE_ID"));
             EXPECT_TRUE(hasTable(db, "PICTURE"));
         } },
        { 86, nullptr, [&] { EXPECT_TRUE(hasTable(db, "AUDIO") && hasTable(db, "WORD_AUDIO")); } },
        { 88,
            [&] {
                // Word 9 gets the text 'x' as STATUS plus a link and a log row. Step 88 must
                // remove all three while the five fixture words stay.
                db.execute("INSERT INTO WORD (ID, WORD, TRANSCRIPTION, STATUS, COUNT_REPEATED) VALUES (9, 'kaputt', '', 'x', 0)");
                db.execute("INSERT INTO WORD_CATEGORY (WORD_ID, CATEGORY_ID) VALUES (9, 'mine')");
                db.execute("INSERT INTO LOG (TIMESTAMP, WORD_ID) VALUES (1, 9)");
            },
            [&] {
                EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM WORD WHERE ID = 9"), integer(0));
                EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM WORD_CATEGORY WHERE WORD_ID = 9"), integer(0));
                EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM LOG WHERE WORD_ID = 9"), integer(0));
                EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM WORD"), integer(5));
            } },
        { 94, nullptr, [&] { EXPECT_TRUE(hasColumn(db, "WORD", "EXT_SOURCE_ID") && hasColumn(db, "CATEGORY", "REG")); } },
        { 95, nullptr, [&] { EXPECT_TRUE(hasColumn(db, "WORD", "EXAMPLES_UKR") && hasColumn(db, "CATEGORY", "NAME_UKR")); } },
        { 96, [&] { db.execute("INSERT INTO DAILY_GOAL VALUES ('2023-11-14', 10)"); },
            [&] { EXPECT_EQ(scalar(db, "SELECT ADJUSTED_GOAL FROM DAILY_GOAL"), integer(10)); } },
        { 99, nullptr, [&] { EXPECT_TRUE(hasColumn(db, "AUDIO", "VAR")); } },
        { 100, nullptr, [&] {
             // status 2 / 3 / 0 / 2 with six repetitions / 1 become these queues in both directions
             struct Expected {
                 // Each entry is checked in both the _rec and _rep columns. For example, word 5
                 // (status 1, shown at 1700000300, no offset) expects queue 1, interval 30 and
                 // step 1, while word 4 keeps its time but loses its offset of 1000.
                 int64_t id, queue;
                 SQLValue time, interval;
                 int64_t step;
             };
             for (const Expected& e : std::vector<Expected> {
                      { 1, 2, integer(1700000000), integer(86400), 3 },
                      { 2, 3, integer(1700000100), kSQLNull, 0 },
                      { 3, 0, kSQLNull, kSQLNull, 0 },
                      { 4, 4, integer(1700000200), kSQLNull, 0 },
                      { 5, 1, integer(1700000300), integer(30), 1 },
                  }) {
                 auto rows = db.query("SELECT * FROM WORD WHERE ID = ?", SQLParams { e.id });
                 ASSERT_EQ(rows.size(), 1u);
                 auto row = rows[0];
                 // Keys are lowered so the lookups below work whatever case the step gave the
                 // columns.
                 lowercaseRowKeys(row);
                 for (const char* direction : { "rec", "rep" }) {
                     const std::string d = direction;
                     EXPECT_EQ(rowInt(row, "q_" + d), e.queue) << e.id << d;
                     // A missing key counts as NULL, so an absent column and a stored NULL both
                     // match kSQLNull.
                     EXPECT_EQ(row.count("t_" + d) ? row.at("t_" + d) : kSQLNull, e.time) << e.id << d;
                     EXPECT_EQ(row.count("i_" + d) ? row.at("i_" + d) : kSQLNull, e.interval) << e.id << d;
                     EXPECT_EQ(rowInt(row, "s_" + d), e.step) << e.id << d;
                     EXPECT_EQ(rowDouble(row, "e_" + d), 2.5) << e.id << d;
                 }
             }
         } },
        { 106, nullptr, [&] {
             // Word 1's only log row is expected to get its timestamp's local date, queue 1, next
             // queue 2 and mode 1. Word 2's row, added at step 74, is expected to go from queue 0
             // to 3.
             auto learnt = db.query("SELECT LOCAL_DATE, MODE, QUEUE, NQUEUE, STEP, FLAGS FROM LOG WHERE WORD_ID = 1");
             ASSERT_EQ(learnt.size(), 1u);
             EXPECT_EQ(*rowText(learnt[0], "LOCAL_DATE"), day);
             EXPECT_EQ(rowInt(learnt[0], "QUEUE"), 1);
             EXPECT_EQ(rowInt(learnt[0], "NQUEUE"), 2);
             EXPECT_EQ(rowInt(learnt[0], "MODE"), 1);
             EXPECT_EQ(scalar(db, "SELECT QUEUE || '>' || NQUEUE FROM LOG WHERE WORD_ID = 2"), text("0>3"));
         } },
        { 108, [&] { db.execute("INSERT INTO PICTURE (ID, CONTENT, IS_CUSTOM) VALUES (7, x'00', 1)"); },
            [&] { EXPECT_EQ(scalar(db, "SELECT SOURCE || '/' || SOURCE_ID FROM PICTURE WHERE ID = 7"), text("user/7")); } },
        { 109, [&] { db.execute("INSERT INTO WORD_CATEGORY (WORD_ID, CATEGORY_ID) VALUES (1, 'top100')"); },
            [&] {
                // The duplicate planted before step 109 is expected to be gone, and a fresh
                // duplicate is refused (execute gives 0). The refusal runs under its own
                // LogCapture, the one expected error in this walk.
                EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM WORD_CATEGORY WHERE WORD_ID = 1"), integer(1));
                LogCapture expected;
                EXPECT_EQ(db.execute("INSERT INTO WORD_CATEGORY (WORD_ID, CATEGORY_ID) VALUES (1, 'top100')"), 0);
            } },
        { 110, nullptr, [&] { EXPECT_TRUE(hasIndex(db, "log_word_id") && hasIndex(db, "log_local_date")); } },
        { 111, [&] { db.execute("UPDATE CATEGORY SET IS_SELECTED = 5 WHERE ID = 'mine'"); },
            [&] { EXPECT_EQ(scalar(db, "SELECT IS_SELECTED FROM CATEGORY WHERE ID = 'mine'"), integer(1)); } },
        { 112, [&] { db.execute("INSERT INTO WORD_CATEGORY (WORD_ID, CATEGORY_ID) VALUES (999, 'mine')"); },
            [&] { EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM WORD_CATEGORY WHERE WORD_ID = 999"), integer(0)); } },
        { 113, nullptr, [&] { EXPECT_TRUE(hasIndex(db, "word_status")); } },
        { 114, nullptr, [&] {
             // The card-mode setting is expected as reproduction, with word_review_first_language
             // set to "native" in the preferences at the start.
             EXPECT_FALSE(hasIndex(db, "word_status"));
             EXPECT_TRUE(hasIndex(db, "word_ext_source") && hasIndex(db, "word_picture_id"));
             EXPECT_EQ(scalar(db, "SELECT VALUE FROM SETTINGS WHERE NAME = 'word_review_card_mode'"), text("reproduction"));
         } },
        { 115, nullptr, [&] {
             // The current layout; our own indexes come on open, outside the steps.
             ASSERT_TRUE(Schema::createOwnIndexes(db));
             EXPECT_EQ(fixtures::describeSchema(db), fixtures::currentSchemaDescription());
             // Lower-case names work because SQLite identifiers ignore case. The 5 links are one
             // per fixture word, since the links planted for word 9, the duplicate and word 999
             // are gone; the 2 log rows exclude word 9's.
             EXPECT_EQ(scalar(db, "SELECT word || '|' || rus || '|' || q_rec FROM word WHERE id = 1"), text("der Hund|собака|2"));
             EXPECT_EQ(scalar(db, "SELECT name_rus FROM category WHERE id = 'mine'"), text("Мои"));
             EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM word_category"), integer(5));
             EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM log"), integer(2));
         } },
    };
    // One capture spans the whole walk, and each failure message prints its lines.
    LogCapture log;
    for (const auto& step : steps) {
        if (step.before)
            step.before();
        // ASSERT_NO_THROW ends the walk at the first failing step, since later checks would run on
        // a broken file.
        ASSERT_NO_THROW(runStep(db, step.version, context)) << "step " << step.version << "\n"
                                                             << ::testing::PrintToString(log.lines());
        // Each step must leave exactly its own number, set inside its transaction by runStep.
        EXPECT_EQ(db.userVersion(), step.version);
        step.check();
    }
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
}

TEST_F(MigrationTest, FileAround88DropsRowsWithNonIntegerStatusOrPartOfSpeechAndArrivesAtTheCurrentLayout)
{
    fixtures::createVersion87(db);
    for (const auto& step : MigrationsProvider::migrations()) {
        // Runs every step above 87 in provider order, which ListsTheStepsInOrder shows is
        // ascending.
        if (step->version() > 87) {
            ASSERT_NO_THROW(runStep(db, step->version(), context)) << step->version();
        }
    }
    EXPECT_EQ(db.userVersion(), 115);
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    EXPECT_EQ(fixtures::describeSchema(db), fixtures::currentSchemaDescription());
    // Only word 1 survives: word 2 had status 'x' and word 3 had POS 1.5. Their links and log rows
    // go with them, including word 3's log row that was already marked deleted.
    EXPECT_EQ(scalar(db, "SELECT group_concat(id) FROM word"), text("1"));
    EXPECT_EQ(scalar(db, "SELECT group_concat(word_id) FROM word_category"), text("1"));
    EXPECT_EQ(scalar(db, "SELECT group_concat(word_id) FROM log"), text("1"));
    EXPECT_EQ(scalar(db, "SELECT examples_eng FROM word WHERE id = 1"), text("[{\"o\":\"Der Hund bellt.\",\"t\":\"The dog barks.\"}]"));
    // Word 1's log row had REPETITION 2 in the fixture and is expected with STEP 2.
    EXPECT_EQ(scalar(db, "SELECT step FROM log WHERE word_id = 1"), integer(2));
    EXPECT_EQ(scalar(db, "SELECT adjusted_goal FROM daily_goal"), integer(10));
    EXPECT_EQ(scalar(db, "SELECT ord FROM word_audio"), integer(1));
    EXPECT_EQ(scalar(db, "SELECT VALUE FROM settings WHERE name = 'native_language'"), text("ENG"));
}

TEST_F(MigrationTest, FileAt113RunsOnlyTheLastStepsAndMapsTheFirstLanguageSettings)
{
    fixtures::createVersion113(db);
    preferences.setString("word_review_first_language", "native");
    // Only steps 114 and 115 run, called directly without the runner.
    runStep(db, 114, context);
    runStep(db, 115, context);
    ASSERT_TRUE(Schema::createOwnIndexes(db));
    EXPECT_EQ(fixtures::describeSchema(db), fixtures::currentSchemaDescription());

    EXPECT_EQ(preferences.string("word_learning_card_mode"), "reproduction");
    EXPECT_EQ(preferences.string("word_review_card_mode"), "reproduction");
    EXPECT_EQ(preferences.string("new_words_card_mode"), "recognition"); // preference absent
    // The review first-language preference is expected to be removed once it has been mapped.
    EXPECT_FALSE(preferences.string("word_review_first_language"));
    EXPECT_EQ(preferences.values.at("need_show_rec_rep_dialog"), MemoryPreferences::Value(true));
    // The first-language rows in SETTINGS are expected to be replaced by card-mode rows.
    // new_words_card_mode is recognition even though the table held word_new_first_language
    // 'native'.
    auto settings = db.query("SELECT name, value FROM settings ORDER BY name");
    std::vector<std::string> pairs;
    for (const auto& row : settings)
        pairs.push_back(*rowText(row, "NAME") + "=" + *rowText(row, "VALUE"));
    EXPECT_EQ(pairs, (std::vector<std::string> { "native_language=TUR", "new_words_card_mode=recognition", "word_learning_card_mode=reproduction", "word_review_card_mode=reproduction" }));

    auto word = db.query("SELECT * FROM word WHERE id = 1");
    ASSERT_EQ(word.size(), 1u);
    // Values the fixture set away from the defaults must survive step 115's rebuild.
    EXPECT_EQ(rowDouble(word[0], "e_rec"), 3.0);
    EXPECT_EQ(rowInt(word[0], "i_rep"), 30);
    EXPECT_EQ(*rowText(word[0], "ext_source_id"), "42");
    EXPECT_EQ(*rowText(word[0], "ukr"), "собака");
    EXPECT_EQ(scalar(db, "SELECT flags FROM log"), integer(2));
    EXPECT_EQ(scalar(db, "SELECT name_tur FROM category"), text("İlk 100"));
    EXPECT_EQ(scalar(db, "SELECT var FROM audio"), integer(2));
}

TEST_F(MigrationTest, IndexNamesListsConstraintIndexesToo)
{
    // The UNIQUE column makes SQLite create an automatic index, which indexNames must list beside
    // t_b.
    db.execute("CREATE TABLE t (a TEXT UNIQUE, b INTEGER)");
    db.execute("CREATE INDEX t_b ON t (b)");
    auto names = AbstractMigration::indexNames("t", db);
    // Sorted before comparing, since the order of the names is not part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "sqlite_autoindex_t_1", "t_b" }));
}

TEST_F(MigrationTest, ScriptLinesRunOneStatementEachAndSkipBlanksAndComments)
{
    context.scriptsFolder = dir.path();
    // Only 1 and 3 end up in a, so just the first statement on a line runs. Blank, whitespace-only
    // and "--" lines are skipped, and the \r before \n does not break the last line.
    writeFile(dir.path() / "script.sql", "CREATE TABLE a (x);\n\n   \n-- a comment\nINSERT INTO a VALUES (1); INSERT INTO a VALUES (2);\r\nINSERT INTO a VALUES (3);");
    AbstractMigration::runScript("script", db, context);
    EXPECT_EQ(scalar(db, "SELECT group_concat(x) FROM a"), text("1,3"));

    writeFile(dir.path() / "broken.sql", "INSERT INTO a VALUES (4);\nINSERT INTO missing VALUES (5);\nINSERT INTO a VALUES (6);");
    LogCapture log;
    // No transaction wraps runScript, so the 4 from the first line stays after the second line
    // fails, and 6 never goes in.
    EXPECT_THROW(AbstractMigration::runScript("broken", db, context), MigrationError);
    EXPECT_EQ(scalar(db, "SELECT group_concat(x) FROM a"), text("1,3,4")); // stops at the failing line

    // The lone byte \xE4 is not valid UTF-8 on its own, and the script is refused with
    // MigrationError.
    writeFile(dir.path() / "latin1.sql", "INSERT INTO a VALUES ('\xE4');");
    EXPECT_THROW(AbstractMigration::runScript("latin1", db, context), MigrationError);
}

// The runner works on the shared connection.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the manager at folders inside this test's TempDir, the bundle and the in-memory
        // preferences before the shared connection opens.
        DatabaseManager::setEnvironment(DatabaseEnvironment { dir.path() / "support", dir.path() / "documents", fixtures::bundleFolder(), &preferences });
        ASSERT_TRUE(SQLiteBase::shared().open(dir.file("runner.db")));
    }
    void TearDown() override
    {
        // The shared connection and the environment are static, so both are reset here so they do
        // not carry into later tests.
        SQLiteBase::shared().close();
        DatabaseManager::setEnvironment(std::nullopt);
    }
    SQLiteBase& db() { return SQLiteBase::shared(); }

    TempDir dir;
    MemoryPreferences preferences;
};

TEST_F(RunnerTest, AFailedStepIsRolledBackLeavesTheVersionAndStopsTheRunner)
{
    fixtures::createVersion113(db());
    db().execute("DROP TABLE AUDIO"); // step 115 copies the audio table and must fail on it
    LogCapture log;
    try {
        // Step 114 runs and commits, then step 115 fails on the missing AUDIO table.
        DatabaseManager::migrate();
        FAIL() << "expected the runner to fail";
    } catch (const MigrationError& error) {
        EXPECT_NE(std::string(error.what()).find("Upgrade to database version 115 failed"), std::string::npos) << error.what();
    }
    // Step 114's commit stands, while the rollback keeps step 115's number out.
    EXPECT_EQ(db().userVersion(), 114);
    EXPECT_TRUE(hasColumn(db(), "WORD", "STATUS")); // nothing of step 115 stayed
    EXPECT_TRUE(hasTable(db(), "WORD"));
    // No word_v114 copy is left, because the rollback undid all of step 115.
    EXPECT_FALSE(hasTable(db(), "word_v114"));
}

TEST_F(RunnerTest, CurrentOrNewerVersionsRunNothing)
{
    // An empty file stamped 115 or 120 runs nothing, and 120 is not lowered to 115.
    for (int64_t version : { int64_t(115), int64_t(120) }) {
        db().execute("PRAGMA user_version=" + std::to_string(version));
        DatabaseManager::migrate();
        EXPECT_EQ(db().userVersion(), version);
        // Step 59 creates SETTINGS, so its absence shows no step ran.
        EXPECT_FALSE(hasTable(db(), "SETTINGS"));
    }
}

TEST_F(RunnerTest, AFileAtVersionZeroWithOldTablesRunsEveryStep)
{
    fixtures::createVersion55(db());
    // The old tables remain at version 0, and the runner is expected to take the file all the way
    // to 115.
    db().execute("PRAGMA user_version=0");
    DatabaseManager::migrate();
    EXPECT_EQ(db().userVersion(), 115);
    ASSERT_TRUE(Schema::createOwnIndexes(db()));
    EXPECT_EQ(fixtures::describeSchema(db()), fixtures::currentSchemaDescription());
}

TEST_F(RunnerTest, ABlockedTransactionEndsTheRunner)
{
    fixtures::createVersion113(db());
    // This open transaction makes the runner's own BEGIN fail, so migrate throws SQLiteError.
    db().execute("BEGIN TRANSACTION");
    LogCapture log;
    try {
        DatabaseManager::migrate();
        FAIL();
    } catch (const SQLiteError& error) {
        EXPECT_STREQ(error.what(), "could not start transaction");
    }
    db().execute("ROLLBACK TRANSACTION");
    // The version stays 113, showing step 114 never ran.
    EXPECT_EQ(db().userVersion(), 113);
}
