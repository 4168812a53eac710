/*
 * Maps each UiLanguage case to its stored raw value and its native display name through one table
 * indexed by the enum's integer value. Lookups from text scan all cases in declaration order.
 */
#include "core/UiLanguage.h"

#include "core/Localization.h"

namespace {

struct UiLanguageInfo {
    std::string_view rawValue;
    std::string_view displayName; // empty for SYSTEM, whose name is localised
};

// Indexed by the enumeration.
constexpr std::array<UiLanguageInfo, kUiLanguageAllCases.size()> kInfo = { {
    { "", "" },
    { "de", "Deutsch" },
    { "en", "English" },
    { "es-419", "Español (Latinoamérica)" },
    { "es-ES", "Español (España)" },
    { "es-MX", "Español (México)" },
    { "es", "Español" },
    { "fr", "Français" },
    { "it", "Italiano" },
    { "ja", "日本語" },
    { "ko", "한국어" },
    { "ru", "Русский" },
    { "tr", "Türkçe" },
    { "uk", "Українська" },
    { "zh-Hans", "简体中文" },
} };

// The cast uses the case's position as the index, so kInfo's rows must stay in the enum's
// declaration order.
const UiLanguageInfo& info(UiLanguage language)
{
    return kInfo[static_cast<size_t>(language)];
}

} // namespace

std::optional<UiLanguage> uiLanguageFromRawValue(std::string_view rawValue)
{
    // SYSTEM's raw value is empty, so the empty text maps to SYSTEM.
    for (UiLanguage language : kUiLanguageAllCases)
        if (info(language).rawValue == rawValue)
            return language;
    return std::nullopt;
}

std::string_view rawValue(UiLanguage language)
{
    return info(language).rawValue;
}

UiLanguage uiLanguageOrSystem(const std::optional<std::string>& stored)
{
    // An unknown stored text, such as a language we do not offer, falls back to SYSTEM just like a
    // missing one.
    return stored ? uiLanguageFromRawValue(*stored).value_or(UiLanguage::SYSTEM) : UiLanguage::SYSTEM;
}

std::string displayName(UiLanguage language)
{
    if (language == UiLanguage::SYSTEM)
        return localized("settings_ui_language_match_system");
    return std::string(info(language).displayName);
}
