#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Interface texts by key, in the interface language the learner chose ("ui_language", read as a
// UiLanguage), else in the language picked from the device's preferred language: an empty, absent
// or unknown code follows the device. Tables live in the bundle as
// "strings/<code>.lproj/Localizable.json". Every call reads the setting again, so a change of
// interface language applies to the next lookup. Any thread.

// The text of `key`; the key itself when the chosen table lacks it (no other language is tried).
std::string localized(const std::string& key);

// The counted text of `key` for `value`: the plural form of the interface language (the
// "ui_language" code, or the language of the table in use when it follows the device)
// with the number formatted in.
std::string localizedFormat(const std::string& key, int64_t value);

// The three-letter code of the locale's language from the bundle's "iso639map" ("de" → "deu"),
// read anew on each call; nothing when the locale has no language, the map is missing or has no
// entry for it.
std::optional<std::string> iso639Code(std::string_view localeId);

// Formats a printf-style text with one integer: the first integer conversion ("%d", "%ld", "%lld",
// "%i", "%u" or a positional "%1$d" …) takes the value; "%%" becomes "%". Other text stays.
std::string formatWithInteger(std::string_view format, int64_t value);

class Localization {
public:
    // The folder names ("en.lproj" …) of the interface languages.
    static const std::vector<std::string>& languageFolders();

    // The folder the platform would pick for a device locale ("es-MX" → "es-MX.lproj", "pt-BR" →
    // "en.lproj"): the whole tag, then language and script or region, then the language, else
    // English.
    static std::string folderForDeviceLocale(std::string_view deviceLocale);

    // The bundle folder this layer reads its resources from ("strings/", "iso639map.plist",
    // "Info.plist", the analytics options file). Defaults to the application bundle; tests point
    // it at a fixture (empty text restores the default).
    static void setBundleDirectory(std::string directory);
    static std::string bundleDirectory();
};
