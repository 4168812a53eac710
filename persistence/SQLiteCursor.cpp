#include "persistence/SQLiteCursor.h"

#include <sqlite3.h>

namespace {

// Strict UTF-8 check: rejects overlong forms, surrogates and code points above U+10FFFF.
bool isValidUtf8(const unsigned char* text, size_t length)
{
    size_t i = 0;
    while (i < length) {
        unsigned char c = text[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t codePoint;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= length)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char d = text[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (d & 0x3F);
        }
        if ((extra == 1 && codePoint < 0x80) || (extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000))
            return false;
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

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
    if (m_recycle && !failed)
        m_recycle(m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

std::optional<Row> SQLiteCursor::next()
{
    if (!m_stmt)
        return std::nullopt;
    int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW) {
        release(rc != SQLITE_DONE);
        return std::nullopt;
    }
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
            row.erase(name);
            break;
        default: {
            const unsigned char* text = sqlite3_column_text(m_stmt, i);
            auto size = static_cast<size_t>(sqlite3_column_bytes(m_stmt, i));
            if (!text || !isValidUtf8(text, size))
                row.erase(name);
            else
                row.insert_or_assign(name, SQLValue(std::string(reinterpret_cast<const char*>(text), size)));
            break;
        }
        }
    }
    return row;
}
