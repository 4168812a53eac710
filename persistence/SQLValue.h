#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Values that cross the SQLite boundary: statement parameters, result-row values and the column
// dictionaries of row objects.

using Blob = std::vector<uint8_t>;

// The null marker: an absent optional field in a column dictionary, SQL NULL when bound.
struct SQLNull {
    bool operator==(const SQLNull&) const = default;
};
inline constexpr SQLNull kSQLNull {};

// One value of any kind a caller may bind. Result rows only ever hold int64_t, double,
// std::string and Blob; `bool` and `int` exist so that callers can pass flags and small numbers
// as they hold them (a bool binds 1 or 0, an int binds as a 64-bit integer).
using SQLValue = std::variant<SQLNull, std::string, Blob, bool, double, int64_t, int>;

using SQLParams = std::vector<SQLValue>;

// One result row: column name (as SQLite reports it) to value; a NULL column is absent.
using Row = std::map<std::string, SQLValue, std::less<>>;

// A row object's column dictionary: lower-case column name to value, kSQLNull for an empty field.
using ColumnValues = std::map<std::string, SQLValue, std::less<>>;

// Plain textual form of a value, as used in log lines.
std::string toDisplayText(const SQLValue& value);
std::string toDisplayText(const std::optional<SQLParams>& params);

// The value as an SQL literal, safe to write into SQL text where a placeholder cannot be used:
// texts in single quotes with embedded quotes doubled (and cut at an embedded NUL, as SQLite would
// read them), numbers in decimal, blobs as X'..', the null marker as NULL, a bool as 1 or 0.
std::string sqlLiteral(const SQLValue& value);

// Typed reads from a row. The getters return nothing when the key is absent or holds another kind.
const std::string* rowText(const Row& row, const std::string& key);
std::optional<int64_t> rowInt(const Row& row, const std::string& key);
std::optional<double> rowDouble(const Row& row, const std::string& key);
const Blob* rowBlob(const Row& row, const std::string& key);

// Replaces every key of the row by its (ASCII) lower-case form; when two keys differ only in case
// the one handled last wins.
void lowercaseRowKeys(Row& row);

// Optional fields to column values: an empty optional becomes the null marker.
template<typename T>
SQLValue optionalValue(const std::optional<T>& value)
{
    if (value)
        return SQLValue(*value);
    return kSQLNull;
}
