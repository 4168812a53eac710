/*
 * Turns a row object's column dictionary into INSERT, UPDATE and DELETE text with bound
 * parameters, runs it on the object's connection (the shared one unless setDb changes it), and
 * reports rowids or change counts, logging failures instead of raising them. Class-level helpers
 * count, delete or load rows on the shared connection. The typed readers turn a loaded row into
 * field values and raise RowFormatError for a missing required column or a value of another
 * storage class, so findByKey can drop such a row.
 */
#include "persistence/SQLTable.h"

#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"

SQLTable::SQLTable()
    : m_db(&SQLiteBase::shared())
{
}

SQLTable::SQLTable(const Row&)
    : m_db(&SQLiteBase::shared())
{
}

// The dictionary is ordered by column name, so the key may sit anywhere; for an update its WHERE
// clause and value are held back and appended last, keeping placeholders and parameters in step.
// Example: Update of {id: 5, name: "a"} on t gives UPDATE t SET name = ? WHERE id = ? with ["a",
// 5]; Insert of {id: -1, name: "a"} gives INSERT INTO t (name) VALUES (?) with ["a"].
std::pair<std::string, std::optional<SQLParams>> SQLTable::buildStatement(ColumnValues values, StatementKind kind) const
{
    std::string text;
    text.reserve(64 + values.size() * 24);
    switch (kind) {
    case StatementKind::Insert:
        text = "INSERT INTO ";
        break;
    case StatementKind::InsertOrIgnore:
        text = "INSERT OR IGNORE INTO ";
        break;
    case StatementKind::InsertOrReplace:
        text = "INSERT OR REPLACE INTO ";
        break;
    case StatementKind::Update:
        text = "UPDATE ";
        break;
    }
    const bool isUpdate = kind == StatementKind::Update;
    text += table();
    text += isUpdate ? " SET " : " (";

    const std::string key = primaryKey();
    std::optional<SQLParams> params;
    std::string placeholders;
    std::optional<std::string> wherePart;
    std::optional<SQLValue> keyValue;
    for (auto& [column, value] : values) {
        if (column == key) {
            if (isUpdate) {
                wherePart = " WHERE " + key + " = ?";
                keyValue = std::move(value);
                continue;
            }
            // A key of -1, as int64_t or int, means no id yet: the column is left out so SQLite
            // assigns the rowid, which didInsert then receives.
            const bool isUnassigned = (std::holds_alternative<int64_t>(value) && std::get<int64_t>(value) == -1)
                || (std::holds_alternative<int>(value) && std::get<int>(value) == -1);
            if (isUnassigned)
                continue;
        }
        // The parameter list is created on the first column kept, so an absent list means no
        // column has been written yet.
        const bool isFirst = !params;
        if (isFirst) {
            params.emplace();
            params->reserve(values.size());
        }
        if (!isFirst)
            text.append(", ");
        text.append(column);
        if (isUpdate)
            text.append(" = ?");
        else
            placeholders.append(isFirst ? " VALUES (?" : ", ?");
        params->push_back(std::move(value));
    }
    if (!isUpdate) {
        text.append(")").append(placeholders).append(")");
    } else if (params && wherePart) {
        text += *wherePart;
        params->push_back(*keyValue);
    } else if (params) {
        // Without its key an update would change every row of the table: build nothing runnable.
        params.reset();
        text = "UPDATE " + table() + " SET ";
    }
    return { text, params };
}

int64_t SQLTable::runInsert(StatementKind kind, const char* failureLine)
{
    // executeWithChanges gives the last inserted rowid for any statement starting with INSERT,
    // whatever its OR clause.
    auto [sql, params] = buildStatement(values(), kind);
    auto outcome = m_db->executeWithChanges(sql, params);
    if (kind == StatementKind::InsertOrIgnore && outcome.changes == 0)
        outcome.result = 0; // the row existed: the rowid is an earlier statement's, not ours
    // Only insertOrIgnore passes no failure line, so an ignored duplicate, which also yields 0, is
    // not logged.
    if (outcome.result != 0)
        didInsert(outcome.result);
    else if (failureLine)
        platform::log(failureLine);
    return outcome.result;
}

int64_t SQLTable::insert()
{
    return runInsert(StatementKind::Insert, "Error inserting record!");
}

int64_t SQLTable::insertOrIgnore()
{
    return runInsert(StatementKind::InsertOrIgnore, nullptr);
}

int64_t SQLTable::insertOrReplace()
{
    return runInsert(StatementKind::InsertOrReplace, "Error insert-or-replacing record!");
}

int64_t SQLTable::update()
{
    auto [sql, params] = buildStatement(values(), StatementKind::Update);
    // A failed prepare or step gives 0; a successful UPDATE gives its change count, but at least
    // 1.
    int64_t result = m_db->execute(sql, params);
    if (result == 0)
        platform::log("Error updating record!");
    return result;
}

bool SQLTable::deleteRecord()
{
    const auto columns = values();
    auto it = columns.find(primaryKey());
    // An absent key or the null marker means the row was never stored, so nothing runs; a DELETE
    // matching no row still succeeds, since execute returns at least 1 for it.
    if (it == columns.end() || std::holds_alternative<SQLNull>(it->second))
        return false;
    return m_db->execute("DELETE FROM " + table() + " WHERE " + primaryKey() + "=?", SQLParams { it->second }) != 0;
}

int64_t SQLTable::countWithFilter(const std::string& table, const std::string& filter)
{
    // The alias lets rowInt read the count by a fixed name; a failed query gives no rows and so 0.
    std::string sql = "SELECT COUNT(*) AS count FROM " + table;
    if (!filter.empty())
        sql += " WHERE " + filter;
    auto rows = SQLiteBase::shared().query(sql);
    if (rows.empty())
        return 0;
    return rowInt(rows.front(), "count").value_or(0);
}

bool SQLTable::deleteWithFilter(const std::string& table, const std::string& filter)
{
    std::string sql = "DELETE FROM " + table;
    if (!filter.empty())
        sql += " WHERE " + filter;
    return SQLiteBase::shared().execute(sql) != 0;
}

std::optional<Row> SQLTable::findRowByKey(const std::string& table, const std::string& key, const SQLValue& value)
{
    // Only the first matching row is taken; its keys are lower-cased because row constructors read
    // lower-case column names.
    auto cursor = SQLiteBase::shared().cursor("SELECT * FROM " + table + " WHERE " + key + "=?", SQLParams { value });
    auto row = cursor->next();
    if (row)
        lowercaseRowKeys(*row);
    return row;
}

void SQLTable::logUnreadableRow(const std::string& table, const RowFormatError& error)
{
    platform::log("SQLiteDB - unreadable row in " + table + ": " + error.what());
}

namespace {

[[noreturn]] void missing(const char* column)
{
    throw RowFormatError(std::string("missing column ") + column);
}

[[noreturn]] void wrongClass(const char* column)
{
    throw RowFormatError(std::string("unexpected storage class in column ") + column);
}

} // namespace

std::string SQLTable::requiredText(const Row& row, const char* column)
{
    // The optional reader already raises on another storage class; only the missing-column case is
    // added here.
    auto value = optionalText(row, column);
    if (!value)
        missing(column);
    return std::move(*value);
}

int64_t SQLTable::requiredInt(const Row& row, const char* column)
{
    auto value = optionalInt(row, column);
    if (!value)
        missing(column);
    return *value;
}

double SQLTable::requiredReal(const Row& row, const char* column)
{
    auto it = row.find(column);
    if (it == row.end())
        missing(column);
    if (auto* real = std::get_if<double>(&it->second))
        return *real;
    wrongClass(column);
}

// A NULL column is absent from the row, so a nullable field reads as empty rather than raising.
std::optional<std::string> SQLTable::optionalText(const Row& row, const char* column)
{
    auto it = row.find(column);
    if (it == row.end())
        return std::nullopt;
    if (auto* text = std::get_if<std::string>(&it->second))
        return *text;
    wrongClass(column);
}

std::optional<int64_t> SQLTable::optionalInt(const Row& row, const char* column)
{
    auto it = row.find(column);
    if (it == row.end())
        return std::nullopt;
    if (auto* number = std::get_if<int64_t>(&it->second))
        return *number;
    wrongClass(column);
}

std::optional<Blob> SQLTable::optionalBlob(const Row& row, const char* column)
{
    auto it = row.find(column);
    if (it == row.end())
        return std::nullopt;
    if (auto* blob = std::get_if<Blob>(&it->second))
        return *blob;
    wrongClass(column);
}
