#pragma once

#include "persistence/SQLTable.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "platform/rx/Error.h"

#include <optional>
#include <string>
#include <vector>

// Result rows as T objects (keys lower-cased). Rows that cannot become a T are logged and skipped.
template <class T>
std::vector<T> rowObjects(std::vector<Row> rows)
{
    std::vector<T> out;
    out.reserve(rows.size());
    for (auto& row : rows) {
        lowercaseRowKeys(row);
        try {
            out.emplace_back(row);
        } catch (const RowFormatError& error) {
            platform::log(std::string("Unreadable ") + T::tableName() + " row: " + error.what());
        }
    }
    return out;
}

// Row-object reads on the shared connection: every result row becomes a T. An empty text reads the
// whole table. A failed statement reads as no rows.
template <class T>
std::vector<T> selectRows(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt)
{
    return rowObjects<T>(SQLiteBase::shared().query(sql.empty() ? "SELECT * FROM " + T::tableName() : sql, parameters));
}

// The same for a caller that must tell a failed read from "no rows": a failed statement raises
// rx::Error with SQLite's reason.
template <class T>
std::vector<T> selectRowsOrFail(const std::string& sql, const std::optional<SQLParams>& parameters = std::nullopt)
{
    auto result = SQLiteBase::shared().checkedQuery(sql, parameters);
    if (!result.ok())
        throw rx::Error("Reading " + T::tableName() + " rows failed: " + result.message);
    return rowObjects<T>(std::move(result.rows));
}

// "SELECT * FROM <table>" + " WHERE filter" + " ORDER BY order" + " LIMIT n" + " OFFSET m", each
// part only when given.
template <class T>
std::vector<T> selectPage(const std::string& filter, const std::string& order = {}, int64_t limit = 0, int64_t offset = 0,
                          const std::optional<SQLParams>& parameters = std::nullopt)
{
    std::string sql = "SELECT * FROM " + T::tableName();
    if (!filter.empty())
        sql += " WHERE " + filter;
    if (!order.empty())
        sql += " ORDER BY " + order;
    if (limit > 0)
        sql += " LIMIT " + std::to_string(limit);
    if (offset > 0)
        sql += " OFFSET " + std::to_string(offset);
    return selectRows<T>(sql, parameters);
}
