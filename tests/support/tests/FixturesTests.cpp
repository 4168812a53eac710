/*
 * Checks the test-data helpers by reading back what they wrote. The testdata builders fill an
 * in-memory database row by row. LearningDatabase builds a sized database in a folder of its own
 * and removes that folder. writeCollection writes a package collection file, and writeLearnerFiles
 * writes good and damaged files that the app's own readers accept or refuse. Tests read through
 * DataRepository::queryCount or by reopening SQLiteBase::shared() on a written file, so they close
 * the shared connection before switching files.
 */
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DataRepository.h"
#include "platform/archive/Archive.h"
#include "platform/base/Calendar.h"
#include "platform/kit/Image.h"
#include "tests/support/fixtures/LearnerFiles.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "tests/support/fixtures/PackageCollection.h"
#include "tests/support/fixtures/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Some tests pass a SELECT id query and compare the result to an id, so this stands for the first
// value of the result, not only for COUNT(*).
int64_t count(const std::string& sql) { return DataRepository::queryCount(sql); }

class TestDataBuilders : public ::testing::Test {
protected:
    // Each test starts on a fresh in-memory database, and the destructor closes the shared
    // connection so the next test starts with no file open.
    TestDataBuilders() { testdata::openMemoryDatabase(); }
    ~TestDataBuilders() override { SQLiteBase::shared().close(); }
    // Fixing the zone and locale makes day strings parse to the same instant on every machine,
    // which the timestamp check below depends on.
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
};

TEST_F(TestDataBuilders, LinksFollowTheOrderTheyAreGiven)
{
    testdata::addCategories({ { .id = "a", .nameRus = "А" }, { .id = "b", .nameEng = "B", .isSelected = true, .isCustom = true } });
    testdata::addWords({ { .text = "Haus", .rus = "дом", .id = 7 }, { .text = "Hund" } });
    testdata::addLinks({ { 8, "b" }, { 7, "a" }, { 7, "b" } });
    // Haus was given id 7 and Hund none, so Hund takes the next id, 8.
    EXPECT_EQ(count("SELECT id FROM word WHERE word = 'Hund'"), 8);
    EXPECT_EQ(count("SELECT id FROM word_category WHERE word_id = 8 AND category_id = 'b'"), 1);
    // Link ids count up in the order given: (8, b) gets 1, (7, a) gets 2 and (7, b) gets 3.
    EXPECT_EQ(count("SELECT id FROM word_category WHERE word_id = 7 AND category_id = 'b'"), 3);
    // Category b was given only an English name, so its Russian name stays NULL.
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = 'b' AND is_selected = 1 AND is_custom = 1 AND name_rus IS NULL"), 1);
    // A second link of the same pair is refused, and the builder says so.
    EXPECT_FALSE(testdata::link(7, "a"));
}

TEST_F(TestDataBuilders, EveryNthWordAndLogRows)
{
    for (int i = 0; i < 30; ++i)
        testdata::addWord({ .text = "Wort" + std::to_string(i) });
    testdata::addCategory({ .id = "c" });
    testdata::linkEveryNthWord("c", 10, 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'c'"), 3); // 3, 13, 23
    // A step of 5 from 3 also hits 3, 13 and 23, which are already linked. Skip leaves them alone,
    // so only three new pairs are added and the count is 6.
    testdata::linkEveryNthWord("c", 5, 3, testdata::ExistingLinks::Skip); // adds 8, 18, 28
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'c'"), 6);

    const auto log = testdata::addLog(3, "2026-05-04", 1, 0, 1);
    // Without an explicit timestamp, the log row lands one hour (3600 s) after the start of the
    // day in the fixed zone.
    EXPECT_EQ(log.timestamp, *platform::Calendar::current()->parseDay("2026-05-04") + 3600);
    // A seventh argument sets the timestamp outright, here to 42.
    EXPECT_EQ(testdata::addLog(3, "2026-05-04", 2, 1, 2, 0, 42).timestamp, 42);
    EXPECT_EQ(count("SELECT COUNT(*) FROM log WHERE word_id = 3 AND step = 1"), 2);
}

TEST(LearningDatabaseFixture, TakesItsSizeAndLeavesNothingBehind)
{
    fs::path folder;
    {
        // The fixture is scoped to this block, so its destructor has run by the time the folder is
        // checked below.
        LearningDatabase database("fixtures_test", "FIXTURES_TEST_KEEP_DB", 1000);
        folder = database.folder;
        EXPECT_EQ(database.path.parent_path(), folder);
        EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 1000);
        EXPECT_EQ(count("SELECT COUNT(*) FROM category"), LearningDatabase::kCategories);
        // About 20 log rows a word at any size.
        const int64_t logRows = count("SELECT COUNT(*) FROM log");
        EXPECT_GT(logRows, 15 * 1000);
        EXPECT_LT(logRows, 25 * 1000);
        // What SQLite may leave beside the file goes with the folder.
        std::ofstream(database.path.string() + "-journal") << "left";
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(PackageCollectionFixture, WritesTheNotesInOneFile)
{
    const fs::path file = fs::temp_directory_path() / "package-collection.db";
    // numberedNotes gives the notes the guids g0 and g1 in order and sets each sort field to its
    // guid, as the checks below show. The extra statement runs on the written file.
    testdata::writeCollection(file, R"({"1":{"name":"Basic"}})", testdata::numberedNotes({ { 1, "Haus\x1f" "дом" }, { 1, "Hund\x1f" "собака" } }),
                              { "UPDATE notes SET sfld = NULL WHERE guid = 'g1'" });
    auto& db = SQLiteBase::shared();
    // The shared connection still points at the in-memory database, and closing it first lets
    // open() switch to the written file.
    db.close();
    ASSERT_TRUE(db.open(file.string()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM col WHERE id = 1 AND models LIKE '%Basic%'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE guid = 'g0' AND sfld = 'g0' AND mid = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE guid = 'g1' AND sfld IS NULL"), 1);
    db.close();
    EXPECT_THROW(testdata::writeCollection(file, "{}", {}), std::runtime_error); // the tables exist already
}

// The files the pickers are answered with are what they claim: the good ones read, the damaged
// ones are refused by the same readers.
TEST_F(TestDataBuilders, LearnerFilesReadUnlessDamaged)
{
    testdata::addWord({ .text = "Haus", .rus = "дом" });
    // The process id keeps this folder name apart from that of any other test process running at
    // the same time.
    const fs::path folder = fs::temp_directory_path() / ("learner-files-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    std::map<std::string, fs::path> files;
    for (const auto& file : testdata::writeLearnerFiles(folder))
        files[file.kind] = file.path;
    // The files are keyed by kind, so a missing or doubled kind leaves fewer than eight entries
    // and fails here.
    ASSERT_EQ(files.size(), 8u);

    for (const char* kind : { "package", "category" })
        EXPECT_TRUE(platform::archive::unpack(files[kind], folder / "unpacked" / kind)) << kind;
    EXPECT_TRUE(fs::exists(folder / "unpacked/package/collection.anki2"));
    EXPECT_TRUE(fs::exists(folder / "unpacked/category/hund.png"));
    EXPECT_FALSE(platform::archive::unpack(files["damaged package"], folder / "unpacked/damaged"));

    EXPECT_FALSE(platform::kit::Image::load(files["picture"].string()).isNull());
    EXPECT_TRUE(platform::kit::Image::load(files["not a picture"].string()).isNull());

    auto& db = SQLiteBase::shared();
    db.close();
    ASSERT_TRUE(db.open(files["backup"].string(), SQLiteBase::OpenMode::ReadOnly));
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE word = 'Haus'"), 1);
    db.close();
    // A damaged backup may still open. The check below passes if integrity_check fails, returns
    // other than one row, or returns a single row that is not "ok".
    ASSERT_TRUE(db.open(files["damaged backup"].string(), SQLiteBase::OpenMode::ReadOnly));
    const auto check = db.checkedQuery("PRAGMA integrity_check");
    EXPECT_TRUE(!check.ok() || check.rows.size() != 1 || toDisplayText(check.rows[0].begin()->second) != "ok");
    db.close();
    fs::remove_all(folder);
}

} // namespace
