#pragma once

#include "platform/rx/Error.h"

#include <cstdint>
#include <optional>
#include <string>

class SettingsDefaults;

// Backups of the learner's whole database, and the reminder to make one: when it is due and what
// the menu says about it. Reads the preference store through the settings it was made with, the
// clock and calendar of the platform. One shared instance for the process; any thread.
class BackupRestore {
public:
    static constexpr int64_t kWeeklyPeriodSeconds = 604800;
    static constexpr int64_t kMonthlyPeriodSeconds = 2592000;

    // `settings` outlives the object.
    explicit BackupRestore(SettingsDefaults& settings);

    // Over the shared settings.
    static BackupRestore& shared();

    // Whether more than one reminder period ("backup_reminder_period") has passed since the last
    // backup or restore (the install date before the first one). "never" is never due.
    bool isBackupReminderDue() const;
    // The menu's warning: "settings_backup_warning_last_date" with the day of the last backup (else
    // the install date), its year only when it is not this year, in the interface language.
    std::string backupWarningText() const;

    // The failure of a Drive operation whose stored Google authorisation is no longer accepted
    // (refused even after a refresh); the caller signs in again instead of reporting it.
    static rx::Error driveAuthorizationExpiredError();
    static bool isDriveAuthorizationExpired(const rx::Error& error);

    // Unix seconds of the last successful backup or restore ("last_backup_restore_ts"), else of the
    // install date.
    int64_t lastBackupTime() const;

private:
    SettingsDefaults& m_settings;
};
