/*
 * Wraps one SQLite connection: opening registers the custom SQL functions and the busy timeout,
 * and every statement goes through prepare, which reuses a reset statement from a cache keyed by
 * SQL text or compiles a new one, then binds parameters by kind. Single statements are stepped
 * once and report a rowid or change count, while cursors hand their statement back to the cache
 * through a callback when done. Most entry points take m_lock, and transaction calls execute and
 * contentVersion while holding it, so the lock is re-entered on the same thread. Inside
 * transaction, checkTransactionAlive raises once SQLite has rolled back on its own, and
 * damaged-file codes surface as SQLiteDamagedError.
 */
#include "persistence/SQLiteBase.h"

#include "persistence/SQLFunctions.h"
#include "platform/base/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <list>
#include <thread>

namespace {

std::string errorMessage(sqlite3* db, int code)
{
    // A connection's own message is more specific than the generic text for the code, which is the
    // fallback when there is no connection.
    if (db)
        return sqlite3_errmsg(db);
    return sqlite3_errstr(code);
}

bool isDamage(int code)
{
    // Extended result codes are on (see open), so the low byte yields the primary code:
    // SQLITE_CORRUPT_INDEX, for example, counts as SQLITE_CORRUPT.
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Compares the start of the text ASCII case-insensitively with an upper-case prefix, so insert
// into t matches INSERT followed by a space; leading whitespace or a comment makes it not match.
bool startsWithUpperCased(const std::string& sql, std::string_view prefix)
{
    if (sql.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = sql[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

// Reset statements by SQL text, most recently used first. Shared with the cursors, which hand their
// statement back when done; statements of a closed connection are finalized instead.
struct SQLiteBase::StatementCache {
    // At most this many statements are kept; beyond that the least recently returned one is
    // finalized.
    static constexpr size_t kCapacity = 64;

    std::mutex mutex;
    sqlite3* db { nullptr };
    std::list<std::pair<std::string, sqlite3_stmt*>> entries;

    ~StatementCache() { clear(); }

    // A taken statement leaves the list, so two callers never step the same statement; a later
    // give puts it back at the front.
    sqlite3_stmt* take(const std::string& sql)
    {
        std::lock_guard lock(mutex);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->first == sql) {
                sqlite3_stmt* statement = it->second;
                entries.erase(it);
                return statement;
            }
        }
        return nullptr;
    }

    void give(const std::string& sql, sqlite3_stmt* statement)
    {
        // Reset and cleared bindings come before the lock, so a cached statement is always ready
        // for fresh binds.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        std::lock_guard lock(mutex);
        // After close or a reopen, db no longer matches the statement's connection, so a cursor
        // returning late finalizes its statement instead of caching one of a closed or other
        // connection.
        if (!db || sqlite3_db_handle(statement) != db) {
            sqlite3_finalize(statement);
            return;
        }
        // The same SQL is prepared twice when a cursor held the first copy while another caller
        // compiled it.
        for (const auto& entry : entries) {
            if (entry.first == sql) {
                sqlite3_finalize(statement); // another copy is already kept
                return;
            }
        }
        entries.emplace_front(sql, statement);
        if (entries.size() > kCapacity) {
            sqlite3_finalize(entries.back().second);
            entries.pop_back();
        }
    }

    void clear()
    {
        std::lock_guard lock(mutex);
        for (auto& entry : entries)
            sqlite3_finalize(entry.second);
        entries.clear();
        // Clearing db makes statements returned after this point finalize instead of being cached.
        db = nullptr;
    }
};

// The cache is shared so cursors can hold it weakly and outlive this object.
SQLiteBase::SQLiteBase()
    : m_cache(std::make_shared<StatementCache>())
{
}

SQLiteBase::~SQLiteBase()
{
    // close clears the cache first, so it fails only when statements are still held outside it.
    if (!close() && m_db) {
        // Statements still alive (cursors held elsewhere): let SQLite close once they are finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

SQLiteBase& SQLiteBase::shared()
{
    static SQLiteBase* instance = new SQLiteBase; // lives for the process
    return *instance;
}

bool SQLiteBase::open(const std::string& path)
{
    return open(path, OpenMode::ReadWriteCreate);
}

bool SQLiteBase::open(const std::string& path, OpenMode mode)
{
    std::lock_guard lock(m_lock);
    // Reopening first closes the current connection; if statements still hold it, the new file is
    // not opened.
    if (!close()) {
        platform::log("SQLiteDB - failed to open DB!");
        return false;
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (mode == OpenMode::ReadWrite)
        flags = SQLITE_OPEN_READWRITE;
    else if (mode == OpenMode::ReadOnly)
        flags = SQLITE_OPEN_READONLY;
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a connection even when it fails, so it is closed here; closing
    // a null handle does nothing.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        platform::log("SQLiteDB - failed to open DB!");
        sqlite3_close(db);
        return false;
    }
    // Extended codes reach isDamage and checkedQuery, which match them by their low byte.
    if (sqlite3_extended_result_codes(db, 1) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    registerSQLFunctions(db);
    // The stored timeout is reapplied because setBusyTimeout may have run before this open or on
    // an earlier connection.
    sqlite3_busy_timeout(db, m_busyTimeoutMilliseconds);
    m_db = db;
    // Counting openings keeps ContentVersion values of different openings apart even when the
    // change counts coincide.
    ++m_openings;
    {
        std::lock_guard cacheLock(m_cache->mutex);
        // Only from here are returned statements cached again.
        m_cache->db = db;
    }
    return true;
}

std::optional<SQLiteBase::ContentVersion> SQLiteBase::contentVersion()
{
    std::lock_guard lock(m_lock);
    if (!m_db)
        return std::nullopt;
    ContentVersion version;
    version.opening = m_openings;
    // Total changes count this connection's own writes, while the data version changes when
    // another connection commits to the file; together they tell whether the content may have
    // changed.
    version.changes = sqlite3_total_changes64(m_db);
    unsigned int dataVersion = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion) != SQLITE_OK)
        return std::nullopt; // nothing to compare: every reader reads anew
    version.dataVersion = dataVersion;
    return version;
}

bool SQLiteBase::close()
{
    std::lock_guard lock(m_lock);
    if (!m_db)
        return true;
    // The cache is cleared first because sqlite3_close refuses with SQLITE_BUSY while any prepared
    // statement is unfinalized.
    m_cache->clear();
    int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK) {
        platform::log(std::string("SQLiteDB - failed to close DB: ") + sqlite3_errmsg(m_db));
        std::lock_guard cacheLock(m_cache->mutex);
        m_cache->db = m_db; // still open: keep caching
        return false;
    }
    m_db = nullptr;
    return true;
}

bool SQLiteBase::isOpen() const
{
    return m_db != nullptr;
}

void SQLiteBase::setBusyTimeout(int milliseconds)
{
    std::lock_guard lock(m_lock);
    // Kept so that the next open applies it as well.
    m_busyTimeoutMilliseconds = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

SQLiteBase::QueryResult SQLiteBase::checkedQuery(const std::string& sql, const std::optional<SQLParams>& parameters)
{
    std::lock_guard lock(m_lock);
    QueryResult result;
    // Damage wins over Busy; SQLITE_BUSY and SQLITE_LOCKED share one class so callers can retry
    // them, and rows read before the failure are dropped.
    auto fail = [&](int code) {
        const int primary = code & 0xFF;
        result.rows.clear();
        result.failure = isDamage(code) ? Failure::Damaged
            : (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) ? Failure::Busy
                                                                     : Failure::Other;
        // The connection's message is used only when its last code is this one, since the cursor's
        // status may not be the connection's latest error.
        result.message = m_db && sqlite3_errcode(m_db) == code ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        return result;
    };
    try {
        // prepare sets the flag only on failure, so it is cleared first; a null statement with the
        // flag clear is blank or comment-only text and gives an empty, successful result.
        m_prepareFailed = false;
        sqlite3_stmt* statement = prepare(sql, parameters);
        if (!statement)
            return m_prepareFailed ? fail(m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE) : result;
        // The callback holds the cache strongly because this cursor ends within this call.
        SQLiteCursor rows(statement, [cache = m_cache, sql](sqlite3_stmt* done) { cache->give(sql, done); });
        while (auto row = rows.next())
            result.rows.push_back(std::move(*row));
        if (rows.status() != SQLITE_DONE)
            return fail(rows.status());
    } catch (const SQLiteDamagedError&) {
        return fail(m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CORRUPT);
    }
    return result;
}

int64_t SQLiteBase::execute(const std::string& sql, const std::optional<SQLParams>& parameters)
{
    std::lock_guard lock(m_lock);
    // Checked before, so a lost transaction stops the body before this statement would run outside
    // it, and after, so a rollback this statement caused is noticed.
    checkTransactionAlive();
    sqlite3_stmt* statement = prepare(sql, parameters);
    if (!statement) {
        checkTransactionAlive();
        return 0;
    }
    // Gives the rowid for INSERT, the change count (at least 1) for DELETE and UPDATE, 1 for other
    // statements, and 0 on failure.
    const int64_t result = step(statement, sql);
    checkTransactionAlive();
    return result;
}

SQLiteBase::Outcome SQLiteBase::executeWithChanges(const std::string& sql, const std::optional<SQLParams>& parameters)
{
    std::lock_guard lock(m_lock);
    checkTransactionAlive();
    Outcome outcome;
    m_prepareFailed = false;
    sqlite3_stmt* statement = prepare(sql, parameters);
    if (!statement) {
        outcome.ok = !m_prepareFailed; // blank or comment-only text: nothing to run, nothing failed
        checkTransactionAlive();
        return outcome;
    }
    // -1 marks not yet counted: stepCounting writes the count only on success, so a negative value
    // afterwards means the step failed. Example: an INSERT OR IGNORE of an existing row gives ok
    // true and changes 0.
    outcome.changes = -1;
    outcome.result = stepCounting(statement, sql, &outcome.changes);
    outcome.ok = outcome.changes >= 0;
    if (!outcome.ok)
        outcome.changes = 0;
    checkTransactionAlive();
    return outcome;
}

std::vector<Row> SQLiteBase::query(const std::string& sql, const std::optional<SQLParams>& parameters)
{
    std::vector<Row> rows;
    // Failures give an empty cursor, so an error reads the same as no rows; checkedQuery tells
    // them apart.
    auto rowCursor = cursor(sql, parameters);
    while (auto row = rowCursor->next())
        rows.push_back(std::move(*row));
    return rows;
}

std::unique_ptr<SQLiteCursor> SQLiteBase::cursor(const std::string& sql, const std::optional<SQLParams>& parameters)
{
    std::lock_guard lock(m_lock);
    checkTransactionAlive();
    sqlite3_stmt* statement = prepare(sql, parameters);
    if (!statement)
        return std::make_unique<SQLiteCursor>();
    // Held weakly so a cursor outliving this object finalizes its statement itself instead of
    // keeping the cache alive.
    std::weak_ptr<StatementCache> cache = m_cache;
    return std::make_unique<SQLiteCursor>(statement, [cache, sql](sqlite3_stmt* done) {
        if (auto kept = cache.lock())
            kept->give(sql, done);
        else
            sqlite3_finalize(done);
    });
}

bool SQLiteBase::runIfFree(const std::function<void()>& body)
{
    // Returns false at once when another thread holds the connection, instead of waiting.
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    body();
    return true;
}

TransactionOutcome SQLiteBase::transaction(const std::function<TransactionBody()>& body)
{
    using Result = TransactionOutcome::Result;
    std::lock_guard lock(m_lock);
    TransactionOutcome outcome;
    // BEGIN goes through execute, which returns 1 on success; failing that, the body never runs.
    if (execute("BEGIN TRANSACTION") != 1)
        return outcome;
    m_inTransaction = true;
    // Cleared because checkTransactionAlive keeps the flag set until a transaction resets it.
    m_transactionLost = false;
    // Read inside the transaction so it matches the content the body starts from.
    const auto versionBefore = contentVersion();
    bool rollback = true;
    try {
        // An exception from the body, including the SQLiteError from checkTransactionAlive, is
        // kept in the outcome rather than rethrown, and the transaction is rolled back.
        rollback = body() == TransactionBody::RollBack;
    } catch (...) {
        outcome.error = std::current_exception();
        rollback = true;
    }
    // Autocommit mode while a transaction should be open means SQLite ended it on its own, so
    // neither ROLLBACK nor COMMIT applies.
    const bool lost = m_transactionLost || (m_db && sqlite3_get_autocommit(m_db));
    m_inTransaction = false;
    m_transactionLost = false;
    if (lost) {
        // Nothing is left to commit or roll back.
        platform::log("SQLiteDB - failed to finish transaction: the database rolled it back");
        outcome.result = Result::RolledBackByDatabase;
        return outcome;
    }
    if (rollback) {
        execute("ROLLBACK TRANSACTION");
        outcome.result = Result::RolledBackByBody;
        return outcome;
    }
    if (execute("COMMIT TRANSACTION") != 1) {
        // A failed COMMIT can leave the transaction open, so it is rolled back to release it.
        execute("ROLLBACK TRANSACTION");
        outcome.result = Result::CommitFailed;
        return outcome;
    }
    outcome.result = Result::Committed;
    // Versions are filled only on commit, so callers can compare the content before and after.
    outcome.versionBefore = versionBefore;
    outcome.versionAfter = contentVersion();
    return outcome;
}

bool SQLiteBase::runAlone(const std::function<void()>& body, const std::function<bool()>& keepWaiting)
{
    using Clock = std::chrono::steady_clock;
    // A turn is short beside what a reader waits for anyway, and long beside a cursor's last rows.
    constexpr auto kTurn = std::chrono::milliseconds(50);
    constexpr auto kCheck = std::chrono::microseconds(200);
    constexpr auto kBetweenTurns = std::chrono::milliseconds(2);
    while (true) {
        {
            std::lock_guard lock(m_lock);
            if (!m_db)
                return false;
            const auto turnEnd = Clock::now() + kTurn;
            while (true) {
                // Every file of the connection leaves its read transaction once the last unfinished
                // statement ends (with the lock held, no new one starts).
                if (sqlite3_txn_state(m_db, nullptr) == SQLITE_TXN_NONE) {
                    body();
                    return true;
                }
                // keepWaiting is asked on every check, about every 200 microseconds, so a caller
                // can give up quickly.
                if (!keepWaiting())
                    return false;
                if (Clock::now() >= turnEnd)
                    break;
                std::this_thread::sleep_for(kCheck); // the unfinished statements end on their own threads
            }
        }
        std::this_thread::sleep_for(kBetweenTurns); // a reader that needs the connection to end its cursor
    }
}

void SQLiteBase::checkTransactionAlive()
{
    // The lost flag is sticky: once SQLite leaves the transaction, every later statement of the
    // body throws until transaction clears it.
    if (!m_inTransaction)
        return;
    if (!m_transactionLost && m_db && sqlite3_get_autocommit(m_db))
        m_transactionLost = true;
    if (m_transactionLost)
        throw SQLiteError("transaction rolled back by the database");
}

int64_t SQLiteBase::userVersion()
{
    auto rows = query("PRAGMA user_version");
    if (rows.size() != 1)
        return 0;
    return rowInt(rows.front(), "user_version").value_or(0);
}

sqlite3_stmt* SQLiteBase::prepare(const std::string& sql, const std::optional<SQLParams>& parameters)
{
    sqlite3_stmt* statement = nullptr;
    if (!m_db) {
        // SQLite would report a misuse; say so without handing it a null connection.
        platform::log("SQLiteDB - failed to prepare SQL: " + sql + ", Error: " + sqlite3_errstr(SQLITE_MISUSE));
        m_prepareFailed = true;
        return nullptr;
    }
    int rc = SQLITE_OK;
    statement = compile(sql, &rc);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        const std::string reason = errorMessage(m_db, rc);
        platform::log("SQLiteDB - failed to prepare SQL: " + sql + ", Error: " + reason);
        m_prepareFailed = true;
        if (isDamage(rc))
            throw SQLiteDamagedError(reason);
        return nullptr;
    }
    // Blank or comment-only text compiles without error to no statement, which is returned as null
    // without marking a failure.
    if (!parameters || !statement)
        return statement;
    // A count mismatch, such as one ? and two parameters, rejects the statement instead of leaving
    // a placeholder NULL or dropping a value.
    if (static_cast<size_t>(sqlite3_bind_parameter_count(statement)) != parameters->size()) {
        sqlite3_finalize(statement);
        platform::log("SQLiteDB - failed to bind parameters, counts did not match. SQL: " + sql + ", Parameters: " + toDisplayText(parameters));
        m_prepareFailed = true;
        return nullptr;
    }
    // Placeholders are numbered from 1, hence the increment before each bind; SQLITE_TRANSIENT
    // makes SQLite copy texts and blobs, so the parameters need not outlive the statement.
    int index = 0;
    for (const SQLValue& value : *parameters) {
        ++index;
        if (auto* text = std::get_if<std::string>(&value)) {
            // The byte length keeps an embedded NUL and what follows it.
            rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (auto* blob = std::get_if<Blob>(&value)) {
            // A zero-length blob is bound as zeroblob(0) so it stays an empty blob; binding from a
            // null data pointer would bind NULL.
            if (blob->empty())
                rc = sqlite3_bind_zeroblob(statement, index, 0);
            else
                rc = sqlite3_bind_blob64(statement, index, blob->data(), blob->size(), SQLITE_TRANSIENT);
        } else if (auto* flag = std::get_if<bool>(&value)) {
            rc = sqlite3_bind_int(statement, index, *flag ? 1 : 0);
        } else if (auto* number = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(statement, index, *number);
        } else if (auto* wide = std::get_if<int64_t>(&value)) {
            rc = sqlite3_bind_int64(statement, index, *wide);
        } else if (auto* narrow = std::get_if<int>(&value)) {
            // An int widens to a 64-bit integer, the form result rows hold.
            rc = sqlite3_bind_int64(statement, index, *narrow);
        } else {
            rc = sqlite3_bind_null(statement, index);
        }
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            platform::log("SQLiteDB - failed to bind for SQL: " + sql + ", Parameters: " + toDisplayText(parameters) + ", Index: " + std::to_string(index) + " Error: " + errorMessage(m_db, rc));
            m_prepareFailed = true;
            return nullptr;
        }
    }
    return statement;
}

int64_t SQLiteBase::step(sqlite3_stmt* statement, const std::string& sql)
{
    return stepCounting(statement, sql, nullptr);
}

int64_t SQLiteBase::stepCounting(sqlite3_stmt* statement, const std::string& sql, int64_t* changes)
{
    int rc = sqlite3_step(statement);
    // Any code but SQLITE_OK and SQLITE_DONE, SQLITE_ROW included, counts as failure here; the
    // statement is finalized rather than returned to the cache.
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        sqlite3_finalize(statement);
        const std::string reason = errorMessage(m_db, rc);
        platform::log("SQLiteDB - failed to execute SQL: " + sql + ", Error: " + reason);
        if (isDamage(rc))
            throw SQLiteDamagedError(reason);
        return 0;
    }
    int64_t result = 1;
    // sqlite3_changes64 reports the most recent INSERT, UPDATE or DELETE on the connection, so for
    // other statements it carries an earlier count.
    int64_t changed = sqlite3_changes64(m_db);
    if (startsWithUpperCased(sql, "INSERT "))
        result = sqlite3_last_insert_rowid(m_db);
    else if (startsWithUpperCased(sql, "DELETE") || startsWithUpperCased(sql, "UPDATE"))
        result = changed > 1 ? changed : 1;
    if (changes)
        *changes = changed;
    // Recycled only after the rowid and change count are read.
    recycle(sql, statement);
    return result;
}

sqlite3_stmt* SQLiteBase::compile(const std::string& sql, int* rc)
{
    if (sqlite3_stmt* cached = m_cache->take(sql)) {
        *rc = SQLITE_OK;
        return cached;
    }
    sqlite3_stmt* statement = nullptr;
    *rc = sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return statement;
}

void SQLiteBase::recycle(const std::string& sql, sqlite3_stmt* statement)
{
    m_cache->give(sql, statement);
}
