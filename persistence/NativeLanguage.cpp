/*
 * Maps NativeLanguage to and from its stored raw text, and derives the lowercase code and the SQL
 * column names from that same text, so all of them follow one table of values.
 */
#include "persistence/NativeLanguage.h"

std::optional<NativeLanguage> nativeLanguageFromRawValue(std::string_view raw)
{
    if (raw == "RUS")
        return NativeLanguage::Russian;
    if (raw == "ENG")
        return NativeLanguage::English;
    if (raw == "TUR")
        return NativeLanguage::Turkish;
    if (raw.empty())
        return NativeLanguage::None;
    return std::nullopt;
}

std::string rawValue(NativeLanguage language)
{
    switch (language) {
    case NativeLanguage::Russian:
        return "RUS";
    case NativeLanguage::English:
        return "ENG";
    case NativeLanguage::Turkish:
        return "TUR";
    case NativeLanguage::None:
        break;
    }
    // None leaves the switch and gives the empty text, so categoryNameColumn(None) is just NAME_.
    return "";
}

std::string code(NativeLanguage language)
{
    std::string text = rawValue(language);
    // Only ASCII capitals are shifted, by the distance from 'A' to 'a'; e.g. R becomes r.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string translationColumn(NativeLanguage language)
{
    return rawValue(language);
}

std::string categoryNameColumn(NativeLanguage language)
{
    return "NAME_" + rawValue(language);
}
