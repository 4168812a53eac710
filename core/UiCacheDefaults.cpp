/*
 * Reads and writes the cached interface values through the BaseDefaults accessors: the server
 * configuration as a JSON object of texts, its fetch time, one fetched-once flag per source and
 * one word order per category. Each per-item value sits under a key built from a fixed prefix and
 * the item's name.
 */
#include "core/UiCacheDefaults.h"

#include "core/PreferenceKeys.h"

#include <nlohmann/json.hpp>

UiCacheDefaults& UiCacheDefaults::shared()
{
    // The instance is created on first use through a thread-safe static initialisation and is
    // never deleted, so the reference stays valid until the process exits.
    static UiCacheDefaults* instance = new UiCacheDefaults();
    return *instance;
}

std::map<std::string, std::string> UiCacheDefaults::serverRemoteConfig() const
{
    // A missing key and a missing value both read as "{}", so a fresh install gives an empty map.
    const std::string text = getString(PreferenceKeys::serverRemoteConfig, std::string("{}")).value_or("{}");
    auto json = nlohmann::json::parse(text, nullptr, false);
    std::map<std::string, std::string> config;
    if (json.is_discarded() || !json.is_object())
        return config;
    for (const auto& [key, value] : json.items()) {
        // A single value that is not a text discards the whole map, not just that entry.
        if (!value.is_string())
            return {};
        config[key] = value.get<std::string>();
    }
    return config;
}

void UiCacheDefaults::setServerRemoteConfig(const std::map<std::string, std::string>& config)
{
    // nlohmann writes a map of texts as a JSON object of texts, the shape serverRemoteConfig reads
    // back.
    writeString(PreferenceKeys::serverRemoteConfig, nlohmann::json(config).dump());
}

void UiCacheDefaults::setLastServerRemoteConfigFetchTimestamp(int64_t unixSeconds)
{
    writeInt64(PreferenceKeys::lastServerRemoteConfigFetchTimestamp, unixSeconds);
}

static std::string fetchedOnceKey(const std::string& source)
{
    return std::string(PreferenceKeys::remoteConfigFetchedOnce) + "_" + source;
}

bool UiCacheDefaults::isRemoteConfigFetchedOnce(const std::string& source) const
{
    return getBool(fetchedOnceKey(source), false);
}

void UiCacheDefaults::setRemoteConfigFetchedOnce(const std::string& source)
{
    writeBool(fetchedOnceKey(source), true);
}

static std::string categoryWordOrderKey(const std::string& categoryId)
{
    return "category_word_order_" + categoryId;
}

CategoryWordOrder UiCacheDefaults::categoryWordOrder(const std::string& categoryId, CategoryWordOrder fallback) const
{
    const auto stored = getString(categoryWordOrderKey(categoryId));
    if (!stored)
        return fallback;
    // A stored text that names no order also falls back, the same as a missing one.
    return categoryWordOrderFromRawValue(*stored).value_or(fallback);
}

void UiCacheDefaults::setCategoryWordOrder(const std::string& categoryId, CategoryWordOrder order)
{
    writeString(categoryWordOrderKey(categoryId), rawValue(order));
}
