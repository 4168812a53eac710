#include "learning/rules/Characters.h"

#include "platform/base/Text.h"

#include <algorithm>

namespace Characters {

namespace {

// Locales whose lower-casing of plain ASCII letters differs from the C rules ("I" → "ı").
bool hasSpecialAsciiCase(std::string_view locale)
{
    return locale.starts_with("tr") || locale.starts_with("az");
}

// Code points that always form a user-perceived character of their own (they never join a
// neighbour): Latin, Greek and Cyrillic letters without combining marks, general punctuation without
// the joiners and format controls, CJK punctuation, kana and ideographs, full-width forms.
bool standsAlone(char32_t c)
{
    if (c < 0x300)
        return c != U'\r';
    if (c >= 0x370 && c <= 0x52F)
        return !(c >= 0x483 && c <= 0x489);
    if (c >= 0x2010 && c <= 0x2027)
        return true;
    if (c >= 0x2030 && c <= 0x205E)
        return true;
    if (c >= 0x3000 && c <= 0x9FFF)
        return !(c >= 0x302A && c <= 0x302F) && c != 0x3099 && c != 0x309A;
    if (c >= 0xFF00 && c <= 0xFF9D)
        return true;
    return false;
}

// Splits text whose code points all stand alone; false when some may join their neighbours.
bool splitCodePoints(std::string_view s, std::vector<std::string>& out)
{
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        const size_t length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > s.size())
            return false;
        char32_t c = length == 1 ? b0 : (b0 & (0x3F >> (length - 1)));
        for (size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (b & 0x3F);
        }
        if (!standsAlone(c))
            return false;
        out.emplace_back(s.substr(i, length));
        i += length;
    }
    return true;
}

} // namespace

bool hasPlainAsciiCase(std::string_view locale)
{
    return !hasSpecialAsciiCase(locale);
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::string> characters(std::string_view s)
{
    std::vector<std::string> result;
    result.reserve(s.size());
    if (splitCodePoints(s, result))
        return result;
    return platform::text::graphemes(s);
}

int characterCount(std::string_view s)
{
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; }))
        return static_cast<int>(s.size());
    return static_cast<int>(characters(s).size());
}

std::string lowercased(std::string_view s, std::string_view locale)
{
    if (isAscii(s) && !hasSpecialAsciiCase(locale)) {
        std::string result(s);
        for (auto& c : result) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    return platform::text::lowercase(s, locale);
}

std::string folded(std::string_view s)
{
    if (isAscii(s))
        return std::string(s);
    return platform::text::foldDiacritics(s);
}

} // namespace Characters
