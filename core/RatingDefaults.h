#pragma once

#include "core/BaseDefaults.h"

class SettingsTable;

// The rate-the-application state: "is_rated" (the learner rated, or declined) and
// "last_rate_alert" (Unix seconds of the last rate action or "later", 0 for never). Each write goes
// to the preference store and then, as text, to the settings table, so the state travels with a
// database backup. Thread-safe.
class RatingDefaults : public BaseDefaults {
public:
    // `settingsTable` null: the process's table (SettingsTable::shared()) at each use; without one
    // only the preference store is written.
    explicit RatingDefaults(SettingsTable* settingsTable = nullptr);

    bool isRated() const;
    int64_t lastRateAlert() const;
    void setIsRated(bool value);
    void setLastRateAlert(int64_t unixSeconds);

    // After a restored database has been opened: the settings table's values win where it has
    // them; both stores hold the same values afterwards.
    void syncWithSettingsTable();

private:
    SettingsTable* table() const;

    SettingsTable* m_settingsTable;
};
