#pragma once

#include "persistence/SQLTable.h"

// Row object of table "word_category": one membership of a word in a category. Only ever read;
// links are written by the repository's own statement.
class WordCategory : public SQLTable {
public:
    static std::string tableName() { return "word_category"; }
    static std::string keyName() { return "id"; }

    explicit WordCategory(const Row& row);

    ColumnValues values() const override;
    std::string table() const override { return tableName(); }
    void didInsert(int64_t rowId) override { id = rowId; }

    std::optional<int64_t> id;
    int64_t wordId { 0 };
    std::string categoryId;

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);
};
