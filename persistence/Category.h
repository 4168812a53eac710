#pragma once

#include "persistence/NativeLanguage.h"
#include "persistence/SQLTable.h"

#include <optional>
#include <string>
#include <vector>

// Row object of table "category": one word list, shipped (is_custom 0) or the learner's own.
// `wordsCount` and `progress` travel with the object but are computed by queries, never stored.
class Category : public SQLTable {
public:
    static std::string tableName() { return "category"; }
    static std::string keyName() { return "id"; }

    Category(); // a new custom, unselected category
    explicit Category(const Row& row);

    ColumnValues values() const override;
    std::string table() const override { return tableName(); }

    // The five frequency lists, smallest first.
    static std::vector<std::string> getTopCategoriesIds();
    static bool isFrequencyCategory(const std::string& id);

    std::string localizedName(NativeLanguage language) const;
    void setLocalizedName(const std::optional<std::string>& name, NativeLanguage language);

    std::optional<std::string> id;
    int64_t isCustom { 1 };
    int64_t isSelected { 0 };
    std::optional<std::string> customIcon;
    std::optional<int64_t> region;
    std::optional<std::string> nameRus;
    std::optional<std::string> nameEng;
    std::optional<std::string> nameTur;
    std::optional<std::string> nameSpa;
    std::optional<std::string> namePor;
    std::optional<std::string> nameIta;
    std::optional<std::string> nameFra;
    std::optional<std::string> nameUkr;
    int wordsCount { 0 };
    double progress { 0 };

private:
    friend class SQLTable;
    // The column table: every (column name, member) pair, in the table's order.
    template <typename Self, typename Visit>
    static void columns(Self& self, Visit&& visit);
};
