#pragma once

#include "persistence/SQLValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

// Row cursor over one prepared statement. Rows are stepped on the caller's thread; the library is
// built serialized, so this is safe while other statements run on the connection. The cursor owns
// its statement until the last row, a failed step or its destruction (also before its end); then
// the statement is handed to `recycle` (the connection's statement cache) or finalized.
class SQLiteCursor {
public:
    using Recycle = std::function<void(sqlite3_stmt*)>;

    SQLiteCursor() = default; // a cursor without statement: born exhausted
    explicit SQLiteCursor(sqlite3_stmt* stmt, Recycle recycle = {});
    virtual ~SQLiteCursor();
    SQLiteCursor(const SQLiteCursor&) = delete;
    SQLiteCursor& operator=(const SQLiteCursor&) = delete;

    virtual bool fetchColumnInfo() const { return m_fetchColumnInfo; }
    virtual int32_t columnCount() const { return m_columnCount; }
    virtual const std::vector<std::string>& columnNames() const { return m_columnNames; }

    // The next row, or nothing once the statement is done or failed; the statement is finalized then.
    // A step that finds the file damaged raises SQLiteDamagedError (see SQLiteBase).
    virtual std::optional<Row> next();

    // Steps to the next row and leaves it in the statement, for reads of many rows that keep a few
    // numbers of each without copying them into a Row: its columns (from 0) are read with
    // integerAt and textAt until the next step. False once the statement is done or failed (see
    // status()); a damaged file raises as next() does. One cursor is read with next() or with
    // advance(), not both.
    bool advance();
    int64_t integerAt(int column) const;
    std::string_view textAt(int column) const; // empty for NULL

    bool hasStatement() const { return m_stmt != nullptr; }
    // SQLite's result of the last step: SQLITE_DONE once all rows were read, an error code when the
    // statement failed, 0 (SQLITE_OK) before the first step and for a cursor born without statement.
    int status() const { return m_status; }

private:
    void release(bool failed);

    sqlite3_stmt* m_stmt { nullptr };
    Recycle m_recycle;
    bool m_fetchColumnInfo { true };
    int32_t m_columnCount { 0 };
    int m_status { 0 };
    std::vector<std::string> m_columnNames;
};
