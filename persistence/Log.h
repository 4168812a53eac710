#pragma once

#include "persistence/SQLTable.h"

// Row object of table "log": one learning event of one direction of one word. Written once by the
// answer operations; later flag changes are made by statements over many rows.
class Log : public SQLTable {
public:
    static std::string tableName() { return "log"; }
    static std::string keyName() { return "id"; }
    static constexpr int64_t FLAG_IS_DELETED = 1; // the word's learning was reset afterwards
    static constexpr int64_t FLAG_IS_AUTO = 2; // written for the other direction automatically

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
};
