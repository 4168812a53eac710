#pragma once

#include <optional>
#include <string_view>

// How the word list shows translations: at once, or a row's translation only after a tap on it.
// Raw values are stored in the preferences.
enum class WordListTranslationMode { Show, ShowOnClick };

constexpr std::string_view rawValue(WordListTranslationMode mode)
{
    return mode == WordListTranslationMode::ShowOnClick ? "show_on_click" : "show";
}

// The case whose raw value is exactly `raw` (case-sensitive); nothing for any other text.
constexpr std::optional<WordListTranslationMode> wordListTranslationModeFromRaw(std::string_view raw)
{
    if (raw == "show")
        return WordListTranslationMode::Show;
    if (raw == "show_on_click")
        return WordListTranslationMode::ShowOnClick;
    return std::nullopt;
}
