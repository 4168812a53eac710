/*
 * Tests AppFolders and the files helpers. AppFolders maps a data root to named subfolders that are
 * created only when first asked for. It picks the root from a --data-dir argument, from
 * XDG_DATA_HOME, or from the account's home, and checkRoot vets an existing root before anything
 * is written to it. Tests that change environment variables save them first and put them back
 * afterwards, because the environment is shared by the whole test process. The files tests check
 * that failures come back as values with an error text naming the path, rather than as partial
 * results.
 */
#include "platform/base/AppFolders.h"

#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

TEST(AppFolders, FoldersAreCreatedOnDemandUnderTheRoot)
{
    TempFolder temp;
    // Construction alone creates nothing; the first accessor call creates the folder it returns.
    AppFolders folders(temp / "data");
    EXPECT_FALSE(files::exists(temp / "data"));
    EXPECT_EQ(folders.applicationSupport(), temp / "data" / "Application Support");
    EXPECT_TRUE(files::isDirectory(temp / "data" / "Application Support"));
    EXPECT_TRUE(files::isDirectory(folders.documents()));
    EXPECT_TRUE(files::isDirectory(folders.caches()));
    EXPECT_TRUE(files::isDirectory(folders.tmp()));
    EXPECT_EQ(folders.documents().filename(), "Documents");
    EXPECT_EQ(folders.caches().filename(), "Caches");
}

TEST(AppFolders, DataRootComesFromTheArgumentOrXdg)
{
    const char* a[] = { "lexafy", "--data-dir", "/x/y" };
    // Both the separate-value form and the = form are accepted; a flag with no value following it
    // yields an empty optional.
    EXPECT_EQ(AppFolders::dataDirFromArguments(3, a), std::filesystem::path("/x/y"));
    const char* b[] = { "lexafy", "--data-dir=/z" };
    EXPECT_EQ(AppFolders::dataDirFromArguments(2, b), std::filesystem::path("/z"));
    const char* c[] = { "lexafy", "--data-dir" };
    EXPECT_FALSE(AppFolders::dataDirFromArguments(2, c));

    // The previous value is copied into a string, because the pointer from getenv may not survive
    // the setenv calls below.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(AppFolders::defaultRoot(), std::filesystem::path("/xdg/lexafy"));
    ::setenv("XDG_DATA_HOME", "relative", 1); // ignored: the variable must be absolute
    // Only requires that the relative value is not used; the fallback root itself is not checked
    // here.
    EXPECT_NE(AppFolders::defaultRoot(), std::filesystem::path("relative/lexafy"));
    if (saved)
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(AppFolders, WithoutHomeOrXdgTheAccountsHomeIsUsedNeverASharedFolder)
{
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // With both variables unset, the root must come from accountHome, and with no account home
    // there is no root at all.
    const auto root = AppFolders::defaultRoot();
    const auto account = AppFolders::accountHome();
    if (account) {
        EXPECT_EQ(root, *account / ".local" / "share" / "lexafy");
    } else {
        EXPECT_FALSE(root); // the application then refuses to start
    }
    if (root) {
        // Whatever root is chosen, it must not sit directly in the shared temporary folder.
        EXPECT_NE(root->parent_path(), std::filesystem::temp_directory_path());
    }
    if (savedXdg)
        ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    if (savedHome)
        ::setenv("HOME", home.c_str(), 1);
}

TEST(AppFolders, ARootThatIsALinkOrAnotherUsersIsRefusedNotChmodded)
{
    TempFolder temp;
    ASSERT_TRUE(files::createDirectories(temp / "real"));
    ::chmod((temp / "real").c_str(), 0755);
    std::filesystem::create_symlink(temp / "real", temp / "link");
    AppFolders linked(temp / "link");
    EXPECT_NE(linked.checkRoot().error.find("symbolic link"), std::string::npos);
    // Asking for a subfolder of a refused root must neither change the real folder's mode nor
    // create anything inside it.
    linked.applicationSupport();
    struct stat info {};
    ASSERT_EQ(::stat((temp / "real").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(files::list(temp / "real").empty());

    // A root that does not exist yet passes, since it will be created; a regular file in its place
    // fails.
    EXPECT_TRUE(AppFolders(temp / "missing").checkRoot());
    EXPECT_TRUE(AppFolders(temp / "real").checkRoot());
    ASSERT_TRUE(files::writeText(temp / "file", "x"));
    EXPECT_FALSE(AppFolders(temp / "file").checkRoot());
    if (::geteuid() == 0) { // only root can hand a folder to someone else
        ASSERT_TRUE(files::createDirectories(temp / "theirs"));
        ::chmod((temp / "theirs").c_str(), 0755);
        // Hands the folder to a user and group id other than root's.
        ASSERT_EQ(::chown((temp / "theirs").c_str(), 12345, 12345), 0);
        AppFolders theirs(temp / "theirs");
        EXPECT_NE(theirs.checkRoot().error.find("another user"), std::string::npos);
        theirs.documents();
        ASSERT_EQ(::stat((temp / "theirs").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0755u);
        EXPECT_TRUE(files::list(temp / "theirs").empty());
    }
}

TEST(Files, ReadingSomethingThatIsNoFileIsAnErrorValue)
{
    TempFolder temp;
    ASSERT_TRUE(files::createDirectories(temp / "folder"));
    // A pipe stands in for a path that exists but is neither a file nor a folder.
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = { { "folder", "is a folder" }, { "pipe", "not a regular file" }, { "missing", "No such file" } };
    for (const auto& c : cases) {
        for (bool isPrivate : { false, true }) {
            std::string error;
            const auto path = temp / c.name;
            // Both readers must fail with the path's name in the error; only readBytes is also
            // checked for the reason.
            EXPECT_FALSE(isPrivate ? files::readPrivateBytes(path, &error) : files::readBytes(path, &error)) << c.name;
            EXPECT_NE(error.find(c.name), std::string::npos) << error;
            if (!isPrivate) {
                EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            }
        }
    }
    // A file larger than one read block arrives whole.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(files::writeText(temp / "big", big));
    EXPECT_EQ(files::readText(temp / "big"), big);
}

TEST(Files, MoveFailsWhenTheTargetExistsAndKeepsBothFiles)
{
    TempFolder temp;
    ASSERT_TRUE(files::writeText(temp / "test.db", "old"));
    ASSERT_TRUE(files::writeText(temp / "words.db", "current"));
    // Move refuses an existing target rather than overwriting it, and both files keep their
    // contents.
    const FileStatus status = files::move(temp / "test.db", temp / "words.db");
    EXPECT_FALSE(status);
    EXPECT_NE(status.error.find("already exists"), std::string::npos);
    EXPECT_EQ(files::readText(temp / "test.db"), "old");
    EXPECT_EQ(files::readText(temp / "words.db"), "current");

    ASSERT_TRUE(files::remove(temp / "words.db"));
    EXPECT_TRUE(files::move(temp / "test.db", temp / "words.db"));
    EXPECT_FALSE(files::exists(temp / "test.db"));
    EXPECT_EQ(files::readText(temp / "words.db"), "old");
    // A missing source fails as well.
    EXPECT_FALSE(files::move(temp / "missing", temp / "other"));
}

TEST(Files, ReadWriteRemoveListAndDates)
{
    TempFolder temp;
    const Bytes bytes { 0, 1, 2, 255 };
    ASSERT_TRUE(files::writeBytes(temp / "a", bytes));
    EXPECT_EQ(files::readBytes(temp / "a"), bytes);
    EXPECT_EQ(files::size(temp / "a"), 4u);
    std::string error;
    EXPECT_FALSE(files::readBytes(temp / "missing", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);

    ASSERT_TRUE(files::createDirectories(temp / "tree" / "deep"));
    ASSERT_TRUE(files::writeText(temp / "tree" / "deep" / ".hidden", "x"));
    // Names starting with a dot are listed too.
    EXPECT_EQ(files::list(temp / "tree" / "deep"), std::vector<std::string> { ".hidden" });
    ASSERT_TRUE(files::copy(temp / "tree", temp / "copy"));
    EXPECT_TRUE(files::exists(temp / "copy" / "deep" / ".hidden"));
    EXPECT_TRUE(files::remove(temp / "tree"));
    EXPECT_FALSE(files::exists(temp / "tree"));
    // Removing a path that is gone fails, while removeIfExists treats it as done.
    EXPECT_FALSE(files::remove(temp / "tree"));
    EXPECT_TRUE(files::removeIfExists(temp / "tree"));

    const auto created = files::creationDate(temp / "a");
    ASSERT_TRUE(created);
    // The creation time must lie within 60 seconds of the current clock.
    EXPECT_LE(std::abs(*created - static_cast<int64_t>(std::time(nullptr))), 60);
    EXPECT_FALSE(files::creationDate(temp / "missing"));
}
