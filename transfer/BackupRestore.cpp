/*
 * Backs up the app's SQLite database to a dated local file, an iCloud container or Google Drive,
 * restores it from a chosen file or from either service, and decides when to remind the user to
 * back up. Every backup starts in snapshotDatabase, which writes one consistent copy with VACUUM
 * INTO and renames it into place; the Drive path reads that copy back as bytes. Every restore ends
 * in replaceAndReload, which hands the bytes to DatabaseManager and reloads the settings from the
 * restored table; the iCloud and Drive restores go through restoreDatabase, which also resyncs the
 * rating defaults. Each successful backup or restore stores the current time, which
 * lastBackupTime, isBackupReminderDue and backupWarningText read back. Failures reach subscribers
 * as rx::Error values carrying an interface text key, and the cloud paths finish through emitters
 * called from service callbacks.
 */
#include "transfer/BackupRestore.h"

#include "core/DI.h"
#include "core/DeviceLocale.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "core/RatingDefaults.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Calendar.h"
#include "platform/base/Log.h"
#include "platform/rx/Scheduler.h"
#include "platform/services/CloudContainer.h"
#include "platform/services/FilePicker.h"
#include "platform/services/GoogleDrive.h"
#include "platform/base/Clock.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/TextFormat.h"
#include "transfer/TransferMessages.h"

namespace {

// The interface texts of the failures the backup sheet reports.
constexpr const char* kFilesFailedTextKey = "backup_error_files";
// Names the chosen file.
constexpr const char* kNotBackupTextKey = "restore_error_not_backup";
constexpr const char* kNotDatabaseFileTextKey = "restore_error_not_database_file";
constexpr const char* kIncompleteFileTextKey = "restore_error_incomplete_file";
constexpr const char* kICloudNotSetUpTextKey = "backup_error_icloud_not_set_up";
constexpr const char* kICloudBackupNotFoundTextKey = "backup_error_icloud_backup_not_found";
constexpr const char* kICloudDownloadTimeoutTextKey = "backup_error_icloud_download_timeout";
constexpr const char* kDriveNoBackupTextKey = "backup_error_drive_no_backup";
constexpr const char* kDriveUnreachableTextKey = "backup_error_drive_unreachable";
constexpr const char* kDriveFailedTextKey = "backup_error_drive_failed";
constexpr const char* kDriveAuthorizationExpiredTextKey = "backup_error_drive_authorization_expired";
// Whatever else goes wrong: a failure nobody planned for.
constexpr const char* kUnexpectedTextKey = "error_try_again";

// A failed file step ends the operation; its reason is the log's.
void fail(const platform::FileStatus& status)
{
    // A FileStatus that tests false stops the operation; its own error text becomes the detail of
    // the generic files failure.
    if (!status)
        throw rx::Error::withTextKey(kFilesFailedTextKey, status.error);
}

// Wraps any exception that is not already an rx::Error, so emitters always receive an error with
// an interface text key; the exception's message goes along as the detail.
rx::Error unexpected(const std::exception& error)
{
    return rx::Error::withTextKey(kUnexpectedTextKey, error.what());
}

// The one preference this object writes: "last_backup_restore_ts" (preference store only).
struct BackupTimeDefaults : BaseDefaults {
    // Seconds since the Unix epoch, read back by lastBackupTime through the settings defaults.
    static void store(int64_t unixSeconds) { writeInt64(PreferenceKeys::lastBackupRestoreTs, unixSeconds); }
};

// Only the detail of the expired-authorisation error; isDriveAuthorizationExpired recognises that
// error by its text key, not by this text.
constexpr const char* kDriveAuthorizationExpired = "The Google authorisation has expired or was revoked";

} // namespace

// A null ratingDefaults makes restoreDatabase use DI::ratingDefaults(); an empty documentsFolder
// makes documentsFolder() ask the platform on each call.
BackupRestore::BackupRestore(SettingsDefaults& settings, RatingDefaults* ratingDefaults, std::optional<std::filesystem::path> documentsFolder)
    : m_settings(settings)
    , m_ratingDefaults(ratingDefaults)
    , m_documentsFolder(std::move(documentsFolder))
{
}

// Built once, on the first call, from the settings defaults only; it lives for the whole process,
// which the stream lambdas that capture `this` rely on.
BackupRestore& BackupRestore::shared()
{
    static BackupRestore instance(SettingsDI::settingsDefaults());
    return instance;
}

std::filesystem::path BackupRestore::documentsFolder() const
{
    return m_documentsFolder ? *m_documentsFolder : platform::AppFolders::shared().documents();
}

void BackupRestore::storeTime() const
{
    BackupTimeDefaults::store(platform::currentClock().unixSeconds());
}

// For a target "/docs/x.backup" the partial is "/docs/.x.backup.partial". A leftover partial from
// an interrupted run is removed first, because SQLite's VACUUM INTO fails when its target file
// already exists and is not empty.
void BackupRestore::snapshotDatabase(const std::filesystem::path& target)
{
    auto partial = target.parent_path() / ("." + target.filename().string() + ".partial");
    fail(platform::files::removeIfExists(partial));
    // VACUUM INTO runs on the live connection under its lock, so it sees one committed state; the
    // dated name appears only once the copy is whole.
    auto& database = SQLiteBase::shared();
    // A closed connection has nothing to copy, so it ends in the generic failure rather than a
    // file error.
    if (!database.isOpen())
        throw rx::Error::withTextKey(kUnexpectedTextKey, "the database is not open");
    // The path is bound as a parameter. On failure the half-written partial is removed, its status
    // ignored, so the next attempt starts clean.
    if (!database.executeWithChanges("VACUUM INTO ?", SQLParams { partial.string() }).ok) {
        platform::files::removeIfExists(partial);
        throw transfer::fileError(transfer::message::kFileUnwritable, target, "the database could not be copied");
    }
    // std::filesystem::rename replaces an existing regular file, so a second backup to the same
    // name overwrites the first only once the new copy is complete.
    std::error_code error;
    std::filesystem::rename(partial, target, error);
    if (error) {
        platform::files::removeIfExists(partial);
        throw transfer::fileError(transfer::message::kFileUnwritable, target, error.message());
    }
}

// Gives the Drive upload the snapshot as bytes; the temporary file is removed whether or not it
// could be read.
std::vector<uint8_t> BackupRestore::snapshotBytes()
{
    auto tmp = platform::AppFolders::shared().tmp();
    fail(platform::files::createDirectories(tmp));
    auto file = tmp / "database_snapshot.backup";
    snapshotDatabase(file);
    std::string error;
    auto bytes = platform::files::readBytes(file, &error);
    platform::files::removeIfExists(file);
    if (!bytes)
        throw rx::Error::withTextKey(kFilesFailedTextKey, error);
    return std::move(*bytes);
}

// The name is the calendar's formatted day joined to kBackupFileName by "_", so backups on the
// same day share a name and the later one replaces the earlier. storeTime runs only after
// snapshotDatabase has returned, since every failure in it throws.
rx::Single<std::string> BackupRestore::backupToFile()
{
    return rx::Single<std::string>::fromCallable([this] {
        auto folder = documentsFolder();
        fail(platform::files::createDirectories(folder));
        auto name = platform::currentCalendar()->formatDay(platform::currentClock().unixSeconds()) + "_" + kBackupFileName;
        auto path = folder / name;
        snapshotDatabase(path);
        storeTime();
        return path.string();
    });
}

// Throws whatever DatabaseManager::replaceDatabase throws; a failure to write the settings back is
// only logged.
void BackupRestore::replaceAndReload(const std::vector<uint8_t>& bytes)
{
    DatabaseManager::replaceDatabase(bytes);
    // The restore itself stands: the preferences hold the restored settings, only their copy in the
    // table is behind until each is set again.
    if (!m_settings.reloadFromSettingsTable())
        platform::log("BackupRestore - the restored settings could not be written back to the settings table");
}

// The checks run cheapest first: the extension, file access, the size cap, reading, then
// emptiness. If file_size fails, the size check is skipped and readBytes reports the problem.
rx::Completable BackupRestore::restoreFromFile(const std::string& path)
{
    return rx::Completable::fromAction([this, path] {
        if (!path.ends_with(".backup"))
            throw transfer::fileError(kNotBackupTextKey, path, "the name does not end in .backup");
        platform::ScopedFileAccess access(path);
        if (!access)
            throw transfer::fileError(transfer::message::kFileUnreadable, path, "no access to the file");
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(path, sizeError);
        if (!sizeError && size > kMaxRestoreBytes)
            throw transfer::fileError(transfer::message::kFileTooLarge, path, "larger than a backup may be");
        std::string error;
        auto bytes = platform::files::readBytes(path, &error);
        if (!bytes)
            throw transfer::fileError(transfer::message::kFileUnreadable, path, error);
        // An empty read is refused before anything is replaced.
        if (bytes->empty())
            throw rx::Error::withTextKey("Empty file");
        // The scoped access ends as soon as the bytes are in memory; the replacement works only on
        // that copy.
        access.end();
        // Database errors for a file that is not a database or is incomplete are rethrown as file
        // errors naming the path; any other error passes through unchanged.
        try {
            replaceAndReload(*bytes);
        } catch (const DatabaseError& error) {
            // A refusal that is about the chosen file itself names it, as the one above does.
            if (error.textKey() == restore_text::kNotDatabase)
                throw transfer::fileError(kNotDatabaseFileTextKey, path, error.what());
            if (error.textKey() == restore_text::kIncomplete)
                throw transfer::fileError(kIncompleteFileTextKey, path, error.what());
            throw;
        }
        storeTime();
    });
}

// The iCloud and Drive restores share this path. After the replacement, the rating defaults resync
// from the restored settings table, through the injected instance when there is one.
void BackupRestore::restoreDatabase(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        throw rx::Error::withTextKey("Empty file");
    replaceAndReload(bytes);
    (m_ratingDefaults ? *m_ratingDefaults : DI::ratingDefaults()).syncWithSettingsTable();
}

namespace {

// Empty when the platform gives no URL for the app's container; every caller reports that as
// iCloud not being set up.
std::optional<std::filesystem::path> iCloudContainer()
{
    return platform::cloudContainer().containerUrl(platform::cloudContainerIdentifier(BackupRestore::kBundleIdentifier));
}

} // namespace

// The whole local documents folder is copied, the dated backups from backupToFile included, after
// a fresh undated snapshot is written into it. Leftover staging folders from an interrupted run
// are removed first.
rx::Completable BackupRestore::backupToICloud()
{
    return rx::Completable::fromAction([this] {
        auto container = iCloudContainer();
        if (!container)
            throw rx::Error::withTextKey(kICloudNotSetUpTextKey, "iCloud is not set up");
        fail(platform::files::createDirectories(*container));
        auto local = documentsFolder();
        fail(platform::files::createDirectories(local));
        snapshotDatabase(local / kBackupFileName);
        // The new copy is complete before the old one goes: copy beside, then swap.
        auto target = *container / "Documents";
        auto incoming = *container / ".Documents.incoming";
        auto outgoing = *container / ".Documents.outgoing";
        fail(platform::files::removeIfExists(incoming));
        fail(platform::files::removeIfExists(outgoing));
        fail(platform::files::copy(local, incoming));
        if (platform::files::exists(target))
            fail(platform::files::move(target, outgoing));
        // If the swap fails, the previous copy is moved back from outgoing, so the container keeps
        // its last good "Documents" folder before the error is raised.
        if (auto moved = platform::files::move(incoming, target); !moved) {
            if (platform::files::exists(outgoing))
                platform::files::move(outgoing, target);
            fail(moved);
        }
        // The new copy is already in place, so a failure to remove the old one is ignored.
        platform::files::removeIfExists(outgoing);
        storeTime();
    });
}

// Entries may be placeholders for items not yet downloaded; the name is taken from the item a
// placeholder stands for. Any name containing kBackupFileName counts. With both a placeholder and
// a downloaded file of the exact name, the downloaded one wins. Among dated names such as "d1_K"
// and "d2_K" with "d2" > "d1" as strings, "d2_K" wins. No match gives nullopt.
std::optional<std::filesystem::path> BackupRestore::chooseICloudBackup(const std::vector<std::filesystem::path>& entries)
{
    // The exact name (or its placeholder) wins; among dated copies, the newest date, which sorts last.
    std::optional<std::filesystem::path> exact;
    std::optional<std::filesystem::path> newest;
    std::string newestName;
    for (const auto& entry : entries) {
        auto item = platform::itemPathOfPlaceholder(entry);
        const bool isPlaceholder = item.has_value();
        const std::string name = (isPlaceholder ? *item : entry).filename().string();
        if (name.find(kBackupFileName) == std::string::npos)
            continue;
        if (name == kBackupFileName) {
            if (!exact || !isPlaceholder)
                exact = entry;
            continue;
        }
        if (name > newestName || (name == newestName && !isPlaceholder)) {
            newestName = name;
            newest = entry;
        }
    }
    return exact ? exact : newest;
}

// Reads the item as it is on disk; only restoreDatabase's checks judge its content.
void BackupRestore::restoreFromICloudItem(const std::filesystem::path& item)
{
    std::string error;
    auto bytes = platform::files::readBytes(item, &error);
    if (!bytes)
        throw rx::Error::withTextKey(kFilesFailedTextKey, error);
    restoreDatabase(*bytes);
    storeTime();
}

// Built with create because a placeholder's download finishes later, inside a callback. A listing
// failure, including a missing Documents folder, is reported like a missing backup.
rx::Completable BackupRestore::restoreFromICloud()
{
    return rx::Completable::create([this](rx::CompletableEmitter emitter) {
        try {
            auto container = iCloudContainer();
            if (!container)
                throw rx::Error::withTextKey(kICloudNotSetUpTextKey, "iCloud is not set up");
            fail(platform::files::createDirectories(*container));
            std::vector<std::filesystem::path> entries;
            std::error_code listError;
            for (std::filesystem::directory_iterator it(*container / "Documents", listError), end; !listError && it != end; it.increment(listError))
                entries.push_back(it->path());
            if (listError)
                throw rx::Error::withTextKey(kICloudBackupNotFoundTextKey, "Backup file not found");
            auto chosen = chooseICloudBackup(entries);
            if (!chosen)
                throw rx::Error::withTextKey(kICloudBackupNotFoundTextKey, "Backup file not found");
            auto item = platform::itemPathOfPlaceholder(*chosen);
            // A non-placeholder entry, or a placeholder whose item already exists, is read at
            // once: value_or picks the entry itself in the first case and the item in the second.
            if (!item || platform::files::exists(*item)) {
                restoreFromICloudItem(item.value_or(*chosen));
                emitter.onCompleted();
                return;
            }
            // A download that fails to start is only logged; the wait still runs, so the user sees
            // the timeout error.
            if (auto started = platform::cloudContainer().startDownloading(*item); !started)
                platform::log("Unexpected error: " + started.error + ".");
            // `this` is the process's shared instance (or a test's, which outlives the stream).
            platform::cloudContainer().waitForItem(*item, platform::seconds(kPlaceholderWaitSeconds), [this, emitter, path = *item](bool arrived) {
                if (!arrived) {
                    emitter.onError(rx::Error::withTextKey(kICloudDownloadTimeoutTextKey, "The backup file did not download in time"));
                    return;
                }
                // The restore is moved off the callback's thread onto the background scheduler,
                // and its errors are caught there because nothing above that lambda would catch
                // them.
                rx::schedulers::background()->schedule([this, emitter, path] {
                    try {
                        restoreFromICloudItem(path);
                        emitter.onCompleted();
                    } catch (const rx::Error& e) {
                        emitter.onError(e);
                    } catch (const std::exception& e) {
                        emitter.onError(unexpected(e));
                    }
                });
            });
        } catch (const rx::Error& e) {
            emitter.onError(e);
        } catch (const std::exception& e) {
            emitter.onError(unexpected(e));
        }
    });
}

// A Drive search matching the two backup names, excluding files in the trash.
std::string BackupRestore::makeBackupFilesQuery()
{
    return "(name = 'lexafy_de.backup' or name = 'words_de_ru.backup') and trashed = false";
}

namespace {

// OAuth-token errors become the expired-authorisation error, network errors the unreachable text
// and all others the generic Drive failure; an empty message is replaced by a fixed detail.
rx::Error driveError(const platform::DriveError& error)
{
    if (error.kind == platform::DriveError::Kind::OAuthToken)
        return BackupRestore::driveAuthorizationExpiredError();
    const std::string detail = error.message.empty() ? std::string("Google Drive request failed") : error.message;
    return rx::Error::withTextKey(error.kind == platform::DriveError::Kind::Network ? kDriveUnreachableTextKey : kDriveFailedTextKey, detail);
}

} // namespace

// Steps: list the existing backups, take the snapshot, upload it, then delete the files from the
// earlier listing. A listing failure ends the operation before any snapshot is taken.
rx::Completable BackupRestore::backupToGoogleDrive(platform::DriveService& service)
{
    return rx::Completable::create([this, &service](rx::CompletableEmitter emitter) {
        // `this` is the process's shared instance; `service` belongs to the screen that subscribed.
        service.listFiles(makeBackupFilesQuery(), [this, &service, emitter](platform::DriveResult<std::vector<platform::DriveFile>> listed) {
            if (listed.error) {
                emitter.onError(driveError(*listed.error));
                return;
            }
            // A listing with no value counts as no earlier backups.
            std::vector<platform::DriveFile> previous = listed.value.value_or(std::vector<platform::DriveFile> {});
            std::vector<uint8_t> bytes;
            try {
                bytes = snapshotBytes();
            } catch (const rx::Error& e) {
                emitter.onError(e);
                return;
            } catch (const std::exception& e) {
                emitter.onError(unexpected(e));
                return;
            }
            // Upload first: the earlier backups go only once the new one is on Drive.
            service.createFile(kBackupFileName, kBackupMimeType, std::move(bytes),
                [this, &service, emitter, previous = std::move(previous)](platform::DriveResult<platform::DriveFile> created) {
                    if (created.error || !created.value) {
                        emitter.onError(created.error ? driveError(*created.error) : rx::Error::withTextKey(kDriveFailedTextKey, "Google Drive upload failed"));
                        return;
                    }
                    // The listing predates the upload, yet the new file's id is skipped in case it
                    // appears. Each delete waits at most kDriveDeleteWaitSeconds and its result is
                    // ignored, so an old file that stays does not fail the backup.
                    for (const auto& file : previous) {
                        if (file.identifier == created.value->identifier)
                            continue;
                        service.deleteFile(file.identifier).waitUntilDone(platform::seconds(kDriveDeleteWaitSeconds));
                    }
                    storeTime();
                    emitter.onCompleted();
                });
        });
    });
}

// The current name wins over the old one wherever they sit in the list; among files with the same
// name, the first listed is chosen. An empty list gives nullopt.
std::optional<platform::DriveFile> BackupRestore::chooseDriveBackup(const std::vector<platform::DriveFile>& files)
{
    for (const char* name : { kBackupFileName, kOldDriveBackupFileName }) {
        for (const auto& file : files) {
            if (file.name == name)
                return file;
        }
    }
    return std::nullopt;
}

rx::Completable BackupRestore::restoreFromGoogleDrive(platform::DriveService& service)
{
    return rx::Completable::create([this, &service](rx::CompletableEmitter emitter) {
        service.listFiles(makeBackupFilesQuery(), [this, &service, emitter](platform::DriveResult<std::vector<platform::DriveFile>> listed) {
            if (listed.error) {
                emitter.onError(driveError(*listed.error));
                return;
            }
            auto chosen = chooseDriveBackup(listed.value.value_or(std::vector<platform::DriveFile> {}));
            if (!chosen) {
                emitter.onError(rx::Error::withTextKey(kDriveNoBackupTextKey, "Backup file does not exist"));
                return;
            }
            service.downloadFile(chosen->identifier, [this, emitter](platform::DriveResult<std::vector<uint8_t>> downloaded) {
                if (downloaded.error) {
                    emitter.onError(driveError(*downloaded.error));
                    return;
                }
                try {
                    // A download with no value becomes an empty vector, which restoreDatabase
                    // refuses.
                    restoreDatabase(downloaded.value.value_or(std::vector<uint8_t> {}));
                    storeTime();
                    emitter.onCompleted();
                } catch (const rx::Error& e) {
                    emitter.onError(e);
                } catch (const std::exception& e) {
                    emitter.onError(unexpected(e));
                }
            });
        });
    });
}

rx::Error BackupRestore::driveAuthorizationExpiredError() { return rx::Error::withTextKey(kDriveAuthorizationExpiredTextKey, kDriveAuthorizationExpired); }

// Only the text key is compared, so any error made with that key counts as an expired
// authorisation.
bool BackupRestore::isDriveAuthorizationExpired(const rx::Error& error) { return error.textKey() == kDriveAuthorizationExpiredTextKey; }

// With no stored time, the install date counts as the last backup, so reminders run from
// installation.
int64_t BackupRestore::lastBackupTime() const
{
    if (auto stored = m_settings.getOptionalInt64(PreferenceKeys::lastBackupRestoreTs))
        return *stored;
    return static_cast<int64_t>(Environment::installDate());
}

// The comparison is strict: with period P and the last backup exactly P seconds ago, the reminder
// is not yet due; one second later it is.
bool BackupRestore::isBackupReminderDue() const
{
    int64_t period = kWeeklyPeriodSeconds;
    switch (m_settings.backupReminderPeriod()) {
    case BackupReminderPeriod::Never:
        return false;
    case BackupReminderPeriod::Monthly:
        period = kMonthlyPeriodSeconds;
        break;
    case BackupReminderPeriod::Weekly:
        break;
    }
    return period < platform::currentClock().unixSeconds() - lastBackupTime();
}

// The year is left out for dates in the current year. The locale is the device's when the
// interface language is SYSTEM, otherwise the language's raw value, and the formatted date fills
// the single placeholder of the localized warning.
std::string BackupRestore::backupWarningText() const
{
    const int64_t last = lastBackupTime();
    const auto calendar = platform::currentCalendar();
    const bool thisYear = calendar->year(last) == calendar->year(platform::currentClock().unixSeconds());
    const UiLanguage language = m_settings.uiLanguage();
    const std::string locale = language == UiLanguage::SYSTEM ? deviceLocale() : std::string(rawValue(language));
    const std::string date = calendar->formatFromTemplate(last, thisYear ? "d MMMM" : "d MMMM yyyy", locale);
    return settings_ui::formatWithTexts(localized("settings_backup_warning_last_date"), { date });
}
