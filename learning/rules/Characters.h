#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers of the answer checking, with shortcuts for the common scripts so that checking a typed
// answer rarely needs the full Unicode machinery. Characters are user-perceived characters.
namespace Characters {

bool isAscii(std::string_view s);
// The characters of a text.
std::vector<std::string> characters(std::string_view s);
int characterCount(std::string_view s);
// Whether the locale lower-cases the ASCII letters as plain C does (not so in Turkish and Azeri).
bool hasPlainAsciiCase(std::string_view locale);
// Lower-cased with the rules of the locale id ("" for neutral rules).
std::string lowercased(std::string_view s, std::string_view locale);
// Diacritics removed, without a locale.
std::string folded(std::string_view s);

} // namespace Characters
