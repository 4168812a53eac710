/*
 * Implements answer-text splitting and normalisation on top of a small UTF-8 decoder. White space
 * follows the Unicode White_Space set. Malformed bytes read as U+FFFD and every decode moves
 * forward by at least one byte, so scans always end. Splitting strips separators at the outer
 * ends, walks grapheme clusters with a bracket depth, then trims each part. Scoring normalisation
 * turns dashes and white-space runs into single spaces.
 */
#include "learning/AnswerParts.h"

#include "learning/Characters.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace {

// Decodes the code point at `i` and moves `i` past it; invalid bytes read as U+FFFD.
char32_t nextCodePoint(std::string_view s, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto continuation = [&](size_t at) -> int {
        if (at >= s.size())
            return -1;
        const auto b = static_cast<unsigned char>(s[at]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // The lead byte fixes the length: 0xF0 and above gives four bytes, 0xE0 and above three, 0xC0
    // and above two. A stray continuation byte (0x80 to 0xBF) gives length 0 and is skipped on its
    // own.
    int length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (length == 0) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For example "é" (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = b0 & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
        const int bits = continuation(i + static_cast<size_t>(k));
        if (bits < 0) {
            // On a bad or missing continuation byte, i moves past only the bytes accepted so far,
            // so the next call starts at the offending byte.
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        c = (c << 6) | static_cast<char32_t>(bits);
    }
    i += static_cast<size_t>(length);
    return c;
}

// White space as the regular expressions' \s sees it (the Unicode White_Space property).
bool isPatternSpace(char32_t c)
{
    switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A);
    }
}

bool isSeparatorCodePoint(char32_t c)
{
    return c == U',' || c == 0xFF0C || c == 0x3001;
}

bool isDash(char32_t c)
{
    return c == U'-' || c == 0x2010 || c == 0x2212 || c == 0x2013 || c == 0x2014;
}

// Byte offset where leading white space ends.
size_t leadingSpaceEnd(std::string_view s, size_t from = 0)
{
    size_t i = from;
    while (i < s.size()) {
        size_t next = i;
        if (!isPatternSpace(nextCodePoint(s, next)))
            break;
        i = next;
    }
    return i;
}

// Start of the code point that ends just before byte `end`.
size_t previousStart(std::string_view s, size_t end)
{
    // Steps back over at most three continuation bytes to the start of a sequence. Callers only
    // pass an end above 0.
    size_t i = end - 1;
    size_t steps = 1;
    while (i > 0 && steps < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        --i;
        ++steps;
    }
    return i;
}

// The code point that ends just before byte `end`, and where it starts.
char32_t previousCodePoint(std::string_view s, size_t end, size_t& start)
{
    start = previousStart(s, end);
    size_t i = start;
    const char32_t c = nextCodePoint(s, i);
    if (i != end) {
        // Not a well-formed sequence: take the last byte alone.
        start = end - 1;
        return 0xFFFD;
    }
    return c;
}

// Byte offset where trailing white space starts.
size_t trailingSpaceStart(std::string_view s, size_t to, size_t from = 0)
{
    size_t end = to;
    // from is a lower bound: the scan never goes below it, so a result taken from a later offset
    // cannot end up before that offset.
    while (end > from) {
        size_t start = 0;
        if (!isPatternSpace(previousCodePoint(s, end, start)))
            break;
        end = start;
    }
    return end;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isSeparator(std::string_view g)
{
    return g == "," || g == "\uFF0C" || g == "\u3001";
}

} // namespace

std::string AnswerParts::trimLeadingWhiteSpace(std::string_view text)
{
    return std::string(text.substr(leadingSpaceEnd(text)));
}

std::string AnswerParts::trimTrailingWhiteSpace(std::string_view text)
{
    return std::string(text.substr(0, trailingSpaceStart(text, text.size())));
}

namespace {

// Drops runs of separators, with the white space around them, at the very start and the very end.
std::string_view stripOuterSeparators(std::string_view text)
{
    // From the start: (space* separator space*)+
    size_t start = 0;
    for (;;) {
        // Each round skips white space and stops at the end of the text or at a non-separator.
        // Otherwise start moves past the separator and the white space after it, so for "  , ,x"
        // the kept text starts at "x".
        size_t i = leadingSpaceEnd(text, start);
        if (i >= text.size())
            break;
        size_t next = i;
        if (!isSeparatorCodePoint(nextCodePoint(text, next)))
            break;
        start = leadingSpaceEnd(text, next);
    }
    text.remove_prefix(start);
    // From the end, the mirror image.
    size_t end = text.size();
    for (;;) {
        const size_t k = trailingSpaceStart(text, end);
        // k == 0 means the rest is white space only, with no code point before it to test.
        if (k == 0)
            break;
        size_t separatorStart = 0;
        if (!isSeparatorCodePoint(previousCodePoint(text, k, separatorStart)))
            break;
        end = trailingSpaceStart(text, separatorStart);
    }
    return text.substr(0, end);
}

} // namespace

std::vector<std::string> AnswerParts::splitByCommas(std::string_view text, bool trimLeading, bool trimTrailing)
{
    // The empty text returns one empty part before any stripping. A text of separators only, such
    // as " , ", returns no parts.
    if (text.empty())
        return {std::string()};

    const std::string stripped(stripOuterSeparators(text));
    if (stripped.empty())
        return {};

    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    // Separators split while depth is zero or below, so "a (b, c), d" gives "a (b, c)" and, after
    // trimming, "d".
    const auto walk = [&](std::string_view g) {
        if (g == "(" || g == "\uFF08")
            ++depth;
        else if (g == ")" || g == "\uFF09")
            --depth;
        if (depth <= 0 && isSeparator(g)) {
            parts.push_back(std::move(current));
            current.clear();
            return;
        }
        current += g;
    };
    if (isAscii(stripped)) {
        // ASCII text is fed one byte at a time, since no ASCII cluster joins a bracket or a comma
        // to another character.
        for (char c : stripped)
            walk(std::string_view(&c, 1));
    } else {
        for (const auto& g : Characters::characters(stripped))
            walk(g);
    }
    // The last part is pushed after the walk, so n splitting separators give n + 1 parts.
    parts.push_back(std::move(current));

    for (auto& part : parts) {
        if (trimLeading)
            part = trimLeadingWhiteSpace(part);
        if (trimTrailing)
            part = trimTrailingWhiteSpace(part);
    }
    return parts;
}

std::string AnswerParts::normalizeForScoring(std::string_view text)
{
    // Dashes become spaces, white-space runs one space, and the ends are trimmed.
    std::string collapsed;
    collapsed.reserve(text.size());
    bool pendingSpace = false;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t c = nextCodePoint(text, i);
        // A dash or a white-space character only marks a pending space. That space is written
        // before the next kept character, so a run collapses to one space: " well-being " becomes
        // " well being " before the trim.
        if (isDash(c) || isPatternSpace(c)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace)
            collapsed += ' ';
        pendingSpace = false;
        collapsed.append(text.substr(start, i - start));
    }
    // A run at the very end leaves one space, which the trim below removes.
    if (pendingSpace)
        collapsed += ' ';
    // Every white-space character has already become a plain space, so ASCII text only needs its
    // spaces cut. Other text goes to the platform trim.
    if (isAscii(collapsed)) {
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
    const size_t k = trailingSpaceStart(text, text.size());
    // Only an ASCII comma counts here, not "，" or "、". k == 0 means the text is empty or all white
    // space.
    if (k == 0 || text[k - 1] != ',')
        return std::string(text);
    // Cutting at the white space before the comma means "a , " gives "a".
    return std::string(text.substr(0, trailingSpaceStart(text, k - 1)));
}
