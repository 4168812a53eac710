/*
 * Maps categories to icon names. A fixed list of choosable names is built once, and a lookup set
 * is built from it for membership tests. A stored custom icon is accepted as given or with kPrefix
 * put in front of it. The display lookup uses that checked custom icon, then the shipped icon of
 * the category's id. The export lookup takes the custom icon unchecked, or the shipped one, and
 * drops the prefix.
 */
#include "categories/AllAssets.h"

#include "categories/CategoriesAssets.h"
#include "persistence/Category.h"

#include <algorithm>
#include <unordered_set>

// A function-local static, built on the first call; the returned reference stays valid for the
// life of the program.
const std::vector<std::string>& AllAssets::categoryIconNames()
{
    static const std::vector<std::string> names {
        "cat_ic_custom", "cat_ic_advanced_words", "cat_ic_anatomy", "cat_ic_animals", "cat_ic_appearance",
        "cat_ic_archaeology", "cat_ic_architecture", "cat_ic_art", "cat_ic_astronomy", "cat_ic_basic_verbs",
        "cat_ic_berries", "cat_ic_bike", "cat_ic_birds", "cat_ic_book", "cat_ic_book_white", "cat_ic_business",
        "cat_ic_calendar", "cat_ic_cardinal_directions", "cat_ic_career", "cat_ic_character", "cat_ic_chef",
        "cat_ic_chemistry", "cat_ic_clothing", "cat_ic_coat", "cat_ic_coffee_maker", "cat_ic_coffee", "cat_ic_colors",
        "cat_ic_computer", "cat_ic_construction", "cat_ic_days_of_week", "cat_ic_desk", "cat_ic_drinks",
        "cat_ic_ecology", "cat_ic_economy", "cat_ic_election", "cat_ic_emotions_moods", "cat_ic_family",
        "cat_ic_farm", "cat_ic_fencing", "cat_ic_fish", "cat_ic_flowers", "cat_ic_food", "cat_ic_football",
        "cat_ic_fruits", "cat_ic_furniture", "cat_ic_geography", "cat_ic_geometric_figures", "cat_ic_handshake",
        "cat_ic_health", "cat_ic_hobby", "cat_ic_holidays", "cat_ic_home", "cat_ic_idioms", "cat_ic_insects",
        "cat_ic_irregular_verbs", "cat_ic_languages", "cat_ic_legal_english", "cat_ic_library", "cat_ic_literature",
        "cat_ic_mail", "cat_ic_marketing", "cat_ic_mass_media", "cat_ic_math", "cat_ic_medicine",
        "cat_ic_military_weapons", "cat_ic_money", "cat_ic_months", "cat_ic_movie", "cat_ic_minigun",
        "cat_ic_measurements", "cat_ic_muscle", "cat_ic_music", "cat_ic_numbers", "cat_ic_nuts", "cat_ic_open_book",
        "cat_ic_packaging", "cat_ic_pain", "cat_ic_pantone", "cat_ic_patient", "cat_ic_photography",
        "cat_ic_phrasal_verbs", "cat_ic_pills", "cat_ic_politics", "cat_ic_pregnancy", "cat_ic_psychology",
        "cat_ic_question_words", "cat_ic_religion", "cat_ic_restaurant", "cat_ic_rhythmic_gymnastics",
        "cat_ic_saturn", "cat_ic_school", "cat_ic_seasons", "cat_ic_shops", "cat_ic_signs_of_zodiac", "cat_ic_ski",
        "cat_ic_social_networks", "cat_ic_space", "cat_ic_spices", "cat_ic_sport", "cat_ic_swimming",
        "cat_ic_time_calendar", "cat_ic_time", "cat_ic_tooth", "cat_ic_top100", "cat_ic_top300", "cat_ic_top1000",
        "cat_ic_top2000", "cat_ic_top3000", "cat_ic_top4000", "cat_ic_top5000", "cat_ic_town",
        "cat_ic_traffic_lights", "cat_ic_train", "cat_ic_transport", "cat_ic_travel", "cat_ic_trees",
        "cat_ic_vegetables", "cat_ic_village", "cat_ic_weather", "cat_ic_anki", "cat_ic_lexafy", "cat_ic_csv",
    };
    return names;
}

bool AllAssets::isCategoryIconName(std::string_view name)
{
    // The views point into the strings of the static vector. They stay valid because that vector
    // is never changed or freed once built. A lambda fills the set so that it is built only once,
    // on the first lookup.
    static const std::unordered_set<std::string_view> set = [] {
        std::unordered_set<std::string_view> s;
        for (const auto& n : categoryIconNames())
            s.insert(n);
        return s;
    }();
    return set.contains(name);
}

// The name is tried as given, then with the prefix. For example, "cat_ic_art" is returned
// unchanged, "csv" becomes "cat_ic_csv", and a name listed in neither form gives "".
std::string AllAssets::listedIconName(std::string_view customIcon)
{
    if (isCategoryIconName(customIcon))
        return std::string(customIcon);
    // kPrefix is a string_view, so both parts are turned into std::string before they are joined.
    std::string full = std::string(kPrefix) + std::string(customIcon);
    if (isCategoryIconName(full))
        return full;
    return {};
}

// A custom icon that is not listed does not end the lookup; it falls through to the id. A category
// with neither a listed custom icon nor a shipped icon gets "".
std::string AllAssets::categoryIconName(const Category& category)
{
    if (category.customIcon) {
        if (auto listed = listedIconName(*category.customIcon); !listed.empty())
            return listed;
    }
    if (category.id) {
        if (auto shipped = CategoriesAssets::iconName(*category.id))
            return *shipped;
    }
    return {};
}

// Any stored custom icon wins, even an empty or unlisted one, and the id is then not consulted.
// For example, "cat_ic_art" is written as "art", while "csv" stays "csv".
std::string AllAssets::categoryExportIconName(const Category& category)
{
    std::string name;
    if (category.customIcon)
        name = *category.customIcon;
    else if (category.id)
        name = CategoriesAssets::iconName(*category.id).value_or("");
    // Only one leading prefix is removed; a name without it is written unchanged.
    if (name.starts_with(kPrefix))
        name.erase(0, kPrefix.size());
    return name;
}
