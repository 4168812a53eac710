/*
 * Tests three desktop services. The analytics client appends events and user properties as JSON
 * lines and caps its log by moving the old part to a ".1" file. The remote config client reads an
 * optional JSON file only when fetchAndActivate runs, and its completion comes later on the main
 * loop. readServiceOptions reads string entries from JSON or property-list dictionaries. Each test
 * works in its own temporary folder, and the remote config tests drive the main loop through
 * VirtualTime.
 */
#include "platform/services/AnalyticsClient.h"
#include "platform/services/DesktopAnalyticsClient.h"
#include "platform/services/DesktopRemoteConfigClient.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A folder unique to the process and the instance, made on construction and removed with all it
// holds on destruction, so each test starts from an empty folder.
class TempDir {
public:
    TempDir()
    {
        // The process id keeps parallel test processes apart; the counter keeps two TempDirs of
        // one process apart.
        path = fs::temp_directory_path() / ("lexafy-services-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;

private:
    // Shared by every TempDir in the process and only ever incremented, so no two instances get
    // the same name.
    static inline int counter = 0;
};

void write(const fs::path& file, const std::string& text)
{
    // Binary mode writes the bytes unchanged. The temporary stream is flushed and closed at the
    // end of the statement, before any later line reads the file.
    std::ofstream(file, std::ios::binary) << text;
}

// Returns the file's lines without their newlines; a missing file gives an empty vector, because
// getline fails at once.
std::vector<std::string> lines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

} // namespace

TEST(DesktopAnalytics, AppendsEventsAsJsonLinesInParameterOrder)
{
    VirtualTime time;
    TempDir dir;
    // The log sits in a subfolder that does not exist yet, so the client has to create it.
    const auto log = dir.path / "analytics" / "events.log";
    DesktopAnalyticsClient client(log.string());
    client.logEvent("import_csv_success", AnalyticsParameters { { "count", std::int64_t { 12 } }, { "type", std::string("custom") } });
    client.logEvent("settings_open", std::nullopt);
    client.setUserProperty("store", "app_store");

    auto written = lines(log);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_NE(written[0].find(R"("event":"import_csv_success")"), std::string::npos);
    // Parameters come out as pairs in the order given rather than as a JSON object; the integer is
    // written bare and the string quoted.
    EXPECT_NE(written[0].find(R"("params":[["count",12],["type","custom"]])"), std::string::npos);
    // An event without parameters writes no "params" key at all.
    EXPECT_EQ(written[1].find("params"), std::string::npos);
    EXPECT_NE(written[2].find(R"("user_property":"store")"), std::string::npos);
    // Only the owner may use the log: no permission bit is set for group or others.
    EXPECT_EQ(fs::status(log).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(DesktopAnalytics, LogIsCappedByMovingTheOldPartAside)
{
    TempDir dir;
    const auto log = dir.path / "events.log";
    // A cap of 200 bytes; 40 events overflow it several times. A file may pass the cap by up to
    // one line, hence the 100-byte slack in the checks.
    DesktopAnalyticsClient client(log.string(), 200);
    for (int i = 0; i < 40; ++i)
        client.logEvent("word_undo_swipe", std::nullopt);
    EXPECT_LE(fs::file_size(log), 200u + 100u);
    EXPECT_TRUE(fs::exists(dir.path / "events.log.1"));
    EXPECT_LE(fs::file_size(dir.path / "events.log.1"), 200u + 100u);
    // Only one old part is kept: a later rotation replaces events.log.1 instead of shifting it to
    // .2.
    EXPECT_FALSE(fs::exists(dir.path / "events.log.2"));
}

TEST(DesktopRemoteConfig, ValuesComeFromTheOptionalFileAfterAFetch)
{
    VirtualTime time;
    TempDir dir;
    const auto file = dir.path / "remote_config.json";
    DesktopRemoteConfigClient client(file.string());

    std::vector<RemoteConfigClient::FetchStatus> outcomes;
    // The message argument is ignored; only the status is recorded.
    auto record = [&](RemoteConfigClient::FetchStatus status, std::optional<std::string>) { outcomes.push_back(status); };

    // No file: a successful fetch of nothing.
    client.fetchAndActivate(record);
    EXPECT_TRUE(outcomes.empty()) << "the completion runs on the main loop, later";
    time.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_NE(outcomes[0], RemoteConfigClient::FetchStatus::Error);
    // A key missing from the activated values reads as the empty string.
    EXPECT_EQ(client.stringValue("ios_ads_enabled"), "");

    write(file, R"({"ios_ads_enabled":"false","ios_ads_interval_seconds":"90","not_text":[5]})");
    // Writing the file alone changes nothing; the old activated values stay until the next fetch.
    EXPECT_EQ(client.stringValue("ios_ads_enabled"), "") << "values apply only after a fetch";
    client.fetchAndActivate(record);
    time.runUntilIdle();
    EXPECT_EQ(client.stringValue("ios_ads_enabled"), "false");
    EXPECT_EQ(client.stringValue("ios_ads_interval_seconds"), "90");
    // A non-string value (an array here) reads as empty, while the file's other keys still apply.
    EXPECT_EQ(client.stringValue("not_text"), "");

    // A broken file fails the fetch and keeps the values activated before.
    write(file, "{not json");
    client.fetchAndActivate(record);
    time.runUntilIdle();
    // Three fetches so far: two that succeeded and the broken one.
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[2], RemoteConfigClient::FetchStatus::Error);
    EXPECT_EQ(client.stringValue("ios_ads_enabled"), "false");
}

TEST(DesktopRemoteConfig, HandWrittenBooleansAndNumbersReadAsTheirText)
{
    VirtualTime time;
    TempDir dir;
    const auto file = dir.path / "remote_config.json";
    write(file, R"({"ios_sign_in_visible": true, "ios_ads_enabled": false, "ios_ads_interval_seconds": 90, "offset": -3,
        "ratio": 0.25, "nothing": null, "list": ["true"], "object": {"a": "b"}, "text": "kept"})");
    DesktopRemoteConfigClient client(file.string());
    // A null completion is accepted; the values are still activated once the loop runs.
    client.fetchAndActivate(nullptr);
    time.runUntilIdle();
    // Scalars read as their JSON text, so 0.25 gives "0.25" and -3 gives "-3"; null, arrays and
    // objects read as empty.
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        { "ios_sign_in_visible", "true" },
        { "ios_ads_enabled", "false" },
        { "ios_ads_interval_seconds", "90" },
        { "offset", "-3" },
        { "ratio", "0.25" },
        { "nothing", "" },
        { "list", "" },
        { "object", "" },
        { "text", "kept" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(client.stringValue(c.key), c.value) << c.key;
}

TEST(ServiceOptions, ReadsJsonOrPropertyListDictionaries)
{
    TempDir dir;
    // The boolean IS_ENABLED does not appear in the expected result: only string values become
    // options, in both formats.
    write(dir.path / "a.json", R"({"API_KEY":"k1","GCM_SENDER_ID":"42","IS_ENABLED":true})");
    // The escaped ampersand in the plist string must come back as a plain "&".
    write(dir.path / "b.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>API_KEY</key><string>k&amp;2</string>
  <key>IS_ENABLED</key><true/>
  <key>PROJECT_ID</key><string>lexafy</string>
</dict></plist>)");
    write(dir.path / "c.txt", "neither");

    auto json = readServiceOptions((dir.path / "a.json").string());
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, (ServiceOptions { { "API_KEY", "k1" }, { "GCM_SENDER_ID", "42" } }));
    auto plist = readServiceOptions((dir.path / "b.plist").string());
    ASSERT_TRUE(plist);
    EXPECT_EQ(*plist, (ServiceOptions { { "API_KEY", "k&2" }, { "PROJECT_ID", "lexafy" } }));
    // A file in neither format and a file that does not exist both give no options.
    EXPECT_FALSE(readServiceOptions((dir.path / "c.txt").string()));
    EXPECT_FALSE(readServiceOptions((dir.path / "missing.json").string()));
}
