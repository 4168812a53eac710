#pragma once

#include "platform/base/PreferenceValue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The typed key-value store of user preferences, kept in a JSON file.
//
// Reads are strict about types: a key counts as absent when nothing is stored under it or the
// stored value does not convert to the requested type. Numbers convert between the numeric reads
// only when the requested type holds the value exactly; a stored 0 or 1 (and a boolean) also reads
// as a boolean and a boolean reads as the number 0 or 1; a text never reads as a number or a
// boolean, and a number never as a text. An empty text is a value, not an absence.
//
// Every change is written through at once: the whole file is written to a temporary file beside
// it, flushed to disk and renamed over the old one, so a crash leaves either the old or the new
// file. Files are created with mode 0600. A file that cannot be parsed (also one nested deeper than
// any setting, or larger than 16 MB) is moved aside as "<name>.corrupt-<unix seconds>", reported
// through platform::log, and the store starts empty. A single value of a kind no setting has is
// dropped alone, logged. A file that exists but cannot be read (permissions, a folder in its place)
// is reported, the store starts from defaults and never writes over that file in this session:
// changes stay in memory and each skipped save is logged. A failed write is logged and the value
// stays in memory.
//
// A secrets store reads its file only when it is a regular file of this user, not a link (a link is
// logged and the secret treated as absent), makes it 0600 before reading, logs no part of a corrupt
// file's text, keeps moved-aside copies at 0600 and removes them after the next successful write.
//
// Thread-safe: any thread may read and write.
class PreferenceStore {
public:
    enum class Kind { Preferences, Secrets };
    // Backed by `file` (loaded now when it exists; the folder is created on the first write).
    explicit PreferenceStore(std::filesystem::path file, Kind kind = Kind::Preferences);
    // Memory only (tests).
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The user's preferences and, in a file of their own, the secrets (access token). Both live in
    // the application-support folder of AppFolders::shared() unless replaced.
    static PreferenceStore& standard();
    static PreferenceStore& secrets();
    // Replaces the process's store (tests install memory-only or temporary stores); nullptr goes
    // back to the default file on next use. Returns the previous store.
    static std::shared_ptr<PreferenceStore> setStandard(std::shared_ptr<PreferenceStore> store);
    static std::shared_ptr<PreferenceStore> setSecrets(std::shared_ptr<PreferenceStore> store);

    const std::filesystem::path& file() const; // empty for a memory-only store

    // Raw access.
    std::optional<PreferenceValue> object(std::string_view key) const;
    bool has(std::string_view key) const;
    std::vector<std::string> keys() const;

    // Typed reads (nullopt: absent or of another type).
    std::optional<bool> getBool(std::string_view key) const;
    std::optional<int64_t> getInt64(std::string_view key) const;
    std::optional<double> getDouble(std::string_view key) const;
    std::optional<float> getFloat(std::string_view key) const;
    std::optional<std::string> getString(std::string_view key) const;
    std::optional<Bytes> getBytes(std::string_view key) const;
    std::optional<PreferenceValue::List> getList(std::string_view key) const;
    std::optional<PreferenceValue::Map> getMap(std::string_view key) const;

    // Reads with a default for an absent key.
    bool getBool(std::string_view key, bool fallback) const { return getBool(key).value_or(fallback); }
    int64_t getInt64(std::string_view key, int64_t fallback) const { return getInt64(key).value_or(fallback); }
    double getDouble(std::string_view key, double fallback) const { return getDouble(key).value_or(fallback); }
    float getFloat(std::string_view key, float fallback) const { return getFloat(key).value_or(fallback); }
    std::string getString(std::string_view key, std::string_view fallback) const
    {
        auto v = getString(key);
        return v ? std::move(*v) : std::string(fallback);
    }

    void set(std::string_view key, PreferenceValue value);
    void setBool(std::string_view key, bool value) { set(key, PreferenceValue(value)); }
    void setInt64(std::string_view key, int64_t value) { set(key, PreferenceValue(value)); }
    void setDouble(std::string_view key, double value) { set(key, PreferenceValue(value)); }
    void setFloat(std::string_view key, float value) { set(key, PreferenceValue(value)); }
    void setString(std::string_view key, std::string_view value) { set(key, PreferenceValue(value)); }
    void setBytes(std::string_view key, Bytes value) { set(key, PreferenceValue(std::move(value))); }
    void remove(std::string_view key);
    void removeAll();

    // Reads the file again (another process may have replaced it).
    void reload();

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// For tests: memory-only standard and secrets stores for its lifetime, so nothing a test does
// reaches the user's files.
class ScopedMemoryPreferences {
public:
    ScopedMemoryPreferences();
    ~ScopedMemoryPreferences();
    ScopedMemoryPreferences(const ScopedMemoryPreferences&) = delete;
    ScopedMemoryPreferences& operator=(const ScopedMemoryPreferences&) = delete;

    PreferenceStore& standard() { return *m_standard; }
    PreferenceStore& secrets() { return *m_secrets; }

private:
    std::shared_ptr<PreferenceStore> m_standard;
    std::shared_ptr<PreferenceStore> m_secrets;
    std::shared_ptr<PreferenceStore> m_previousStandard;
    std::shared_ptr<PreferenceStore> m_previousSecrets;
};

// Conversions of the store's strict typing, shared with other typed stores.
namespace preference {
std::optional<bool> toBool(const PreferenceValue& v);
std::optional<int64_t> toInt64(const PreferenceValue& v);
std::optional<double> toDouble(const PreferenceValue& v);
std::optional<float> toFloat(const PreferenceValue& v);
} // namespace preference

} // namespace platform
