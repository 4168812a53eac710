/*
 * Reads the bundle's colour table once into a private copy, and serves each named theme colour
 * from it. The header's list macro expands here into one accessor per name and into the names()
 * list, so both stay in step with the declarations. Each accessor caches its colour in a
 * function-local static on its first call. A table that is missing or unreadable, or a name the
 * table lacks, ends the program instead of giving a default.
 */
#include "core/ColorScheme.h"

#include "platform/base/Bundle.h"
#include "platform/kit/ColorTable.h"

#include <mutex>
#include <string>

namespace {

// The colour table is read once; the kit's shared table is for the main thread only, so the
// theme keeps its own.
const platform::kit::ColorTable& themeTable()
{
    // The lambda runs once, on the first lookup from any thread, and concurrent callers wait for
    // it to finish.
    static const platform::kit::ColorTable table = [] {
        platform::kit::ColorTable t;
        auto text = platform::Bundle::main().requiredText("colors", "json", "colors");
        // Text that does not parse as a colour table stops the program before any colour is
        // returned.
        if (!t.loadJson(text))
            platform::fatal("The theme colour table colors/colors.json cannot be read");
        return t;
    }();
    return table;
}

} // namespace

ColorScheme::Color ColorScheme::lookup(std::string_view name)
{
    const Color* color = themeTable().find(name);
    // A missing name stops the program only when that colour's accessor is first called, not at
    // start-up.
    if (!color)
        platform::fatal("The theme colour \"" + std::string(name) + "\" is missing from colors/colors.json");
    return *color;
}

// Function-local statics give the once-only, thread-safe creation each colour needs.
#define LEXAFY_DEFINE_THEME_COLOR(name)                                                                \
    const ColorScheme::Color& ColorScheme::name()                                                      \
    {                                                                                                  \
        static const Color color = lookup(#name);                                                      \
        return color;                                                                                  \
    }
LEXAFY_THEME_COLORS(LEXAFY_DEFINE_THEME_COLOR)
#undef LEXAFY_DEFINE_THEME_COLOR

const ColorScheme::Color& ColorScheme::clear()
{
    // Built from the kit's transparent colour instead of being looked up, so the table needs no
    // entry for it.
    static const Color color = Color::clear();
    return color;
}

// Each alias returns the referenced accessor's own static, so both names share one object and one
// lookup.
const ColorScheme::Color& ColorScheme::textHint() { return textLight(); }
const ColorScheme::Color& ColorScheme::mainHighlight() { return mainForegroundPressed(); }

const std::vector<std::string_view>& ColorScheme::names()
{
#define LEXAFY_NAME_THEME_COLOR(name) #name,
    // The names are the stringised entries, in the order of the list macro.
    static const std::vector<std::string_view> all { LEXAFY_THEME_COLORS(LEXAFY_NAME_THEME_COLOR) };
#undef LEXAFY_NAME_THEME_COLOR
    return all;
}
