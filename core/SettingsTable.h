#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The database's settings table as the preference wrappers of this layer see it: one text value
// (or NULL) per name. The persistence layer implements it over its settings repository and
// installs its instance with setShared at start-up. Thread-safe.
class SettingsTable {
public:
    virtual ~SettingsTable() = default;

    // Inserts or updates the row; an absent value is stored as NULL. Failures are logged by the
    // implementation and otherwise ignored.
    virtual void save(const std::string& name, const std::optional<std::string>& value) = 0;

    // The row's value: nothing when there is no row, an empty optional inside when it is NULL.
    virtual std::optional<std::optional<std::string>> findValue(const std::string& name) = 0;

    // The row's value as a decimal 64-bit integer: `defaultValue` when there is no row or it is
    // NULL; nothing when the text is not a number (sign and digits only).
    virtual std::optional<std::int64_t> getInt64(const std::string& name, std::optional<std::int64_t> defaultValue) = 0;

    // The process's table; nullptr until the persistence layer installs one (not owned).
    static SettingsTable* shared();
    static void setShared(SettingsTable* table);
};
