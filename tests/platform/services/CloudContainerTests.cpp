/*
 * Checks DesktopCloudContainer and its helpers. Container URLs resolve under an optional cloud
 * folder, and that folder is chosen from a command-line flag first, then an environment variable.
 * Placeholder files are named as a hidden item with an ".icloud" suffix. Downloading a placeholder
 * runs on a worker queue, and waitForItem reports through its callback, on virtual time, whether
 * the item appeared before its limit.
 */
#include "platform/services/CloudContainer.h"

#include "platform/base/RunLoop.h"
#include "platform/base/TaskQueue.h"
#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

TEST(CloudContainerTest, NoFolderMeansNoContainer)
{
    DesktopCloudContainer none { std::nullopt };
    EXPECT_FALSE(none.containerUrl(cloudContainerIdentifier("app.lexafy.de-ru")));
    DesktopCloudContainer some { fs::path("/data/cloud") };
    EXPECT_EQ(some.containerUrl("iCloud.app.lexafy.de-ru"), fs::path("/data/cloud/iCloud.app.lexafy.de-ru"));
    // An identifier that would step out of the cloud folder gets no URL.
    EXPECT_FALSE(some.containerUrl("../elsewhere"));
    EXPECT_EQ(cloudContainerIdentifier("app.lexafy.de-ru"), "iCloud.app.lexafy.de-ru");
}

TEST(CloudContainerTest, CloudFolderComesFromTheFlagThenTheEnvironment)
{
    ::setenv("LEXAFY_CLOUD_DIR", "/env/cloud", 1);
    const char* flag[] = { "lexafy", "--cloud-dir", "/flag/cloud" };
    EXPECT_EQ(cloudFolderFromArguments(3, flag), fs::path("/flag/cloud"));
    const char* joined[] = { "lexafy", "--cloud-dir=/joined" };
    EXPECT_EQ(cloudFolderFromArguments(2, joined), fs::path("/joined"));
    // With only argv[0] there is no flag, so the environment variable supplies the folder. Once it
    // is unset there is no folder at all.
    EXPECT_EQ(cloudFolderFromArguments(1, flag), fs::path("/env/cloud"));
    ::unsetenv("LEXAFY_CLOUD_DIR");
    EXPECT_FALSE(cloudFolderFromArguments(1, flag));
}

TEST(CloudContainerTest, PlaceholderNames)
{
    EXPECT_EQ(placeholderPath("/c/Documents/lexafy_de.backup"), fs::path("/c/Documents/.lexafy_de.backup.icloud"));
    EXPECT_EQ(itemPathOfPlaceholder("/c/Documents/.lexafy_de.backup.icloud"), fs::path("/c/Documents/lexafy_de.backup"));
    // Rejected in turn: a name with no leading dot, an empty item name, a name whose leading dot
    // is missing, and an extra suffix after ".icloud".
    for (const char* notOne : { "/c/lexafy_de.backup", "/c/.icloud", "/c/lexafy.icloud", "/c/.x.icloud.tmp" })
        EXPECT_FALSE(itemPathOfPlaceholder(notOne)) << notOne;
}

TEST(CloudContainerTest, DownloadingAPlaceholderBringsTheItem)
{
    VirtualTime time;
    TempFolder folder;
    std::ofstream(folder / ".lexafy_de.backup.icloud") << "database";
    SerialQueue worker("cloud.test");
    // Given a worker queue, the download runs there, and drain() waits for it before the item is
    // awaited.
    DesktopCloudContainer container { folder.path(), &worker };
    ASSERT_TRUE(container.startDownloading(folder / ".lexafy_de.backup.icloud"));
    worker.drain();
    std::optional<bool> arrived;
    container.waitForItem(folder / "lexafy_de.backup", seconds(30), [&](bool a) { arrived = a; });
    time.advanceSeconds(1);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(*arrived);
    std::stringstream content;
    content << std::ifstream(folder / "lexafy_de.backup").rdbuf();
    EXPECT_EQ(content.str(), "database");
    // The download replaces the placeholder with the item, so only the real file remains. A path
    // with no placeholder cannot be downloaded.
    EXPECT_FALSE(fs::exists(folder / ".lexafy_de.backup.icloud"));
    EXPECT_FALSE(container.startDownloading(folder / "other.backup"));
}

TEST(CloudContainerTest, TheWaitForAnItemEndsAtItsLimit)
{
    VirtualTime time;
    TempFolder folder;
    DesktopCloudContainer container { folder.path() };
    std::optional<bool> arrived;
    container.waitForItem(folder / "lexafy_de.backup", seconds(60), [&](bool a) { arrived = a; });
    time.advanceSeconds(59);
    EXPECT_FALSE(arrived);
    // With a 60 s limit nothing is reported at 59 s. By 61 s the callback has reported false.
    time.advanceSeconds(2);
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(*arrived);

    // An item that turns up meanwhile ends the wait at the next look.
    std::optional<bool> later;
    container.waitForItem(folder / "lexafy_de.backup", seconds(60), [&](bool a) { later = a; });
    time.advanceSeconds(5);
    std::ofstream(folder / "lexafy_de.backup") << "x";
    // The item written at 5 s is expected to end the wait within another half second, with true.
    time.advanceSeconds(0.5);
    EXPECT_EQ(later, true);
}

} // namespace
