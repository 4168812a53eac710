#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

// The preference-store operations that the upgrade steps need: some steps move values between the
// preference store and the settings table. The application hands in its store; tests use
// MemoryPreferences.
class PreferenceAccess {
public:
    virtual ~PreferenceAccess() = default;
    // The value under `key` when it is text; nothing when absent or of another kind.
    virtual std::optional<std::string> string(const std::string& key) const = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void remove(const std::string& key) = 0;
};

// An in-memory store. Not thread-safe.
class MemoryPreferences final : public PreferenceAccess {
public:
    using Value = std::variant<std::string, bool>;

    std::optional<std::string> string(const std::string& key) const override
    {
        auto it = values.find(key);
        if (it == values.end() || !std::holds_alternative<std::string>(it->second))
            return std::nullopt;
        return std::get<std::string>(it->second);
    }
    void setString(const std::string& key, const std::string& value) override { values[key] = value; }
    void setBool(const std::string& key, bool value) override { values[key] = value; }
    void remove(const std::string& key) override { values.erase(key); }

    std::map<std::string, Value> values;
};
