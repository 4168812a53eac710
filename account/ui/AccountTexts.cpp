/*
 * Fills Cocoa-style "%@" and "%N$@" placeholders with plain strings, and escapes the five
 * HTML-special characters as entities. Both functions build a new string in one pass over their
 * input and read no state.
 */
#include "account/ui/AccountTexts.h"

#include <cctype>

namespace accountTexts {

std::string formatTexts(std::string_view format, const std::vector<std::string>& arguments)
{
    std::string result;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' as the format's last character has nothing after it, so it is copied as it stands.
        if (format[i] != '%' || i + 1 >= format.size()) {
            result.push_back(format[i]);
            continue;
        }
        if (format[i + 1] == '%') {
            result.push_back('%');
            ++i;
            continue;
        }
        if (format[i + 1] == '@') {
            if (next < arguments.size())
                result += arguments[next];
            ++next;
            ++i;
            continue;
        }
        // Positional form: with arguments ["a", "b"], "%2$@ and %@" gives "b and a", because a
        // positional placeholder does not advance `next`. "%0$@" or a number past the arguments
        // consumes the placeholder and adds nothing.
        size_t j = i + 1;
        size_t position = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            position = position * 10 + size_t(format[j++] - '0');
        if (j + 1 < format.size() && j > i + 1 && format[j] == '$' && format[j + 1] == '@') {
            if (position >= 1 && position <= arguments.size())
                result += arguments[position - 1];
            i = j + 1;
            continue;
        }
        // A '%' that starts no placeholder is copied, and the characters after it are copied on
        // later turns of the loop.
        result.push_back(format[i]);
    }
    return result;
}

std::string escapeHtml(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&#39;"; break;
        default: result.push_back(c);
        }
    }
    return result;
}

} // namespace accountTexts
