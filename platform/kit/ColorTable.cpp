/*
 * Loads named colours from JSON into a name-sorted map, all or nothing. Entries are parsed into a
 * temporary map and merged only when every entry is valid. Names already present and absent from
 * the text keep their values. Color::named reads the single table from shared().
 */
#include "platform/kit/ColorTable.h"

#include "platform/base/AppFolders.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform::kit {

bool ColorTable::loadJson(std::string_view json)
{
    // With exceptions turned off, a syntax error yields a discarded value instead of throwing.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return false;
    std::map<std::string, Color, std::less<>> parsed;
    for (auto& [name, value] : doc.items()) {
        if (value.is_string()) {
            auto c = Color::parse(value.get<std::string>());
            if (!c)
                return false;
            parsed[name] = *c;
        } else if (value.is_object() && value.contains("light") && value["light"].is_string()) {
            auto light = Color::parse(value["light"].get<std::string>());
            // A missing "dark" value means the light value is used in both appearances.
            std::optional<Color> dark = light;
            if (value.contains("dark")) {
                if (!value["dark"].is_string())
                    return false;
                dark = Color::parse(value["dark"].get<std::string>());
            }
            if (!light || !dark)
                return false;
            parsed[name] = Color::dynamic(*light, *dark);
        } else {
            return false;
        }
    }
    // The merge runs only after every entry parsed, so one bad entry leaves the table as it was.
    for (auto& [k, v] : parsed)
        m_colors[k] = v;
    return true;
}

bool ColorTable::loadFile(const std::string& path)
{
    auto text = files::readText(path);
    return text && loadJson(*text);
}

const Color* ColorTable::find(std::string_view name) const
{
    auto it = m_colors.find(name);
    // The pointer stays valid until that entry is erased or clear() runs, because map nodes do not
    // move.
    return it == m_colors.end() ? nullptr : &it->second;
}

ColorTable& ColorTable::shared()
{
    static ColorTable table;
    return table;
}

} // namespace platform::kit
