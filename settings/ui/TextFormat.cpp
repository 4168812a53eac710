/*
 * Fills numbered and sequential text placeholders in localised formats, and reads localised arrays
 * without stopping on a missing one.
 */
#include "settings/ui/TextFormat.h"

#include "core/Localization.h"
#include "core/StringHelper.h"

namespace settings_ui {

std::string formatWithTexts(std::string_view format, const std::vector<std::string>& arguments)
{
    std::string out;
    size_t next = 0;
    // An index past the end yields a static empty string, so the returned reference stays valid
    // after the lambda returns.
    auto argument = [&](size_t index) -> const std::string& {
        static const std::string kEmpty;
        return index < arguments.size() ? arguments[index] : kEmpty;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        char c = format[i + 1];
        if (c == '%') {
            out += '%';
            ++i;
        } else if (c == '@') {
            out += argument(next++);
            ++i;
        } else if (c >= '1' && c <= '9' && i + 3 < format.size() && format[i + 2] == '$' && format[i + 3] == '@') {
            out += argument(size_t(c - '1'));
            i += 3;
        } else {
            out += '%';
        }
    }
    return out;
}

std::vector<std::string> localizedArrayOrEmpty(const std::string& key)
{
    const std::string countKey = key + "_count";
    // The count key coming back unchanged is taken to mean the array is absent.
    if (localized(countKey) == countKey)
        return {};
    return StringHelper::localizedArray(key);
}

} // namespace settings_ui
