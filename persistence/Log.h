#pragma once

#include "learning/rules/AnswerRules.h"
#include "persistence/SQLTable.h"

// Row object of table "log": one learning event of one direction of one word. Written once by the
// answer operations; later flag changes are made by statements over many rows.
class Log : public SQLTable {
public:
    static std::string tableName() { return "log"; }
    static std::string keyName() { return "id"; }
    // The flags are the learning rules' own.
    static constexpr int64_t FLAG_IS_DELETED = AnswerRules::kFlagIsDeleted;
    static constexpr int64_t FLAG_IS_AUTO = AnswerRules::kFlagIsAuto;

    Log(int64_t timestamp, std::string localDate, int64_t wordId, int64_t mode, int64_t queue, int64_t step, int64_t nqueue, int64_t flags = 0);
    explicit Log(const Row& row);

    ColumnValues values() const override;
    std::string table() const override { return tableName(); }
    void didInsert(int64_t rowId) override { id = rowId; }

    std::optional<int64_t> id;
    int64_t timestamp;
    std::string localDate;
    int64_t wordId;
    int64_t mode;
    int64_t queue;
    int64_t step;
    int64_t nqueue;
    int64_t flags { 0 };

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);
};
