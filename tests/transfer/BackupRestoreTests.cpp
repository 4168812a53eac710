/*
 * Exercises BackupRestore end to end, plus the pure choice helpers and the backup and restore
 * sheet controller. The backups run against a real database file in a temporary folder, a
 * recording cloud container and a fake Drive service. The fixture installs the database manager,
 * the cloud container and the Drive authorizer in its constructor, and removes them in reverse
 * order in its destructor, because all of them are process-wide shared state. Asynchronous
 * operations go through run, which subscribes a TestObserver, optionally drains the fake Drive,
 * runs the fixture loop until idle and reduces the outcome to "ok" or the error message. The last
 * backup timestamp in the settings store is the marker: every success must set it and every
 * refusal must leave it alone.
 */
#include "../settings/SettingsFixture.h"

#include "core/Localization.h"
#include "persistence/DatabaseManager.h"
#include "persistence/PreferenceAccess.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "platform/rx/TestObserver.h"
#include "platform/services/CloudContainer.h"
#include "platform/services/FakeDriveService.h"
#include "platform/services/FakeGoogleSignIn.h"
#include "platform/services/GoogleDrive.h"
#include "platform/services/RecordingCloudContainer.h"
#include "tests/persistence/Fixtures.h"
#include "tests/persistence/TestSupport.h"
#include "transfer/BackupRestore.h"
#include "transfer/BackupRestoreDialogController.h"
#include "ui/ButtonRows.h"
#include "ui/OptionRows.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A real database file under a temporary folder, opened by the database manager, with the
// settings of SettingsTest and a cloud container the test controls.
class BackupRestoreTest : public SettingsTest {
protected:
    BackupRestoreTest()
    {
        fs::create_directories(dir.path() / "Documents");
        // Points the database manager at folders inside the temporary dir and at the in-memory
        // preferences, so the shared database never touches a real location. This must happen
        // before the manager on the next line is created.
        DatabaseManager::setEnvironment(DatabaseEnvironment { dir.path() / "Application Support", dir.path() / "Old", fixtures::bundleFolder(), &preferences });
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
        // If opening failed, every later query in the test would be meaningless, so it is checked
        // at once.
        EXPECT_FALSE(DatabaseManager::shared()->failure());
        platform::setCloudContainer(&cloud);
        drive.setAuthorizer(std::make_shared<platform::FakeGoogleAuthorizer>());
    }
    ~BackupRestoreTest() override
    {
        // Pending Drive work is drained first so that no callback runs after the cloud container
        // or the database is gone. The remaining steps undo the constructor in reverse.
        drive.drain();
        platform::setCloudContainer(nullptr);
        DatabaseManager::shared().reset();
        SQLiteBase::shared().close();
        DatabaseManager::setEnvironment(std::nullopt);
    }

    fs::path documents() const { return dir.path() / "Documents"; }
    int64_t categories(const std::string& id)
    {
        auto rows = SQLiteBase::shared().query("SELECT COUNT(*) AS n FROM category WHERE id = ?", SQLParams { id });
        // Returns -1 when there is no row or no integer, so a query that went wrong is told apart
        // from a real count of zero.
        return rows.empty() ? -1 : rowInt(rows[0], "n").value_or(-1);
    }
    void addCategory(const std::string& id)
    {
        SQLiteBase::shared().execute("INSERT INTO category (id, is_custom, is_selected) VALUES (?, 1, 1)", SQLParams { id });
    }
    std::optional<int64_t> stamp() { return store().getInt64("last_backup_restore_ts"); }
    std::string backupFile()
    {
        // The first emitted value is the path of the written backup. An empty string comes back if
        // nothing was emitted, and the completion check reports why.
        rx::TestObserver<std::string> made(backupRestore.backupToFile());
        EXPECT_TRUE(made.completed) << made.errorMessage();
        return made.values.empty() ? std::string() : made.values[0];
    }
    std::string run(const rx::Completable& operation, bool drainDrive = false)
    {
        rx::TestObserver<rx::Unit> observer(operation);
        // The fake Drive is drained at most six times, stopping once the operation ends, because
        // each Drive step may queue the next request. The cap bounds a test whose operation never
        // terminates.
        for (int i = 0; drainDrive && i < 6 && !observer.isTerminated(); ++i)
            drive.drain();
        // Runs the loop so that results posted to it are delivered before the observer is checked.
        time.loop().runUntilIdle();
        EXPECT_TRUE(observer.isTerminated());
        return observer.completed ? "ok" : observer.errorMessage();
    }

    TempDir dir;
    MemoryPreferences preferences;
    platform::RecordingCloudContainer cloud;
    platform::FakeDriveService drive;
    // Declared after dir, so the temporary folder exists when BackupRestore is built with its
    // Documents path.
    BackupRestore backupRestore { settings, nullptr, dir.path() / "Documents" };
};

TEST_F(BackupRestoreTest, AFileBackupRestoresTheDatabaseAndItsSettings)
{
    addCategory("mine");
    settings.setBackupReminderPeriod(BackupReminderPeriod::Monthly);
    const auto path = backupFile();
    // The day of the backup, taken from the fixture clock, is put in front of the base name.
    EXPECT_EQ(fs::path(path).filename(), "2026-05-05_lexafy_de.backup");
    EXPECT_EQ(stamp(), kNow);
    // The same day gives one file, and no half copy is left behind.
    time.clock().setWall(double(kNow + 60));
    // A second backup a minute later on the same day reuses the same path. The folder holds a
    // single entry, so no partial copy survives.
    EXPECT_EQ(backupFile(), path);
    EXPECT_EQ(std::distance(fs::directory_iterator(documents()), fs::directory_iterator()), 1);

    SQLiteBase::shared().execute("DELETE FROM category WHERE id = 'mine'");
    settings.setBackupReminderPeriod(BackupReminderPeriod::Never);
    time.clock().setWall(double(kNow + 120));
    // The restore brings back the deleted category and the Monthly period saved in the backup. The
    // timestamp, however, becomes the restore time, not the value inside the file.
    EXPECT_EQ(run(backupRestore.restoreFromFile(path)), "ok");
    EXPECT_EQ(categories("mine"), 1);
    EXPECT_EQ(settings.backupReminderPeriod(), BackupReminderPeriod::Monthly);
    EXPECT_EQ(stamp(), kNow + 120);
}

TEST_F(BackupRestoreTest, ARefusedRestoreChangesNothing)
{
    addCategory("keep");
    const auto valid = backupFile();
    // Set to 5 so each refused case can show that a failed restore leaves the timestamp unchanged.
    store().setInt64("last_backup_restore_ts", 5);
    writeFile(dir.path() / "empty.backup", "");
    writeFile(dir.path() / "garbage.backup", std::string(8192, 'x'));
    // Cutting a valid backup to its first 3000 bytes keeps its start but loses the rest. This must
    // be reported as incomplete, not as "not a database".
    const auto damaged = readFile(valid).substr(0, 3000);
    writeFile(dir.path() / "truncated.backup", damaged);
    fs::copy_file(valid, dir.path() / "words.db");
    writeFile(dir.path() / "notbackup.json", R"({"words": []})");
    struct Case {
        const char* name;
        fs::path file;
        std::string error; // a part of the message
    };
    // The missing file expects an empty fragment, so any message other than "ok" passes for it.
    const Case cases[] {
        { "a database without .backup", dir.path() / "words.db", "The file words.db is not a backup of this app" },
        { "not a backup at all", dir.path() / "notbackup.json", "The file notbackup.json is not a backup of this app" },
        { "an empty file", dir.path() / "empty.backup", "Empty file" },
        { "not a database", dir.path() / "garbage.backup", "The backup file garbage.backup is not a database" },
        { "a truncated database", dir.path() / "truncated.backup", "The backup file truncated.backup is incomplete" },
        { "a missing file", dir.path() / "gone.backup", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LogCapture log;
        const auto outcome = run(backupRestore.restoreFromFile(c.file.string()));
        EXPECT_NE(outcome, "ok");
        EXPECT_NE(outcome.find(c.error), std::string::npos) << outcome;
        EXPECT_EQ(categories("keep"), 1);
        EXPECT_EQ(stamp(), 5);
    }
}

TEST_F(BackupRestoreTest, ICloudBackupSwapsInACopyOfTheDocumentsFolder)
{
    // With no cloud folder the backup fails before writing, so no timestamp is stored.
    EXPECT_EQ(run(backupRestore.backupToICloud()), "iCloud is not set up");
    EXPECT_FALSE(stamp());

    cloud.setFolder(dir.path() / "cloud");
    const auto remote = dir.path() / "cloud" / "iCloud.app.lexafy.de-ru" / "Documents";
    fs::create_directories(remote);
    writeFile(remote / "only-there.txt", "old");
    // A file backup first places a dated copy in the local Documents folder, which the upload
    // carries along.
    backupFile();
    EXPECT_EQ(run(backupRestore.backupToICloud()), "ok");
    // Afterwards the local folder also holds the fixed-name backup. The remote Documents folder
    // mirrors the local one instead of being merged: the file found only remotely is gone. The
    // container holds a single entry, so no temporary folder is left beside it.
    EXPECT_TRUE(fs::exists(documents() / "lexafy_de.backup"));
    EXPECT_TRUE(fs::exists(remote / "lexafy_de.backup"));
    EXPECT_TRUE(fs::exists(remote / "2026-05-05_lexafy_de.backup"));
    EXPECT_FALSE(fs::exists(remote / "only-there.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(remote.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(BackupRestoreTest, ICloudRestoreWaitsForAPlaceholderAndEndsOnEveryPath)
{
    cloud.setFolder(dir.path() / "cloud");
    // No "Documents" yet: reported, never a success without a restore.
    EXPECT_EQ(run(backupRestore.restoreFromICloud()), "Backup file not found");

    addCategory("from-cloud");
    const auto bytes = readFile(backupFile());
    SQLiteBase::shared().execute("DELETE FROM category WHERE id = 'from-cloud'");
    const auto remote = dir.path() / "cloud" / "iCloud.app.lexafy.de-ru" / "Documents";
    fs::create_directories(remote);
    // A hidden .icloud file stands for a backup that is not downloaded yet, so the restore must
    // request a download and wait for it.
    writeFile(remote / ".lexafy_de.backup.icloud", "placeholder");

    rx::TestObserver<rx::Unit> late(backupRestore.restoreFromICloud());
    // Exactly one wait is registered, with a 60 second limit. Answering false stands for a
    // download that never finished: the restore must fail and leave the database untouched.
    ASSERT_EQ(cloud.pendingWaits(), 1u);
    EXPECT_EQ(cloud.lastWaitLimit(), platform::seconds(60));
    cloud.answerWait(false);
    time.loop().runUntilIdle();
    EXPECT_FALSE(late.error->message().empty());
    EXPECT_EQ(categories("from-cloud"), 0);

    rx::SchedulerPtr previous = rx::schedulers::background();
    // Background work runs inline, so the restore that follows the download finishes inside this
    // test. It is reset after the loop has run.
    rx::schedulers::setBackground(rx::schedulers::immediate());
    rx::TestObserver<rx::Unit> arrived(backupRestore.restoreFromICloud());
    EXPECT_EQ(cloud.downloads().back(), remote / "lexafy_de.backup");
    // The real bytes are placed at the requested path before the wait is answered, as a finished
    // download would leave them.
    writeFile(remote / "lexafy_de.backup", bytes);
    cloud.answerWait(true);
    time.loop().runUntilIdle();
    rx::schedulers::setBackground(nullptr);
    EXPECT_TRUE(arrived.completed) << arrived.errorMessage();
    EXPECT_EQ(categories("from-cloud"), 1);
}

// The exact fixed name beats any dated copy, and a real file beats its own placeholder. Otherwise
// the newest dated name wins, and no matching name gives nullopt.
TEST(BackupRestoreChoice, TheExactICloudNameWinsElseTheNewestDate)
{
    const fs::path d = "/c/Documents";
    struct Case {
        const char* name;
        std::vector<fs::path> entries;
        std::optional<fs::path> chosen;
    };
    const Case cases[] {
        { "nothing", { d / "notes.txt" }, std::nullopt },
        { "the exact name over a newer dated copy", { d / "2026-05-01_lexafy_de.backup", d / "lexafy_de.backup", d / "2026-06-01_lexafy_de.backup" }, d / "lexafy_de.backup" },
        { "the exact placeholder over dated copies", { d / "2026-06-01_lexafy_de.backup", d / ".lexafy_de.backup.icloud" }, d / ".lexafy_de.backup.icloud" },
        { "the file over its placeholder", { d / ".lexafy_de.backup.icloud", d / "lexafy_de.backup" }, d / "lexafy_de.backup" },
        { "the newest dated copy", { d / "2026-06-01_lexafy_de.backup", d / "2025-12-31_lexafy_de.backup" }, d / "2026-06-01_lexafy_de.backup" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackupRestore::chooseICloudBackup(c.entries), c.chosen);
    }
}

TEST_F(BackupRestoreTest, DriveBackupDeletesTheOldFilesOnlyAfterTheUpload)
{
    drive.addFile({ "old1", "lexafy_de.backup", "application/octet-stream" }, { 1 });
    drive.addFile({ "old2", "words_de_ru.backup", "application/octet-stream" }, { 2 });
    // The failure is used up by the listing request, so nothing is uploaded or deleted and both
    // old files remain.
    drive.failNext(platform::DriveError { platform::DriveError::Kind::Server, "quota", 403 }); // consumed by the list
    EXPECT_EQ(run(backupRestore.backupToGoogleDrive(drive), true), "quota");
    EXPECT_EQ(drive.files().size(), 2u);

    EXPECT_FALSE(stamp());

    // After success only the new upload is left, since both old files are gone. The last recorded
    // call is a delete, so deleting happens after the upload.
    EXPECT_EQ(run(backupRestore.backupToGoogleDrive(drive), true), "ok");
    ASSERT_EQ(drive.files().size(), 1u);
    EXPECT_EQ(drive.files()[0].file.name, "lexafy_de.backup");
    EXPECT_EQ(drive.files()[0].file.mimeType, "application/octet-stream");
    EXPECT_EQ(drive.calls().back(), "delete old2");
    EXPECT_EQ(stamp(), kNow);
}

TEST_F(BackupRestoreTest, DriveRestorePrefersTheCurrentNameAndRefusesEmptyOrMissingFiles)
{
    // No file at all and an empty file under the current name fail with different messages.
    EXPECT_EQ(run(backupRestore.restoreFromGoogleDrive(drive), true), "Backup file does not exist");
    drive.addFile({ "e", "lexafy_de.backup", "application/octet-stream" }, {});
    EXPECT_EQ(run(backupRestore.restoreFromGoogleDrive(drive), true), localized("Empty file"));

    addCategory("drive");
    const auto bytes = readFile(backupFile());
    SQLiteBase::shared().execute("DELETE FROM category WHERE id = 'drive'");
    drive.deleteFile("e", {});
    drive.drain();
    // With both names present, the restore must download the current name. The older name holds
    // three bytes that would not open as a database.
    drive.addFile({ "old", "words_de_ru.backup", "application/octet-stream" }, { 1, 2, 3 });
    drive.addFile({ "new", "lexafy_de.backup", "application/octet-stream" }, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // Removing the stamp shows that a successful restore writes it again.
    store().remove("last_backup_restore_ts");
    EXPECT_EQ(run(backupRestore.restoreFromGoogleDrive(drive), true), "ok");
    EXPECT_EQ(drive.calls().back(), "download new");
    EXPECT_EQ(categories("drive"), 1);
    EXPECT_EQ(stamp(), kNow);
}

TEST(BackupRestoreChoice, DriveQueryAndChoice)
{
    // The query matches the current and the older backup name and leaves out trashed files.
    EXPECT_EQ(BackupRestore::makeBackupFilesQuery(), "(name = 'lexafy_de.backup' or name = 'words_de_ru.backup') and trashed = false");
    const std::vector<platform::DriveFile> files { { "a", "words_de_ru.backup", "" }, { "b", "lexafy_de.backup", "" }, { "c", "lexafy_de.backup", "" } };
    // Among duplicates of the current name the first listed wins. The older name is used only when
    // the current one is absent, and any other name gives nothing.
    EXPECT_EQ(BackupRestore::chooseDriveBackup(files)->identifier, "b");
    EXPECT_EQ(BackupRestore::chooseDriveBackup({ files[0] })->identifier, "a");
    EXPECT_FALSE(BackupRestore::chooseDriveBackup({ { "x", "other.backup", "" } }));
}

TEST_F(BackupRestoreTest, TheSheetOffersRestoreRowsOrBackupRowsWithTheReminder)
{
    BackupRestoreDialogController sheet(&settings);
    sheet.action = BackupRestoreAction::restore;
    // Flattens all sections into their item ids in display order.
    auto ids = [](const std::vector<SectionItem>& sections) {
        std::vector<std::string> out;
        for (const auto& s : sections)
            for (const auto& item : s.items)
                out.push_back(item->id);
        return out;
    };
    // In restore mode there are only header rows and the three restore rows, with no reminder row.
    EXPECT_EQ(ids(sheet.buildSections()), (std::vector<std::string> { "title", "title_subtitle_space", "subtitle", "restore_icloud", "restore_goog_drive", "restore_file" }));
    sheet.action = BackupRestoreAction::backup;
    sheet.currentReminderPeriod = BackupReminderPeriod::Weekly;
    auto sections = sheet.buildSections();
    EXPECT_EQ(ids(sections).back(), "reminder_period");
    // The reminder row is a select item whose subtitle names the current period. Weekly uses
    // localized value 1.
    auto* select = dynamic_cast<const SelectAdapterDelegate::Item*>(sections.back().items[0].get());
    ASSERT_TRUE(select);
    EXPECT_EQ(select->subtitle, localized("settings_backup_reminder_period_values_1"));
    sheet.periodOptionsExpanded = true;
    sheet.currentReminderPeriod = BackupReminderPeriod::Never;
    sections = sheet.buildSections();
    // When expanded, the options follow the row. The option with id reminder_period_0, which
    // stands for Never, is last at index 2 and is the checked one.
    EXPECT_EQ(ids(sections).back(), "reminder_period_0");
    EXPECT_TRUE(dynamic_cast<const SelectionOptionAdapterDelegate::Item&>(*sections.back().items[2]).checked);
}

} // namespace

namespace {

TEST_F(BackupRestoreTest, ChoosingAReminderPeriodStoresItAtOnceAndCollapsesTheRows)
{
    BackupRestoreDialogController sheet(&settings);
    sheet.action = BackupRestoreAction::backup;
    // Loading reads the period from settings, which is Weekly here because the test stored none.
    sheet.view(); // loads the sheet
    EXPECT_EQ(sheet.currentReminderPeriod, BackupReminderPeriod::Weekly);
    sheet.onItemClick("reminder_period");
    EXPECT_TRUE(sheet.periodOptionsExpanded);
    EXPECT_EQ(sheet.sections().back().id, "reminder_options");
    // Picking an option collapses the list and stores "never" at once, both under the store key
    // and in the row read by rowText. Its subtitle switches to value 0, and the reminder stops
    // being due.
    sheet.onItemClick("reminder_period_0");
    EXPECT_FALSE(sheet.periodOptionsExpanded);
    EXPECT_EQ(store().getString("backup_reminder_period"), "never");
    EXPECT_EQ(rowText("backup_reminder_period"), "never");
    const auto& row = dynamic_cast<const SelectAdapterDelegate::Item&>(*sheet.sections().back().items[0]);
    EXPECT_EQ(row.subtitle, localized("settings_backup_reminder_period_values_0"));
    EXPECT_FALSE(backupRestore.isBackupReminderDue());
}

} // namespace
