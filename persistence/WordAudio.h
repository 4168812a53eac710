#pragma once

#include "persistence/SQLTable.h"

// Row object of table "word_audio": one ordered link from a word to an audio (order from 1).
class WordAudio : public SQLTable {
public:
    static std::string tableName() { return "word_audio"; }
    static std::string keyName() { return "id"; }

    WordAudio(int64_t wordId, std::string audioId, int64_t order);
    explicit WordAudio(const Row& row);

    ColumnValues values() const override;
    std::string table() const override { return tableName(); }
    void didInsert(int64_t rowId) override { id = rowId; }

    std::optional<int64_t> id;
    int64_t wordId;
    std::string audioId;
    int64_t order;

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);
};
