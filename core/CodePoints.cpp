#include "core/CodePoints.h"

#include <algorithm>

namespace codepoints {

// Decodes the code point at `i` and moves `i` past it; invalid bytes read as U+FFFD.
char32_t next(std::string_view s, size_t& i)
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
    int length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (length == 0) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = b0 & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
        const int bits = continuation(i + static_cast<size_t>(k));
        if (bits < 0) {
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

bool isSeparator(char32_t c)
{
    return c == U',' || c == 0xFF0C || c == 0x3001;
}

bool isDash(char32_t c)
{
    return c == U'-' || c == 0x2010 || c == 0x2212 || c == 0x2013 || c == 0x2014;
}

// Byte offset where leading white space ends.
size_t leadingSpaceEnd(std::string_view s, size_t from)
{
    size_t i = from;
    while (i < s.size()) {
        size_t after = i;
        if (!isPatternSpace(next(s, after)))
            break;
        i = after;
    }
    return i;
}

namespace {

// Start of the code point that ends just before byte `end`.
size_t previousStart(std::string_view s, size_t end)
{
    size_t i = end - 1;
    size_t steps = 1;
    while (i > 0 && steps < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        --i;
        ++steps;
    }
    return i;
}

} // namespace

// The code point that ends just before byte `end`, and where it starts.
char32_t previous(std::string_view s, size_t end, size_t& start)
{
    start = previousStart(s, end);
    size_t i = start;
    const char32_t c = next(s, i);
    if (i != end) {
        // Not a well-formed sequence: take the last byte alone.
        start = end - 1;
        return 0xFFFD;
    }
    return c;
}

// Byte offset where trailing white space starts.
size_t trailingSpaceStart(std::string_view s, size_t to, size_t from)
{
    size_t end = to;
    while (end > from) {
        size_t start = 0;
        if (!isPatternSpace(previous(s, end, start)))
            break;
        end = start;
    }
    return end;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace codepoints
