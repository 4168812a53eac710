#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class PreferenceStore;
}

// Base of every typed wrapper of the preference store. Reads never fail: an absent key, or a value
// that does not convert to the requested type (a text under an integer key, a number under a text
// key), gives the caller's default. Nothing is cached; every read goes to the store.
//
// Secrets ("access_token") live in the separate secrets store, a file readable by the user alone;
// the wrappers reach them through the same typed calls.
//
// Thread-safe; stateless apart from the stores it reaches.
class BaseDefaults {
public:
    virtual ~BaseDefaults() = default;

    std::optional<std::string> getString(std::string_view key, std::optional<std::string> defaultValue = std::nullopt) const;
    bool getBool(std::string_view key, bool defaultValue) const;
    float getFloat(std::string_view key, float defaultValue) const;
    int64_t getInt(std::string_view key, int64_t defaultValue) const { return getValue(key, defaultValue); }
    int64_t getInt64(std::string_view key, int64_t defaultValue) const { return getValue(key, defaultValue); }
    std::optional<int64_t> getOptionalInt(std::string_view key) const { return getOptionalValue(key); }
    std::optional<int64_t> getOptionalInt64(std::string_view key) const { return getOptionalValue(key); }

    static bool isSecretKey(std::string_view key);

protected:
    int64_t getValue(std::string_view key, int64_t defaultValue) const { return getOptionalValue(key).value_or(defaultValue); }
    std::optional<int64_t> getOptionalValue(std::string_view key) const;

    // The store that holds `key`: the secrets store for secrets, else the standard store.
    static platform::PreferenceStore& storeFor(std::string_view key);

    // Writes for the wrappers that own keys.
    static void writeString(std::string_view key, std::string_view value);
    static void writeBool(std::string_view key, bool value);
    static void writeInt64(std::string_view key, int64_t value);
    static void removeKey(std::string_view key);
};

// The interface-language setting ("ui_language"), for the localisation lookup; nothing when unset.
std::optional<std::string> uiLanguageSetting();
