/*
 * Keeps the two rating values in the preference store through BaseDefaults' typed reads and
 * writes, and mirrors each write into a settings table as text. syncWithSettingsTable merges back
 * after a restore: table values win, and both stores end up equal.
 */
#include "core/RatingDefaults.h"

#include "core/PreferenceKeys.h"
#include "core/SettingsTable.h"

RatingDefaults::RatingDefaults(SettingsTable* settingsTable)
    : m_settingsTable(settingsTable)
{
}

SettingsTable* RatingDefaults::table() const
{
    // When neither an injected nor a shared table exists, writes reach the preference store only,
    // and the sync does nothing.
    return m_settingsTable ? m_settingsTable : SettingsTable::shared();
}

bool RatingDefaults::isRated() const { return getBool(PreferenceKeys::isRated, false); }

int64_t RatingDefaults::lastRateAlert() const { return getInt64(PreferenceKeys::lastRateAlert, 0); }

void RatingDefaults::setIsRated(bool value)
{
    writeBool(PreferenceKeys::isRated, value);
    if (auto* settings = table())
        settings->save(std::string(PreferenceKeys::isRated), std::string(value ? "1" : "0"));
}

void RatingDefaults::setLastRateAlert(int64_t unixSeconds)
{
    writeInt64(PreferenceKeys::lastRateAlert, unixSeconds);
    if (auto* settings = table())
        settings->save(std::string(PreferenceKeys::lastRateAlert), std::to_string(unixSeconds));
}

void RatingDefaults::syncWithSettingsTable()
{
    auto* settings = table();
    if (!settings)
        return;

    bool rated = isRated();
    // Any stored text other than "0" counts as rated, e.g. "1". A missing row, or a row without a
    // value, keeps the preference-store value.
    if (auto row = settings->findValue(std::string(PreferenceKeys::isRated)); row && row->has_value())
        rated = **row != "0";
    // Writing back even an unchanged value puts it into both stores, so they agree afterwards.
    setIsRated(rated);

    int64_t lastAlert = lastRateAlert();
    if (auto stored = settings->getInt64(std::string(PreferenceKeys::lastRateAlert), std::nullopt))
        lastAlert = *stored;
    setLastRateAlert(lastAlert);
}
