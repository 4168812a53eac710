#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// A case of an enumeration and the text it is stored as.
template <class Case>
struct RawValueName {
    Case value;
    std::string_view text;
};

// The case stored as `text`; nothing for a text no case has.
template <class Case, std::size_t N>
constexpr std::optional<Case> caseNamed(const RawValueName<Case> (&names)[N], std::string_view text)
{
    for (const auto& entry : names) {
        if (entry.text == text)
            return entry.value;
    }
    return std::nullopt;
}

// The text `value` is stored as; empty for a case the table lacks.
template <class Case, std::size_t N>
constexpr std::string_view nameOf(const RawValueName<Case> (&names)[N], Case value)
{
    for (const auto& entry : names) {
        if (entry.value == value)
            return entry.text;
    }
    return {};
}
