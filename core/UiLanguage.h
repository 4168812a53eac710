#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The interface language the learner chose (setting "ui_language"). The raw value is the stored text
// and names the localisation folder ("<raw value>.lproj") all interface texts come from; SYSTEM,
// the empty text, leaves the choice to the device's preferred languages. The raw values are a
// storage format and never change.
enum class UiLanguage {
    SYSTEM,
    DE,
    EN,
    ES_419,
    ES_ES,
    ES_MX,
    ES,
    FR,
    IT,
    JA,
    KO,
    RU,
    TR,
    UK,
    ZH_HANS,
};

// Every case, in declaration order.
inline constexpr std::array<UiLanguage, 15> kUiLanguageAllCases = { UiLanguage::SYSTEM, UiLanguage::DE, UiLanguage::EN,
    UiLanguage::ES_419, UiLanguage::ES_ES, UiLanguage::ES_MX, UiLanguage::ES, UiLanguage::FR, UiLanguage::IT,
    UiLanguage::JA, UiLanguage::KO, UiLanguage::RU, UiLanguage::TR, UiLanguage::UK, UiLanguage::ZH_HANS };

// The case whose raw value is exactly `rawValue` (case-sensitive, no trimming); nothing otherwise.
std::optional<UiLanguage> uiLanguageFromRawValue(std::string_view rawValue);
std::string_view rawValue(UiLanguage language);

// The stored setting as a language: SYSTEM when it is absent or names no language we offer.
UiLanguage uiLanguageOrSystem(const std::optional<std::string>& stored);

// The language's own name for itself ("Deutsch", "日本語"), never translated; SYSTEM reads the
// localised "settings_ui_language_match_system" of the current interface language. Any thread.
std::string displayName(UiLanguage language);
