#pragma once

#include "persistence/SQLTable.h"

// Row object of table "picture": one image, shared by the words whose picture_id points to it.
class Picture : public SQLTable {
public:
    static std::string tableName() { return "picture"; }
    static std::string keyName() { return "id"; }

    Picture(std::string source, std::string sourceId, std::optional<Blob> content, int64_t isCustom);
    explicit Picture(const Row& row);

    ColumnValues values() const override;
    std::string table() const override { return tableName(); }
    void didInsert(int64_t rowId) override { id = rowId; }

    std::optional<int64_t> id;
    std::string source;
    std::string sourceId;
    std::optional<Blob> content;
    int64_t isCustom;

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);
};
