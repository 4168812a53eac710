/*
 * Checks the repository's low-level helpers: queryCount, the paged and plain row selects, how the
 * native language setting picks name and translation columns, and how the transaction wrapper
 * reports each kind of failure. FailingCommitDb is a SQLiteBase whose BEGIN or COMMIT can be made
 * to fail on demand. With it, the transaction test drives each outcome on an in-memory database.
 */
#include "RepositoryFixture.h"

#include "persistence/Picture.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/RowSelect.h"
#include "persistence/repository/Transaction.h"

using Frame = RepositoryTest;

TEST_F(Frame, QueryCountReadsTheFirstIntegerOnly)
{
    // queryCount reads an integer from the first row; a text value, no row, or a statement that
    // fails all give 0, so 0 alone does not tell these apart.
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
    // A where clause with a limit of 1 returns just that word; an empty where clause selects every
    // row.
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
    // Under the default language only the category with a Russian name is listed.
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
        // Matches the exact statement text the transaction code sends; returning 0 is what that
        // code takes as failure, while every other statement goes to the real connection.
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
    // -1 stands for a count that could not be read.
    auto countRows = [&] { return rowInt(db.query("SELECT COUNT(*) AS n FROM t").front(), "n").value_or(-1); };
    auto insert = [&](int v) {
        return db.transaction([&] {
            db.execute("INSERT INTO t VALUES (" + std::to_string(v) + ")");
            return TransactionBody::Commit;
        });
    };
    // Returns the message of an rx::Error thrown by run, or "no error".
    auto errorOf = [](const std::function<void()>& run) -> std::string {
        try {
            run();
        } catch (const rx::Error& e) {
            return e.message();
        }
        return "no error";
    };

    EXPECT_TRUE(throwIfFailed(insert(1)).committed());
    EXPECT_EQ(countRows(), 1);

    // A rollback the body asks for is no failure.
    const auto asked = throwIfFailed(db.transaction([&] {
        db.execute("INSERT INTO t VALUES (2)");
        return TransactionBody::RollBack;
    }));
    EXPECT_EQ(asked.result, TransactionOutcome::Result::RolledBackByBody);
    EXPECT_EQ(countRows(), 1);

    EXPECT_EQ(errorOf([&] {
        throwIfFailed(db.transaction([&]() -> TransactionBody {
            db.execute("INSERT INTO t VALUES (2)");
            throw rx::Error("body failed");
        }));
    }), "body failed");
    EXPECT_EQ(countRows(), 1);

    db.failCommit = true;
    // A failed COMMIT is an error, and the row stays out.
    EXPECT_EQ(errorOf([&] { throwIfFailed(insert(3)); }), "could not commit transaction");
    EXPECT_EQ(countRows(), 1);

    db.failCommit = false;
    db.failBegin = true;
    EXPECT_EQ(errorOf([&] { throwIfFailed(insert(3)); }), "could not start transaction");
    db.failBegin = false;

    // A failing statement inside the body rolls the whole unit back.
    EXPECT_EQ(errorOf([&] {
        throwIfFailed(db.transaction([&] {
            // executeOrThrow turns the failing insert into "database error", and row 4, inserted
            // before it, is undone with it.
            executeOrThrow(db, "INSERT INTO t VALUES (4)");
            executeOrThrow(db, "INSERT INTO missing VALUES (5)");
            return TransactionBody::Commit;
        }));
    }), "database error");
    EXPECT_EQ(countRows(), 1);
}
