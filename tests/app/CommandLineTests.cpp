/*
 * Tests app::configureEndpoints, which reads endpoint options from the argument list and sets
 * process-wide configuration for Google, Apple, the account API base and the cloud folder. The
 * first test checks that the values reach the global configurations, the process's sign-in
 * clients, and a Drive client made afterwards, and that option values are not mistaken for a file
 * to open. It then resets the globals so later tests start clean. The second test checks that
 * --cloud-dir wins over LEXAFY_CLOUD_DIR.
 */
#include "app/CommandLine.h"

#include "core/BaseService.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/services/AppleSignIn.h"
#include "platform/services/CloudContainer.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "platform/services/DesktopGoogleSignIn.h"
#include "platform/services/FakeGoogleSignIn.h"
#include "platform/services/GoogleDrive.h"
#include "tests/support/fakeserver/FakeServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The command line of a start, as main receives it.
struct Arguments {
    // pointers point into the strings of texts, so texts is filled first, by declaration order,
    // and not changed afterwards.
    explicit Arguments(std::vector<std::string> words)
        : texts(std::move(words))
    {
        for (const auto& text : texts)
            pointers.push_back(text.c_str());
    }
    int count() const { return int(pointers.size()); }
    const char* const* values() const { return pointers.data(); }

    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

} // namespace

TEST(CommandLine, TheEndpointOptionsReachEveryClientThatTalksToThem)
{
    platform::ScopedMemoryPreferences prefs;
    fakes::FakeServer server;
    const std::string google = server.baseUrl();
    // Mixes the "--option value" and "--option=value" forms; the trailing slashes are expected to
    // be stripped from the stored bases.
    const Arguments arguments({ "lexafy", "--google-base", google + "/", "--apple-base=https://apple.example/", "--api-base", "https://api.example", "words.csv" });

    app::configureEndpoints(arguments.count(), arguments.values());
    EXPECT_EQ(platform::googleConfiguration().base, google);
    EXPECT_EQ(platform::appleConfiguration().base, "https://apple.example");
    EXPECT_EQ(BaseService::apiBase(), "https://api.example");
    // The process's own sign-in clients talk to the same places.
    auto* googleClient = dynamic_cast<platform::DesktopGoogleSignIn*>(&platform::googleSignIn());
    ASSERT_NE(googleClient, nullptr);
    EXPECT_EQ(googleClient->configuration().base, google);
    auto* appleClient = dynamic_cast<platform::DesktopAppleSignIn*>(&platform::appleSignIn());
    ASSERT_NE(appleClient, nullptr);
    EXPECT_EQ(appleClient->configuration().base, "https://apple.example");

    // Every value is taken as its option's: the only file to open is the one named.
    auto launch = platform::DesktopAppLifecycle::parseArguments(arguments.count(), arguments.values(), app::valueOptions());
    ASSERT_TRUE(launch.filePath);
    EXPECT_EQ(std::filesystem::path(*launch.filePath).filename(), "words.csv");

    // A Drive client made from now on sends its requests there (given a client identifier).
    server.on("GET", "/drive/v3/files", [](const fakes::ReceivedRequest&) { return fakes::FakeResponse { 200, "application/json", R"({"files":[]})", {} }; });
    // Keeps the configured base and adds a client identifier, which the Drive client needs.
    platform::setGoogleConfiguration({ "test-client-id", platform::googleConfiguration().base });
    auto drive = platform::makeDriveService();
    drive->setAuthorizer(std::make_shared<platform::FakeGoogleAuthorizer>());
    // The listing callback may run on another thread, so its result is handed over under a mutex
    // and signalled.
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<platform::DriveResult<std::vector<platform::DriveFile>>> listed;
    drive->listFiles("trashed = false", [&](platform::DriveResult<std::vector<platform::DriveFile>> result) {
        std::lock_guard lock(mutex);
        listed = std::move(result);
        answered.notify_all();
    });
    std::unique_lock lock(mutex);
    // Waits up to 20 seconds for the callback instead of blocking forever.
    ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(20), [&] { return listed.has_value(); }));
    EXPECT_TRUE(listed->value) << listed->error->message;
    EXPECT_EQ(server.requestCount("/drive/v3/files"), 1u);

    // The configurations are global, so they are cleared for later tests.
    platform::setGoogleConfiguration({});
    platform::setAppleConfiguration({});
    BaseService::setApiBase("");
}

// The cloud folder named on the command line is where backups go and restores look, even with the
// environment naming another one.
TEST(CommandLine, TheCloudFolderOptionWinsOverTheEnvironment)
{
    ::setenv("LEXAFY_CLOUD_DIR", "/env/cloud", 1);
    const Arguments arguments({ "lexafy", "--cloud-dir", "/flag/cloud", "--data-dir", "/data" });
    app::configureEndpoints(arguments.count(), arguments.values());
    // containerUrl joins the folder from the flag with the container identifier.
    EXPECT_EQ(platform::cloudContainer().containerUrl("iCloud.app.lexafy.de-ru"), std::filesystem::path("/flag/cloud/iCloud.app.lexafy.de-ru"));
    ::unsetenv("LEXAFY_CLOUD_DIR");
}
