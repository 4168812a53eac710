#pragma once

#include "platform/kit/Color.h"

#include <map>
#include <string>
#include <string_view>

namespace platform::kit {

// Named theme colours with a light and a dark value, loaded from JSON text of the form
// {"accent": {"light": "#007AFF", "dark": "#0A84FF"}, "divider": "#E0E0E0"} (a plain string is the
// same in both appearances). Color::named reads the process's table. Main thread.
class ColorTable {
public:
    // Parses `json`; false (table unchanged) when the text is not such an object.
    bool loadJson(std::string_view json);
    bool loadFile(const std::string& path);
    void set(std::string name, Color color) { m_colors[std::move(name)] = color; }
    const Color* find(std::string_view name) const;
    void clear() { m_colors.clear(); }
    size_t size() const { return m_colors.size(); }

    static ColorTable& shared();

private:
    std::map<std::string, Color, std::less<>> m_colors;
};

} // namespace platform::kit
