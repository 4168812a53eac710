/*
 * Looks up interface texts: each call reads the chosen interface language, picks a table folder
 * (the chosen code, else the folder matching the device locale) and asks the cached
 * LocalizationTable for the key, falling back to the key itself. formatWithInteger puts a count
 * into the plural form that a lookup returns, and every resource path goes through the overridable
 * bundle folder.
 */
#include "core/Localization.h"

#include "core/BaseDefaults.h"
#include "core/DeviceLocale.h"
#include "core/LocalizationTable.h"
#include "core/PropertyList.h"
#include "core/UiLanguage.h"
#include "platform/base/Bundle.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

namespace {

// The application bundle's folder.
std::string applicationBundleDirectory()
{
    return platform::Bundle::main().root().string();
}

std::mutex g_bundleMutex;
std::string g_bundleOverride;

std::string tablePath(const std::string& folder)
{
    return Localization::bundleDirectory() + "/strings/" + folder + "/Localizable.json";
}

struct ChosenTable {
    std::shared_ptr<const LocalizationTable> table;
    std::string language; // the locale id the table is in
};

// The chosen interface language; a code we do not offer follows the device, like SYSTEM.
UiLanguage chosenUiLanguage()
{
    return uiLanguageOrSystem(uiLanguageSetting());
}

ChosenTable chooseTable(UiLanguage chosen)
{
    // A chosen language whose table does not load falls back to the device's table, as SYSTEM
    // does.
    if (chosen != UiLanguage::SYSTEM) {
        const std::string code(rawValue(chosen));
        if (auto table = LocalizationTable::load(tablePath(code + ".lproj")))
            return { table, code };
    }
    const std::string folder = Localization::folderForDeviceLocale(deviceLocale());
    // Cutting the six characters of ".lproj" leaves the locale id: "zh-Hans.lproj" gives
    // "zh-Hans".
    return { LocalizationTable::load(tablePath(folder)), folder.substr(0, folder.size() - 6) };
}

} // namespace

const std::vector<std::string>& Localization::languageFolders()
{
    // Built once on first use, in the order of kUiLanguageAllCases, without SYSTEM.
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> names;
        for (UiLanguage language : kUiLanguageAllCases)
            if (language != UiLanguage::SYSTEM)
                names.push_back(std::string(rawValue(language)) + ".lproj");
        return names;
    }();
    return folders;
}

std::string Localization::folderForDeviceLocale(std::string_view deviceLocale)
{
    std::string tag(deviceLocale);
    for (auto& c : tag) {
        if (c == '_')
            c = '-';
    }
    // Encoding and modifier suffixes are dropped: "es_MX.UTF-8" becomes "es-MX".
    if (auto dot = tag.find_first_of(".@"); dot != std::string::npos)
        tag.erase(dot);
    const auto& folders = languageFolders();
    auto has = [&](const std::string& code) {
        return std::find(folders.begin(), folders.end(), code + ".lproj") != folders.end();
    };
    const std::string language = platform::text::languageCode(tag);
    // Whole tag, then shorter prefixes down to language and script or region ("zh-Hans-CN" →
    // "zh-Hans").
    for (std::string candidate = tag; candidate.find('-') != std::string::npos;) {
        if (has(candidate))
            return candidate + ".lproj";
        // Cuts the last subtag, and the loop stops once no "-" is left, so the bare language is
        // tested only below, after the Chinese and Spanish rules. Example: with no "es-AR" folder,
        // "es-AR" fails, the loop ends at "es", and the Spanish rule returns "es-419.lproj".
        candidate.erase(candidate.rfind('-'));
    }
    // Chinese without a script is written in simplified characters here.
    if (language == "zh")
        return "zh-Hans.lproj";
    // Spanish of the Americas.
    if (language == "es" && !platform::text::regionCode(tag).empty() && platform::text::regionCode(tag) != "ES")
        return "es-419.lproj";
    if (has(language))
        return language + ".lproj";
    return "en.lproj";
}

void Localization::setBundleDirectory(std::string directory)
{
    std::lock_guard lock(g_bundleMutex);
    g_bundleOverride = std::move(directory);
}

std::string Localization::bundleDirectory()
{
    {
        std::lock_guard lock(g_bundleMutex);
        // The lock ends with the inner scope, so resolving the application bundle does not hold
        // it.
        if (!g_bundleOverride.empty())
            return g_bundleOverride;
    }
    return applicationBundleDirectory();
}

std::string localized(const std::string& key)
{
    auto chosen = chooseTable(chosenUiLanguage());
    if (!chosen.table)
        return key;
    return chosen.table->text(key).value_or(key);
}

std::string localizedFormat(const std::string& key, int64_t value)
{
    const UiLanguage language = chosenUiLanguage();
    auto chosen = chooseTable(language);
    if (!chosen.table)
        return formatWithInteger(key, value);
    // Plural rules follow the language in use: the table's own locale id when following the
    // device, else the chosen code.
    const std::string locale = language == UiLanguage::SYSTEM ? chosen.language : std::string(rawValue(language));
    const std::string category = platform::text::pluralCategory(locale, value);
    return formatWithInteger(chosen.table->pluralText(key, category).value_or(key), value);
}

std::optional<std::string> iso639Code(std::string_view localeId)
{
    const std::string language = platform::text::languageCode(localeId);
    if (language.empty())
        return std::nullopt;
    // The map file is read and parsed on every call, and nothing is kept.
    auto map = readStringDictionary(Localization::bundleDirectory() + "/iso639map.plist");
    if (!map)
        return std::nullopt;
    auto it = map->find(language);
    if (it == map->end())
        return std::nullopt;
    return it->second;
}

std::string formatWithInteger(std::string_view format, int64_t value)
{
    std::string out;
    bool substituted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[n$][l|ll|q|z](d|i|u)
        size_t j = i + 1;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            ++j;
        // Digits count as a position only when a "$" follows; otherwise j returns to just after
        // the "%", so a width such as "%5d" is not a conversion and stays as text.
        if (j < format.size() && format[j] == '$' && j > i + 1)
            ++j;
        else
            j = i + 1;
        while (j < format.size() && (format[j] == 'l' || format[j] == 'q' || format[j] == 'z'))
            ++j;
        if (j < format.size() && (format[j] == 'd' || format[j] == 'i' || format[j] == 'u')) {
            // Only the first conversion takes the value and later ones are copied unchanged: "%d
            // of %d" with 3 gives "3 of %d".
            out += substituted ? std::string(format.substr(i, j - i + 1)) : std::to_string(value);
            substituted = true;
            i = j;
            continue;
        }
        // A "%" that starts no supported conversion ("%s", a trailing "%") is kept, and the
        // characters after it are copied as ordinary text.
        out += '%';
    }
    return out;
}
