#pragma once

#include <string>
#include <string_view>

namespace platform {

// The platform sheets' own texts ("Services.json" of each interface-language folder of the bundle),
// in the language of the preference "ui_language" (the desktop's when it is empty or absent), else
// English. A key without text comes back as itself. Thread-safe.
std::string serviceText(std::string_view key);

} // namespace platform
