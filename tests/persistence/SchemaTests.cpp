/*
 * Tests that Schema::create builds tables on the shared SQLiteBase whose declared types and
 * constraints give rows the storage classes, defaults, link uniqueness and case-insensitive names
 * that the rest of persistence reads back. SetUp opens a new file in a per-test TempDir and then
 * creates the schema. TearDown closes the shared connection, so every test starts on an empty
 * database.
 */
#include "persistence/SQLTable.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/Word.h"
#include "tests/persistence/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before its body if the open or the schema creation fails.
        ASSERT_TRUE(db().open(dir.file("schema.db")));
        ASSERT_TRUE(Schema::create(db()));
    }
    // db() returns the same shared instance in every test, so it must be closed here before the
    // next SetUp reopens it on another file.
    void TearDown() override { db().close(); }
    static SQLiteBase& db() { return SQLiteBase::shared(); }

    TempDir dir;
};

} // namespace

TEST_F(SchemaTest, DeclaredTypesKeepTheStorageClassesRowsRequire)
{
    // A whole-number ease given as an integer is stored as REAL; digits given as text stay text.
    ASSERT_NE(db().execute("INSERT INTO word (word, e_rec, e_rep) VALUES ('w', 3, 2.5)"), 0);
    // The test expects the row just inserted into the fresh table to have key 1.
    auto word = SQLTable::findByKey<Word>(int64_t(1));
    ASSERT_TRUE(word);
    // Comparing with 3.0 checks that the integer 3 was read back as a double, as REAL affinity
    // requires.
    EXPECT_EQ(word->efRecognition, 3.0);
    EXPECT_EQ(word->queueRecognition, 0); // column defaults of a new word
    EXPECT_EQ(word->efReproduction, 2.5);

    db().execute("INSERT INTO settings (name, value) VALUES ('daily_goal', '15')");
    // The quoted '100' must stay text in the id column instead of becoming the integer 100.
    db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('100', 0, 1)");
    EXPECT_TRUE(rowText(db().query("SELECT value AS v FROM settings").at(0), "v"));
    EXPECT_TRUE(rowText(db().query("SELECT id FROM category").at(0), "id"));
}

TEST_F(SchemaTest, ALinkIsStoredOnceAndNamesMatchInEitherCase)
{
    db().execute("INSERT INTO word (word) VALUES ('w')");
    db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('c', 0, 1)");
    // The second identical insert is ignored, so a count of one shows the table rejects a
    // duplicate (word_id, category_id) pair.
    for (int i = 0; i < 2; ++i)
        db().execute("INSERT OR IGNORE INTO WORD_CATEGORY (word_id, category_id) VALUES (1, 'c')");
    EXPECT_EQ(db().query("SELECT * FROM word_category").size(), 1u);

    auto upper = db().query("SELECT W.ID, W.Q_REC FROM WORD W JOIN WORD_CATEGORY WC ON WC.WORD_ID = W.ID WHERE WC.CATEGORY_ID = 'c'");
    auto lower = db().query("select w.id, w.q_rec from word w join word_category wc on wc.word_id = w.id where wc.category_id = 'c'");
    ASSERT_EQ(upper.size(), 1u);
    ASSERT_EQ(lower.size(), 1u);
    // Result keys follow the spelling used in each query, so the uppercase row's keys are
    // lowercased before the two rows are compared.
    lowercaseRowKeys(upper[0]);
    EXPECT_EQ(upper[0], lower[0]);
}

TEST_F(SchemaTest, CreateSetsTheCurrentVersion)
{
    EXPECT_EQ(db().userVersion(), Schema::kVersion);
    // Each core table must appear exactly once in sqlite_master; the table name is printed when a
    // check fails.
    for (const auto& table : Schema::coreTables())
        EXPECT_EQ(db().query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", SQLParams { table }).size(), 1u) << table;
}
