#pragma once

#include <cstddef>
#include <string_view>

// Code-point level helpers for the text splitting and tidying of answers and translation lists:
// quick where the text is plain ASCII, exact for the rest. Stateless; any thread.
namespace codepoints {

// Decodes the code point at `i` and moves `i` past it; invalid bytes read as U+FFFD.
char32_t next(std::string_view s, size_t& i);
// The code point that ends just before byte `end`, and where it starts.
char32_t previous(std::string_view s, size_t end, size_t& start);

// White space as the regular expressions' \s sees it (the Unicode White_Space property).
bool isPatternSpace(char32_t c);
// ",", the full-width comma and the ideographic comma.
bool isSeparator(char32_t c);
bool isDash(char32_t c);
bool isAscii(std::string_view s);

// Byte offset where leading white space (from `from`) ends.
size_t leadingSpaceEnd(std::string_view s, size_t from = 0);
// Byte offset where trailing white space (before `to`, not before `from`) starts.
size_t trailingSpaceStart(std::string_view s, size_t to, size_t from = 0);

} // namespace codepoints
