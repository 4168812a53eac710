#pragma once

#include <optional>
#include <string_view>

// The text size of a printed word list. Raw values are stored in the preferences.
enum class PrintWordsTextSize { Small, Medium, Large };

constexpr std::string_view rawValue(PrintWordsTextSize size)
{
    switch (size) {
    case PrintWordsTextSize::Small:
        return "small";
    case PrintWordsTextSize::Large:
        return "large";
    case PrintWordsTextSize::Medium:
        break;
    }
    return "medium";
}

// The case whose raw value is exactly `raw`; nothing for any other text.
constexpr std::optional<PrintWordsTextSize> printWordsTextSizeFromRaw(std::string_view raw)
{
    if (raw == "small")
        return PrintWordsTextSize::Small;
    if (raw == "medium")
        return PrintWordsTextSize::Medium;
    if (raw == "large")
        return PrintWordsTextSize::Large;
    return std::nullopt;
}
