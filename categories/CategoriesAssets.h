#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The icon of every category that ships with the seed database, by category id. Built once on
// first use; read from any thread.
class CategoriesAssets {
public:
    // The map itself: 78 pairs, several ids sharing an icon.
    static const std::map<std::string, std::string, std::less<>>& icons();
    // The icon of a shipped category's id; none for any other id.
    static std::optional<std::string> iconName(std::string_view categoryId);
};
