/*
 * Implements the typed reads and writes of the preference wrappers by sending every key to one of
 * two stores: the secrets store for the access token, the standard store for everything else.
 * Choosing the store for a secret key also moves a copy left in the standard store across. So
 * every call on that key, reads included, first does this move check.
 */
#include "core/BaseDefaults.h"

#include "core/PreferenceKeys.h"
#include "platform/base/PreferenceStore.h"

using platform::PreferenceStore;

namespace {

// Before secrets had a file of their own the token lived in the preference file: move it over once
// so it no longer sits there in clear.
void moveSecretOutOfPreferences(std::string_view key)
{
    auto& standard = PreferenceStore::standard();
    if (!standard.has(key))
        return;
    auto& secrets = PreferenceStore::secrets();
    // A value already in the secrets store wins; the leftover is copied only when the secrets
    // store has none, but it is removed from the standard store either way.
    if (!secrets.has(key)) {
        // If the leftover cannot be read as an object, nothing is copied, yet the key is still
        // removed below.
        if (auto value = standard.object(key))
            secrets.set(key, *value);
    }
    standard.remove(key);
}

} // namespace

bool BaseDefaults::isSecretKey(std::string_view key)
{
    return key == PreferenceKeys::accessToken;
}

PreferenceStore& BaseDefaults::storeFor(std::string_view key)
{
    // The move runs on each access to a secret key, so a token that reaches the standard store
    // later is moved on the next access.
    if (isSecretKey(key)) {
        moveSecretOutOfPreferences(key);
        return PreferenceStore::secrets();
    }
    return PreferenceStore::standard();
}

std::optional<std::string> BaseDefaults::getString(std::string_view key, std::optional<std::string> defaultValue) const
{
    // A stored empty string is returned as it is; only an absent or non-text value gives the
    // default.
    if (auto value = storeFor(key).getString(key))
        return value;
    return defaultValue;
}

bool BaseDefaults::getBool(std::string_view key, bool defaultValue) const
{
    return storeFor(key).getBool(key).value_or(defaultValue);
}

float BaseDefaults::getFloat(std::string_view key, float defaultValue) const
{
    return storeFor(key).getFloat(key).value_or(defaultValue);
}

std::optional<int64_t> BaseDefaults::getOptionalValue(std::string_view key) const
{
    return storeFor(key).getInt64(key);
}

void BaseDefaults::writeString(std::string_view key, std::string_view value)
{
    storeFor(key).setString(key, value);
}

void BaseDefaults::writeBool(std::string_view key, bool value)
{
    storeFor(key).setBool(key, value);
}

void BaseDefaults::writeInt64(std::string_view key, int64_t value)
{
    storeFor(key).setInt64(key, value);
}

void BaseDefaults::removeKey(std::string_view key)
{
    storeFor(key).remove(key);
}

// The interface-language setting, for the localisation lookup.
std::optional<std::string> uiLanguageSetting()
{
    // Reads the standard store directly; this key is not a secret, so storeFor would choose the
    // same store.
    return PreferenceStore::standard().getString(PreferenceKeys::uiLanguage);
}
