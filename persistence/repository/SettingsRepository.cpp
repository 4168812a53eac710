/*
 * Reads and writes the settings table through Settings rows keyed by name, and backs
 * SqlBasedDefaults, whose setters write the preference store first and then the table that
 * settingsRepository() picks.
 */
#include "persistence/repository/SettingsRepository.h"

#include "persistence/SQLTable.h"
#include "persistence/Settings.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Text.h"

SettingsRepository& SettingsRepository::shared()
{
    static SettingsRepository instance;
    return instance;
}

void SettingsRepository::save(const std::string& name, const std::optional<std::string>& value)
{
    // An existing row has only its value changed; a missing one is written as a new row.
    if (auto row = SQLTable::findByKey<Settings>(name)) {
        row->value = value;
        row->update(); // a failure is logged by the row
        return;
    }
    Settings row(name, value);
    row.insertOrReplace(); // a failure is logged by the row
}

std::optional<std::optional<std::string>> SettingsRepository::findValue(const std::string& name)
{
    auto row = SQLTable::findByKey<Settings>(name);
    if (!row)
        return std::nullopt;
    // The outer optional tells whether a row exists; the inner one is its value, empty for NULL.
    return row->value;
}

std::optional<int64_t> SettingsRepository::getInt64(const std::string& name, std::optional<int64_t> defaultValue)
{
    auto value = findValue(name);
    if (!value || !*value)
        return defaultValue;
    // A present, non-NULL value bypasses the default: the parse alone decides the result.
    return platform::text::parseInteger(**value);
}

SqlBasedDefaults::SqlBasedDefaults(SettingsTable* settingsRepository)
    : m_settingsRepository(settingsRepository)
{
}

SettingsTable& SqlBasedDefaults::settingsRepository() const
{
    // The table is picked in order: the one given at construction, then the process's installed
    // SettingsTable, then the shared SettingsRepository.
    if (m_settingsRepository)
        return *m_settingsRepository;
    if (auto* table = SettingsTable::shared())
        return *table;
    return SettingsRepository::shared();
}

void SqlBasedDefaults::setInt64(std::string_view key, int64_t value) const
{
    writeInt64(key, value);
    settingsRepository().save(std::string(key), std::to_string(value));
}

void SqlBasedDefaults::setBool(std::string_view key, bool value) const
{
    writeBool(key, value);
    settingsRepository().save(std::string(key), value ? "1" : "0");
}

void SqlBasedDefaults::setFloat(std::string_view key, float value) const
{
    storeFor(key).setFloat(key, value);
    // Floats go to the store through storeFor rather than a write helper, then to the table as
    // their shortest text.
    settingsRepository().save(std::string(key), platform::text::shortestText(value));
}

void SqlBasedDefaults::setString(std::string_view key, std::string_view value) const
{
    writeString(key, value);
    settingsRepository().save(std::string(key), std::string(value));
}
