/*
 * Checks remote configuration at three levels: AggregatedRemoteConfigStorage merging the outside
 * client's values with the server's cached map, RemoteConfigService decoding the server reply, and
 * RemoteConfig turning raw texts into typed settings. The fixture points the service at the fake
 * server. Each makeAggregate call builds a fresh pair of source storages over the shared
 * UiCacheDefaults cache, so a value cached by one storage is seen by the next. Server fetches are
 * awaited by pumping the main loop, while timed waits run on the fixture's virtual scheduler.
 */
#include "core/AccountDefaults.h"
#include "core/AggregatedRemoteConfigStorage.h"
#include "core/Analytics.h"
#include "core/FirebaseRemoteConfigStorage.h"
#include "core/RemoteConfig.h"
#include "core/RemoteConfigService.h"
#include "core/ServerRemoteConfigStorage.h"
#include "core/UiCacheDefaults.h"
#include "platform/rx/TestObserver.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/MapRemoteConfigStorage.h"
#include "tests/support/fakeserver/FakeServer.h"
#include "tests/support/fakeserver/MainLoopPump.h"

#include <gtest/gtest.h>

using coretest::CoreFixture;
using Status = RemoteConfigLastFetchStatus;
using Config = std::map<std::string, std::string>;

namespace {

// Both sources over fakes: the outside client of the fixture and the fake server.
class RemoteConfigTest : public ::testing::Test {
protected:
    RemoteConfigTest()
    {
        // The API base points at the fake server before the service exists; the test that changes
        // the base also rebuilds the service.
        BaseService::setApiBase(server.baseUrl());
        service = std::make_unique<RemoteConfigService>(AccountDefaults::shared());
    }

    // Each call replaces firebase and serverStorage with new objects, so later status checks and
    // waitForServer see only the newest pair. The new server storage starts from whatever map the
    // cache held when it was built.
    std::shared_ptr<AggregatedRemoteConfigStorage> makeAggregate()
    {
        firebase = std::make_shared<FirebaseRemoteConfigStorage>(UiCacheDefaults::shared(), initializer);
        serverStorage = std::make_shared<ServerRemoteConfigStorage>(UiCacheDefaults::shared(), *service);
        return std::make_shared<AggregatedRemoteConfigStorage>(firebase, serverStorage);
    }

    // Pumps the main loop until the newest server storage stops fetching, and returns
    // runMainLoopUntil's result; tests assert it before reading any status or value.
    bool waitForServer() { return fakes::runMainLoopUntil([&] { return !serverStorage->isFetching(); }); }

    // Members are built in declaration order, so env exists before the server, service and
    // storages are created, and outlives them.
    CoreFixture env;
    fakes::FakeServer server;
    FirebaseInitializer initializer;
    std::unique_ptr<RemoteConfigService> service;
    std::shared_ptr<FirebaseRemoteConfigStorage> firebase;
    std::shared_ptr<ServerRemoteConfigStorage> serverStorage;
};

} // namespace

// Integers are an optional sign then decimal digits that fit 64 bits: no spaces, fraction,
// exponent or hex prefix, and "99999999999999999999" fails. A failed conversion gives nullopt, or
// -99 from getInt64. A boolean is true only for the exact lowercase "true"; every other present
// text, "1" and "True" included, reads as false rather than absent.
TEST_F(RemoteConfigTest, IntegerAndBooleanTextsConvertStrictly)
{
    // An empty cached server map leaves the outside client as the only source of "k".
    env.preferences().setString("server_remote_config", "{}");
    auto aggregate = makeAggregate();
    struct Case {
        const char* text;
        std::optional<int64_t> integer;
        std::optional<bool> boolean;
    };
    const Case cases[] = {
        { "42", 42, false }, { "+7", 7, false }, { "-3", -3, false }, { "0", 0, false },
        { "7 ", std::nullopt, false }, { " 7", std::nullopt, false }, { "1.5", std::nullopt, false }, { "1e3", std::nullopt, false },
        { "+", std::nullopt, false }, { "99999999999999999999", std::nullopt, false }, { "0x10", std::nullopt, false },
        { "true", std::nullopt, true }, { "True", std::nullopt, false }, { "TRUE", std::nullopt, false }, { "1", 1, false },
        { "yes", std::nullopt, false }, { "true ", std::nullopt, false },
    };
    for (const auto& c : cases) {
        // One key is overwritten on every pass, and the aggregate reads the client's current value
        // on each call.
        env.remoteClient.setValue("k", c.text);
        EXPECT_EQ(aggregate->getOptionalInt("k"), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(aggregate->getInt64("k", -99), c.integer.value_or(-99)) << '"' << c.text << '"';
        EXPECT_EQ(aggregate->getOptionalBool("k"), c.boolean) << '"' << c.text << '"';
    }
}

// A non-empty outside value wins. An empty outside text counts as absent, so the server value
// shows through. An empty server text is a real string but yields no integer or boolean, so those
// getters return their defaults. A key found in neither source gives the default or nullopt.
TEST_F(RemoteConfigTest, OutsideValueWinsAndTheServerFillsAbsentOrEmptyKeys)
{
    // These values are cached before the storages exist, so the server storage must load them when
    // it is built, with no fetch.
    UiCacheDefaults::shared().setServerRemoteConfig(
        { { "both", "server" }, { "server_only", "s" }, { "outside_empty", "from server" }, { "server_empty_text", "" }, { "server_empty_int", "" } });
    auto aggregate = makeAggregate();
    env.remoteClient.setValue("both", "outside");
    env.remoteClient.setValue("outside_empty", "");

    EXPECT_EQ(aggregate->getString("both", "d"), "outside");
    EXPECT_EQ(aggregate->getString("server_only", "d"), "s") << "cached server values apply before any fetch";
    EXPECT_EQ(aggregate->getString("outside_empty", "d"), "from server") << "the outside empty text counts as absent";
    EXPECT_EQ(aggregate->getString("server_empty_text", "d"), "") << "the server's empty text is a value";
    EXPECT_EQ(aggregate->getOptionalString("server_empty_text"), "");
    EXPECT_EQ(aggregate->getInt("server_empty_int", 5), 5) << "but no integer";
    EXPECT_EQ(aggregate->getBool("server_empty_int", true), true) << "and no boolean";
    EXPECT_EQ(aggregate->getString("missing", "d"), "d");
    EXPECT_EQ(aggregate->getOptionalString("missing"), std::nullopt);
}

// A successful fetch swaps in the whole new map, writes it back to the cache and stores the fetch
// time in whole Unix seconds.
TEST_F(RemoteConfigTest, SuccessfulServerFetchReplacesAndCachesTheMap)
{
    UiCacheDefaults::shared().setServerRemoteConfig({ { "old", "1" } });
    server.setRemoteConfigReply(R"({"success": true, "data": {"ios_ads_enabled": "false", "ios_ads_interval_seconds": "90"}})");
    // The fake server checks these request headers, so reaching Success also shows that the
    // service sends them.
    server.requireHeaders({ { "user-agent", "lexafy_ios" }, { "x-app-flavor", "de_ru" }, { "x-app-store", "app_store" } });
    auto aggregate = makeAggregate();
    EXPECT_EQ(aggregate->getString("old", "d"), "1");

    aggregate->fetch();
    // The status is already Progress when fetch returns, before the loop delivers any reply.
    EXPECT_EQ(serverStorage->status(), Status::Progress);
    ASSERT_TRUE(waitForServer());
    EXPECT_EQ(serverStorage->status(), Status::Success);
    EXPECT_EQ(aggregate->getBool("ios_ads_enabled", true), false);
    EXPECT_EQ(aggregate->getInt("ios_ads_interval_seconds", 60), 90);
    EXPECT_EQ(aggregate->getString("old", "d"), "d") << "the map is replaced as a whole";
    EXPECT_EQ(UiCacheDefaults::shared().serverRemoteConfig(), (Config { { "ios_ads_enabled", "false" }, { "ios_ads_interval_seconds", "90" } }));
    EXPECT_EQ(env.preferences().getInt64("last_server_remote_config_fetch_timestamp"), platform::currentClock().unixSeconds());
}

// The four failures are an error envelope, a non-text value, a 502 HTML page and a success flag
// with no data. Each must leave the status Failed and keep both the value in use and the cached
// map unchanged.
TEST_F(RemoteConfigTest, FailedServerFetchKeepsTheValuesInUse)
{
    struct Case {
        const char* name;
        int status;
        const char* contentType;
        const char* body;
    };
    const Case cases[] = {
        { "envelope error", 200, "application/json", R"({"success": false, "error": "Maintenance"})" },
        { "number instead of text", 200, "application/json", R"({"success": true, "data": {"ios_ads_enabled": 5}})" },
        { "html error page", 502, "text/html", "<html>Bad gateway</html>" },
        { "success without data", 200, "application/json", R"({"success": true})" },
    };
    for (const auto& c : cases) {
        UiCacheDefaults::shared().setServerRemoteConfig({ { "ios_ads_enabled", "false" } });
        server.setRemoteConfigReply(c.body, c.status, c.contentType);
        auto aggregate = makeAggregate();
        aggregate->fetch();
        ASSERT_TRUE(waitForServer()) << c.name;
        EXPECT_EQ(serverStorage->status(), Status::Failed) << c.name;
        EXPECT_EQ(aggregate->getBool("ios_ads_enabled", true), false) << c.name;
        EXPECT_EQ(UiCacheDefaults::shared().serverRemoteConfig(), (Config { { "ios_ads_enabled", "false" } })) << c.name;
    }
}

// A missing error text, a null error, a success with no data and no body at all all give the same
// generic message. A server error text passes through unchanged. A non-text value names its key. A
// missing success flag and invalid JSON each have their own message. Empty text values stay in the
// map.
TEST(RemoteConfigService, ReplyDecoding)
{
    CoreFixture env;
    struct Case {
        std::optional<std::string> body;
        std::optional<Config> value;
        std::string error;
    };
    const Case cases[] = {
        { R"({"success": true, "data": {"a": "1", "b": ""}})", Config { { "a", "1" }, { "b", "" } }, "" },
        { R"({"success": false, "error": "Exactly this text"})", std::nullopt, "Exactly this text" },
        { R"({"success": false})", std::nullopt, "Error retrieving remote config" },
        { R"({"success": false, "error": null})", std::nullopt, "Error retrieving remote config" },
        { R"({"success": true})", std::nullopt, "Error retrieving remote config" },
        { std::nullopt, std::nullopt, "Error retrieving remote config" },
        { R"({"success": true, "data": {"a": 1}})", std::nullopt, "The server reply's \"data\" holds a value that is not a text: \"a\"." },
        { R"({"data": {}})", std::nullopt, "The server reply has no boolean \"success\"." },
        { "<html>", std::nullopt, "The server reply is not valid JSON." },
    };
    for (const auto& c : cases) {
        std::optional<platform::HttpData> body;
        if (c.body)
            body = platform::HttpData(c.body->begin(), c.body->end());
        std::optional<Config> value;
        std::string error;
        // The results are checked right after subscribe, so decodeReply must emit synchronously.
        auto subscription = RemoteConfigService::decodeReply(body).subscribe([&](const Config& v) { value = v; }, [&](const rx::Error& e) { error = e.message(); });
        EXPECT_EQ(value, c.value) << c.body.value_or("<no body>");
        EXPECT_EQ(error, c.error) << c.body.value_or("<no body>");
    }
}

// A second fetch while the server request is in flight starts no new request, but the outside
// client is asked on every call. Afterwards fetchIfNeeded asks neither source again.
TEST_F(RemoteConfigTest, FetchingTwiceStartsOneServerRequestAndTwoOutsideRequests)
{
    auto aggregate = makeAggregate();
    aggregate->fetch();
    aggregate->fetch();
    ASSERT_TRUE(waitForServer());
    EXPECT_EQ(server.requestCount("/remote_config"), 1u);
    EXPECT_EQ(env.remoteClient.fetchCount(), 2);

    // Completes every pending outside fetch; an answer from prefetched data still counts as
    // success.
    env.remoteClient.finishFetches(platform::RemoteConfigClient::FetchStatus::SuccessUsingPreFetchedData);
    EXPECT_EQ(firebase->status(), Status::Success);
    aggregate->fetchIfNeeded();
    EXPECT_EQ(env.remoteClient.fetchCount(), 2) << "a source that succeeded is not fetched again";
    EXPECT_EQ(server.requestCount("/remote_config"), 1u);
}

// Building two aggregates configures the outside client only once, with a minimum interval of 3600
// seconds.
TEST_F(RemoteConfigTest, OutsideClientIsConfiguredOnceWithAnHourOfMinimumInterval)
{
    makeAggregate();
    makeAggregate();
    EXPECT_EQ(env.analytics.configurations().size(), 1u);
    EXPECT_EQ(env.remoteClient.minimumFetchInterval(), 3600);
}

// waitForFetch(10) allows the server up to 10 seconds but the outside source at most 4. Here the
// server fails at once and the outside fetch never answers, so the wait ends at exactly 4000 ms of
// virtual time without emitting a value. A failed fetch counts as fetched once; a timed-out one
// does not.
TEST_F(RemoteConfigTest, WaitForFetchCapsTheOutsideSourceAtFourSeconds)
{
    BaseService::setApiBase("");
    service = std::make_unique<RemoteConfigService>(AccountDefaults::shared());
    auto aggregate = makeAggregate();
    aggregate->fetch(); // the server fetch fails at once without an address; the outside one hangs

    // The observer runs on the fixture's virtual scheduler, so only advanceMs moves time.
    rx::TestObserver<rx::Unit> wait(aggregate->waitForFetch(10), &env.scheduler);
    env.scheduler.advanceMs(3999);
    EXPECT_FALSE(wait.completed);
    env.scheduler.advanceMs(1);
    EXPECT_TRUE(wait.completed);
    EXPECT_EQ(wait.timesMs(), std::vector<int64_t> {});
    EXPECT_EQ(wait.endedAt, platform::seconds(4));
    EXPECT_TRUE(UiCacheDefaults::shared().isRemoteConfigFetchedOnce("server")) << "a failed fetch has finished";
    EXPECT_FALSE(UiCacheDefaults::shared().isRemoteConfigFetchedOnce("firebase")) << "timed out";

    // Once fetched, a source's wait completes at once.
    env.remoteClient.finishFetches(platform::RemoteConfigClient::FetchStatus::Error);
    // Once the outside fetch has ended, even in an error, a new wait completes as soon as it is
    // subscribed.
    rx::TestObserver<rx::Unit> again(aggregate->waitForFetch(10), &env.scheduler);
    EXPECT_TRUE(again.completed);
    EXPECT_TRUE(UiCacheDefaults::shared().isRemoteConfigFetchedOnce("firebase"));
}

// Here only the server holds the wait. The outside fetch has finished but the server was never
// asked, so the wait runs the full 10000 ms and the server is not marked as fetched once.
TEST_F(RemoteConfigTest, WaitForFetchOfTheServerLastsUpToItsOwnTimeout)
{
    auto aggregate = makeAggregate();
    firebase->fetch(); // the server is never asked
    env.remoteClient.finishFetches(platform::RemoteConfigClient::FetchStatus::SuccessFetchedFromRemote);

    rx::TestObserver<rx::Unit> wait(aggregate->waitForFetch(10), &env.scheduler);
    env.scheduler.advanceMs(9999);
    EXPECT_FALSE(wait.completed) << "the server has not fetched";
    env.scheduler.advanceMs(1);
    EXPECT_TRUE(wait.completed);
    EXPECT_FALSE(UiCacheDefaults::shared().isRemoteConfigFetchedOnce("server"));
}

TEST(RemoteConfigValues, DefaultsWithoutAnyRemoteValue)
{
    CoreFixture env;
    RemoteConfig config(std::make_shared<coretest::MapRemoteConfigStorage>(), AccountDefaults::shared());
    EXPECT_EQ(config.rateAppStrategy(), (RateAppStrategy { 15, true }));
    EXPECT_FALSE(config.isSignInWithGoogleEnabled());
    EXPECT_FALSE(config.isSignInWithAppleEnabled());
    EXPECT_TRUE(config.hasSignInOption("email"));
    EXPECT_FALSE(config.isSignInVisible());
    EXPECT_EQ(config.signInFlowMenu(), SignInFlow::SIGN_IN_FIRST);
    EXPECT_TRUE(config.isAdsEnabled());
    EXPECT_EQ(config.adsImplementation(), AdsImplementation::ADMOB);
    EXPECT_EQ(config.adsIntervalSeconds(), 60);
    EXPECT_EQ(config.adsIntervalSwipes(), 20);
    EXPECT_EQ(config.attRequest(), "lazy");
}

// Both fields are optional and kept as given, and a missing one stays nullopt. A wrongly typed
// field, a non-object or invalid JSON discards the whole value in favour of the default {15,
// true}, never a mix of the two.
TEST(RemoteConfigValues, RateStrategyIsDecodedAsItStandsOrFallsBackWhole)
{
    CoreFixture env;
    auto storage = std::make_shared<coretest::MapRemoteConfigStorage>();
    RemoteConfig config(storage, AccountDefaults::shared());
    struct Case {
        const char* json;
        RateAppStrategy expected;
    };
    const Case cases[] = {
        { R"({"ask_on_words_learned_count": 30, "ios_use_system_dialog": false})", { 30, false } },
        { R"({"ios_use_system_dialog": true})", { std::nullopt, true } },
        { R"({"ask_on_words_learned_count": 30})", { 30, std::nullopt } },
        { R"({})", { std::nullopt, std::nullopt } },
        { R"({"ask_on_words_learned_count": "30"})", { 15, true } },
        { R"({"ios_use_system_dialog": 1})", { 15, true } },
        { R"([1])", { 15, true } },
        { "not json", { 15, true } },
    };
    for (const auto& c : cases) {
        storage->values["rate_app_strategy"] = c.json;
        EXPECT_EQ(config.rateAppStrategy(), c.expected) << c.json;
    }
}

// Options are split at commas without trimming, so " google" does not match "google". An empty
// text is a stored value with no options in it, so even "email", which the default list includes,
// is absent.
TEST(RemoteConfigValues, SignInOptionsSplitAtBareCommas)
{
    CoreFixture env;
    auto storage = std::make_shared<coretest::MapRemoteConfigStorage>();
    RemoteConfig config(storage, AccountDefaults::shared());
    storage->values["ios_sign_in_options"] = "email,google,apple";
    EXPECT_TRUE(config.isSignInWithGoogleEnabled());
    EXPECT_TRUE(config.isSignInWithAppleEnabled());
    storage->values["ios_sign_in_options"] = "email, google, apple";
    EXPECT_FALSE(config.isSignInWithGoogleEnabled());
    EXPECT_FALSE(config.isSignInWithAppleEnabled());
    storage->values["ios_sign_in_options"] = "";
    EXPECT_FALSE(config.hasSignInOption("email")) << "the empty text is a value";
    storage->values["ios_sign_in_flow_menu"] = "sign_up_first";
    storage->values["ios_ads_impl"] = "yandex_ads";
    EXPECT_EQ(config.signInFlowMenu(), SignInFlow::SIGN_UP_FIRST);
    EXPECT_EQ(config.adsImplementation(), AdsImplementation::YANDEX_ADS);
}

// The interface language is tried first. When none is set, the device locale is used. The "en"
// entry is the last fallback. Non-JSON text comes back trimmed. Blank text, text that starts as an
// object but fails to parse, an object with no usable entry and an absent key all give nullopt.
TEST(RemoteConfigValues, LocalizedStringPicksTheInterfaceThenDeviceThenEnglish)
{
    CoreFixture env;
    auto storage = std::make_shared<coretest::MapRemoteConfigStorage>();
    RemoteConfig config(storage, AccountDefaults::shared());
    storage->values["t"] = R"({"rus": "по-русски", "en": "in English"})";

    // The stored language "ru" selects the "rus" entry, so the JSON keys are not the stored codes
    // themselves.
    env.preferences().setString("ui_language", "ru");
    EXPECT_EQ(config.localizedString("t"), "по-русски");
    env.preferences().setString("ui_language", "fr");
    EXPECT_EQ(config.localizedString("t"), "in English");
    env.preferences().setString("ui_language", "");
    {
        // With the interface language cleared, the device locale decides; this override lasts only
        // for the block.
        DeviceLocaleOverride russianDevice("ru-RU");
        EXPECT_EQ(config.localizedString("t"), "по-русски");
    }
    storage->values["t"] = R"({"de": "auf Deutsch"})";
    EXPECT_EQ(config.localizedString("t"), std::nullopt);
    storage->values["t"] = "  plain text \n";
    EXPECT_EQ(config.localizedString("t"), "plain text");
    storage->values["t"] = " \n ";
    EXPECT_EQ(config.localizedString("t"), std::nullopt);
    storage->values["t"] = "{broken";
    EXPECT_EQ(config.localizedString("t"), std::nullopt);
    storage->values["t"] = "{}";
    EXPECT_EQ(config.localizedString("t"), std::nullopt);
    EXPECT_EQ(config.localizedString("absent"), std::nullopt);
}
