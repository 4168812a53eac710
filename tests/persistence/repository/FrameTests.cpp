#include "RepositoryFixture.h"

#include "persistence/Picture.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/Transaction.h"

using Frame = RepositoryTest;

TEST_F(Frame, QueryCountReadsTheFirstIntegerOnly)
{
    EXPECT_EQ(DataRepository::queryCount("SELECT 7"), 7);
    EXPECT_EQ(DataRepository::queryCount("SELECT 'x'"), 0);
    EXPECT_EQ(DataRepository::queryCount("SELECT id FROM word WHERE 0"), 0);
    EXPECT_EQ(DataRepository::queryCount("SELECT ? + 1", SQLParams {int64_t(41)}), 42);
    EXPECT_EQ(DataRepository::queryCount("SELECT FROM nonsense"), 0);
}

TEST_F(Frame, PagedAndPlainSelects)
{
    addCategory("a", "А");
    auto w1 = addWord("Hund", {"a"});
    addWord("Katze", {"a"});
    EXPECT_EQ(selectPage<Word>("").size(), 2u);
    auto first = selectPage<Word>("id = " + std::to_string(*w1.id), "", 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front().word(), "Hund");
    Picture picture("url", "http://x", std::nullopt, 0);
    picture.insert();
    EXPECT_EQ(selectRows<Picture>("").size(), 1u);
}

TEST_F(Frame, NativeLanguageSelectsColumns)
{
    addCategory("ru", "Животные", true, false, std::nullopt);
    addCategory("en", std::nullopt, true, false, "Animals");
    addWord("Hund", {"ru", "en"}, "собака");
    auto categories = [&] {
        return valueOf(repository.getCategories({}));
    };
    ASSERT_EQ(categories().size(), 1u);
    EXPECT_EQ(*categories().front().id, "ru");
    setSetting("native_language", "ENG");
    ASSERT_EQ(categories().size(), 1u);
    EXPECT_EQ(*categories().front().id, "en");
    EXPECT_EQ(valueOf(repository.countWordsWithStatuses({WordStatus::NEW})), 0); // the word has no English translation
    setSetting("native_language", "");
    EXPECT_TRUE(categories().empty());
}

// A connection whose COMMIT fails, to show that the failure reaches the caller.
class FailingCommitDb final : public SQLiteBase {
public:
    int64_t execute(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt) override
    {
        if (sql == "COMMIT TRANSACTION" && failCommit)
            return 0;
        if (sql == "BEGIN TRANSACTION" && failBegin)
            return 0;
        return SQLiteBase::execute(sql, parameters);
    }
    bool failCommit = false;
    bool failBegin = false;
};

TEST(Transaction, FailuresReachTheCaller)
{
    FailingCommitDb db;
    ASSERT_TRUE(db.open(":memory:"));
    db.execute("CREATE TABLE t (v INTEGER)");
    auto countRows = [&] { return rowInt(db.query("SELECT COUNT(*) AS n FROM t").front(), "n").value_or(-1); };

    runTransaction(db, [&] { db.execute("INSERT INTO t VALUES (1)"); });
    EXPECT_EQ(countRows(), 1);

    try {
        runTransaction(db, [&] {
            db.execute("INSERT INTO t VALUES (2)");
            throw rx::Error("body failed");
        });
        ADD_FAILURE() << "no error";
    } catch (const rx::Error& e) {
        EXPECT_EQ(e.message(), "body failed");
    }
    EXPECT_EQ(countRows(), 1);

    db.failCommit = true;
    try {
        runTransaction(db, [&] { db.execute("INSERT INTO t VALUES (3)"); });
        ADD_FAILURE() << "no error";
    } catch (const rx::Error& e) {
        EXPECT_EQ(e.message(), "could not commit transaction");
    }
    EXPECT_EQ(countRows(), 1);

    db.failCommit = false;
    db.failBegin = true;
    try {
        runTransaction(db, [] {});
        ADD_FAILURE() << "no error";
    } catch (const rx::Error& e) {
        EXPECT_EQ(e.message(), "could not start transaction");
    }
    db.failBegin = false;

    // A failing statement inside the body rolls the whole unit back.
    try {
        runTransaction(db, [&] {
            executeOrThrow(db, "INSERT INTO t VALUES (4)");
            executeOrThrow(db, "INSERT INTO missing VALUES (5)");
        });
        ADD_FAILURE() << "no error";
    } catch (const rx::Error& e) {
        EXPECT_EQ(e.message(), "database error");
    }
    EXPECT_EQ(countRows(), 1);
}
