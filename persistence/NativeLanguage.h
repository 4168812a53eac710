#pragma once

#include <optional>
#include <string>
#include <string_view>

// The learner's native language: which translation, examples and category-name columns are used.
// Stored as its raw value in the setting "native_language"; `None` (the empty text) until chosen.
enum class NativeLanguage { Russian, English, Turkish, None };

// "RUS", "ENG", "TUR" or "" (exact, case-sensitive); anything else gives nothing.
std::optional<NativeLanguage> nativeLanguageFromRawValue(std::string_view rawValue);
std::string rawValue(NativeLanguage language);
// The raw value in lower case: "rus", "eng", "tur", or "" for None.
std::string code(NativeLanguage language);
// SQL column names: the translation column is the raw value, the category name column "NAME_" + it.
std::string translationColumn(NativeLanguage language);
std::string categoryNameColumn(NativeLanguage language);
