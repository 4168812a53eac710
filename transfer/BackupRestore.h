#pragma once

#include "platform/rx/Completable.h"
#include "platform/rx/Error.h"
#include "platform/rx/Single.h"
#include "platform/services/GoogleDrive.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class RatingDefaults;
class SettingsDefaults;

namespace platform {
class DriveService;
}

// Which of its two directions the backup sheet offers.
enum class BackupRestoreAction { backup, restore };

// Backups of the learner's whole database, and the reminder to make one: when it is due and what
// the menu says about it. A backup is the database file itself, taken through the live connection
// so that an answer written meanwhile cannot tear it. Every operation is a cold stream that runs
// on the subscriber's thread (the menu subscribes on the background scheduler); the Drive ones go
// on on the Drive client's callback queue. One shared instance for the process.
class BackupRestore {
public:
    static constexpr int64_t kWeeklyPeriodSeconds = 604800;
    static constexpr int64_t kMonthlyPeriodSeconds = 2592000;
    static constexpr const char* kBackupFileName = "lexafy_de.backup";
    static constexpr const char* kOldDriveBackupFileName = "words_de_ru.backup";
    static constexpr const char* kBackupMimeType = "application/octet-stream";
    static constexpr const char* kBundleIdentifier = "app.lexafy.de-ru";
    // A picked backup larger than this is refused before it is read.
    static constexpr uintmax_t kMaxRestoreBytes = uintmax_t(2) * 1024 * 1024 * 1024;
    // How long an iCloud restore waits for a placeholder's download; each Drive delete after an
    // upload is waited for at most kDriveDeleteWaitSeconds.
    static constexpr double kPlaceholderWaitSeconds = 60;
    static constexpr double kDriveDeleteWaitSeconds = 30;

    // `settings` outlives the object. `ratingDefaults` null: the container's. `documentsFolder`
    // none: the application's Documents folder.
    explicit BackupRestore(SettingsDefaults& settings, RatingDefaults* ratingDefaults = nullptr,
        std::optional<std::filesystem::path> documentsFolder = std::nullopt);
    virtual ~BackupRestore() = default;

    // Over the shared settings.
    static BackupRestore& shared();

    // The new dated backup file in the Documents folder ("yyyy-MM-dd_lexafy_de.backup").
    rx::Single<std::string> backupToFile();
    // A picked file whose name ends in ".backup".
    rx::Completable restoreFromFile(const std::string& path);
    rx::Completable backupToICloud();
    rx::Completable restoreFromICloud();
    // `service` is authorised and outlives the subscription.
    rx::Completable backupToGoogleDrive(platform::DriveService& service);
    rx::Completable restoreFromGoogleDrive(platform::DriveService& service);
    // Replaces the database with a backup's bytes and re-reads the settings and rating state from
    // it; throws rx::Error on failure, leaving everything as it was.
    virtual void restoreDatabase(const std::vector<uint8_t>& bytes);

    // The files.list query of the Drive backups.
    static std::string makeBackupFilesQuery();
    // The Drive file to restore: the first "lexafy_de.backup", else the first of the older name.
    static std::optional<platform::DriveFile> chooseDriveBackup(const std::vector<platform::DriveFile>& files);
    // The iCloud entry to restore among a folder's entries: "lexafy_de.backup" (or its
    // placeholder) wins over dated copies; among those alone, the newest date.
    static std::optional<std::filesystem::path> chooseICloudBackup(const std::vector<std::filesystem::path>& entries);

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

    std::filesystem::path documentsFolder() const;

private:
    void storeTime() const;
    // Writes a consistent copy of the live database to `target` (replacing it): taken into a
    // hidden temporary file beside it under the connection's lock, then renamed.
    static void snapshotDatabase(const std::filesystem::path& target);
    static std::vector<uint8_t> snapshotBytes();
    void replaceAndReload(const std::vector<uint8_t>& bytes);
    void restoreFromICloudItem(const std::filesystem::path& item);

    SettingsDefaults& m_settings;
    RatingDefaults* m_ratingDefaults;
    std::optional<std::filesystem::path> m_documentsFolder;
};
