#pragma once

#include "persistence/SQLTable.h"

// Row object of table "settings": one name and text value of the database copy of the settings.
class Settings : public SQLTable {
public:
    static std::string tableName() { return "settings"; }
    static std::string keyName() { return "name"; }

    Settings(std::string name, std::optional<std::string> value);
    explicit Settings(const Row& row);

    ColumnValues values() const override;
    std::string primaryKey() const override { return keyName(); }
    std::string table() const override { return tableName(); }

    std::string name;
    std::optional<std::string> value;

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);
};
