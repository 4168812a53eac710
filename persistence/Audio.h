#pragma once

#include "persistence/SQLTable.h"

// Row object of table "audio": one pronunciation recording with a text id chosen by its creator.
// An empty `isCustom` is left out of the column dictionary, so an insert takes the column's
// default and an update keeps the stored value.
class Audio : public SQLTable {
public:
    static std::string tableName() { return "audio"; }
    static std::string keyName() { return "id"; }

    Audio(std::optional<std::string> id, std::optional<int64_t> isCustom, std::optional<Blob> content, std::optional<int64_t> pronunciationVariant);
    explicit Audio(const Row& row);

    ColumnValues values() const override;
    std::string table() const override { return tableName(); }

    std::optional<std::string> id;
    std::optional<int64_t> isCustom;
    std::optional<Blob> content;
    std::optional<int64_t> pronunciationVariant;

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);
};
