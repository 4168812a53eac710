#include "persistence/Category.h"

Category::Category() = default;

Category::Category(const Row& row)
    : SQLTable(row)
{
    id = optionalText(row, "id");
    isCustom = requiredInt(row, "is_custom");
    isSelected = requiredInt(row, "is_selected");
    customIcon = optionalText(row, "custom_icon");
    region = optionalInt(row, "reg");
    nameRus = optionalText(row, "name_rus");
    nameEng = optionalText(row, "name_eng");
    nameTur = optionalText(row, "name_tur");
    nameSpa = optionalText(row, "name_spa");
    namePor = optionalText(row, "name_por");
    nameIta = optionalText(row, "name_ita");
    nameFra = optionalText(row, "name_fra");
    nameUkr = optionalText(row, "name_ukr");
}

ColumnValues Category::values() const
{
    return ColumnValues {
        { "id", optionalValue(id) },
        { "is_custom", isCustom },
        { "is_selected", isSelected },
        { "custom_icon", optionalValue(customIcon) },
        { "reg", optionalValue(region) },
        { "name_rus", optionalValue(nameRus) },
        { "name_eng", optionalValue(nameEng) },
        { "name_tur", optionalValue(nameTur) },
        { "name_spa", optionalValue(nameSpa) },
        { "name_por", optionalValue(namePor) },
        { "name_ita", optionalValue(nameIta) },
        { "name_fra", optionalValue(nameFra) },
        { "name_ukr", optionalValue(nameUkr) },
    };
}

std::vector<std::string> Category::getTopCategoriesIds()
{
    return { "top100", "top1000", "top2000", "top3000", "top4000" };
}

bool Category::isFrequencyCategory(const std::string& id)
{
    for (const auto& top : getTopCategoriesIds())
        if (top == id)
            return true;
    return false;
}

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
