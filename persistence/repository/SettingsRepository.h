#pragma once

#include "core/BaseDefaults.h"
#include "core/SettingsTable.h"

#include <cstdint>
#include <optional>
#include <string>

// The database copy of the learner's settings: table "settings", one text value (or NULL) per
// name, so that a backup of the database carries the settings. One shared instance serves every
// user; it is installed as the process's SettingsTable at start-up. Thread-safe.
class SettingsRepository final : public SettingsTable {
public:
    static SettingsRepository& shared();

    // Inserts the row or updates its value; an absent value is stored as NULL. A failed write is
    // logged and otherwise ignored.
    void save(const std::string& name, const std::optional<std::string>& value) override;
    std::optional<std::optional<std::string>> findValue(const std::string& name) override;
    // No row or NULL: the default. Empty text or anything but sign and digits (within 64 bits):
    // nothing.
    std::optional<int64_t> getInt64(const std::string& name, std::optional<int64_t> defaultValue) override;
};

// A preference wrapper whose writes also go to the settings table: the preference store first,
// then the table, with Bool as "1"/"0", integers in decimal, floats as their shortest text.
class SqlBasedDefaults : public BaseDefaults {
public:
    explicit SqlBasedDefaults(SettingsTable* settingsRepository = nullptr);

    void setInt64(std::string_view key, int64_t value) const;
    void setBool(std::string_view key, bool value) const;
    void setFloat(std::string_view key, float value) const;
    void setString(std::string_view key, std::string_view value) const;

protected:
    SettingsTable& settingsRepository() const;

private:
    SettingsTable* m_settingsRepository;
};
