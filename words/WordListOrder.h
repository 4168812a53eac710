#pragma once

#include <optional>
#include <string_view>

// The order of the word list. Raw values are stored in the preferences.
enum class WordListOrder { Alphabet, Random };

constexpr std::string_view rawValue(WordListOrder order) { return order == WordListOrder::Random ? "random" : "alphabet"; }

// The case whose raw value is exactly `raw` (case-sensitive); nothing for any other text.
constexpr std::optional<WordListOrder> wordListOrderFromRaw(std::string_view raw)
{
    if (raw == "alphabet")
        return WordListOrder::Alphabet;
    if (raw == "random")
        return WordListOrder::Random;
    return std::nullopt;
}
