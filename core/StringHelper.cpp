/*
 * Implements the shared text helpers. Trimming strips ASCII white space and a fixed list of wider
 * UTF-8 spaces from both ends. Comma splitting first strips separators at the outer ends, then
 * walks grapheme clusters while tracking bracket depth, then trims each piece. Localised arrays
 * are read key by key after their count, and fixed-point formatting drops zeros at the end of the
 * fraction.
 */
#include "core/StringHelper.h"

#include "core/CodePoints.h"
#include "core/Localization.h"
#include "platform/base/Bundle.h"
#include "platform/base/Text.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace text = platform::text;

namespace {

// The UTF-8 white space sequences beyond ASCII: no-break space, the en/em spaces, line and
// paragraph separators, narrow no-break space, medium mathematical space, ideographic space, NEL.
constexpr std::array<std::string_view, 17> kWideSpaces { "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u3000", "\u0085" };

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Returns the byte length of one white-space character at the start, or 0 when there is none.
// ASCII spaces are one byte, the wide ones two or three.
size_t spaceAtStart(std::string_view text)
{
    if (text.empty())
        return 0;
    if (isAsciiSpace(text.front()))
        return 1;
    for (auto space : kWideSpaces)
        if (text.starts_with(space))
            return space.size();
    return 0;
}

// The mirror of spaceAtStart for the last character of the text.
size_t spaceAtEnd(std::string_view text)
{
    if (text.empty())
        return 0;
    if (isAsciiSpace(text.back()))
        return 1;
    for (auto space : kWideSpaces)
        if (text.ends_with(space))
            return space.size();
    return 0;
}

// Drops runs of separators, with the white space around them, at the very start and the very end.
std::string_view stripOuterSeparators(std::string_view text)
{
    size_t start = 0;
    // Each round skips white space and stops unless a separator follows. Otherwise start moves
    // past the separator and the white space after it.
    for (;;) {
        size_t i = codepoints::leadingSpaceEnd(text, start);
        if (i >= text.size() || !codepoints::isSeparator(codepoints::next(text, i)))
            break;
        start = codepoints::leadingSpaceEnd(text, i);
    }
    text.remove_prefix(start);
    size_t end = text.size();
    // The mirror loop for the end: k is where the trailing white space starts, and end moves back
    // before both the separator and the white space in front of it.
    for (;;) {
        const size_t k = codepoints::trailingSpaceStart(text, end);
        size_t separatorStart = 0;
        // k == 0 means only white space is left, so there is no character before it to test.
        if (k == 0 || !codepoints::isSeparator(codepoints::previous(text, k, separatorStart)))
            break;
        end = codepoints::trailingSpaceStart(text, separatorStart);
    }
    return text.substr(0, end);
}

bool isSeparator(std::string_view grapheme)
{
    return grapheme == "," || grapheme == "，" || grapheme == "、";
}

} // namespace

std::vector<std::string> StringHelper::localizedArray(const std::string& key)
{
    const std::string countText = localized(key + "_count");
    auto count = text::parseInteger(countText);
    // Rejects a count text that does not parse, a negative count and a count above the 32-bit
    // range.
    if (!count || *count < 0 || *count > std::numeric_limits<int32_t>::max()) {
        // A text array without a count is a packaging fault of the bundle.
        platform::fatal("Text array \"" + key + "\" has no valid count: \"" + countText + "\"");
    }
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(*count));
    // Items are read as K_0 up to K_(count-1), so a count of 0 gives an empty array.
    for (int64_t i = 0; i < *count; ++i)
        items.push_back(localized(key + "_" + std::to_string(i)));
    return items;
}

std::vector<std::string> StringHelper::splitByCommas(std::string_view input, SplitOptions options)
{
    const std::string_view stripped = stripOuterSeparators(input);
    if (stripped.empty())
        return {};

    std::vector<std::string> pieces;
    std::string current;
    // depth is the number of opening brackets minus closing ones. An unmatched ")" makes it
    // negative, and separators still split while it is zero or below.
    int depth = 0;
    const auto walk = [&](std::string_view grapheme) {
        if (grapheme == "(" || grapheme == "（")
            ++depth;
        else if (grapheme == ")" || grapheme == "）")
            --depth;
        // A splitting separator ends the current piece and is kept in no piece.
        if (depth <= 0 && isSeparator(grapheme)) {
            pieces.push_back(std::move(current));
            current.clear();
            return;
        }
        current += grapheme;
    };
    if (codepoints::isAscii(stripped)) {
        // No ASCII grapheme cluster joins a bracket or a comma with another character.
        for (const char& c : stripped)
            walk(std::string_view(&c, 1));
    } else {
        text::forEachGrapheme(stripped, [&](std::string_view grapheme, size_t) {
            walk(grapheme);
            return true;
        });
    }
    // The last piece is pushed after the walk, so n splitting separators give n + 1 pieces: "a,,b"
    // gives "a", "" and "b".
    pieces.push_back(std::move(current));

    for (auto& piece : pieces) {
        const size_t first = options.trimStart ? codepoints::leadingSpaceEnd(piece) : 0;
        // Passing first as the lower bound keeps last at or above first, so a piece of only white
        // space becomes empty.
        const size_t last = options.trimEnd ? codepoints::trailingSpaceStart(piece, piece.size(), first) : piece.size();
        piece = piece.substr(first, last - first);
    }
    return pieces;
}

// For digits 1 and value 10.0, formatFixed gives "10.0". One zero is removed, then removed equals
// digits, which leaves the zero of "10". The point then goes, giving "10". For digits 2 and 2.5,
// "2.50" loses one zero and keeps its point, giving "2.5".
std::string formattedTrimmingZeros(int digits, float value)
{
    std::string result = text::formatFixed(static_cast<double>(value), digits);
    int removed = 0;
    while (removed < digits && !result.empty() && result.back() == '0') {
        result.pop_back();
        ++removed;
    }
    // The point goes only when every digit of the fraction was a zero. With digits 0 there is no
    // point to remove.
    if (digits > 0 && removed == digits && !result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

std::string StringHelper::trimmed(std::string_view text)
{
    // Each loop removes one white-space character per round until none is found at that end. Both
    // helpers return 0 on empty text, which ends the loops.
    while (size_t n = spaceAtStart(text))
        text.remove_prefix(n);
    while (size_t n = spaceAtEnd(text))
        text.remove_suffix(n);
    return std::string(text);
}
