/*
 * Checks when the backup reminder falls due and how the warning names the last backup. Each test
 * writes raw keys straight into the settings store of the SettingsTest fixture: the last backup
 * timestamp, the reminder period or the UI language. It then asks a BackupRestore built on those
 * same settings. Times are measured against the fixture's kNow, or against a wall time the test
 * sets on the fixture clock.
 */
#include "../settings/SettingsFixture.h"

#include "core/Environment.h"
#include "transfer/BackupRestore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

class BackupReminderTest : public SettingsTest {
protected:
    // Writes the key directly rather than through BackupRestore, so each case can set exactly the
    // gap it needs.
    void setLastBackup(int64_t t) { store().setInt64("last_backup_restore_ts", t); }
    BackupRestore backupRestore { settings };
};

struct DueCase {
    const char* name;
    std::optional<std::string> period; // nothing: never chosen
    int64_t sinceLastBackup;
    bool due;
};

TEST_F(BackupReminderTest, IsDueOnlyOnceMoreThanAWholePeriodHasPassed)
{
    // The limit is strict. A gap equal to the period (604800 seconds for weekly, 2592000 for
    // monthly, as the case names state) is not due, and one second more is due.
    const DueCase cases[] {
        { "weekly by default, exactly one week", std::nullopt, 604800, false },
        { "weekly by default, one second more", std::nullopt, 604801, true },
        { "weekly", std::string("weekly"), 604801, true },
        { "monthly, a week later", std::string("monthly"), 604801, false },
        { "monthly, exactly thirty days", std::string("monthly"), 2592000, false },
        { "monthly, one second more", std::string("monthly"), 2592001, true },
        { "never, a year later", std::string("never"), 31536000, false },
        { "an unknown period counts as weekly", std::string("daily"), 604801, true },
        { "a backup in the future is not due", std::nullopt, -10, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.period)
            store().setString("backup_reminder_period", *c.period);
        else
            store().remove("backup_reminder_period");
        // For the last case the negative gap puts the last backup ten seconds after kNow.
        setLastBackup(kNow - c.sinceLastBackup);
        EXPECT_EQ(backupRestore.isBackupReminderDue(), c.due);
    }
}

TEST_F(BackupReminderTest, WithoutAnyBackupTheInstallDateCounts)
{
    // With the key removed, lastBackupTime falls back to the install date, and the weekly count
    // runs from there.
    store().remove("last_backup_restore_ts");
    const auto installed = static_cast<int64_t>(Environment::installDate());
    EXPECT_EQ(backupRestore.lastBackupTime(), installed);
    time.clock().setWall(double(installed + 604800));
    EXPECT_FALSE(backupRestore.isBackupReminderDue());
    time.clock().setWall(double(installed + 604801));
    EXPECT_TRUE(backupRestore.isBackupReminderDue());
    // A backup or restore starts the count again.
    setLastBackup(installed + 604801);
    EXPECT_FALSE(backupRestore.isBackupReminderDue());
}

TEST_F(BackupReminderTest, WarningNamesTheDayAndTheYearOnlyWhenItIsNotThisYear)
{
    struct Case {
        const char* language;
        int64_t last;
        const char* expected;
    };
    // 2026-03-02 10:00 and 2025-12-31 23:30 in Europe/Berlin.
    const Case cases[] {
        { "en", 1772442000, "No backup since March 2" },
        { "en", 1767220200, "No backup since December 31, 2025" },
        { "de", 1772442000, "2. März" },
        { "de", 1767220200, "31. Dezember 2025" },
        { "ru", 1772442000, "2 марта" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.last));
        store().setString("ui_language", c.language);
        setLastBackup(c.last);
        // Only a substring is checked, so the sentence around the date may differ by language; on
        // failure the full text is printed.
        EXPECT_NE(backupRestore.backupWarningText().find(c.expected), std::string::npos) << backupRestore.backupWarningText();
    }
}

} // namespace
