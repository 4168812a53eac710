/*
 * Exercises DatabaseManager's start-up against whatever file it finds: absent, empty, legacy,
 * newer, damaged, locked, unwritable, or left by a killed commit or restore. Also covers restoring
 * a backup through replaceDatabase, and the background build of the manager's own indexes and
 * figure tables through OwnObjectsBuild. A fixture points DatabaseManager at fresh support and
 * documents folders, and every test works on the single shared SQLiteBase connection, which
 * TearDown closes. Most checks compare the file byte for byte before and after, or read captured
 * log lines, where a reported failure appears as a line starting with "caught: ".
 */
#include "persistence/DatabaseManager.h"
#include "persistence/OwnObjectsBuild.h"
#include "persistence/PreferenceAccess.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "platform/base/Log.h"
#include "tests/persistence/Fixtures.h"
#include "tests/persistence/TestSupport.h"
#include "tests/support/fixtures/FilePermissions.h"
#include "tests/support/fixtures/TestData.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using platform::LogCapture;

namespace {

class DatabaseManagerTest : public ::testing::Test {
protected:
    // Each test gets its own folders under a fresh temporary directory. Only documents is created
    // here, so the support folder starts absent.
    void SetUp() override
    {
        support = dir.path() / "Application Support";
        documents = dir.path() / "Documents";
        fs::create_directories(documents);
        // The environment is static and read by every DatabaseManager built later, including the
        // one held by shared(), so it is set before any test body runs.
        DatabaseManager::setEnvironment(DatabaseEnvironment { support, documents, fixtures::bundleFolder(), &preferences });
    }
    void TearDown() override
    {
        // The shared manager is dropped before the shared connection closes. Then the busy
        // timeout, which some tests set to 0, is restored and the environment cleared, so the next
        // test starts from defaults.
        DatabaseManager::shared().reset();
        SQLiteBase::shared().close();
        SQLiteBase::shared().setBusyTimeout(SQLiteBase::kDefaultBusyTimeoutMilliseconds);
        DatabaseManager::setEnvironment(std::nullopt);
    }

    // The seed with a learner's progress in it, closed: the file every damage case starts from.
    std::string seededWithProgress()
    {
        {
            // With no file present the constructor installs the seed. This scope destroys the
            // manager before the bytes are read.
            DatabaseManager manager;
            EXPECT_FALSE(manager.failure());
            db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('progress', 1, 1)");
            // The connection is closed so that the bytes read below are those of a closed file,
            // which is what every damage case starts from.
            db().close();
        }
        return readFile(target());
    }

    SQLiteBase& db() { return SQLiteBase::shared(); }
    fs::path target() const { return support / "words_en_ru.db"; }
    // Returns the first column of the first row as an integer, or -1 when the query yields no row
    // or a value that is not an integer; it is meant for one-column COUNT queries.
    int64_t count(const std::string& sql)
    {
        auto rows = db().query(sql);
        // begin() gives the row's first entry in key order, which for a one-column result is that
        // column.
        return rows.empty() ? -1 : rowInt(rows[0], rows[0].begin()->first).value_or(-1);
    }
    std::vector<std::string> filesIn(const fs::path& folder)
    {
        // The open connection keeps its (inactive) rollback journal beside the file.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string() != "words_en_ru.db-journal")
                names.push_back(entry.path().filename().string());
        // Sorted so that comparisons with expected name lists do not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    fs::path support;
    fs::path documents;
    MemoryPreferences preferences;
};

// 4096 bytes of 'x': long enough to cover a whole header, but with no SQLite signature.
const std::string kNotADatabase = std::string(4096, 'x');

} // namespace

TEST_F(DatabaseManagerTest, FirstStartInstallsTheSeedAndOpensIt)
{
    LogCapture log;
    DatabaseManager manager;
    // A first start logs nothing at all.
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(fs::exists(target()));
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(db().userVersion(), Schema::kVersion);
    // The seed carries no native_language setting.
    EXPECT_EQ(count("SELECT COUNT(*) FROM settings WHERE name = 'native_language'"), 0);
    // Only the database file remains in the support folder: no temporary copies.
    EXPECT_EQ(filesIn(support), std::vector<std::string> { "words_en_ru.db" });
}

TEST_F(DatabaseManagerTest, AnOldCopyInDocumentsIsMovedIntoPlaceAndUpgraded)
{
    // Both legacy names are tried in turn, each starting from an empty support folder so the move
    // has no file to collide with.
    for (const char* name : { "test.db", "words_en_ru.db" }) {
        SCOPED_TRACE(name);
        fs::remove_all(support);
        writeFile(documents / name, fixtures::databaseBytes(fixtures::createVersion55));
        LogCapture log;
        DatabaseManager manager;
        // The legacy copy is moved, not copied.
        EXPECT_FALSE(fs::exists(documents / name));
        EXPECT_EQ(db().userVersion(), Schema::kVersion);
        // The fixture's five words survive the upgrade.
        EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 5);
        // Closed so the next iteration can remove the folder.
        db().close();
    }
}

TEST_F(DatabaseManagerTest, AnOldCopyBesideAnExistingFileNeverReplacesIt)
{
    {
        DatabaseManager first;
        db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('mine', 1, 0)");
        db().close();
    }
    const std::string current = readFile(target());
    const std::string legacy = fixtures::databaseBytes(fixtures::createVersion55);
    // A legacy copy now sits beside a file that already holds a custom category of its own.
    writeFile(documents / "test.db", legacy);

    LogCapture log;
    DatabaseManager manager;
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind from position 0 tests whether the line starts with the text.
    EXPECT_EQ(log.lines()[0].rfind("caught: Could not move", 0), 0u) << log.lines()[0];
    // A failed move leaves the connection closed, and neither file changes by a byte.
    EXPECT_FALSE(db().isOpen());
    EXPECT_EQ(readFile(target()), current);
    EXPECT_EQ(readFile(documents / "test.db"), legacy);
}

TEST_F(DatabaseManagerTest, AnEmptyFileIsSeededNotUpgraded)
{
    fs::create_directories(support);
    // A zero-byte file at the target gets the seed, the current schema and five settings rows, and
    // nothing is logged.
    writeFile(target(), "");
    LogCapture log;
    DatabaseManager manager;
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(db().userVersion(), Schema::kVersion);
    EXPECT_EQ(fixtures::describeSchema(db()), fixtures::currentSchemaDescription());
    EXPECT_EQ(count("SELECT COUNT(*) FROM settings"), 5);
}

// Our own speed indexes are made after open, outside the version steps; files stay at the current
// version, and one stamped a version higher by an earlier build for such an index opens as current.
TEST_F(DatabaseManagerTest, OwnIndexesAreMadeAfterOpenWithoutChangingTheVersion)
{
    // Each case writes a file shaped by an earlier build. The check is that opening stamps it as
    // current and that buildOwnObjects then leaves exactly the current schema.
    struct Case {
        const char* name;
        void (*build)(SQLiteBase&);
        bool hasLog;
    };
    const Case cases[] = {
        { "current file without the indexes",
            [](SQLiteBase& db) {
                for (const auto& statement : Schema::statements())
                    db.execute(statement);
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kVersion));
            },
            true },
        { "stamped by an earlier build",
            [](SQLiteBase& db) {
                for (const auto& statement : Schema::statements())
                    db.execute(statement);
                db.execute("CREATE INDEX log_timestamp ON log (timestamp)");
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kEarlierIndexVersion));
            },
            true },
        { "legacy file without a log table",
            [](SQLiteBase& db) {
                // Statements containing " log " are skipped, leaving a file with no log table; the
                // build must still succeed on it.
                for (const auto& statement : Schema::statements())
                    if (statement.find(" log ") == std::string::npos)
                        db.execute(statement);
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kVersion));
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(support);
        fs::create_directories(support);
        writeFile(target(), fixtures::databaseBytes(c.build));
        LogCapture log;
        {
            DatabaseManager manager;
            // The streamed message is evaluated only when the check fails, that is when failure()
            // holds an error, so the dereference always has an error to reach.
            EXPECT_FALSE(manager.failure()) << manager.failure()->what();
            EXPECT_TRUE(manager.buildOwnObjects());
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
            EXPECT_EQ(db().userVersion(), Schema::kVersion);
            // The log table exists only where the builder made it.
            EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'log'"), c.hasLog ? 1 : 0);
            if (c.hasLog) {
                EXPECT_EQ(fixtures::describeSchema(db()), fixtures::currentSchemaDescription());
            }
            db().close();
        }
    }

    // A backup stamped by the earlier build restores, and the restored file is current.
    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    const auto backup = fixtures::databaseBytes(cases[1].build);
    // The backup built by the second case carries the earlier build's stamp and timestamp index.
    DatabaseManager::replaceDatabase(Blob(backup.begin(), backup.end()));
    // The restore builds its own objects in the background, so the test waits before comparing the
    // schema.
    DatabaseManager::shared()->waitForOwnObjects();
    EXPECT_EQ(db().userVersion(), Schema::kVersion);
    EXPECT_EQ(fixtures::describeSchema(db()), fixtures::currentSchemaDescription());
}

TEST_F(DatabaseManagerTest, AFileThatIsNotSoundOrTooNewIsNeverModified)
{
    // A current-layout fixture, then a copy of it stamped one past the earlier index version,
    // which this build treats as newer.
    const std::string valid = fixtures::databaseBytes(fixtures::createVersion113);
    std::string newer = fixtures::databaseBytes([](SQLiteBase& db) {
        fixtures::createVersion113(db);
        db.execute("PRAGMA user_version=" + std::to_string(Schema::kEarlierIndexVersion + 1)); // past this build
    });
    struct Case {
        const char* name;
        std::string bytes;
        const char* report;
        bool opens;
    };
    // Unreadable or short files do not open at all, while the newer file opens read-only. In every
    // case the bytes stay exactly as written.
    const Case cases[] = {
        { "not a database", kNotADatabase, "is not a database", false },
        { "truncated", valid.substr(0, valid.size() - 4096), "is incomplete", false },
        { "cut inside a page", valid.substr(0, valid.size() - 100), "is incomplete", false },
        { "newer version", newer, "newer version", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(support);
        fs::create_directories(support);
        writeFile(target(), c.bytes);
        LogCapture log;
        {
            DatabaseManager manager;
            ASSERT_FALSE(log.lines().empty());
            // The report is in the last log line, which starts with "caught: ".
            EXPECT_NE(log.lines().back().find(c.report), std::string::npos) << log.lines().back();
            EXPECT_EQ(log.lines().back().rfind("caught: ", 0), 0u);
            EXPECT_EQ(db().isOpen(), c.opens);
            if (c.opens) {
                // execute gives 0 when a statement is refused; that is how the read-only open
                // shows here. The row count stays 1.
                EXPECT_EQ(db().execute("DELETE FROM WORD"), 0); // read-only
                EXPECT_EQ(count("SELECT COUNT(*) FROM WORD"), 1);
            }
            db().close();
        }
        // With the manager and its connection gone, the file still holds every byte it was written
        // with.
        EXPECT_EQ(readFile(target()), c.bytes);
    }
}

// Only a file of exactly the layout our earlier build stamped with its version is ours; any other
// file stamped so was written by a newer version: it opens read-only and stays byte for byte.
TEST_F(DatabaseManagerTest, AFileStampedLikeTheEarlierBuildIsOursOnlyWithItsExactLayout)
{
    struct Case {
        const char* name;
        void (*build)(SQLiteBase&);
        bool ours;
    };
    // Declared static so that the capture-less lambdas below can call it and still convert to
    // plain function pointers.
    static const auto layout = [](SQLiteBase& db) {
        for (const auto& statement : Schema::statements())
            db.execute(statement);
    };
    // Only the first case has exactly the earlier build's layout plus its timestamp index. Any
    // extra table or column under the same stamp marks a newer program's file.
    const Case cases[] = {
        { "the earlier build's layout",
            [](SQLiteBase& db) {
                layout(db);
                db.execute("CREATE INDEX log_timestamp ON log (timestamp)");
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kEarlierIndexVersion));
            },
            true },
        { "a newer layout with one more table",
            [](SQLiteBase& db) {
                layout(db);
                db.execute("CREATE TABLE word_note (id INTEGER PRIMARY KEY, word_id INTEGER NOT NULL, text TEXT)");
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kEarlierIndexVersion));
            },
            false },
        { "a newer layout with one more column",
            [](SQLiteBase& db) {
                layout(db);
                db.execute("ALTER TABLE word ADD COLUMN note TEXT");
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kEarlierIndexVersion));
            },
            false },
        { "one unrelated table",
            [](SQLiteBase& db) {
                db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kEarlierIndexVersion));
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(support);
        fs::create_directories(support);
        const auto bytes = fixtures::databaseBytes(c.build);
        writeFile(target(), bytes);
        LogCapture log;
        {
            DatabaseManager manager;
            if (c.ours) {
                EXPECT_FALSE(manager.failure()) << manager.failure()->what();
                EXPECT_EQ(db().userVersion(), Schema::kVersion);
                db().close();
                // An accepted file is upgraded and so changes; continue skips the byte comparison
                // meant for refused files.
                continue;
            }
            ASSERT_TRUE(manager.failure());
            // Refused files report Newer, not Damaged or Failed.
            EXPECT_EQ(manager.failure()->kind(), DatabaseError::Kind::Newer);
            EXPECT_NE(std::string(manager.failure()->what()).find("newer version"), std::string::npos) << manager.failure()->what();
            ASSERT_TRUE(db().isOpen());
            // A refused file keeps its stamped version.
            EXPECT_EQ(db().userVersion(), Schema::kEarlierIndexVersion);
            // Even creating a table is refused, because the file is opened read-only.
            EXPECT_EQ(db().execute("CREATE TABLE probe (x)"), 0); // read-only
            db().close();
        }
        EXPECT_TRUE(readFile(target()) == bytes); // byte for byte
    }
}

// A file that cannot be written fails at open, as every answer would fail later; nothing of it changes.
TEST_F(DatabaseManagerTest, AFileThatCannotBeWrittenIsRefusedAtOpenAndLeftAsItIs)
{
    // Built once; each case writes the same bytes back before making them unwritable.
    const std::string progress = seededWithProgress();
    struct Case {
        const char* name;
        fs::path readOnly; // made read-only for the case
    };
    // First the file alone, then its folder, is made read-only; either way the open must be
    // refused.
    const Case cases[] = { { "read-only file", target() }, { "read-only folder", support } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target(), progress);
        // Removes a journal a previous iteration may have left beside the file.
        fs::remove(target().string() + "-journal");
        const auto mode = fs::status(c.readOnly).permissions();
        // Write bits are removed for owner, group and others. The original mode is saved so it can
        // be restored afterwards.
        fs::permissions(c.readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
        {
            ScopedFilePermissions asLearner;
            // When the process can write regardless of permission bits, the case cannot be shown,
            // so the mode is put back and the test skipped.
            if (!asLearner.enforced()) {
                fs::permissions(c.readOnly, mode);
                GTEST_SKIP() << "file permissions do not bind this process";
            }
            LogCapture log;
            DatabaseManager manager;
            ASSERT_TRUE(manager.failure());
            // Unwritable is reported at open instead of when the first answer is saved.
            EXPECT_EQ(manager.failure()->kind(), DatabaseError::Kind::Unwritable);
            const std::string message = manager.failure()->what();
            EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
            // The message names the file's full path.
            EXPECT_NE(message.find(target().string()), std::string::npos) << message;
            EXPECT_FALSE(db().isOpen());
        }
        // The mode is restored before the byte comparison, so the next case and the final open can
        // write.
        fs::permissions(c.readOnly, mode);
        EXPECT_TRUE(readFile(target()) == progress); // byte for byte
        // No journal or temporary file is left either.
        EXPECT_EQ(filesIn(support), std::vector<std::string> { "words_en_ru.db" });
    }

    // Once it can be written again, the same file opens with the progress in it.
    DatabaseManager manager;
    EXPECT_FALSE(manager.failure());
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = 'progress'"), 1);
}

// An upgrade that cannot run leaves nothing open to run queries on a file of another layout, and
// the file as it was.
TEST_F(DatabaseManagerTest, AFailedUpgradeLeavesTheConnectionClosedAndTheFileAsItWas)
{
    struct Case {
        const char* name;
        void (*build)(SQLiteBase&);
        const char* report;
    };
    // A file of another program fails the first upgrade step. A version-113 fixture without its
    // settings table fails a later one.
    const Case cases[] = {
        { "another program's file", [](SQLiteBase& db) { db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"); },
            "Upgrade to database version 56 failed" },
        { "an upgrade step fails",
            [](SQLiteBase& db) {
                fixtures::createVersion113(db);
                db.execute("DROP TABLE SETTINGS");
            },
            "Upgrade to database version 114 failed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(support);
        fs::create_directories(support);
        const auto bytes = fixtures::databaseBytes(c.build);
        writeFile(target(), bytes);
        LogCapture log;
        {
            DatabaseManager manager;
            ASSERT_TRUE(manager.failure());
            // A failed upgrade reports Failed, and its message names the step.
            EXPECT_EQ(manager.failure()->kind(), DatabaseError::Kind::Failed);
            EXPECT_NE(std::string(manager.failure()->what()).find(c.report), std::string::npos) << manager.failure()->what();
            // On failure the connection is closed, so no query runs against a layout the code does
            // not know.
            EXPECT_FALSE(db().isOpen());
        }
        // The upgrade left nothing behind: the bytes are those written.
        EXPECT_EQ(readFile(target()), bytes);
    }
}

namespace {

// Writes value as four bytes, most significant first, at offset to offset+3; for 0x01020304 the
// bytes are 01 02 03 04. The string must already be long enough, because indexing does not grow
// it.
void putBigEndian(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 3; i >= 0; --i, value >>= 8)
        bytes[offset + size_t(i)] = char(value & 0xff);
}

// A rollback journal holding the original of page 1 (`page`) of a file of `pages` pages.
std::string hotJournal(const std::string& page, uint32_t pages)
{
    // The header is padded to one 512-byte sector. After it comes a single record: the page
    // number, the page's bytes, and a checksum.
    constexpr uint32_t kSector = 512;
    constexpr uint32_t kNonce = 0x1234567;
    std::string journal(kSector, '\0');
    const unsigned char magic[] = { 0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7 };
    std::copy(std::begin(magic), std::end(magic), journal.begin());
    // Header fields at offsets 8, 12, 16, 20 and 24, each written big-endian.
    putBigEndian(journal, 8, 1); // records
    putBigEndian(journal, 12, kNonce);
    putBigEndian(journal, 16, pages); // the file's size before the commit
    putBigEndian(journal, 20, kSector);
    putBigEndian(journal, 24, uint32_t(page.size()));
    std::string record(4, '\0');
    putBigEndian(record, 0, 1); // page number
    record += page;
    // The checksum starts at the nonce and adds every 200th byte counting back from the page end,
    // stopping before offset 0. For a 4096-byte page it adds the bytes at 3896, 3696 and so on
    // down to 96: twenty bytes.
    uint32_t checksum = kNonce;
    for (int i = int(page.size()) - 200; i > 0; i -= 200)
        checksum += static_cast<unsigned char>(page[size_t(i)]);
    std::string sum(4, '\0');
    putBigEndian(sum, 0, checksum);
    // The journal header, then the page record, then its checksum: this is the file SQLite finds
    // beside the database when it next opens it.
    return journal + record + sum;
}

} // namespace

// A kill inside a commit: page 1 already claims pages that never reached the file, and the journal
// beside it holds page 1 as it was. SQLite's rollback comes first; the file is judged after it.
TEST_F(DatabaseManagerTest, AJournalLeftByAKilledCommitIsRolledBackBeforeTheFileIsJudged)
{
    const std::string before = seededWithProgress();
    // The page size is read from header bytes 16 and 17, big-endian.
    const uint32_t pageSize = (uint32_t(static_cast<unsigned char>(before[16])) << 8) | static_cast<unsigned char>(before[17]);
    // Guards the division below against a size that was read wrongly.
    ASSERT_GE(pageSize, 512u);
    const uint32_t pages = uint32_t(before.size() / pageSize);
    std::string killed = before;
    // Offset 28 holds the header's page count. For a file of 8 pages it now claims 13, which makes
    // the file look cut short.
    putBigEndian(killed, 28, pages + 5);
    writeFile(target(), killed);
    // The journal holds page 1 as it was, with the true page count, so rollback undoes the claim.
    writeFile(target().string() + "-journal", hotJournal(before.substr(0, pageSize), pages));
    // Judged by header and size alone before rollback, the file looks truncated; the manager must
    // not act on that until SQLite has applied the journal.
    ASSERT_EQ(DatabaseManager::inspectFile(target()), DatabaseManager::FileState::Truncated);

    LogCapture log;
    DatabaseManager manager;
    // Rollback runs first, so the start succeeds with no failure.
    EXPECT_FALSE(manager.failure()) << manager.failure()->what();
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = 'progress'"), 1);
    db().close();
    // Rollback restored page 1, so the file equals its state before the simulated kill.
    EXPECT_EQ(readFile(target()), before);
}

TEST_F(DatabaseManagerTest, RestoreOfAnOlderBackupSwapsTheFileAndUpgradesIt)
{
    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    // A stale journal of the live file must not survive the swap.
    writeFile(support / "words_en_ru.db-journal", "stale");
    const auto backup = fixtures::databaseBytes(fixtures::createVersion87);
    // The older backup replaces the open file, is upgraded, and the shared manager stays set.
    DatabaseManager::replaceDatabase(Blob(backup.begin(), backup.end()));
    ASSERT_TRUE(DatabaseManager::shared());
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(db().userVersion(), Schema::kVersion);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 1);
    // Our own objects are built beside the file in the background; once built, only the file stays.
    DatabaseManager::shared()->waitForOwnObjects();
    EXPECT_EQ(filesIn(support), std::vector<std::string> { "words_en_ru.db" });
}

TEST_F(DatabaseManagerTest, ARestoreThatFailsKeepsTheCurrentDatabaseOpen)
{
    // The live database gets a marker row. Each failed restore below must leave that row in place.
    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('keep-me', 1, 0)");

    const auto valid = fixtures::databaseBytes(fixtures::createVersion113);
    std::string damaged = valid;
    // Overwrites the third 4096-byte block with one repeated byte, a damaged page that the restore
    // must detect.
    for (size_t i = 4096 * 2; i < 4096 * 3 && i < damaged.size(); ++i)
        damaged[i] = '\x5a';
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each backup fails for its own reason, named in the thrown message. The open database, with
    // its 'keep-me' row, must survive every one.
    const Case cases[] = {
        { "empty", "", "empty" },
        { "not a database", kNotADatabase, "not a database" },
        { "truncated", valid.substr(0, valid.size() / 2), "incomplete" },
        { "damaged page", damaged, "damaged" },
        { "no word table", fixtures::databaseBytes([](SQLiteBase& db) { db.execute("CREATE TABLE category (id TEXT)"); }), "no word table" },
        { "newer version", fixtures::databaseBytes([](SQLiteBase& db) { fixtures::createVersion113(db); db.execute("PRAGMA user_version=200"); }), "newer version" },
        { "upgrade fails", fixtures::databaseBytes([](SQLiteBase& db) { fixtures::createVersion113(db); db.execute("DROP TABLE AUDIO"); }), "could not be opened" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        try {
            DatabaseManager::replaceDatabase(Blob(c.bytes.begin(), c.bytes.end()));
            // Reaching this line means the restore succeeded; ADD_FAILURE records that and the
            // loop goes on.
            ADD_FAILURE() << "expected the restore to fail";
        } catch (const DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        EXPECT_TRUE(db().isOpen());
        EXPECT_TRUE(DatabaseManager::shared());
        EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = 'keep-me'"), 1);
        // The live file keeps its current version.
        EXPECT_EQ(db().userVersion(), Schema::kVersion);
        // Neither the incoming copy nor the previous file is left in the folder.
        EXPECT_EQ(filesIn(support), std::vector<std::string> { "words_en_ru.db" });
    }
}

TEST_F(DatabaseManagerTest, RestoreRefusesWhileAStatementIsUnfinished)
{
    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    // The seed's category count is taken first, so the check after the refusal can allow for the
    // two rows added.
    const auto seeded = count("SELECT COUNT(*) FROM category");
    db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('a', 1, 0), ('b', 1, 0)");
    // The cursor has stepped once and stays open, leaving a statement unfinished on the shared
    // connection.
    auto cursor = db().cursor("SELECT * FROM category");
    ASSERT_TRUE(cursor->next());
    const auto backup = fixtures::databaseBytes(fixtures::createVersion113);
    LogCapture log;
    // The swap is refused while that statement is still running.
    EXPECT_THROW(DatabaseManager::replaceDatabase(Blob(backup.begin(), backup.end())), DatabaseError);
    // Releasing the cursor ends its statement. The live rows, seeded plus the two inserted, are
    // still there.
    cursor.reset();
    EXPECT_EQ(count("SELECT COUNT(*) FROM category"), seeded + 2);
}

// A run killed while it restored left its incoming copy (and a journal of it) or the previous file
// it kept: the next start removes them, not files of this process or of other names.
TEST_F(DatabaseManagerTest, WhatAKilledRestoreLeftGoesAtTheNextStart)
{
    { DatabaseManager first; }
    // The first start made the file. Its connection is closed before the leftovers are written.
    db().close();
    const std::string own = std::to_string(::getpid());
    // Leftover names of this file carrying another process id. Alongside them are one carrying
    // this process's id, one of another database, and one not of the .tmp form.
    for (const std::string& name : std::vector<std::string> { "words_en_ru.db.restore-999999.tmp", "words_en_ru.db.restore-999999.tmp-journal",
             "words_en_ru.db.previous-999998.tmp", "words_en_ru.db.restore-" + own + ".tmp", "other.db.restore-999999.tmp",
             "words_en_ru.db.restore-notes.txt" })
        writeFile(support / name, "left");
    DatabaseManager manager;
    EXPECT_FALSE(manager.failure());
    // Only this file's restore and previous copies from another process, and the journal of one,
    // are removed; the others stay.
    EXPECT_EQ(filesIn(support), (std::vector<std::string> { "other.db.restore-999999.tmp", "words_en_ru.db", "words_en_ru.db.restore-" + own + ".tmp",
                                    "words_en_ru.db.restore-notes.txt" }));
}

TEST_F(DatabaseManagerTest, RestoreWithoutACurrentFilePutsTheBackupInPlace)
{
    const auto backup = fixtures::databaseBytes(fixtures::createVersion113);
    DatabaseManager::replaceDatabase(Blob(backup.begin(), backup.end()));
    EXPECT_EQ(db().userVersion(), Schema::kVersion);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 1);
}

TEST_F(DatabaseManagerTest, ADamagedOrLockedFileIsReportedAndNeverReplacedByTheSeed)
{
    const std::string progress = seededWithProgress();
    std::string headerDamaged = progress;
    headerDamaged[21] = '\x41'; // the payload fraction SQLite insists on: the file is "not a database"
    // The write version SQLite does not know: it opens the file but refuses to write it, though the
    // file and its folder can be written.
    std::string writeVersionDamaged = progress;
    writeVersionDamaged[18] = '\x7f';
    std::string schemaDamaged = progress;
    for (size_t i = 100; i < 4096; ++i) // page 1 after the header: the schema table itself
        schemaDamaged[i] = '\x5a';

    struct Case {
        const char* name;
        std::string bytes;
        bool locked; // another connection holds the file's lock
        DatabaseError::Kind kind;
        const char* report;
    };
    // Damage to a header byte, to the schema page or to the write version reports Damaged. A file
    // locked by another connection reports InUse. No case installs the seed over the file.
    const Case cases[] = {
        { "header byte damaged", headerDamaged, false, DatabaseError::Kind::Damaged, "is damaged" },
        { "schema page damaged", schemaDamaged, false, DatabaseError::Kind::Damaged, "is damaged" },
        { "write version damaged", writeVersionDamaged, false, DatabaseError::Kind::Damaged, "is damaged" },
        { "held by another instance", progress, true, DatabaseError::Kind::InUse, "in use" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target(), c.bytes);
        // A second connection. In the locked case, locking_mode=EXCLUSIVE makes it keep the
        // exclusive lock after COMMIT.
        SQLiteBase other;
        if (c.locked) {
            ASSERT_TRUE(other.open(target().string()));
            other.query("PRAGMA locking_mode=EXCLUSIVE");
            ASSERT_EQ(other.execute("BEGIN EXCLUSIVE"), 1);
            ASSERT_EQ(other.execute("COMMIT"), 1);
        }
        db().setBusyTimeout(0); // the holder never lets go: no point waiting for it here
        LogCapture log;
        {
            DatabaseManager manager;
            ASSERT_TRUE(manager.failure());
            // Each case reports its own failure kind, and the message names the path.
            EXPECT_EQ(manager.failure()->kind(), c.kind);
            const std::string message = manager.failure()->what();
            EXPECT_NE(message.find(c.report), std::string::npos) << message;
            EXPECT_NE(message.find(target().string()), std::string::npos) << message;
            EXPECT_FALSE(db().isOpen());
        }
        // The last log line is the caught failure.
        EXPECT_EQ(log.lines().back().rfind("caught: ", 0), 0u);
        // Closing releases the lock before the file is read and the next case rewrites it.
        other.close();
        EXPECT_EQ(readFile(target()), c.bytes); // byte for byte: nothing seeded, nothing written
    }

    // Once the other instance has gone, the same file opens with the progress in it.
    writeFile(target(), progress);
    DatabaseManager manager;
    EXPECT_FALSE(manager.failure());
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = 'progress'"), 1);
}

TEST_F(DatabaseManagerTest, AnOpenDatabaseKeepsASecondInstanceOut)
{
    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    const std::string before = readFile(target());
    // A second connection with no busy wait, so a held lock fails it at once.
    SQLiteBase second;
    second.setBusyTimeout(0);
    // The open itself succeeds; the lock shows only at the first read.
    ASSERT_TRUE(second.open(target().string(), SQLiteBase::OpenMode::ReadWrite));
    LogCapture log;
    auto version = second.checkedQuery("PRAGMA user_version");
    // The first read reports Busy, because the manager's open connection keeps another connection
    // out.
    EXPECT_EQ(version.failure, SQLiteBase::Failure::Busy);
    second.close();
    // The refused connection wrote nothing.
    EXPECT_EQ(readFile(target()), before);
}

TEST_F(DatabaseManagerTest, RestoreRefusesBackupsThatWouldHarmTheLiveDatabase)
{
    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('keep-me', 1, 0)");
    struct Case {
        const char* name;
        void (*build)(SQLiteBase&);
        const char* reason;
    };
    const Case cases[] = {
        { "index disagrees with its table",
            [](SQLiteBase& db) {
                fixtures::createVersion113(db);
                db.execute("PRAGMA writable_schema=ON");
                // writable_schema lets the stored definition of word_status be rewritten, so the
                // index no longer matches the rows it holds.
                db.execute("UPDATE sqlite_master SET sql = 'CREATE INDEX word_status ON WORD (POS)' WHERE name = 'word_status'");
            },
            "damaged" },
        { "trigger",
            [](SQLiteBase& db) {
                fixtures::createVersion113(db);
                db.execute("CREATE TRIGGER answer AFTER UPDATE ON WORD BEGIN SELECT like(hex(randomblob(100000)), 'x'); END");
            },
            "trigger \"answer\"" },
        { "view",
            [](SQLiteBase& db) {
                fixtures::createVersion113(db);
                db.execute("CREATE VIEW words AS SELECT * FROM WORD WHERE WORD REGEXP '(a+)+$'");
            },
            "view \"words\"" },
        { "table the application never creates",
            [](SQLiteBase& db) {
                fixtures::createVersion113(db);
                db.execute("CREATE TABLE extra (x)");
            },
            "table \"extra\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The live bytes are read before each attempt, so the check afterwards can compare them
        // exactly.
        const std::string live = readFile(target());
        const auto backup = fixtures::databaseBytes(c.build);
        LogCapture log;
        try {
            DatabaseManager::replaceDatabase(Blob(backup.begin(), backup.end()));
            ADD_FAILURE() << "expected the restore to fail";
        } catch (const DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        // Each refusal leaves the live file, its marker row and the folder unchanged.
        EXPECT_EQ(readFile(target()), live);
        EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = 'keep-me'"), 1);
        EXPECT_EQ(filesIn(support), std::vector<std::string> { "words_en_ru.db" });
    }

    // The damaged-index backup is one the cheaper quick check lets through.
    TempDir scratch;
    writeFile(scratch.path() / "b.db", fixtures::databaseBytes(cases[0].build));
    SQLiteBase candidate;
    ASSERT_TRUE(candidate.open(scratch.file("b.db")));
    const auto quick = candidate.query("PRAGMA quick_check");
    ASSERT_EQ(quick.size(), 1u);
    ASSERT_TRUE(rowText(quick[0], "quick_check"));
    // quick_check passes this backup, so only a fuller check catches the damage.
    EXPECT_EQ(*rowText(quick[0], "quick_check"), "ok");
}

namespace {

// The current layout with `replace` in place of the statement that starts with `prefix`.
void createCurrentWith(SQLiteBase& db, const std::string& prefix, const std::string& replace)
{
    platform::LogCapture quiet; // indexes on columns a cut-down table lacks fail
    // Runs the current statements, but replaces the one starting with prefix.
    for (const auto& statement : Schema::statements())
        db.execute(statement.rfind(prefix, 0) == 0 ? replace : statement);
    // Adds the own indexes and the current stamp, so the file differs from a current one only in
    // the replaced statement.
    Schema::createOwnIndexes(db);
    db.execute("PRAGMA user_version=" + std::to_string(Schema::kVersion));
}

} // namespace

// Only the definitions the application makes pass: a backup changed in any other way would lose
// or refuse the learner's answers once it is the live file.
TEST_F(DatabaseManagerTest, RestoreRefusesABackupWhoseSchemaDiffersFromItsVersion)
{
    DatabaseManager::shared() = std::make_unique<DatabaseManager>();
    db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('keep-me', 1, 0)");
    struct Case {
        const char* name;
        void (*build)(SQLiteBase&);
        const char* refusal; // nothing: the backup restores
    };
    const Case cases[] = {
        { "current layout", [](SQLiteBase& db) { Schema::create(db); }, nullptr },
        { "current layout without our own indexes",
            [](SQLiteBase& db) {
                for (const auto& statement : Schema::statements())
                    db.execute(statement);
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kVersion));
            },
            nullptr },
        { "partial unique index on the log's mode",
            [](SQLiteBase& db) {
                Schema::create(db);
                // An extra index on the log is refused even though SQLite accepts it.
                db.execute("CREATE UNIQUE INDEX log_mode ON log (mode) WHERE mode >= 0");
            },
            "index \"log_mode\"" },
        { "check on the log",
            [](SQLiteBase& db) {
                createCurrentWith(db, "CREATE TABLE log ",
                    "CREATE TABLE log (id INTEGER PRIMARY KEY, timestamp INTEGER NOT NULL, local_date TEXT NOT NULL, word_id INTEGER NOT NULL, mode INTEGER NOT NULL, "
                    "queue INTEGER NOT NULL, step INTEGER NOT NULL, nqueue INTEGER NOT NULL, flags INTEGER NOT NULL DEFAULT 0, CHECK (mode < 2))");
            },
            "table \"log\"" },
        { "word table cut to id and word",
            [](SQLiteBase& db) { createCurrentWith(db, "CREATE TABLE word ", "CREATE TABLE word (id INTEGER PRIMARY KEY, word TEXT NOT NULL)"); },
            "table \"word\"" },
        { "own index defined otherwise",
            [](SQLiteBase& db) {
                for (const auto& statement : Schema::statements())
                    db.execute(statement);
                // An own index with a different definition is refused, not rebuilt.
                db.execute("CREATE INDEX log_timestamp ON log (timestamp DESC)");
                db.execute("PRAGMA user_version=" + std::to_string(Schema::kVersion));
            },
            "index \"log_timestamp\"" },
        { "trigger of ours that does something else",
            [](SQLiteBase& db) {
                Schema::create(db);
                db.execute("DROP TRIGGER stat_review_log_insert");
                // The trigger keeps its name but does something else, so matching it by name alone
                // would not be enough.
                db.execute("CREATE TRIGGER stat_review_log_insert AFTER INSERT ON log BEGIN DELETE FROM word; END");
            },
            "trigger \"stat_review_log_insert\"" },
        { "index of the layout missing",
            [](SQLiteBase& db) {
                Schema::create(db);
                db.execute("DROP INDEX log_word_id");
            },
            "holds no index \"log_word_id\"" },
        { "older backup with an index the upgrade keeps",
            [](SQLiteBase& db) {
                fixtures::createVersion113(db);
                // An older backup with an extra index is refused too, because the upgrade would
                // carry that index into the live file.
                db.execute("CREATE INDEX settings_value ON SETTINGS (VALUE)");
            },
            "index \"settings_value\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string live = readFile(target());
        const auto backup = fixtures::databaseBytes(c.build);
        LogCapture log;
        // A passing case restores, which replaces the live file. The marker row is then inserted
        // again for the next cases' checks.
        if (!c.refusal) {
            EXPECT_NO_THROW(DatabaseManager::replaceDatabase(Blob(backup.begin(), backup.end())));
            // Waits for the background build before comparing the schema.
            DatabaseManager::shared()->waitForOwnObjects();
            EXPECT_EQ(fixtures::describeSchema(db()), fixtures::currentSchemaDescription());
            db().execute("INSERT INTO category (id, is_custom, is_selected) VALUES ('keep-me', 1, 0)");
            continue;
        }
        try {
            DatabaseManager::replaceDatabase(Blob(backup.begin(), backup.end()));
            ADD_FAILURE() << "expected the restore to fail";
        } catch (const DatabaseError& error) {
            const std::string message = error.what();
            // Every refusal message starts the same way and then names the offending object.
            EXPECT_EQ(message.rfind("The backup file holds ", 0), 0u) << message;
            EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
        }
        EXPECT_TRUE(db().isOpen());
        EXPECT_TRUE(readFile(target()) == live); // byte for byte
        EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = 'keep-me'"), 1);
        EXPECT_EQ(filesIn(support), std::vector<std::string> { "words_en_ru.db" });
    }
}

namespace {

// A file as an earlier build left it: the current layout without our own objects, with `words`
// words and four log rows each over two months (memorising and review transitions in both
// directions, some deleted or automatic).
std::string olderFile(int words)
{
    // The builder goes to databaseBytes as a plain function pointer and cannot capture words, so
    // the count passes through this static. That makes olderFile unsuitable for calls from two
    // threads at once.
    static int wordsToMake = 0; // the builder below is a plain function
    wordsToMake = words;
    return fixtures::databaseBytes([](SQLiteBase& db) {
        for (const auto& statement : Schema::statements())
            db.execute(statement);
        db.execute("INSERT INTO category (id, is_custom, is_selected, name_rus) VALUES ('c', 1, 1, 'К')");
        testdata::fillEarlierLearner(db, wordsToMake, true);
    });
}

// The review figures of the open file, row by row.
std::string figureRows(SQLiteBase& db)
{
    std::string out;
    // The five figure tables. ORDER BY 1, 2 makes the text independent of storage order, so two
    // builds can be compared as strings.
    for (const char* table : { "stat_review_day", "stat_review_month", "stat_memorized_day", "stat_review_gap", "stat_memorized_gap" })
        for (const auto& row : db.query(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2")) {
            out += table;
            for (const auto& [column, value] : row) // a NULL column is absent
                out += " " + column + "=" + toDisplayText(value);
            out += "\n";
        }
    return out;
}

int64_t ownObjectCount(SQLiteBase& db)
{
    // Counts schema objects by name: any starting stat_, word_search or category_word_counts, plus
    // log_timestamp and word_counts. Gives -1 when no row comes back.
    auto rows = db.query("SELECT COUNT(*) AS n FROM sqlite_master WHERE substr(name, 1, 5) = 'stat_' OR substr(name, 1, 11) = 'word_search'"
                         " OR substr(name, 1, 20) = 'category_word_counts' OR name IN ('log_timestamp', 'word_counts')");
    return rows.empty() ? -1 : rowInt(rows.front(), "n").value_or(-1);
}

} // namespace

// A file from an earlier build opens without waiting for our own objects; the build beside the
// application then gives it exactly what a build on open gave it, the learner's answers of the
// meantime included.
TEST_F(DatabaseManagerTest, AFileWithoutOurOwnObjectsOpensAtOnceAndGetsThemFromTheBuild)
{
    fs::create_directories(support);
    writeFile(target(), olderFile(60));
    LogCapture log;
    DatabaseManager manager;
    ASSERT_FALSE(manager.failure()) << manager.failure()->what();
    // The file opens at once and reports it lacks the own objects; none has been made yet.
    EXPECT_TRUE(manager.lacksOwnObjects());
    EXPECT_EQ(ownObjectCount(db()), 0); // nothing made on open

    // The build is driven step by step, so the test can change the log between steps.
    OwnObjectsBuild build(target());
    // The log is copied first. Changes made after the copy are what install must account for.
    ASSERT_TRUE(build.copyLog());
    // The learner answers while the figures are made from the copy: rows added, removed, moved and
    // marked, before and after the figures are made.
    db().execute("INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags)"
                 " VALUES (1777975200, '2026-05-05', 3, 1, 2, 1, 2, 0), (1777975300, '2026-05-05', 3, 2, 2, 1, 4, 0)");
    // Rows removed, and rows moved to another date, before the figures are made from the now
    // outdated copy.
    db().execute("DELETE FROM log WHERE word_id = 5 AND queue = 2");
    db().execute("UPDATE log SET local_date = '2026-01-02' WHERE word_id = 7");
    ASSERT_TRUE(build.makeFigures());
    // Further changes after the figures exist: rows flagged, moved to another word, and added.
    db().execute("UPDATE log SET flags = 1 WHERE word_id = 8 AND queue = 1");
    db().execute("UPDATE log SET word_id = 10 WHERE word_id = 9 AND queue = 2");
    db().execute("INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags)"
                 " VALUES (1777975400, '2026-05-05', 11, 1, 1, 1, 2, 0), (1777975500, '2026-05-05', 11, 2, 1, 1, 2, 0)");
    // install brings the figures up to the live log, including changes made after makeFigures.
    ASSERT_TRUE(build.install());
    // The build's own file is removed once install succeeds.
    EXPECT_FALSE(fs::exists(build.buildFile()));
    EXPECT_EQ(Schema::lacksOwnObjects(db()), std::optional<bool>(false));
    EXPECT_EQ(fixtures::describeSchema(db()), fixtures::currentSchemaDescription());
    // No temporary object is left on the shared connection.
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp.sqlite_master"), 0); // nothing left on the connection
    const std::string figures = figureRows(db());
    EXPECT_NE(figures.find("stat_memorized_gap"), std::string::npos);
    // Rebuilding the figures from the live log must give identical rows, which shows install
    // accounted for every change.
    ASSERT_TRUE(Schema::dropReviewFigures(db()));
    ASSERT_TRUE(Schema::createReviewFigures(db()));
    EXPECT_EQ(figureRows(db()), figures);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
}

// So many words changed since the copy that making theirs anew would hold the connection long:
// the build begins again, and still gives the figures of the log as it is.
TEST_F(DatabaseManagerTest, ABuildOvertakenByChangesBeginsAgain)
{
    fs::create_directories(support);
    // More words than kMostChangedWords, so one update can touch more words than install will
    // patch.
    writeFile(target(), olderFile(int(OwnObjectsBuild::kMostChangedWords) + 10));
    DatabaseManager manager;
    ASSERT_FALSE(manager.failure());
    const std::string before = readFile(target());
    OwnObjectsBuild build(target());
    ASSERT_TRUE(build.copyLog());
    ASSERT_TRUE(build.makeFigures());
    // Shifts every queue-2 row by a day, changing more words than the limit.
    db().execute("UPDATE log SET local_date = date(local_date, '+1 day') WHERE queue = 2");
    // install gives up and marks the build overtaken, leaving no own object behind.
    EXPECT_FALSE(build.install());
    EXPECT_TRUE(build.overtaken());
    EXPECT_EQ(ownObjectCount(db()), 0);
    // run() starts over from a fresh copy and ends with figures of the log as it now is.
    ASSERT_TRUE(build.run());
    const std::string figures = figureRows(db());
    ASSERT_TRUE(Schema::dropReviewFigures(db()));
    ASSERT_TRUE(Schema::createReviewFigures(db()));
    EXPECT_EQ(figureRows(db()), figures);
}

// A file from an earlier build with one damaged page in its log: the start's own reads never meet
// it, but the build of our own objects would read that table and write the file. The file is
// checked before anything of it changes: it takes the damaged route and stays byte for byte. The
// same file undamaged opens, and waits for its build.
TEST_F(DatabaseManagerTest, AFileTheBuildWouldChangeIsCheckedFirstAndADamagedOneIsLeftAsItIs)
{
    fs::create_directories(support);
    const std::string sound = olderFile(400);
    writeFile(target(), sound);
    int64_t pageSize = 0;
    int64_t page = 0;
    {
        SQLiteBase reader;
        // Opened read-only, so the file is inspected without being changed.
        ASSERT_TRUE(reader.open(target().string(), SQLiteBase::OpenMode::ReadOnly));
        pageSize = rowInt(reader.query("PRAGMA page_size").front(), "page_size").value_or(0);
        // dbstat lists the log's leaf pages in page order; OFFSET 1 takes the second of them.
        const auto leaves = reader.query("SELECT pageno FROM dbstat WHERE name = 'log' AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 1");
        ASSERT_FALSE(leaves.empty());
        page = rowInt(leaves.front(), "pageno").value_or(0);
        reader.close();
    }
    ASSERT_GT(page, 1); // not the first page, whose start is the file's header
    std::string damaged = sound;
    // Pages are numbered from 1, so page p starts at byte (p-1) times the page size.
    const size_t at = size_t((page - 1) * pageSize);
    for (size_t i = 0; i < 8; ++i) // the page's own header: its kind and its count of rows
        damaged[at + i] = char(~damaged[at + i]);
    writeFile(target(), damaged);
    {
        LogCapture log;
        DatabaseManager manager;
        ASSERT_TRUE(manager.failure());
        // The start checks the file before the build could write it, so the damaged log page is
        // found now.
        EXPECT_EQ(manager.failure()->kind(), DatabaseError::Kind::Damaged) << manager.failure()->what();
        EXPECT_FALSE(db().isOpen());
        // A background build started on a failed manager does nothing, and the wait returns.
        manager.buildOwnObjectsInBackground();
        manager.waitForOwnObjects();
    }
    // The damaged file keeps every byte, and no build file is left beside it.
    EXPECT_EQ(readFile(target()), damaged);
    EXPECT_FALSE(fs::exists(target().string() + "-build"));

    writeFile(target(), sound);
    DatabaseManager manager;
    // The same file undamaged opens and still waits for its build.
    ASSERT_FALSE(manager.failure()) << manager.failure()->what();
    EXPECT_TRUE(manager.lacksOwnObjects());
}

// Nothing of a build reaches the file before its transaction commits: one stopped (as by a kill)
// or failed anywhere leaves the file byte for byte, and the next start builds again.
TEST_F(DatabaseManagerTest, AStoppedOrFailedBuildLeavesTheFileAsItWas)
{
    struct Case {
        const char* name;
        int steps; // the steps run before the build goes
        bool blocked; // an object of the file's own stands where a figure goes
    };
    const Case cases[] = {
        { "stopped after the copy", 1, false },
        { "stopped after making the figures", 2, false },
        { "the figures cannot be put in place", 3, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(support);
        fs::create_directories(support);
        // The blocked case puts a view where a figure table belongs; the others use an older file
        // of 40 words.
        writeFile(target(), c.blocked ? fixtures::databaseBytes([](SQLiteBase& db) {
            for (const auto& statement : Schema::statements())
                db.execute(statement);
            // A view under one figure table's name occupies that name, so install cannot put the
            // figure there.
            db.execute("CREATE VIEW stat_review_gap AS SELECT 1 AS day");
            db.execute("PRAGMA user_version=" + std::to_string(Schema::kVersion));
        })
                                      : olderFile(40));
        const std::string bytes = readFile(target());
        LogCapture log;
        {
            DatabaseManager manager;
            ASSERT_FALSE(manager.failure()) << manager.failure()->what();
            OwnObjectsBuild build(target());
            // Each case stops after a different step. Destroying the build at scope end is the
            // stop, with nothing committed.
            bool ran = build.copyLog();
            if (c.steps >= 2)
                ran = ran && build.makeFigures();
            EXPECT_TRUE(ran);
            if (c.steps >= 3) {
                // install fails without changing the file.
                EXPECT_FALSE(build.install());
            }
        }
        db().close();
        // Whether stopped or failed, nothing reached the file.
        EXPECT_TRUE(readFile(target()) == bytes); // byte for byte
        EXPECT_EQ(filesIn(support), std::vector<std::string> { "words_en_ru.db" });
        // The blocked file cannot be built, so only the others are started again.
        if (c.blocked)
            continue;
        DatabaseManager next;
        // The next start still lacks the own objects, then builds them in the background to the
        // full current schema.
        EXPECT_TRUE(next.lacksOwnObjects());
        next.buildOwnObjectsInBackground();
        next.waitForOwnObjects();
        EXPECT_EQ(fixtures::describeSchema(db()), fixtures::currentSchemaDescription());
        db().close();
    }
}

namespace {

// Runs `step` on a thread of its own, as the build runs beside the application, and comes back as
// soon as it has ended or begun to wait for readers of the connection (true then).
class StepBesideReaders {
public:
    StepBesideReaders(OwnObjectsBuild& build, std::function<bool()> step)
        : m_build(build)
    {
        // Registered before the thread starts, so the first wait cannot be missed. The build calls
        // it from the step's thread; it sets the flag under the mutex and wakes waiters.
        build.setWaitingForReaders([this] {
            std::lock_guard lock(m_mutex);
            m_waiting = true;
            m_changed.notify_all();
        });
        // The step's result is stored under the mutex once the step returns.
        m_thread = std::thread([this, step = std::move(step)] {
            const bool ran = step();
            std::lock_guard lock(m_mutex);
            m_result = ran;
            m_changed.notify_all();
        });
    }
    ~StepBesideReaders()
    {
        // The join comes first, so the thread has stopped before the callback, which refers to
        // this object, is cleared. The join waits for the step to end, so the reader it waits for
        // must be released before destruction.
        m_thread.join();
        m_build.setWaitingForReaders({});
    }
    bool waitsForReaders()
    {
        std::unique_lock lock(m_mutex);
        // m_result counts as true here once it holds a value, whatever that value is.
        m_changed.wait(lock, [this] { return m_waiting || m_result; });
        // false means the step ended without ever waiting.
        return m_waiting;
    }
    bool result()
    {
        std::unique_lock lock(m_mutex);
        // Waits until the step has returned.
        m_changed.wait(lock, [this] { return m_result.has_value(); });
        return *m_result;
    }

private:
    OwnObjectsBuild& m_build;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting { false };
    // Empty until the step returns.
    std::optional<bool> m_result;
    std::thread m_thread;
};

} // namespace

// A reader still stepping through its rows when the build must detach its file keeps that file
// read; the build waits for it, the reader reads on meanwhile, and once it is done the build goes on
// and the file gets every object of ours.
TEST_F(DatabaseManagerTest, TheBuildWaitsForReadersAndGoesOn)
{
    fs::create_directories(support);
    writeFile(target(), olderFile(60));
    LogCapture log;
    DatabaseManager manager;
    ASSERT_FALSE(manager.failure()) << manager.failure()->what();
    OwnObjectsBuild build(target());
    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    // The wait for readers occurs both while the log is copied and while the figures are put in
    // place.
    const Step steps[] = {
        { "the copy of the log", [&] { return build.copyLog(); } },
        { "putting the figures in place", [&] { return build.makeFigures() && build.install(); } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // A reader stepped once keeps a statement open on the connection.
        auto reader = db().cursor("SELECT id FROM word ORDER BY id");
        ASSERT_TRUE(reader->next());
        StepBesideReaders running(build, step.run);
        // The step must reach its wait for this reader before the reader continues.
        ASSERT_TRUE(running.waitsForReaders());
        int rows = 1;
        // The reader goes on reading while the build waits: all 60 word rows.
        while (reader->next())
            ++rows;
        EXPECT_EQ(rows, 60);
        // Releasing the reader lets the step go on, and the step then succeeds.
        reader.reset();
        EXPECT_TRUE(running.result());
    }
    // After both steps the build file is gone and the full schema is in place.
    EXPECT_FALSE(fs::exists(build.buildFile()));
    EXPECT_EQ(Schema::lacksOwnObjects(db()), std::optional<bool>(false));
    EXPECT_EQ(fixtures::describeSchema(db()), fixtures::currentSchemaDescription());
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp.sqlite_master"), 0);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
}

TEST(DatabaseFile, InspectionReadsTheHeaderAndSize)
{
    TempDir dir;
    const auto valid = fixtures::databaseBytes(fixtures::createVersion55);
    struct Case {
        const char* name;
        std::string bytes;
        DatabaseManager::FileState state;
    };
    // A file holding just the 15 characters of the signature counts as NotSQLite, as does plain
    // text. Cutting 4096 bytes off a valid file gives Truncated.
    const Case cases[] = {
        { "valid", valid, DatabaseManager::FileState::Valid },
        { "empty", "", DatabaseManager::FileState::Empty },
        { "short", "SQLite format 3", DatabaseManager::FileState::NotSQLite },
        { "text", kNotADatabase, DatabaseManager::FileState::NotSQLite },
        { "truncated", valid.substr(0, valid.size() - 4096), DatabaseManager::FileState::Truncated },
    };
    for (const auto& c : cases) {
        // The same path is rewritten for each case.
        writeFile(dir.path() / "f", c.bytes);
        EXPECT_EQ(DatabaseManager::inspectFile(dir.path() / "f"), c.state) << c.name;
    }
    // A file that does not exist also gives NotSQLite, not Empty.
    EXPECT_EQ(DatabaseManager::inspectFile(dir.path() / "missing"), DatabaseManager::FileState::NotSQLite);
}
