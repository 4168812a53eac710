#include "words/TextTrim.h"

#include <array>

namespace words {

namespace {

// The UTF-8 white space sequences beyond ASCII: no-break space, the en/em spaces, line and
// paragraph separators, narrow no-break space, medium mathematical space, ideographic space, NEL.
constexpr std::array<std::string_view, 17> kWideSpaces { "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u3000", "\u0085" };

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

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

} // namespace

std::string trimmed(std::string_view text)
{
    while (size_t n = spaceAtStart(text))
        text.remove_prefix(n);
    while (size_t n = spaceAtEnd(text))
        text.remove_suffix(n);
    return std::string(text);
}

} // namespace words
