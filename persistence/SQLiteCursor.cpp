/*
 * Steps one prepared statement and gives it back once it is done. `advance` records each step's
 * result and, at the first result that is not a row, lets the statement go: it is recycled after a
 * clean end and finalized after a failure. For corruption or not-a-database it raises
 * SQLiteDamagedError. `next` builds on `advance` and copies each column into a Row by its stored
 * type, while `integerAt` and `textAt` read the current row in place.
 */
#include "persistence/SQLiteCursor.h"

#include "persistence/SQLiteBase.h"
#include "platform/base/Text.h"

#include <sqlite3.h>

SQLiteCursor::SQLiteCursor(sqlite3_stmt* stmt, Recycle recycle)
    : m_stmt(stmt)
    , m_recycle(std::move(recycle))
{
}

SQLiteCursor::~SQLiteCursor()
{
    release(false);
}

void SQLiteCursor::release(bool failed)
{
    if (!m_stmt)
        return;
    // After a failed step the statement is finalized even when a recycle callback exists, so only
    // statements that ended cleanly or were dropped early reach the callback.
    if (m_recycle && !failed)
        m_recycle(m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

bool SQLiteCursor::advance()
{
    if (!m_stmt)
        return false;
    int rc = sqlite3_step(m_stmt);
    m_status = rc;
    if (rc != SQLITE_ROW) {
        // Extended result codes keep the primary code in the low byte, so for instance
        // SQLITE_CORRUPT_INDEX also counts as damaged.
        const bool damaged = (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
        // The message is read before `release`, because the statement that leads to the connection
        // handle is let go there.
        std::string reason = damaged ? sqlite3_errmsg(sqlite3_db_handle(m_stmt)) : "";
        release(rc != SQLITE_DONE);
        if (damaged)
            throw SQLiteDamagedError(reason);
        return false;
    }
    return true;
}

int64_t SQLiteCursor::integerAt(int column) const
{
    // Gives 0 once the statement is released, as it is after the last row.
    return m_stmt ? int64_t(sqlite3_column_int64(m_stmt, column)) : 0;
}

std::string_view SQLiteCursor::textAt(int column) const
{
    if (!m_stmt)
        return {};
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    if (!text)
        return {};
    return { reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)) };
}

std::optional<Row> SQLiteCursor::next()
{
    if (!advance())
        return std::nullopt;
    // Column names are read on the first row only and reused for every later row.
    if (m_fetchColumnInfo) {
        m_columnCount = sqlite3_column_count(m_stmt);
        m_columnNames.reserve(static_cast<size_t>(m_columnCount));
        for (int32_t i = 0; i < m_columnCount; ++i) {
            const char* name = sqlite3_column_name(m_stmt, i);
            m_columnNames.emplace_back(name ? name : "");
        }
        m_fetchColumnInfo = false;
    }
    Row row;
    for (int32_t i = 0; i < m_columnCount; ++i) {
        const std::string& name = m_columnNames[static_cast<size_t>(i)];
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            row.insert_or_assign(name, SQLValue(static_cast<int64_t>(sqlite3_column_int64(m_stmt, i))));
            break;
        case SQLITE_FLOAT:
            row.insert_or_assign(name, SQLValue(sqlite3_column_double(m_stmt, i)));
            break;
        case SQLITE_BLOB: {
            auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(m_stmt, i));
            auto size = static_cast<size_t>(sqlite3_column_bytes(m_stmt, i));
            row.insert_or_assign(name, SQLValue(bytes ? Blob(bytes, bytes + size) : Blob()));
            break;
        }
        case SQLITE_NULL:
            // A NULL column is absent from the row; when two columns share a name, a later NULL
            // one removes the earlier value.
            row.erase(name);
            break;
        default: {
            const unsigned char* text = sqlite3_column_text(m_stmt, i);
            auto size = static_cast<size_t>(sqlite3_column_bytes(m_stmt, i));
            // Text that is not valid UTF-8 is left out of the row, as NULL is.
            if (!text || !platform::text::isValidUtf8({ reinterpret_cast<const char*>(text), size }))
                row.erase(name);
            else
                row.insert_or_assign(name, SQLValue(std::string(reinterpret_cast<const char*>(text), size)));
            break;
        }
        }
    }
    return row;
}
