/*
 * Tests the shared HTTP base service against a local fake server: the identifying headers it adds,
 * where the bearer token may go, and how blocking getSync behaves on success, transport failure
 * and the main thread. It also covers how the API base address is chosen and checked. Requests are
 * asynchronous, so each test pumps the main loop until its reply arrives. The API base is
 * process-wide state, which the test class points at the fake server and CoreFixture clears on
 * destruction.
 */
#include "core/BaseService.h"

#include "core/AccountDefaults.h"
#include "core/Environment.h"
#include "core/PlainError.h"
#include "core/RemoteConfigService.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Calendar.h"
#include "platform/net/HttpSession.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/fakeserver/FakeServer.h"
#include "tests/support/fakeserver/MainLoopPump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <variant>

using coretest::CoreFixture;

namespace {

// Runs getSync on a background thread while the main loop delivers its reply.
std::variant<platform::Bytes, std::string> getSyncInBackground(BaseService& service, const std::string& url)
{
    // Holds either the reply body or the text of the PlainError that getSync threw.
    std::variant<platform::Bytes, std::string> result;
    std::atomic<bool> done { false };
    std::thread worker([&] {
        try {
            result = service.getSync(url);
        } catch (const PlainError& e) {
            result = e.message();
        }
        done = true;
        // Without this posted no-op the pump might stay asleep and not notice that done turned
        // true.
        platform::mainLoop().post([] {}); // wakes the pump below
    });
    // getSync blocks its worker until the main loop delivers the reply, so the main thread must
    // keep pumping here.
    EXPECT_TRUE(fakes::runMainLoopUntil([&] { return done.load(); }));
    worker.join();
    return result;
}

class BaseServiceTest : public ::testing::Test {
protected:
    // Runs after env and server are constructed, so the server's address is known. Every
    // BaseService made in a test then targets the fake server's /api path.
    BaseServiceTest() { BaseService::setApiBase(server.baseUrl() + "/api"); }

    // GET through the service's session; returns what the server saw.
    fakes::ReceivedRequest roundTrip(BaseService& service, const std::string& url)
    {
        std::optional<platform::HttpReply> reply;
        service.session().get(url, {}, [&](platform::HttpReply r) { reply = std::move(r); });
        EXPECT_TRUE(fakes::runMainLoopUntil([&] { return reply.has_value(); }));
        auto seen = server.requests();
        // Returns an empty request when the server saw nothing, so header checks fail instead of
        // reading from an empty list.
        return seen.empty() ? fakes::ReceivedRequest {} : seen.back();
    }

    CoreFixture env;
    fakes::FakeServer server;
};

} // namespace

TEST_F(BaseServiceTest, IdentifyingHeadersGoOutWithEveryRequest)
{
    // Moscow is three hours east of UTC, so the offset header carries 3 × 3600 = 10800 seconds.
    platform::TimeZoneOverride moscow("Europe/Moscow");
    DeviceLocaleOverride germany("de-DE");
    BaseService service(AccountDefaults::shared());
    auto seen = roundTrip(service, service.baseUrl() + "/remote_config");

    EXPECT_EQ(seen.header("user-agent"), "lexafy_ios");
    EXPECT_EQ(seen.header("x-app-version"), "3.4.5");
    EXPECT_EQ(seen.header("x-app-flavor"), "de_ru");
    EXPECT_EQ(seen.header("x-app-store"), "app_store");
    EXPECT_EQ(seen.header("x-country-code"), "DE");
    // The device language de goes out as the three-letter code deu from the fixture's language
    // map.
    EXPECT_EQ(seen.header("x-language-code"), "deu");
    EXPECT_EQ(seen.header("x-timezone-offset"), "10800");
    const std::string installTs = seen.header("x-app-install-ts").value_or("");
    // Whole seconds give ten digits for present-day times, where milliseconds would give thirteen.
    EXPECT_EQ(installTs, std::to_string(static_cast<int64_t>(std::trunc(Environment::installDate())))) << "whole seconds, not milliseconds";
    EXPECT_EQ(installTs.size(), 10u);
}

TEST(BaseServiceHeaders, TimeZoneWestIsNegativeAndARegionlessLocaleSendsNoCountry)
{
    CoreFixture env;
    platform::TimeZoneOverride newYork("America/New_York");
    DeviceLocaleOverride french("fr");
    // defaultHeaders can be read without sending a request. It is looked up by mixed-case names,
    // while the server's records are looked up in lower case.
    auto headers = BaseService::defaultHeaders();
    // New York lies west of UTC, so the offset is negative: -5 × 3600 = -18000.
    EXPECT_EQ(headers.value("X-Timezone-Offset"), "-18000");
    EXPECT_EQ(headers.value("X-Country-Code"), "");
    EXPECT_EQ(headers.value("X-Language-Code"), "fra");
    // pt has no entry in the fixture's language map, so the language code goes out empty.
    DeviceLocaleOverride unmapped("pt-BR");
    EXPECT_EQ(BaseService::defaultHeaders().value("X-Language-Code"), "");
}

TEST_F(BaseServiceTest, BearerTokenFollowsTheStoredTokenForEveryRequest)
{
    BaseService service(AccountDefaults::shared());
    const std::string url = service.baseUrl() + "/remote_config";

    // The token is read at each request, so later changes take effect on the same service.
    EXPECT_FALSE(roundTrip(service, url).header("authorization")) << "no token stored";
    AccountDefaults::shared().setAccessToken("secret-token");
    EXPECT_EQ(roundTrip(service, url).header("authorization"), "Bearer secret-token");
    AccountDefaults::shared().setAccessToken("");
    platform::HttpRequest request;
    request.url = url;
    // prepare shows the header as the session builds it, before the receiving side trims it.
    EXPECT_EQ(service.session().prepare(request).headers.value("Authorization"), "Bearer ") << "the empty text is a token";
    // The receiving side drops the trailing blank of a field value.
    EXPECT_EQ(roundTrip(service, url).header("authorization"), "Bearer");
    // An absent token, unlike an empty one, removes the header entirely.
    AccountDefaults::shared().setAccessToken(std::nullopt);
    EXPECT_FALSE(roundTrip(service, url).header("authorization")) << "signed out";
}

TEST_F(BaseServiceTest, BearerTokenNeverGoesToOtherHosts)
{
    fakes::FakeServer pictureHost;
    AccountDefaults::shared().setAccessToken("secret-token");
    BaseService service(AccountDefaults::shared());

    std::optional<platform::HttpReply> reply;
    // A request to a host other than the API base's gets the shared headers but no Authorization.
    service.session().get(pictureHost.baseUrl() + "/p/1.jpg", {}, [&](platform::HttpReply r) { reply = std::move(r); });
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return reply.has_value(); }));
    auto seen = pictureHost.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].header("authorization"));
    EXPECT_EQ(seen[0].header("user-agent"), "lexafy_ios") << "the other headers still go";
}

TEST_F(BaseServiceTest, BearerTokenDoesNotFollowARedirectToAnotherHost)
{
    fakes::FakeServer pictureHost;
    server.on("GET", "/api/picture", [&](const fakes::ReceivedRequest&) {
        // The API endpoint answers with a redirect to a different host, which the session follows
        // with a second request.
        return fakes::FakeResponse { 302, "text/plain", "", { { "Location", pictureHost.baseUrl() + "/p/1.jpg" } } };
    });
    AccountDefaults::shared().setAccessToken("secret-token");
    BaseService service(AccountDefaults::shared());
    auto seen = roundTrip(service, service.baseUrl() + "/picture");
    // The first hop, to the API host, still carries the token.
    EXPECT_EQ(seen.header("authorization"), "Bearer secret-token");
    auto moved = pictureHost.requests();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_FALSE(moved[0].header("authorization"));
}

TEST_F(BaseServiceTest, GetSyncReturnsTheBodyOfAnErrorPage)
{
    BaseService service(AccountDefaults::shared());
    // A 404 is an HTTP reply, not a transport failure, so getSync hands back its body instead of
    // throwing.
    auto result = getSyncInBackground(service, server.baseUrl() + "/not_found");
    ASSERT_TRUE(std::holds_alternative<platform::Bytes>(result)) << std::get<std::string>(result);
    const auto& bytes = std::get<platform::Bytes>(result);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<h1>Not Found</h1>"), std::string::npos);
}

TEST_F(BaseServiceTest, GetSyncThrowsTheTransportErrorOfADroppedConnectionOrATimeout)
{
    // The service takes the short timeouts at construction. The reset right after leaves it with
    // them, while later services get the defaults.
    BaseService::setTimeouts({ 2, 0.2 });
    // A 30-second delay on /slow lies well beyond either timeout, so that request must time out.
    server.setSlowDelay(std::chrono::seconds(30));
    BaseService service(AccountDefaults::shared());
    BaseService::setTimeouts({});

    auto dropped = getSyncInBackground(service, server.baseUrl() + "/drop");
    ASSERT_TRUE(std::holds_alternative<std::string>(dropped));
    // The text for a dropped connection is not fixed; it only has to be non-empty.
    EXPECT_FALSE(std::get<std::string>(dropped).empty());

    auto slow = getSyncInBackground(service, server.baseUrl() + "/slow");
    ASSERT_TRUE(std::holds_alternative<std::string>(slow));
    EXPECT_EQ(std::get<std::string>(slow), "The request timed out.");
}

TEST_F(BaseServiceTest, GetSyncOnTheMainThreadFailsInsteadOfWaitingForever)
{
    BaseService service(AccountDefaults::shared());
    // On the main thread getSync would wait for a reply only the main loop can deliver, so it
    // throws and nothing reaches the server.
    EXPECT_THROW(service.getSync(server.baseUrl() + "/not_found"), PlainError);
    EXPECT_TRUE(server.requests().empty());
}

TEST(BaseServiceWithoutApiBase, RequestsFailWithTheirOwnTextsAndNothingHangs)
{
    CoreFixture env;
    // With no API base the service's base URL is empty, and its requests carry only their paths.
    BaseService::setApiBase("");
    RemoteConfigService service(AccountDefaults::shared());
    EXPECT_EQ(service.baseUrl(), "");

    std::optional<std::string> error;
    auto subscription = service.getRemoteConfig().subscribe([](const auto&) {}, [&](const rx::Error& e) { error = e.message(); });
    // The remote config request fails with that service's own error text.
    env.scheduler.runUntilIdle();
    EXPECT_EQ(error, "Error retrieving remote config");

    auto result = getSyncInBackground(service, service.baseUrl() + "/word/picture");
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    // A path-only URL such as /word/picture has no scheme, which the transport rejects as
    // unsupported.
    EXPECT_EQ(std::get<std::string>(result), "unsupported URL");
}

TEST(BaseServiceApiBase, FlagWinsOverTheEnvironmentAndOnlyHttpAddressesCount)
{
    CoreFixture env;
    ::setenv("LEXAFY_API_BASE", "https://env.example/api/", 1);
    // With no flag, the environment variable supplies the base and its trailing slash is dropped.
    const char* none[] = { "lexafy" };
    BaseService::configureApiBase(1, none);
    EXPECT_EQ(BaseService::apiBase(), "https://env.example/api");
    const char* flag[] = { "lexafy", "--api-base", "https://flag.example/api" };
    BaseService::configureApiBase(3, flag);
    EXPECT_EQ(BaseService::apiBase(), "https://flag.example/api");
    // The flag may also be joined to its value with an equals sign. Plain http is accepted here
    // because the address is loopback.
    const char* joined[] = { "lexafy", "--api-base=http://127.0.0.1:8080/api" };
    BaseService::configureApiBase(2, joined);
    EXPECT_EQ(BaseService::apiBase(), "http://127.0.0.1:8080/api");
    // A non-http scheme is refused and leaves the API base empty.
    BaseService::setApiBase("file:///etc/api");
    EXPECT_EQ(BaseService::apiBase(), "");
    // The token would cross the network in the clear.
    platform::LogCapture log;
    // Plain http to a non-loopback host is refused, and the refusal is logged.
    BaseService::setApiBase("http://lexafy.example/api");
    EXPECT_EQ(BaseService::apiBase(), "");
    EXPECT_TRUE(log.contains("refused"));
    ::unsetenv("LEXAFY_API_BASE");
}

TEST(BaseServiceLanguageCode, ChosenInterfaceLanguageElseTheDevice)
{
    CoreFixture env;
    BaseService service(AccountDefaults::shared());
    struct Case {
        std::optional<std::string> uiLanguage;
        const char* device;
        const char* expected;
    };
    // Region and script subtags are dropped, as in zh-Hans to zh and es-419 to es. An empty,
    // absent or unrecognised interface language falls back to the device language.
    const Case cases[] = {
        { "uk", "en-US", "uk" }, { "zh-Hans", "en-US", "zh" }, { "es-419", "de-DE", "es" }, { "", "tr-TR", "tr" },
        { std::nullopt, "ru-RU", "ru" }, { "klingon", "tr-TR", "tr" },
    };
    for (const auto& c : cases) {
        // An absent choice is made by removing the key, which differs from storing an empty
        // string.
        if (c.uiLanguage)
            env.preferences().setString("ui_language", *c.uiLanguage);
        else
            env.preferences().remove("ui_language");
        DeviceLocaleOverride device(c.device);
        EXPECT_EQ(service.languageCode(), c.expected) << c.uiLanguage.value_or("<absent>") << " on " << c.device;
    }
}
