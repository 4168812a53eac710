#include "platform/services/ServiceTexts.h"

#include "platform/base/Bundle.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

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
    return language ? language() : std::string("en");
}

const nlohmann::json& table(const std::string& language)
{
    static std::mutex mutex;
    static std::map<std::string, nlohmann::json> tables;
    std::lock_guard lock(mutex);
    auto it = tables.find(language);
    if (it == tables.end()) {
        nlohmann::json parsed = nlohmann::json::object();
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
    const std::string language = currentLanguage();
    for (const std::string& candidate : { language, std::string("en") }) {
        const auto& texts = table(candidate);
        auto it = texts.find(std::string(key));
        if (it != texts.end() && it->is_string())
            return it->get<std::string>();
    }
    return std::string(key);
}

void setServiceTextLanguage(std::function<std::string()> language)
{
    std::lock_guard lock(g_languageMutex);
    g_language = std::move(language);
}

} // namespace platform
