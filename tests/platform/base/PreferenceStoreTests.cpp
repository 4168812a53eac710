/*
 * Tests PreferenceStore, a keyed store of PreferenceValue variants that can be backed by a JSON
 * file. Typed getters convert a stored value only when nothing is lost, and each change rewrites
 * the file unless the stored value is already equal. Loading copes with corrupt, oversized,
 * unreadable and linked files, and the Secrets kind keeps its files at mode 0600. setStandard and
 * setSecrets swap the process-wide stores and return the previous one so tests can restore it,
 * while VirtualTime and LogCapture fix the timestamp in moved-aside names and collect log lines
 * for checking.
 */
#include "platform/base/PreferenceStore.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include <sys/stat.h>

using namespace platform;

namespace {

// An empty optional means that getter must return nothing for the stored value.
struct Expect {
    std::optional<bool> asBool;
    std::optional<int64_t> asInt;
    std::optional<double> asDouble;
    std::optional<float> asFloat;
    std::optional<std::string> asString;
};

struct TypingCase {
    const char* name;
    PreferenceValue stored;
    Expect expect;
};

} // namespace

TEST(PreferenceStore, ReadsAreStrictAboutTypes)
{
    // Numbers read as bool only when they are 0 or 1, as an integer only when whole, and as double
    // or float only when exact. So 2^53+1 has no double, and 2^24+1 has a double but no float.
    // Text never becomes a number or a bool, numbers never become text, and bytes, lists and maps
    // answer no scalar getter.
    const TypingCase cases[] = {
        { "true", true, { true, 1, 1.0, 1.0f, {} } },
        { "false", false, { false, 0, 0.0, 0.0f, {} } },
        { "int 0", 0, { false, 0, 0.0, 0.0f, {} } },
        { "int 1", 1, { true, 1, 1.0, 1.0f, {} } },
        { "int 2", 2, { {}, 2, 2.0, 2.0f, {} } },
        { "int -7", -7, { {}, -7, -7.0, -7.0f, {} } },
        { "int 2^53+1", int64_t(9007199254740993), { {}, int64_t(9007199254740993), {}, {}, {} } },
        { "int 2^24+1", 16777217, { {}, 16777217, 16777217.0, {}, {} } },
        { "int max", std::numeric_limits<int64_t>::max(), { {}, std::numeric_limits<int64_t>::max(), {}, {}, {} } },
        { "double 1.0", 1.0, { true, 1, 1.0, 1.0f, {} } },
        { "double 0.0", 0.0, { false, 0, 0.0, 0.0f, {} } },
        { "double 2.5", 2.5, { {}, {}, 2.5, 2.5f, {} } },
        { "double 0.1", 0.1, { {}, {}, 0.1, {}, {} } },
        { "float 0.1", 0.1f, { {}, {}, double(0.1f), 0.1f, {} } },
        { "double 1e20", 1e20, { {}, {}, 1e20, {}, {} } },
        { "double 2^63", 9223372036854775808.0, { {}, {}, 9223372036854775808.0, 9223372036854775808.0f, {} } },
        { "text 5", "5", { {}, {}, {}, {}, "5" } },
        { "text true", "true", { {}, {}, {}, {}, "true" } },
        { "text 1", "1", { {}, {}, {}, {}, "1" } },
        { "empty text", "", { {}, {}, {}, {}, "" } },
        { "bytes", Bytes { 1, 2 }, {} },
        { "list", PreferenceValue::List { 1, "a" }, {} },
        { "map", PreferenceValue::Map { { "a", 1 } }, {} },
    };
    PreferenceStore store;
    for (const auto& c : cases) {
        // The same key is overwritten for each case, so every set replaces the previous value and
        // its type.
        store.set("key", c.stored);
        EXPECT_EQ(store.getBool("key"), c.expect.asBool) << c.name;
        EXPECT_EQ(store.getInt64("key"), c.expect.asInt) << c.name;
        EXPECT_EQ(store.getDouble("key"), c.expect.asDouble) << c.name;
        EXPECT_EQ(store.getFloat("key"), c.expect.asFloat) << c.name;
        EXPECT_EQ(store.getString("key"), c.expect.asString) << c.name;
    }
}

TEST(PreferenceStore, AbsentIsNotEmptyAndDefaultsApplyOnlyToAbsentOrMistypedKeys)
{
    PreferenceStore store;
    EXPECT_FALSE(store.getString("ui_language"));
    EXPECT_FALSE(store.has("ui_language"));
    store.setString("ui_language", "");
    EXPECT_EQ(store.getString("ui_language"), "");
    EXPECT_TRUE(store.has("ui_language"));
    // A stored empty string wins over the default; the default applies only when the key is absent
    // or holds another type.
    EXPECT_EQ(store.getString("ui_language", "en"), "");

    store.setString("last_rate_alert", "5");
    // Text that looks like a number is still the wrong type, so the default is returned.
    EXPECT_EQ(store.getInt64("last_rate_alert", 0), 0);
    store.setInt64("user_email", 5);
    EXPECT_EQ(store.getString("user_email", "none"), "none");
    store.remove("user_email");
    EXPECT_FALSE(store.object("user_email"));
    EXPECT_FALSE(store.getBool("is_rated", false));
}

TEST(PreferenceStore, EveryTypeSurvivesTheFile)
{
    TempFolder folder;
    const auto file = folder / "prefs.json";
    const PreferenceValue::Map map {
        { "$bytes", "not bytes" }, { "$$x", 1 }, { "nested", PreferenceValue::List { true, 2.5, Bytes { 0, 255 } } }
    };
    {
        PreferenceStore store(file);
        store.setBool("b", true);
        store.setInt64("i", std::numeric_limits<int64_t>::min());
        store.setDouble("d", 1.0);
        store.setFloat("f", 0.1f);
        store.setString("s", "Grüße \"quoted\"");
        store.setString("empty", "");
        store.setBytes("bytes", Bytes { 0, 1, 254, 255 });
        store.set("list", PreferenceValue::List { 1, "two", PreferenceValue::List {} });
        store.set("map", map);
        // NaN has no plain JSON number form, yet it must read back as NaN.
        store.setDouble("nan", std::numeric_limits<double>::quiet_NaN());
        store.setInt64("gone", 1);
        store.remove("gone");
    }
    PreferenceStore again(file);
    EXPECT_EQ(again.object("b"), PreferenceValue(true));
    EXPECT_EQ(again.object("i"), PreferenceValue(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(again.object("d"), PreferenceValue(1.0)); // stays a double, not an integer
    EXPECT_EQ(again.getFloat("f"), 0.1f);
    EXPECT_EQ(again.getString("s"), "Grüße \"quoted\"");
    EXPECT_EQ(again.getString("empty"), "");
    EXPECT_EQ(again.getBytes("bytes"), (Bytes { 0, 1, 254, 255 }));
    EXPECT_EQ(again.getList("list"), (PreferenceValue::List { 1, "two", PreferenceValue::List {} }));
    EXPECT_EQ(again.getMap("map"), map);
    EXPECT_TRUE(std::isnan(*again.getDouble("nan")));
    EXPECT_FALSE(again.has("gone"));
}

TEST(PreferenceStore, WritesReplaceTheFileWithMode0600AndLeaveNoTemporaryFiles)
{
    TempFolder folder;
    const auto file = folder / "sub" / "secrets.json";
    PreferenceStore store(file);
    // Opening a store for a missing file, even in a missing folder, writes nothing.
    EXPECT_FALSE(files::exists(file)); // nothing written before the first change
    ::umask(022);
    for (int i = 0; i < 5; ++i)
        store.setString("access_token", "token-" + std::to_string(i));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Five rewrites leave only the settings file, with no temporary copies beside it.
    EXPECT_EQ(files::list(folder / "sub"), std::vector<std::string> { "secrets.json" });
    EXPECT_NE(files::readText(file)->find("token-4"), std::string::npos);
}

// Setting what is already stored leaves the file alone; a new value or a new type rewrites it. The
// file is replaced behind the store's back with a marker, so any write shows as the marker's loss.
TEST(PreferenceStore, SettingTheStoredValueAgainDoesNotRewriteTheFile)
{
    struct Case {
        const char* name;
        PreferenceValue stored;
        PreferenceValue setAgain;
        bool rewrites;
    };
    // Equal integer and double values still count as a change, because the stored type differs.
    const std::vector<Case> cases {
        { "same string", "ENG", "ENG", false },
        { "same integer", 20, 20, false },
        { "same bool", false, false, false },
        { "same bytes", Bytes { 0, 255 }, Bytes { 0, 255 }, false },
        { "same list", PreferenceValue::List { 1, "two" }, PreferenceValue::List { 1, "two" }, false },
        { "same map", PreferenceValue::Map { { "a", 1 } }, PreferenceValue::Map { { "a", 1 } }, false },
        { "other string", "ENG", "RUS", true },
        { "empty string after text", "ENG", "", true },
        { "integer to equal double", 1, 1.0, true },
        { "list grows", PreferenceValue::List { 1 }, PreferenceValue::List { 1, 1 }, true },
    };
    const std::string marker = "{\"marker\": 1}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto file = folder / "prefs.json";
        PreferenceStore store(file);
        store.set("key", c.stored);
        // Overwrites the file with the marker after the first set, so any later save is visible as
        // the marker's loss.
        ASSERT_TRUE(files::writeText(file, marker));
        store.set("key", c.setAgain);
        EXPECT_EQ(files::readText(file) == marker, !c.rewrites);
        EXPECT_EQ(store.object("key"), c.setAgain);
        if (c.rewrites) {
            // A fresh store reads back the value that was rewritten.
            EXPECT_EQ(PreferenceStore(file).object("key"), c.setAgain);
        }
    }
}

TEST(PreferenceStore, CorruptFileIsMovedAsideAndReported)
{
    TempFolder folder;
    const auto file = folder / "prefs.json";
    // A truncated object, an array at top level, and an empty file are each treated as corrupt.
    for (const char* content : { "{\"a\": 1,", "[1, 2]", "" }) {
        ASSERT_TRUE(files::writeText(file, content));
        // Pins the clock so the moved-aside name ends in this number.
        VirtualTime time(1800000000.0);
        LogCapture log;
        PreferenceStore store(file);
        EXPECT_FALSE(store.has("a")) << content;
        EXPECT_FALSE(files::exists(file)) << content;
        const auto aside = folder / "prefs.json.corrupt-1800000000";
        ASSERT_TRUE(files::exists(aside)) << content;
        EXPECT_EQ(files::readText(aside), content);
        EXPECT_TRUE(log.contains("corrupt")) << content;
        EXPECT_TRUE(log.contains(aside.string())) << content;

        // After a corrupt file is moved aside, the next change writes a new file at the original
        // path.
        store.setInt64("a", 2);
        EXPECT_EQ(PreferenceStore(file).getInt64("a"), 2);
        ASSERT_TRUE(files::remove(aside));
    }
}

// Files no real store writes: nested past any setting, or far larger than one. Each is corrupt:
// moved aside whole, with nothing lost from it, and the store starts empty without crashing.
TEST(PreferenceStore, AFileTooDeepOrTooLargeIsMovedAsideWhole)
{
    TempFolder folder;
    const auto file = folder / "prefs.json";
    // 50,000 nested brackets and a string of 17 MiB (17 << 20 bytes), while justDeepEnough holds a
    // few levels of lists and objects and must load normally.
    const std::string deep = "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + "}";
    const std::string large = "{\"a\": \"" + std::string(17u << 20, 'x') + "\"}";
    const std::string justDeepEnough = "{\"a\":[[[[1]]]], \"b\": {\"c\": {\"d\": [true]}}}";
    struct Case {
        const char* name;
        const std::string& content;
        const char* reason;
    };
    const Case cases[] = {
        { "50,000 levels", deep, "nested deeper than" },
        { "17 MB", large, "larger than" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(files::writeText(file, c.content));
        VirtualTime time(1800000000.0);
        LogCapture log;
        PreferenceStore store(file);
        // Neither file may crash the store, and both leave it empty with the reason logged.
        EXPECT_TRUE(store.keys().empty());
        EXPECT_TRUE(log.contains(c.reason));
        const auto aside = folder / "prefs.json.corrupt-1800000000";
        EXPECT_EQ(files::readText(aside), c.content);
        ASSERT_TRUE(files::remove(aside));
    }
    ASSERT_TRUE(files::writeText(file, justDeepEnough));
    PreferenceStore store(file);
    EXPECT_EQ(store.keys(), (std::vector<std::string> { "a", "b" }));
}

TEST(PreferenceStore, OneBadValueDropsThatKeyAloneAndKeepsTheRest)
{
    TempFolder folder;
    const auto file = folder / "prefs.json";
    // Each case damages only "bad": a null, a bytes tag with bad text, a list holding a null, and
    // a double tag with bad text.
    const char* cases[] = {
        "{\"daily_goal\": 20, \"bad\": null, \"user_email\": \"a@b.c\"}",
        "{\"daily_goal\": 20, \"bad\": {\"$bytes\": \"%%%\"}, \"user_email\": \"a@b.c\"}",
        "{\"daily_goal\": 20, \"bad\": [1, null], \"user_email\": \"a@b.c\"}",
        "{\"daily_goal\": 20, \"bad\": {\"$double\": \"huge\"}, \"user_email\": \"a@b.c\"}",
    };
    for (const char* content : cases) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(files::writeText(file, content));
        LogCapture log;
        PreferenceStore store(file);
        EXPECT_EQ(store.getInt64("daily_goal"), 20);
        EXPECT_EQ(store.getString("user_email"), "a@b.c");
        EXPECT_FALSE(store.has("bad"));
        EXPECT_TRUE(log.contains("dropped the value of \"bad\""));
        // Dropping a value happens only in memory; the file keeps its exact text and nothing is
        // moved aside.
        EXPECT_EQ(files::readText(file), content); // nothing moved aside or rewritten by reading
        EXPECT_EQ(files::list(folder.path()), std::vector<std::string> { "prefs.json" });
    }
}

// A file that exists but cannot be read (as root only a folder or a pipe in its place, otherwise also
// mode 0000) is never written over: every stored setting survives a session of changes.
TEST(PreferenceStore, AnUnreadableFileIsReportedAndNeverOverwritten)
{
    struct Case {
        const char* name;
        // Builds the obstacle at the settings path.
        void (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        { "a folder", [](const std::filesystem::path& file) { std::filesystem::create_directories(file / "inside"); } },
        { "a pipe", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); } },
        { "mode 0000", [](const std::filesystem::path& file) {
             ASSERT_TRUE(files::writeText(file, "{\"daily_goal\": 20}"));
             ::chmod(file.c_str(), 0);
         } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto file = folder / "prefs.json";
        c.make(file);
        if (std::string(c.name) == "mode 0000" && ::geteuid() == 0)
            continue; // root reads it anyway
        struct stat before {};
        // lstat looks at the path itself, so the inode and mode compare the obstacle, not anything
        // it might lead to.
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);
        LogCapture log;
        PreferenceStore store(file);
        EXPECT_TRUE(log.contains("cannot read"));
        EXPECT_TRUE(store.keys().empty());
        // Set, remove and set again: three changes that would each try to save.
        store.setBool("is_rated", true);
        store.remove("is_rated");
        store.setInt64("daily_goal", 5);
        EXPECT_EQ(store.getInt64("daily_goal"), 5); // in memory for the session
        EXPECT_TRUE(log.contains("not saved"));
        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        // The same inode shows that the obstacle was not replaced, for example by renaming a new
        // file over it.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(files::list(folder.path()), std::vector<std::string> { "prefs.json" });
    }
}

// A link whose target is gone: settings are saved in place of the link, not lost for ever.
TEST(PreferenceStore, ADanglingLinkIsReplacedByTheFirstSave)
{
    TempFolder folder;
    const auto file = folder / "prefs.json";
    // The link points into a folder that does not exist.
    std::filesystem::create_symlink(folder / "gone" / "prefs.json", file);
    LogCapture log;
    {
        PreferenceStore store(file);
        EXPECT_TRUE(store.keys().empty());
        store.setInt64("daily_goal", 5);
        EXPECT_FALSE(log.contains("not saved"));
    }
    EXPECT_FALSE(files::isSymbolicLink(file));
    // The save replaces the link and does not create the folder the link pointed into.
    EXPECT_FALSE(files::exists(folder / "gone"));
    EXPECT_EQ(PreferenceStore(file).getInt64("daily_goal"), 5);
}

TEST(SecretsStore, AFileOthersCouldReadIsMadePrivateAndALinkIsRefused)
{
    TempFolder folder;
    const auto file = folder / "secrets.json";
    ASSERT_TRUE(files::writeText(file, "{\"access_token\": \"tok\"}", 0644));
    {
        // A Secrets store that loads a 0644 file tightens it to 0600.
        PreferenceStore secrets(file, PreferenceStore::Kind::Secrets);
        EXPECT_EQ(secrets.getString("access_token"), "tok");
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }

    const auto elsewhere = folder / "elsewhere.json";
    ASSERT_TRUE(files::writeText(elsewhere, "{\"access_token\": \"planted\"}", 0644));
    ASSERT_TRUE(files::remove(file));
    std::filesystem::create_symlink(elsewhere, file);
    LogCapture log;
    // A symbolic link at the secrets path is refused: nothing is read through it, and the check
    // below requires that its target's mode is untouched.
    PreferenceStore secrets(file, PreferenceStore::Kind::Secrets);
    EXPECT_FALSE(secrets.has("access_token"));
    EXPECT_TRUE(log.contains("symbolic link"));
    struct stat target {};
    ASSERT_EQ(::stat(elsewhere.c_str(), &target), 0);
    EXPECT_EQ(target.st_mode & 0777, 0644u); // what the link points to is neither read nor changed
    // The first save replaces the link itself with a private file, and the target's contents stay
    // as they were.
    secrets.setString("access_token", "new");
    EXPECT_FALSE(files::isSymbolicLink(file)); // the link itself was replaced by a private file
    EXPECT_EQ(files::readText(elsewhere), "{\"access_token\": \"planted\"}");
    EXPECT_EQ(PreferenceStore(file, PreferenceStore::Kind::Secrets).getString("access_token"), "new");
}

TEST(SecretsStore, ACorruptFileLeaksNoTokenAndItsCopiesStayPrivateUntilTheNextWrite)
{
    TempFolder folder;
    const auto file = folder / "secrets.json";
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.secret-part";
    // The missing comma after the token makes the JSON invalid.
    ASSERT_TRUE(files::writeText(file, "{\"access_token\": \"" + token + "\" \"x\"}", 0644));
    VirtualTime time(1800000000.0);
    LogCapture log;
    PreferenceStore secrets(file, PreferenceStore::Kind::Secrets);
    EXPECT_FALSE(secrets.has("access_token"));
    // The log gives the position of the syntax error, and no line may contain any part of the
    // token.
    EXPECT_TRUE(log.contains("syntax error at byte"));
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("secret-part"), std::string::npos) << line;
    const auto aside = folder / "secrets.json.corrupt-1800000000";
    struct stat info {};
    ASSERT_EQ(::stat(aside.c_str(), &info), 0);
    // The moved-aside copy keeps the secrets mode 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    secrets.setString("access_token", "fresh");
    // After the next write, the moved-aside copy is gone and only the secrets file remains.
    EXPECT_EQ(files::list(folder.path()), std::vector<std::string> { "secrets.json" });
}

TEST(PreferenceStore, AFailedWriteIsLoggedAndTheValueKeptInMemory)
{
    TempFolder folder;
    ASSERT_TRUE(files::writeText(folder / "blocker", "a file, not a folder"));
    LogCapture log;
    // The parent path is a regular file, so the folder for the settings file can never be created.
    PreferenceStore store(folder / "blocker" / "prefs.json");
    store.setBool("is_rated", true);
    // The save fails, but the value stays readable for the rest of the session.
    EXPECT_EQ(store.getBool("is_rated"), true);
    EXPECT_TRUE(log.contains("cannot save"));
}

TEST(PreferenceStore, ConcurrentWritersAllLand)
{
    TempFolder folder;
    PreferenceStore store(folder / "prefs.json");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Four threads each write 20 keys of their own and read a shared key in between.
            for (int i = 0; i < 20; ++i) {
                std::string key = std::to_string(t);
                key += '-';
                key += std::to_string(i);
                store.setInt64(key, i);
                (void)store.getInt64("0-0");
            }
        });
    for (auto& t : threads)
        t.join();
    // 80 keys in a freshly loaded file means no write replaced another thread's change.
    EXPECT_EQ(PreferenceStore(folder / "prefs.json").keys().size(), 80u);
}

TEST(PreferenceStore, StandardAndSecretsAreSeparateFilesUnderTheDataRoot)
{
    TempFolder folder;
    AppFolders::configure(folder.path());
    // Clearing both stores makes standard() and secrets() build new stores under the configured
    // root; the previous stores are kept for restoring.
    auto previousStandard = PreferenceStore::setStandard(nullptr);
    auto previousSecrets = PreferenceStore::setSecrets(nullptr);
    PreferenceStore::standard().setString("user_email", "a@b.c");
    PreferenceStore::secrets().setString("access_token", "t");
    EXPECT_FALSE(PreferenceStore::standard().has("access_token"));
    EXPECT_NE(PreferenceStore::standard().file(), PreferenceStore::secrets().file());
    // The secrets store writes to the secrets file that AppFolders names for this root.
    EXPECT_TRUE(files::exists(AppFolders::shared().secretsFile()));
    PreferenceStore::setStandard(previousStandard);
    PreferenceStore::setSecrets(previousSecrets);
    // Restores the default root; this dereference assumes defaultRoot found one.
    AppFolders::configure(*AppFolders::defaultRoot());
}

TEST(PreferenceStore, ScopedMemoryPreferencesReplaceBothStoresForTheirLifetime)
{
    auto outer = std::make_shared<PreferenceStore>();
    auto previous = PreferenceStore::setStandard(outer);
    {
        // Both process-wide stores are replaced by in-memory stores, with no file, until the scope
        // ends.
        ScopedMemoryPreferences scoped;
        PreferenceStore::standard().setBool("is_rated", true);
        PreferenceStore::secrets().setString("access_token", "t");
        EXPECT_EQ(scoped.standard().getBool("is_rated"), true);
        EXPECT_TRUE(scoped.secrets().file().empty());
    }
    // On destruction the previous store comes back unchanged, with none of the writes made inside
    // the scope.
    EXPECT_EQ(&PreferenceStore::standard(), outer.get());
    EXPECT_FALSE(outer->has("is_rated"));
    PreferenceStore::setStandard(previous);
}
