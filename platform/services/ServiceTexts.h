#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The platform sheets' own texts ("Services.json" of each interface-language folder of the bundle),
// in the language `setServiceTextLanguage` names (the desktop's when it names none), else English. A
// key without text comes back as itself. Thread-safe.
std::string serviceText(std::string_view key);
// The same text with its "%@" filled with `argument`.
std::string serviceText(std::string_view key, std::string_view argument);

// How the application names the language of the sheets' texts (a language folder's code: "en",
// "ru" …), asked on every lookup. Without it, English.
void setServiceTextLanguage(std::function<std::string()> language);

} // namespace platform
