/*
 * Tests SQLiteBase, the connection wrapper. execute returns the rowid for text beginning with
 * INSERT and the change count otherwise (1 when nothing changed), and returns 0 with a log line on
 * failure. query and cursor give rows as maps from column name to value, with NULL and invalid
 * text left out, while checkedQuery and executeWithChanges report more. Further tests cover
 * binding of each value kind, transactions and how they end, locking between threads, statement
 * reuse, sqlLiteral and damaged files. The fixture gives each test its own connection on a new
 * file holding table t.
 */
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "tests/persistence/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using platform::LogCapture;

namespace {

class SQLiteBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.open(dir.file("test.db")));
        // One column per storage class, plus a UNIQUE name used to force conflicts. A successful
        // CREATE returns 1.
        ASSERT_EQ(db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER, r REAL, b BLOB)"), 1);
    }

    TempDir dir;
    SQLiteBase db;
};

} // namespace

TEST_F(SQLiteBaseTest, ExecuteResultsFollowTheStatementKind)
{
    // First row: its rowid is 1.
    EXPECT_EQ(db.execute("insert into t (name) values ('a')"), 1);
    // The rowid, 2, is returned rather than the one row changed.
    EXPECT_EQ(db.execute("INSERT INTO t (name) VALUES ('b')"), 2);
    // A leading blank hides the INSERT from the result rule.
    EXPECT_EQ(db.execute(" INSERT INTO t (name) VALUES ('c')"), 1);
    // Five rows with n = 7, counted by the update and delete below.
    for (int i = 0; i < 5; ++i)
        db.execute("INSERT INTO t (n) VALUES (7)");
    EXPECT_EQ(db.execute("UPDATE t SET r = 1 WHERE n = 7"), 5);
    // No row matches, yet the result is 1, so execute alone cannot tell one change from none.
    EXPECT_EQ(db.execute("UPDATE t SET r = 1 WHERE n = 99"), 1);
    EXPECT_EQ(db.execute("delete from t where n = 7"), 5);
    EXPECT_EQ(db.execute("DELETE FROM t WHERE n = 99"), 1);
    // DDL succeeds with 1.
    EXPECT_EQ(db.execute("CREATE INDEX tn ON t (n)"), 1);
}

TEST_F(SQLiteBaseTest, InsertOrIgnoreThatInsertsNothingKeepsThePreviousRowidButReportsNoChange)
{
    EXPECT_EQ(db.execute("INSERT INTO t (name) VALUES ('a')"), 1);
    EXPECT_EQ(db.execute("INSERT INTO t (name) VALUES ('b')"), 2);
    // The name 'a' exists, so nothing is inserted, yet the result is the last rowid, 2.
    EXPECT_EQ(db.execute("INSERT OR IGNORE INTO t (name) VALUES ('a')"), 2);
    // executeWithChanges adds the change count, which tells the ignored insert (0) from a real
    // one.
    auto outcome = db.executeWithChanges("INSERT OR IGNORE INTO t (name) VALUES ('a')");
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.changes, 0);
    // 'z' is new: rowid 3 and one change.
    outcome = db.executeWithChanges("INSERT OR IGNORE INTO t (name) VALUES ('z')");
    EXPECT_EQ(outcome.result, 3);
    EXPECT_EQ(outcome.changes, 1);
}

TEST_F(SQLiteBaseTest, FailuresAreLoggedAndGiveZeroOrNoRows)
{
    db.execute("INSERT INTO t (name) VALUES ('row')");
    LogCapture log;
    // A statement that yields a row counts as a failure for execute: 0 and a "failed to execute"
    // log line.
    EXPECT_EQ(db.execute("SELECT * FROM t"), 0);
    EXPECT_TRUE(log.contains("SQLiteDB - failed to execute SQL: SELECT * FROM t, Error: "));

    log.clear();
    // A prepare failure logs the SQL with SQLite's own message. query gives no rows for the same
    // text.
    EXPECT_EQ(db.execute("SELEC nonsense"), 0);
    EXPECT_TRUE(log.contains("SQLiteDB - failed to prepare SQL: SELEC nonsense, Error: near \"SELEC\": syntax error"));
    EXPECT_TRUE(db.query("SELEC nonsense").empty());

    log.clear();
    // Two values for three placeholders: nothing is bound or run. The log line lists the SQL and
    // the parameters.
    SQLParams two { SQLValue(std::string("x")), SQLValue(int64_t(1)) };
    EXPECT_EQ(db.execute("INSERT INTO t (name, n, r) VALUES (?, ?, ?)", two), 0);
    EXPECT_TRUE(db.query("SELECT * FROM t WHERE name = ? AND n = ? AND r = ?", two).empty());
    // One log line from execute and one from query.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "SQLiteDB - failed to bind parameters, counts did not match. SQL: INSERT INTO t (name, n, r) VALUES (?, ?, ?), Parameters: [\"x\", 1]");

    log.clear();
    // An explicit id is returned as the rowid. Repeating it breaks the primary key, so the result
    // is 0 and SQLite's constraint text is logged.
    EXPECT_EQ(db.execute("INSERT INTO t (id) VALUES (10)"), 10);
    EXPECT_EQ(db.execute("INSERT INTO t (id) VALUES (10)"), 0);
    EXPECT_TRUE(log.contains("UNIQUE constraint failed: t.id"));
}

TEST_F(SQLiteBaseTest, BlankOrCommentOnlyTextRunsNothingAndLogsNothing)
{
    LogCapture log;
    // Text that prepares to no statement returns 0 and is not treated as an error.
    EXPECT_EQ(db.execute("   "), 0);
    EXPECT_EQ(db.execute("-- just a comment"), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SQLiteBaseTest, BindsEachValueKindAndReadsItBackByStorageClass)
{
    // Larger than 32 bits, to check full 64-bit binding and reading.
    const int64_t big = 5'000'000'000;
    // Text with an embedded NUL, a bool, a double and a blob containing a zero byte.
    SQLParams params { SQLValue(std::string("a\0b", 3)), SQLValue(true), SQLValue(2.5), SQLValue(Blob { 1, 2, 0, 3 }) };
    ASSERT_EQ(db.execute("INSERT INTO t (name, n, r, b) VALUES (?, ?, ?, ?)", params), 1);
    // NULL, a 64-bit integer, an int bound into the REAL column, and an empty blob.
    ASSERT_EQ(db.execute("INSERT INTO t (name, n, r, b) VALUES (?, ?, ?, ?)",
                  SQLParams { kSQLNull, SQLValue(big), SQLValue(int(-3)), SQLValue(Blob {}) }),
        2);
    ASSERT_EQ(db.execute("INSERT INTO t (n) VALUES (?)", SQLParams { SQLValue(int(7)) }), 3);

    auto rows = db.query("SELECT name, n, r, b FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    // The text keeps its embedded NUL: the byte length is bound, not a C string.
    EXPECT_EQ(*rowText(rows[0], "name"), std::string("a\0b", 3));
    // The bool is stored and read back as the integer 1.
    EXPECT_EQ(rowInt(rows[0], "n"), 1);
    EXPECT_EQ(rowDouble(rows[0], "r"), 2.5);
    EXPECT_EQ(*rowBlob(rows[0], "b"), (Blob { 1, 2, 0, 3 }));

    EXPECT_EQ(rows[1].count("name"), 0u); // NULL leaves the key out
    EXPECT_EQ(rowInt(rows[1], "n"), big);
    EXPECT_EQ(rowDouble(rows[1], "r"), -3.0); // REAL affinity
    // An empty blob reads back as an empty blob, not as a missing value.
    ASSERT_NE(rowBlob(rows[1], "b"), nullptr);
    EXPECT_TRUE(rowBlob(rows[1], "b")->empty());
    EXPECT_EQ(rowInt(rows[2], "n"), 7);
}

TEST_F(SQLiteBaseTest, RowsFollowColumnOrderForDuplicateNamesAndSkipInvalidText)
{
    // With duplicate names the later column wins: its NULL removes the earlier 1, and in the next
    // query 2 replaces the NULL. Keys keep their case ("B").
    auto rows = db.query("SELECT 1 AS a, NULL AS a");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].count("a"), 0u);
    rows = db.query("SELECT NULL AS a, 2 AS a, 'x' AS B");
    EXPECT_EQ(rowInt(rows[0], "a"), 2);
    EXPECT_EQ(*rowText(rows[0], "B"), "x");
    // The bytes C3 28 are not valid UTF-8, so that cell is left out and only "good" remains.
    rows = db.query("SELECT CAST(x'C328' AS TEXT) AS bad, 'ok' AS good");
    EXPECT_EQ(rows[0].count("bad"), 0u);
    EXPECT_EQ(rows[0].size(), 1u);
    // One column may yield different kinds in different rows.
    rows = db.query("SELECT 1 AS v UNION ALL SELECT 'one' UNION ALL SELECT 1.5");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rowInt(rows[0], "v"));
    EXPECT_TRUE(rowText(rows[1], "v"));
    EXPECT_TRUE(rowDouble(rows[2], "v"));
}

// Text cells are read only when they are well-formed UTF-8; anything else reads as a missing value.
TEST_F(SQLiteBaseTest, TextCellsMustBeWellFormedUtf8)
{
    struct Case {
        const char* hex;
        bool kept;
    };
    // Each case is hex bytes cast to TEXT and whether the cell survives validation.
    const Case cases[] = {
        { "C3A4", true },           // two bytes
        { "F09F9880", true },       // four bytes
        { "C080", false },          // overlong form of NUL
        { "E08080", false },        // overlong three-byte form
        { "EDA080", false },        // a surrogate
        { "F4908080", false },      // above the last code point
        { "61E282", false },        // cut short at the end
        { "80", false },            // a lone continuation byte
    };
    for (const auto& c : cases) {
        auto rows = db.query(std::string("SELECT CAST(x'") + c.hex + "' AS TEXT) AS v");
        ASSERT_EQ(rows.size(), 1u) << c.hex;
        EXPECT_EQ(rowText(rows[0], "v") != nullptr, c.kept) << c.hex;
    }
}

TEST_F(SQLiteBaseTest, UserVersionReadsThePragma)
{
    // A new file has user_version 0.
    EXPECT_EQ(db.userVersion(), 0);
    db.execute("PRAGMA user_version=115");
    EXPECT_EQ(db.userVersion(), 115);
}

TEST_F(SQLiteBaseTest, TransactionCommitsOrRollsBack)
{
    // committed() is true only when the body returns Commit and COMMIT succeeds.
    EXPECT_TRUE(db.transaction([&] {
        db.execute("INSERT INTO t (name) VALUES ('kept')");
        return TransactionBody::Commit;
    }).committed());
    EXPECT_FALSE(db.transaction([&] {
        db.execute("INSERT INTO t (name) VALUES ('asked')");
        return TransactionBody::RollBack;
    }).committed());
    // An exception from the body does not leave transaction: it rolls back and reports failure.
    // Only 'kept' remains.
    TransactionOutcome thrown;
    EXPECT_NO_THROW(thrown = db.transaction([&]() -> TransactionBody {
        db.execute("INSERT INTO t (name) VALUES ('thrown')");
        throw std::runtime_error("boom");
    }));
    EXPECT_TRUE(thrown.failed());
    auto rows = db.query("SELECT name FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(*rowText(rows[0], "name"), "kept");
}

TEST_F(SQLiteBaseTest, TransactionReportsHowItEnded)
{
    using Result = TransactionOutcome::Result;
    // A deferred foreign key lets every statement pass and makes COMMIT refuse.
    db.execute("PRAGMA foreign_keys = ON");
    db.execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    db.execute("CREATE TABLE child (parent_id INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED)");
    struct Case {
        const char* name;
        std::function<TransactionBody()> body;
        // When openFirst is set, the transaction's BEGIN runs inside an open transaction and
        // fails; the ROLLBACK after the call discards the outer one.
        bool openFirst; // a transaction already open makes BEGIN fail
        Result expected;
        bool hasError;
        bool failed;
    };
    // Expected results: Commit commits; RollBack is RolledBackByBody and not a failure; a throw is
    // RolledBackByBody with the error kept; a failing BEGIN is BeginFailed; the unmatched deferred
    // key makes COMMIT fail.
    const std::vector<Case> cases = {
        {"committed", [&] { db.execute("INSERT INTO t (name) VALUES ('kept')"); return TransactionBody::Commit; }, false,
         Result::Committed, false, false},
        {"asked", [&] { db.execute("INSERT INTO t (name) VALUES ('asked')"); return TransactionBody::RollBack; }, false,
         Result::RolledBackByBody, false, false},
        {"thrown", [&]() -> TransactionBody { db.execute("INSERT INTO t (name) VALUES ('thrown')"); throw std::runtime_error("boom"); },
         false, Result::RolledBackByBody, true, true},
        {"begin", [&] { db.execute("INSERT INTO t (name) VALUES ('never')"); return TransactionBody::Commit; }, true,
         Result::BeginFailed, false, true},
        {"commit",
         [&] {
             db.execute("INSERT INTO t (name) VALUES ('dangling')");
             db.execute("INSERT INTO child VALUES (7)");
             return TransactionBody::Commit;
         },
         false, Result::CommitFailed, false, true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        if (c.openFirst)
            db.execute("BEGIN TRANSACTION");
        auto outcome = db.transaction(c.body);
        if (c.openFirst)
            db.execute("ROLLBACK TRANSACTION");
        EXPECT_EQ(outcome.result, c.expected) << c.name;
        EXPECT_EQ(outcome.committed(), c.expected == Result::Committed) << c.name;
        EXPECT_EQ(outcome.error != nullptr, c.hasError) << c.name;
        EXPECT_EQ(outcome.failed(), c.failed) << c.name;
        EXPECT_EQ(db.userVersion(), 0) << c.name; // the connection is usable again, outside any transaction
        // Only a failed BEGIN or COMMIT writes a "failed to" line. Body rollbacks and throws do
        // not.
        EXPECT_EQ(c.expected == Result::BeginFailed || c.expected == Result::CommitFailed, log.contains("SQLiteDB - failed to")) << c.name;
    }
    // Only the committed row survives, and the empty child table shows the failed COMMIT left
    // nothing behind.
    auto rows = db.query("SELECT name FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(*rowText(rows[0], "name"), "kept");
    EXPECT_TRUE(db.query("SELECT * FROM child").empty());
}

TEST_F(SQLiteBaseTest, TransactionTheDatabaseRolledBackStopsTheBodyAtOnce)
{
    using Result = TransactionOutcome::Result;
    db.execute("INSERT INTO t (name) VALUES ('before')");
    // Little room and a tiny cache: a large transaction runs out of pages while spilling, and SQLite
    // then rolls the whole transaction back by itself.
    db.execute("CREATE INDEX t_b ON t (b)");
    // The file may grow only 20 pages beyond its current size, and a 5-page cache forces pages to
    // spill while the transaction is still open.
    auto pages = rowInt(db.query("PRAGMA page_count").front(), "page_count").value_or(0);
    db.query("PRAGMA max_page_count = " + std::to_string(pages + 20));
    db.execute("PRAGMA cache_size = 5");
    LogCapture log;
    // Counts SQLiteError exceptions. The third is rethrown so the body ends.
    int raised = 0;
    auto outcome = db.transaction([&] {
        for (int i = 0; i < 5000; ++i) {
            try {
                // After the first error the body switches to small inserts. These still raise,
                // because the database has already ended the transaction.
                db.execute(raised ? "INSERT INTO t (name) VALUES ('outside')" : "INSERT INTO t (b) VALUES (randomblob(200))");
            } catch (const SQLiteError&) {
                // A body that swallows the error and goes on: its later statements raise without running.
                if (++raised == 3)
                    throw;
            }
        }
        return TransactionBody::Commit;
    });
    // If fewer than three errors occurred, the page limit was never reached and the test cannot
    // say anything.
    ASSERT_EQ(raised, 3) << "the disk never filled";
    EXPECT_EQ(outcome.result, Result::RolledBackByDatabase);
    ASSERT_TRUE(outcome.error);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const SQLiteError& error) {
        EXPECT_STREQ(error.what(), "transaction rolled back by the database");
    }
    // No complaint about a missing transaction is logged, so no ROLLBACK was sent after the
    // database had ended it.
    EXPECT_FALSE(log.contains("no transaction is active"));
    auto rows = db.query("SELECT name FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(*rowText(rows[0], "name"), "before");
    // The connection goes on working outside a transaction.
    db.query("PRAGMA max_page_count = 1000000");
    // The rolled-back rows are gone, so the next rowid is 2, right after 'before'.
    EXPECT_EQ(db.execute("INSERT INTO t (name) VALUES ('after')"), 2);
}

TEST_F(SQLiteBaseTest, OtherThreadsWaitForAnOpenTransactionInsteadOfJoiningIt)
{
    std::atomic<bool> inside { false };
    std::atomic<bool> done { false };
    std::thread writer;
    // The body holds the connection's lock for the whole transaction, so the writer's execute
    // waits until transaction returns.
    const auto outcome = db.transaction([&] {
        db.execute("INSERT INTO t (name) VALUES ('in-transaction')");
        writer = std::thread([&] {
            inside = true;
            db.execute("INSERT INTO t (name) VALUES ('other-thread')");
            done = true;
        });
        // Wait until the writer thread has started before checking that it is blocked.
        while (!inside)
            std::this_thread::yield();
        // Give the writer every chance to run its statement; it must block on the lock.
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        EXPECT_FALSE(done); // it waits for the transaction's end
        return TransactionBody::RollBack; // only our statement may vanish
    });
    // Joined only after the transaction ends, since the writer cannot finish before then.
    writer.join();
    EXPECT_EQ(outcome.result, TransactionOutcome::Result::RolledBackByBody);
    auto rows = db.query("SELECT name FROM t");
    ASSERT_EQ(rows.size(), 1u);
    // Our insert was rolled back and the writer's ran afterwards, outside the transaction.
    EXPECT_EQ(*rowText(rows[0], "name"), "other-thread");
}

TEST_F(SQLiteBaseTest, CloseRefusesWhileACursorIsUnfinishedAndAReleasedCursorFinalizes)
{
    db.execute("INSERT INTO t (name) VALUES ('a')");
    db.execute("INSERT INTO t (name) VALUES ('b')");
    {
        // The cursor stays mid-read, with its statement unfinished, until the end of this block.
        auto cursor = db.cursor("SELECT * FROM t");
        ASSERT_TRUE(cursor->next());
        LogCapture log;
        EXPECT_FALSE(db.close());
        EXPECT_TRUE(db.isOpen());
        EXPECT_TRUE(log.contains("SQLiteDB - failed to close DB"));
    }
    // The cursor's destruction finalized its statement, so close now succeeds.
    EXPECT_TRUE(db.close());
    EXPECT_FALSE(db.isOpen());
}

TEST(SQLiteBase, OpenInAMissingFolderFailsAndLaterStatementsGiveZero)
{
    SQLiteBase db;
    LogCapture log;
    // Opening fails in a folder that does not exist. Later statements fail to prepare and return
    // 0, and userVersion reads 0.
    EXPECT_FALSE(db.open("/nonexistent-folder-lexafy/x.db"));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(log.lines().front(), "SQLiteDB - failed to open DB!");
    EXPECT_EQ(db.execute("CREATE TABLE x (a)"), 0);
    EXPECT_TRUE(log.contains("SQLiteDB - failed to prepare SQL: CREATE TABLE x (a), Error: "));
    EXPECT_EQ(db.userVersion(), 0);
}

TEST(SQLiteBase, CursorStopsAfterTheLastRow)
{
    TempDir dir;
    SQLiteBase db;
    ASSERT_TRUE(db.open(dir.file("c.db")));
    auto cursor = db.cursor("SELECT 1 AS one");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->columnCount(), 1);
    EXPECT_EQ(cursor->columnNames(), std::vector<std::string> { "one" });
    // After the last row next stays false. A cursor on SQL that cannot be prepared exists but
    // yields no rows.
    EXPECT_FALSE(cursor->next());
    EXPECT_FALSE(cursor->next());
    EXPECT_FALSE(db.cursor("nonsense")->next());
}

TEST_F(SQLiteBaseTest, ARepeatedStatementFollowsSchemaChangesAndFreshBindings)
{
    db.execute("INSERT INTO t (name, n) VALUES ('a', 1)");
    const std::string select = "SELECT * FROM t WHERE n = ?";
    // r and b are NULL, so they are left out of the row.
    EXPECT_EQ(db.query(select, SQLParams { int64_t(1) }).at(0).size(), 3u); // id, name, n
    // After the ALTER the same SQL returns the new column, so a reused statement follows the
    // changed schema.
    db.execute("ALTER TABLE t ADD COLUMN extra TEXT DEFAULT 'x'");
    auto rows = db.query(select, SQLParams { int64_t(1) });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(*rowText(rows[0], "extra"), "x");
    // The new binding, 2, replaces the old one and matches no row.
    EXPECT_TRUE(db.query(select, SQLParams { int64_t(2) }).empty());
    // A cursor left half-read hands its statement back; the next user starts from the first row.
    db.execute("INSERT INTO t (name, n) VALUES ('b', 1)");
    {
        auto cursor = db.cursor("SELECT name FROM t WHERE n = ? ORDER BY id", SQLParams { int64_t(1) });
        ASSERT_TRUE(cursor->next());
    }
    // The cursor was dropped after one row, yet the same SQL starts again at the first row and
    // returns both rows, 'a' first.
    auto again = db.query("SELECT name FROM t WHERE n = ? ORDER BY id", SQLParams { int64_t(1) });
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(*rowText(again[0], "name"), "a");
    EXPECT_TRUE(db.close());
}

TEST_F(SQLiteBaseTest, LiteralsReadBackAsTheSameValue)
{
    const SQLValue values[] = {
        SQLValue(std::string("it's a 'quote'")),
        SQLValue(std::string("x' OR '1'='1")),
        SQLValue(int64_t(-5'000'000'000)),
        SQLValue(2.5),
        SQLValue(Blob { 0, 255, 16 }),
    };
    for (const auto& value : values) {
        // Each literal is parsed by SQLite and must come back as the same value and kind. NULL
        // gives "NULL" and true gives "1".
        auto rows = db.query("SELECT " + sqlLiteral(value) + " AS v");
        ASSERT_EQ(rows.size(), 1u) << sqlLiteral(value);
        EXPECT_EQ(rows[0].at("v"), value) << sqlLiteral(value);
    }
    EXPECT_EQ(sqlLiteral(kSQLNull), "NULL");
    EXPECT_EQ(sqlLiteral(SQLValue(true)), "1");
}

TEST(SQLiteBase, ADamagedFileIsAnErrorTheCallerSeesNeverAnEmptyResult)
{
    TempDir dir;
    const auto path = dir.path() / "damaged.db";
    {
        SQLiteBase db;
        ASSERT_TRUE(db.open(path.string()));
        db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)");
        // 400 rows of 40-character text, about 16,000 bytes, so the file spans more than three
        // 4096-byte pages.
        db.execute("INSERT INTO t (name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) SELECT printf('%040d', i) FROM n");
        ASSERT_TRUE(db.close());
    }
    std::string pageDamaged = readFile(path);
    // The file must reach past page 2 so that overwriting that page leaves a complete file.
    ASSERT_GT(pageDamaged.size(), 3 * 4096u);
    for (size_t i = 4096; i < 2 * 4096; ++i) // page 2: the table's root
        pageDamaged[i] = '\x5a';

    struct Statement {
        const char* name;
        std::function<void(SQLiteBase&)> run;
    };
    const Statement statements[] = {
        { "query", [](SQLiteBase& db) { db.query("SELECT COUNT(*) AS n FROM t"); } },
        { "execute", [](SQLiteBase& db) { db.execute("UPDATE t SET name = 'b'"); } },
        { "executeWithChanges", [](SQLiteBase& db) { db.executeWithChanges("DELETE FROM t WHERE id > 3"); } },
        { "cursor", [](SQLiteBase& db) { while (db.cursor("SELECT name FROM t")->next()) { } } },
    };
    struct File {
        const char* name;
        std::string bytes;
    };
    // A file with one damaged page, and 8192 bytes that are not a database at all.
    const File files[] = { { "damaged page", pageDamaged }, { "not a database", std::string(8192, 'x') } };
    for (const auto& file : files) {
        for (const auto& statement : statements) {
            SCOPED_TRACE(std::string(file.name) + " / " + statement.name);
            // The file is rewritten for every case, so nothing left by an earlier case affects the
            // next.
            writeFile(path, file.bytes);
            SQLiteBase db;
            // Opening still succeeds; the damage shows up at the first statement.
            ASSERT_TRUE(db.open(path.string()));
            platform::LogCapture log;
            // Each kind of call throws SQLiteDamagedError instead of returning 0 or no rows.
            // checkedQuery instead reports Damaged with a message.
            EXPECT_THROW(statement.run(db), SQLiteDamagedError);
            auto checked = db.checkedQuery("SELECT COUNT(*) AS n FROM t");
            EXPECT_EQ(checked.failure, SQLiteBase::Failure::Damaged);
            EXPECT_TRUE(checked.rows.empty());
            EXPECT_FALSE(checked.message.empty());
            ASSERT_TRUE(db.close());
            // The bytes are unchanged, so none of the calls wrote to the damaged file.
            EXPECT_EQ(readFile(path), file.bytes);
        }
    }
}

TEST_F(SQLiteBaseTest, CheckedQueryTellsNoRowsFromFailure)
{
    // An empty table gives ok() with no rows. A failing query gives Failure::Other with SQLite's
    // message.
    auto none = db.checkedQuery("SELECT * FROM t");
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.rows.empty());
    LogCapture log;
    auto failed = db.checkedQuery("SELECT * FROM missing");
    EXPECT_EQ(failed.failure, SQLiteBase::Failure::Other);
    EXPECT_NE(failed.message.find("no such table"), std::string::npos) << failed.message;
}
