#pragma once

#include "persistence/SQLValue.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

class SQLiteBase;

// Raised by a row object's row constructor when a required column is missing or a value has
// another storage class than the table declares. Rows the system writes never have that shape.
class RowFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of every persisted row object. A row object knows its table, its key column and its column
// values; from them this class builds and runs the SQL for inserting, updating and deleting the row.
// Statements run through the connection's `execute`; failures are logged, never raised.
//
// Row classes supply `table()` (and the static `tableName()` used by the class-level operations),
// `primaryKey()` where the key is not "id", `values()` with every column they write (the key
// included, kSQLNull for an empty field), a constructor from a row with lower-case keys, and
// `didInsert` where they keep the id the database assigned. A row class names each column once, in
// a column table: a function that shows every (column name, member) pair to a visitor; its row
// constructor runs the table with a ColumnReader and its `values()` with a ColumnWriter.
//
// Not thread-safe; a row object belongs to the code that loaded it.
class SQLTable {
public:
    enum class StatementKind { Insert = 0, InsertOrIgnore = 1, InsertOrReplace = 2, Update = 3 };

    SQLTable();
    explicit SQLTable(const Row& row);
    virtual ~SQLTable() = default;
    SQLTable(const SQLTable&) = default;
    SQLTable& operator=(const SQLTable&) = default;

    SQLiteBase& db() const { return *m_db; }
    void setDb(SQLiteBase& db) { m_db = &db; }

    virtual ColumnValues values() const { return {}; }
    virtual std::string primaryKey() const { return "id"; }
    virtual std::string table() const { return {}; }
    virtual void didInsert(int64_t rowId) { (void)rowId; }

    // The new rowid, 0 on failure. Insert-or-ignore gives 0 (and does not call didInsert) when the
    // row already existed and nothing was inserted.
    int64_t insert();
    int64_t insertOrIgnore();
    int64_t insertOrReplace();
    // Changed rows (at least 1), 0 on failure. A row without its key value is never updated.
    int64_t update();
    // Deletes the row by its key; false when the key is missing or empty or the statement failed.
    bool deleteRecord();

    std::pair<std::string, std::optional<SQLParams>> buildStatement(ColumnValues values, StatementKind kind) const;

    // Class-level operations on `SQLiteBase::shared()`. The filter is SQL text written by the
    // system itself, never by outside input.
    static int64_t countWithFilter(const std::string& table, const std::string& filter);
    static bool deleteWithFilter(const std::string& table, const std::string& filter);
    template<typename T>
    static int64_t countWithFilter(const std::string& filter) { return countWithFilter(T::tableName(), filter); }
    template<typename T>
    static bool deleteWithFilter(const std::string& filter) { return deleteWithFilter(T::tableName(), filter); }

    // Loads one row by its key on the shared connection; nothing when no row matches or the row
    // cannot become a T. The key is bound, never spliced into the SQL text.
    template<typename T>
    static std::optional<T> findByKey(const SQLValue& key)
    {
        auto row = findRowByKey(T::tableName(), T::keyName(), key);
        if (!row)
            return std::nullopt;
        try {
            return T(*row);
        } catch (const RowFormatError& error) {
            logUnreadableRow(T::tableName(), error);
            return std::nullopt;
        }
    }

protected:
    // Visitors of a column table. The member's type says how its column is read: an optional member
    // is a nullable column, a plain one a required column (RowFormatError when missing).
    struct ColumnReader {
        const Row& row;
        void operator()(const char* column, std::string& field) const { field = requiredText(row, column); }
        void operator()(const char* column, int64_t& field) const { field = requiredInt(row, column); }
        void operator()(const char* column, double& field) const { field = requiredReal(row, column); }
        void operator()(const char* column, std::optional<std::string>& field) const { field = optionalText(row, column); }
        void operator()(const char* column, std::optional<int64_t>& field) const { field = optionalInt(row, column); }
        void operator()(const char* column, std::optional<Blob>& field) const { field = optionalBlob(row, column); }
    };
    struct ColumnWriter {
        ColumnValues& values;
        template <typename T>
        void operator()(const char* column, const T& field) const { values.emplace(column, SQLValue(field)); }
        template <typename T>
        void operator()(const char* column, const std::optional<T>& field) const { values.emplace(column, optionalValue(field)); }
    };

    // A row class's column table run with a reader (in its row constructor) or a writer (in
    // `values()`); the class declares SQLTable its friend so that the table may stay private.
    template <typename T>
    static void readColumns(T& object, const Row& row) { T::columns(object, ColumnReader { row }); }
    template <typename T>
    static ColumnValues columnValues(const T& object)
    {
        ColumnValues values;
        T::columns(object, ColumnWriter { values });
        return values;
    }

    // Readers for row constructors: required ones raise RowFormatError when the column is missing
    // or of another class; optional ones give nothing when missing and raise on another class.
    static std::string requiredText(const Row& row, const char* column);
    static int64_t requiredInt(const Row& row, const char* column);
    static double requiredReal(const Row& row, const char* column);
    static std::optional<std::string> optionalText(const Row& row, const char* column);
    static std::optional<int64_t> optionalInt(const Row& row, const char* column);
    static std::optional<Blob> optionalBlob(const Row& row, const char* column);

private:
    int64_t runInsert(StatementKind kind, const char* failureLine);
    static std::optional<Row> findRowByKey(const std::string& table, const std::string& key, const SQLValue& value);
    static void logUnreadableRow(const std::string& table, const RowFormatError& error);

    SQLiteBase* m_db;
};
