#pragma once

#include <string>
#include <string_view>

namespace words {

// The text without white space and line breaks at either end (ASCII white space and the Unicode
// spaces and line separators a keyboard or a paste can bring).
std::string trimmed(std::string_view text);

} // namespace words
