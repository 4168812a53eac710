/*
 * Looks up the platform sheets' texts in per-language JSON tables from the bundle, trying a chain
 * of candidate languages, then English, then the key itself. The language callback is copied under
 * its own mutex and called outside it. Each table is parsed once and cached for the life of the
 * process.
 */
#include "platform/services/ServiceTexts.h"

#include "platform/base/Bundle.h"
#include "platform/base/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex g_languageMutex;
std::function<std::string()> g_language;

std::string currentLanguage()
{
    std::function<std::string()> language;
    {
        std::lock_guard lock(g_languageMutex);
        language = g_language;
    }
    return language ? language() : std::string();
}

const nlohmann::json& table(const std::string& language)
{
    static std::mutex mutex;
    static std::map<std::string, nlohmann::json> tables;
    std::lock_guard lock(mutex);
    auto it = tables.find(language);
    if (it == tables.end()) {
        nlohmann::json parsed = nlohmann::json::object();
        // A missing file, or text that is not a JSON object, caches an empty object, so a language
        // without a table is read only once and every lookup in it misses. Returned references
        // stay valid because std::map never moves its nodes.
        if (auto text = Bundle::main().text("Services", "json", "strings/" + language + ".lproj")) {
            auto json = nlohmann::json::parse(*text, nullptr, false);
            if (json.is_object())
                parsed = std::move(json);
        }
        it = tables.emplace(language, std::move(parsed)).first;
    }
    return it->second;
}

} // namespace

std::string serviceText(std::string_view key)
{
    // An interface language that follows the desktop is named empty: the desktop locale's tag, then
    // its language, name the folder, as for the interface texts.
    std::vector<std::string> candidates;
    if (std::string chosen = currentLanguage(); !chosen.empty()) {
        candidates.push_back(chosen);
    } else {
        // For the locale "pt_BR.UTF-8", the tag becomes "pt-BR". The candidates are then "pt-BR",
        // text::languageCode of that tag, and finally "en".
        std::string tag = text::currentLocale();
        std::replace(tag.begin(), tag.end(), '_', '-');
        if (auto end = tag.find_first_of(".@"); end != std::string::npos)
            tag.erase(end);
        for (std::string prefix = tag; prefix.find('-') != std::string::npos; prefix.erase(prefix.rfind('-')))
            candidates.push_back(prefix);
        candidates.push_back(text::languageCode(tag));
    }
    candidates.push_back("en");
    for (const std::string& candidate : candidates) {
        const auto& texts = table(candidate);
        auto it = texts.find(std::string(key));
        // A value that is not a string is skipped, so the next candidate language is tried.
        if (it != texts.end() && it->is_string())
            return it->get<std::string>();
    }
    return std::string(key);
}

std::string serviceText(std::string_view key, std::string_view argument)
{
    std::string text = serviceText(key);
    // Only the first "%@" is filled.
    if (auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

void setServiceTextLanguage(std::function<std::string()> language)
{
    std::lock_guard lock(g_languageMutex);
    g_language = std::move(language);
}

} // namespace platform
