/*
 * Row object for a category: one column table, shared by const and non-const access, drives both
 * reading a row and producing the column values. It also answers whether an id is a frequency list
 * and picks the name for a native language.
 */
#include "persistence/Category.h"

Category::Category() = default;

// wordsCount and progress are not visited, so they never reach the column values and are never
// read from a row.
template <typename Self, typename Visit>
void Category::columns(Self& self, Visit&& visit)
{
    visit("id", self.id);
    visit("is_custom", self.isCustom);
    visit("is_selected", self.isSelected);
    visit("custom_icon", self.customIcon);
    visit("reg", self.region);
    visit("name_rus", self.nameRus);
    visit("name_eng", self.nameEng);
    visit("name_tur", self.nameTur);
    visit("name_spa", self.nameSpa);
    visit("name_por", self.namePor);
    visit("name_ita", self.nameIta);
    visit("name_fra", self.nameFra);
    visit("name_ukr", self.nameUkr);
}

Category::Category(const Row& row)
    : SQLTable(row)
{
    readColumns(*this, row);
}

ColumnValues Category::values() const
{
    return columnValues(*this);
}

std::vector<std::string> Category::getTopCategoriesIds()
{
    return { "top100", "top1000", "top2000", "top3000", "top4000" };
}

// Linear scan with an exact, case-sensitive match: "top1000" is true, "Top1000" is false.
bool Category::isFrequencyCategory(const std::string& id)
{
    for (const auto& top : getTopCategoriesIds())
        if (top == id)
            return true;
    return false;
}

// Only Russian, English and Turkish pick a field; None or an absent name gives an empty string.
std::string Category::localizedName(NativeLanguage language) const
{
    const std::optional<std::string>* field = nullptr;
    switch (language) {
    case NativeLanguage::Russian:
        field = &nameRus;
        break;
    case NativeLanguage::English:
        field = &nameEng;
        break;
    case NativeLanguage::Turkish:
        field = &nameTur;
        break;
    case NativeLanguage::None:
        break;
    }
    return field && *field ? **field : std::string();
}

// A nullopt name clears that language's column; None changes nothing.
void Category::setLocalizedName(const std::optional<std::string>& name, NativeLanguage language)
{
    switch (language) {
    case NativeLanguage::Russian:
        nameRus = name;
        break;
    case NativeLanguage::English:
        nameEng = name;
        break;
    case NativeLanguage::Turkish:
        nameTur = name;
        break;
    case NativeLanguage::None:
        break;
    }
}
