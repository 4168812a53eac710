#pragma once

#include <string>
#include <string_view>
#include <vector>

class Category;

// The category icons a learner can choose from, and the two lookups that turn a category into an
// icon name: one for lists and screens, one for category files. Pure functions; any thread.
class AllAssets {
public:
    // Every icon name begins with this prefix.
    static constexpr std::string_view kPrefix = "cat_ic_";

    // The 122 choosable icon names, in the order the icon grid shows them.
    static const std::vector<std::string>& categoryIconNames();
    static bool isCategoryIconName(std::string_view name);

    // The icon to show: the custom icon in its listed form (a short name such as "csv" completed
    // with the prefix), else the shipped icon of the category's id, else the empty text.
    static std::string categoryIconName(const Category& category);
    // The icon to write into a category file, without the prefix: the custom icon as it is stored
    // (unchecked), else the shipped icon of the id, else the empty text.
    static std::string categoryExportIconName(const Category& category);
    // A stored custom icon in its listed form, or the empty text when neither form is listed.
    static std::string listedIconName(std::string_view customIcon);
};
