/*
 * Parses a table file into a map from key to plain text or plural forms and caches each
 * successfully parsed path for the process. Lookups go through pluralText, with text asking for
 * the "other" form.
 */
#include "core/LocalizationTable.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <sstream>

std::shared_ptr<const LocalizationTable> LocalizationTable::parse(const std::string& json)
{
    auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return nullptr;
    auto table = std::make_shared<LocalizationTable>();
    // Values that are neither text nor object are skipped, as are non-text forms inside an object;
    // an object with no text forms is kept empty and then answers nothing.
    for (const auto& [key, value] : root.items()) {
        if (value.is_string()) {
            table->m_entries.emplace(key, value.get<std::string>());
        } else if (value.is_object()) {
            Plural forms;
            for (const auto& [category, form] : value.items()) {
                if (form.is_string())
                    forms.emplace(category, form.get<std::string>());
            }
            table->m_entries.emplace(key, std::move(forms));
        }
    }
    return table;
}

std::shared_ptr<const LocalizationTable> LocalizationTable::load(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const LocalizationTable>> loaded;
    {
        // The file is read outside the lock, so a path missed by two threads at once is read
        // twice, and emplace keeps the first table stored.
        std::lock_guard lock(mutex);
        if (auto it = loaded.find(path); it != loaded.end())
            return it->second;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::stringstream buffer;
    buffer << file.rdbuf();
    auto table = parse(buffer.str());
    // Failures are not cached, so a missing file is looked for again on every call.
    if (table) {
        std::lock_guard lock(mutex);
        loaded.emplace(path, table);
    }
    return table;
}

const LocalizationTable::Entry* LocalizationTable::find(const std::string& key) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::optional<std::string> LocalizationTable::text(const std::string& key) const
{
    return pluralText(key, "other");
}

std::optional<std::string> LocalizationTable::pluralText(const std::string& key, const std::string& category) const
{
    const Entry* entry = find(key);
    if (!entry)
        return std::nullopt;
    if (auto* plain = std::get_if<std::string>(entry))
        return *plain;
    const auto& forms = std::get<Plural>(*entry);
    if (auto it = forms.find(category); it != forms.end())
        return it->second;
    if (auto it = forms.find("other"); it != forms.end())
        return it->second;
    return std::nullopt;
}
