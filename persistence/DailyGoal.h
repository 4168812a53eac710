#pragma once

#include "persistence/SQLTable.h"

// Row object of table "daily_goal": the goal in force on one local day and its raised value.
class DailyGoal : public SQLTable {
public:
    static std::string tableName() { return "daily_goal"; }
    static std::string keyName() { return "date"; }

    DailyGoal(std::string date, std::optional<int64_t> goal, std::optional<int64_t> adjustedGoal);
    explicit DailyGoal(const Row& row);

    ColumnValues values() const override;
    std::string primaryKey() const override { return keyName(); }
    std::string table() const override { return tableName(); }

    std::string date;
    std::optional<int64_t> goal;
    std::optional<int64_t> adjustedGoal;

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);
};
