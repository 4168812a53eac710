/*
 * Helpers that split typed answers at commas and tidy their white space. They walk the text one
 * code point at a time through codepoints, so multi-byte characters stay whole.
 */
#include "learning/rules/AnswerParts.h"

#include "core/CodePoints.h"
#include "platform/base/Text.h"

std::vector<std::string> AnswerParts::splitByCommas(std::string_view text, StringHelper::SplitOptions options)
{
    if (text.empty())
        return {std::string()};
    return StringHelper::splitByCommas(text, options);
}

std::string AnswerParts::trimLeadingWhiteSpace(std::string_view text)
{
    return std::string(text.substr(codepoints::leadingSpaceEnd(text)));
}

std::string AnswerParts::trimTrailingWhiteSpace(std::string_view text)
{
    return std::string(text.substr(0, codepoints::trailingSpaceStart(text, text.size())));
}

std::string AnswerParts::normalizeForScoring(std::string_view text)
{
    // Dashes become spaces, white-space runs one space, and the ends are trimmed.
    std::string collapsed;
    collapsed.reserve(text.size());
    bool pendingSpace = false;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        // next advances i past one code point; start to i is that code point's bytes, appended
        // unchanged.
        const char32_t c = codepoints::next(text, i);
        if (codepoints::isDash(c) || codepoints::isPatternSpace(c)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace)
            collapsed += ' ';
        pendingSpace = false;
        collapsed.append(text.substr(start, i - start));
    }
    if (pendingSpace)
        collapsed += ' ';
    // Example: "  a--b  c " collapses to " a b c " and trims to "a b c"; an all-space text gives
    // the empty string. Text that is not ASCII is trimmed by the platform text helper instead.
    if (codepoints::isAscii(collapsed)) {
        const size_t first = collapsed.find_first_not_of(' ');
        if (first == std::string::npos)
            return {};
        const size_t last = collapsed.find_last_not_of(' ');
        return collapsed.substr(first, last - first + 1);
    }
    return platform::text::trim(collapsed);
}

std::string AnswerParts::dropTrailingComma(std::string_view text)
{
    const size_t k = codepoints::trailingSpaceStart(text, text.size());
    // k is where the trailing white space starts; k 0 means the text is empty or blank, and it is
    // returned as it is. Example: "a , " gives k 3 and a comma at 2, so the result is "a".
    if (k == 0 || text[k - 1] != ',')
        return std::string(text);
    return std::string(text.substr(0, codepoints::trailingSpaceStart(text, k - 1)));
}
