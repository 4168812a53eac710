#pragma once

#include "persistence/SQLValue.h"
#include "persistence/SQLiteCursor.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The error a statement raises inside a transaction the database has already ended on its own.
class SQLiteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a reader compares to tell whether the database content may have changed since an earlier
// read: the opening of the connection, the rows it changed, and the file's data version (changed by
// any connection's commit).
struct DatabaseContentVersion {
    uint64_t opening { 0 };
    int64_t changes { 0 };
    uint32_t dataVersion { 0 };
    bool operator==(const DatabaseContentVersion&) const = default;
};

// What the body of a transaction asks for when it returns.
enum class TransactionBody {
    Commit,
    RollBack,
};

// How a transaction ended.
struct TransactionOutcome {
    enum class Result {
        Committed,
        RolledBackByBody,     // the body asked for it or threw (`error` holds what it threw)
        BeginFailed,          // nothing ran
        CommitFailed,         // COMMIT refused; the unit was rolled back
        RolledBackByDatabase, // SQLite ended the transaction itself (a full disk, an I/O error)
    };
    Result result { Result::BeginFailed };
    std::exception_ptr error; // what the body threw, if it threw
    // The content version right after BEGIN and right after COMMIT, both read while the connection
    // is held: nothing but the body changed the content between them. Set on a commit only.
    std::optional<DatabaseContentVersion> versionBefore;
    std::optional<DatabaseContentVersion> versionAfter;

    bool committed() const { return result == Result::Committed; }
    // Anything but a commit or the rollback the body asked for by its result.
    bool failed() const { return result != Result::Committed && (result != Result::RolledBackByBody || error); }
};

// A statement found the file damaged or not a database at all (SQLite's corruption and
// not-a-database results). Raised by every statement call instead of its empty result, so a damaged
// file never reads as "no rows" or "0 words". The message is SQLite's own.
class SQLiteDamagedError : public SQLiteError {
public:
    using SQLiteError::SQLiteError;
};

// One SQLite connection with the lock that serializes its statements.
//
// Compiled statements are kept in a small cache keyed by their SQL text and reset after use, so a
// statement that runs often is compiled once per connection; the cache is emptied on close.
//
// Every statement is compiled, bound and (for `execute`) stepped under the connection's lock, so
// statements from all threads run one at a time and the last-insert rowid and change count read
// after a step belong to that statement. The rows of a cursor are stepped on the caller's thread
// outside the lock. A transaction holds the lock from BEGIN to COMMIT/ROLLBACK: statements of other
// threads wait for it instead of joining it. The lock is recursive, so the body of a transaction
// runs its statements on the same thread without waiting for itself.
//
// Failures are written to the system log and come back as 0, an empty result or a cursor without
// statement, with two exceptions: a damaged file (corruption or not-a-database, met while compiling
// or stepping) raises SQLiteDamagedError after the same log line; and inside a transaction that SQLite ended by itself (SQLITE_FULL, an
// I/O error) the statement that notices it, and every later one of that body, raises SQLiteError, so
// that the body stops at once and nothing it would still run lands outside the transaction.
// `checkedQuery` reports every failure as a value.
//
// Every connection waits up to its busy timeout for a lock another connection holds before a
// statement fails as busy.
//
// `shared()` is the application's connection; the package reader of the import makes private ones.
// Every connection gets the system's own SQL functions (regexp, lower, upper, like) when opened.
class SQLiteBase {
public:
    static constexpr const char* kQueueLabel = "SQLITE_LEXAFY";

    SQLiteBase();
    virtual ~SQLiteBase();
    SQLiteBase(const SQLiteBase&) = delete;
    SQLiteBase& operator=(const SQLiteBase&) = delete;

    static SQLiteBase& shared();

    // Opens (creating when missing) the file at `path`; closes a previous connection first.
    bool open(const std::string& path);
    // Opens without creating the file, read-only or read-write. Used to examine files before they
    // replace the live database.
    enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };
    bool open(const std::string& path, OpenMode mode);
    // Closes the connection. Returns false (and keeps the connection open) when SQLite refuses to
    // close, for instance because a statement is still unfinished; true when nothing is open.
    bool close();
    bool isOpen() const;

    // Runs one statement. INSERT: the new rowid (0 when an insert-or-ignore inserted nothing);
    // DELETE/UPDATE: the changed rows, at least 1; anything else 1; 0 on failure (and for a
    // statement that yields rows).
    virtual int64_t execute(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt);
    // All rows of a query; empty when the statement fails.
    virtual std::vector<Row> query(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt);
    // A cursor over the statement's rows; without statement when preparation failed.
    virtual std::unique_ptr<SQLiteCursor> cursor(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt);
    // Runs `body` between BEGIN and COMMIT under the connection's lock; the body's result says
    // whether its changes are committed or rolled back. An exception from the body rolls back and is
    // kept in the outcome. Nothing is raised: a failed BEGIN or COMMIT, too, comes back as the outcome.
    [[nodiscard]] TransactionOutcome transaction(const std::function<TransactionBody()>& body);
    virtual int64_t userVersion();

    // `execute` together with the number of rows the statement changed, read in the same locked
    // step. Lets an insert-or-ignore tell "inserted row N" from "inserted nothing".
    struct Outcome {
        int64_t result { 0 };
        int64_t changes { 0 };
        bool ok { false }; // compiled, bound and stepped to its end
    };
    Outcome executeWithChanges(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt);

    // Runs `body` on the calling thread, holding the connection, once no statement of the connection
    // is unfinished (no cursor that another thread still steps). SQLite refuses to detach a file,
    // or to drop a table, while any statement of the connection still reads: it keeps every file's
    // read transaction until the last of them ends. Meanwhile the connection is held in turns, so
    // that no new statement starts while the unfinished ones end, and let go between turns, so that
    // a reader that needs the connection to finish its cursor gets it. `keepWaiting` is asked before
    // each wait; false (and `body` not run) when it said no or nothing is open. Waits on the calling
    // thread: never the main one.
    bool runAlone(const std::function<void()>& body, const std::function<bool()>& keepWaiting);

    // Runs `body` on the calling thread holding the connection when no other thread holds it at
    // this moment (a long transaction, a statement under way); false, and `body` not run, when one
    // does. For the main thread, which must never wait for the connection.
    bool runIfFree(const std::function<void()>& body);

    // A query whose failure the caller must tell from "no rows": the rows, or why there are none.
    enum class Failure { None, Busy, Damaged, Other };
    struct QueryResult {
        std::vector<Row> rows;
        Failure failure { Failure::None };
        std::string message; // SQLite's reason when it failed
        bool ok() const { return failure == Failure::None; }
    };
    QueryResult checkedQuery(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt);

    // How long a statement waits for a lock held by another connection (this process or another);
    // kept across open() calls.
    static constexpr int kDefaultBusyTimeoutMilliseconds = 2000;
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMilliseconds; }

    // Tells whether the content may have changed since an earlier call: a value differs after
    // another open(), after any change made through this connection (one rolled back later too) and
    // after a commit by another connection to the file. Nothing while closed. Lets readers keep a
    // costly result while the content stays the same.
    using ContentVersion = DatabaseContentVersion;
    std::optional<ContentVersion> contentVersion();

    // Raw handle for the SQL functions and tests; nullptr when closed.
    sqlite3* handle() const { return m_db; }

protected:
    // Called with the lock held.
    virtual sqlite3_stmt* prepare(const std::string& sql, const std::optional<SQLParams>& parameters);
    virtual int64_t step(sqlite3_stmt* statement, const std::string& sql);

private:
    int64_t stepCounting(sqlite3_stmt* statement, const std::string& sql, int64_t* changes);
    // Inside a transaction: raises when SQLite has ended it on its own (see the class comment).
    void checkTransactionAlive();
    struct StatementCache;
    sqlite3_stmt* compile(const std::string& sql, int* rc);
    void recycle(const std::string& sql, sqlite3_stmt* statement);

    std::recursive_mutex m_lock;
    sqlite3* m_db { nullptr };
    std::shared_ptr<StatementCache> m_cache;
    bool m_prepareFailed { false }; // set by prepare under the lock
    // Set under the lock by the thread that runs a transaction, for its whole length.
    bool m_inTransaction { false };
    bool m_transactionLost { false };
    int m_busyTimeoutMilliseconds { kDefaultBusyTimeoutMilliseconds };
    uint64_t m_openings { 0 }; // successful open() calls, under the lock

};
