/*
 * Runs HttpSession against a local FakeServer and checks both what reached the wire and how each
 * reply comes back. Requests go out without blocking the test; completions arrive only when the
 * main loop runs, so fetch pumps the loop until the reply shows up. The tests cover default and
 * interceptor headers, query and form encoding, and error kinds for status codes, dropped or
 * refused connections, timeouts, oversized bodies and non-web addresses, along with the redirect
 * rules and the server's header requirement.
 */
#include "platform/net/HttpSession.h"
#include "platform/net/RequestInterceptor.h"

#include "platform/base/RunLoop.h"
#include "tests/support/fakeserver/FakeServer.h"
#include "tests/support/fakeserver/MainLoopPump.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace platform;

namespace {

class StampInterceptor final : public RequestInterceptor {
public:
    // Applied to every outgoing request, so the header appears on the wire even though the
    // configuration never sets it.
    HttpRequest adapt(HttpRequest request) override
    {
        request.headers.set("X-Stamp", "stamped");
        return request;
    }
};

class HttpSessionTest : public ::testing::Test {
protected:
    HttpReply fetch(HttpSession& session, const std::string& path, HttpParameters parameters = {})
    {
        std::optional<HttpReply> reply;
        session.get(server.baseUrl() + path, parameters, [&](HttpReply r) { reply = std::move(r); });
        // If the loop gives up before a reply arrives, the expectation fails and an empty reply is
        // returned, so the test fails rather than hangs.
        EXPECT_TRUE(fakes::runMainLoopUntil([&] { return reply.has_value(); }));
        return reply.value_or(HttpReply {});
    }

    VirtualTime time;
    fakes::FakeServer server;
};

} // namespace

TEST_F(HttpSessionTest, SendsDefaultHeadersAndInterceptorFieldsOnTheWire)
{
    HttpConfiguration configuration;
    configuration.defaultHeaders = HttpHeaders { { "User-Agent", "lexafy_test" }, { "X-App-Flavor", "de_ru" } };
    HttpSession session(configuration, std::make_shared<StampInterceptor>());

    auto reply = fetch(session, "/remote_config", { { "ids", std::vector<std::string> { "7", "8" } }, { "on", true } });

    EXPECT_TRUE(reply.isSuccess()) << reply.error->message;
    auto seen = server.requestsTo("/remote_config");
    ASSERT_EQ(seen.size(), 1u);
    // Headers are looked up in lower case here although they were set in mixed case.
    EXPECT_EQ(seen[0].header("user-agent"), "lexafy_test");
    EXPECT_EQ(seen[0].header("x-app-flavor"), "de_ru");
    EXPECT_EQ(seen[0].header("x-stamp"), "stamped");
    // The vector parameter is sent as repeated ids[] keys with encoded brackets, and true is sent
    // as 1.
    EXPECT_EQ(seen[0].query, "ids%5B%5D=7&ids%5B%5D=8&on=1");
}

TEST_F(HttpSessionTest, CompletionRunsOnTheMainLoop)
{
    HttpSession session(HttpConfiguration {});
    std::optional<bool> onMain;
    session.get(server.baseUrl() + "/remote_config", {}, [&](HttpReply) { onMain = mainLoop().isCurrent(); });
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return onMain.has_value(); }));
    EXPECT_TRUE(*onMain);
}

TEST_F(HttpSessionTest, ErrorStatusKeepsTheBodyAndReportsTheStatus)
{
    HttpSession session(HttpConfiguration {});
    auto reply = fetch(session, "/not_found");
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->kind, HttpError::Kind::Status);
    ASSERT_TRUE(reply.response);
    EXPECT_EQ(reply.response->statusCode, 404);
    // A 404 is an error of kind Status, yet the response and its HTML body are kept.
    EXPECT_EQ(reply.response->mimeType(), "text/html");
    EXPECT_NE(reply.bodyText().find("Not Found"), std::string::npos);
}

TEST_F(HttpSessionTest, DroppedConnectionIsATransportErrorWithoutBody)
{
    HttpSession session(HttpConfiguration {});
    auto reply = fetch(session, "/drop");
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->kind, HttpError::Kind::Transport);
    EXPECT_FALSE(reply.error->message.empty());
    EXPECT_FALSE(reply.body);
}

TEST_F(HttpSessionTest, SlowReplyEndsWithTimeout)
{
    server.setSlowDelay(std::chrono::seconds(30));
    HttpConfiguration configuration;
    // The 200 ms limit runs out long before the server's 30 s delay, giving a Timeout with no
    // body.
    configuration.totalTimeout = milliseconds(200);
    HttpSession session(configuration);
    auto reply = fetch(session, "/slow");
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->kind, HttpError::Kind::Timeout);
    EXPECT_FALSE(reply.body);
}

TEST_F(HttpSessionTest, BodyOverTheLimitFails)
{
    server.setLargeBodyBytes(64 * 1024);
    HttpConfiguration configuration;
    // A 64 KiB body against a 16 KiB limit fails as TooLarge; a limit equal to the body size
    // succeeds, so the limit is inclusive.
    configuration.maxBodyBytes = 16 * 1024;
    HttpSession session(configuration);
    auto reply = fetch(session, "/large");
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->kind, HttpError::Kind::TooLarge);
    EXPECT_FALSE(reply.body);

    configuration.maxBodyBytes = 64 * 1024;
    HttpSession roomy(configuration);
    auto whole = fetch(roomy, "/large");
    EXPECT_TRUE(whole.isSuccess());
    ASSERT_TRUE(whole.body);
    EXPECT_EQ(whole.body->size(), 64u * 1024u);
}

TEST_F(HttpSessionTest, NonHttpAddressesFailThroughTheLoopWithoutARequest)
{
    HttpSession session(HttpConfiguration {});
    // Empty, relative, ftp and file addresses all fail as InvalidUrl, delivered on the next runDue
    // rather than inside get, and none reaches the server.
    for (std::string url : { "", "/remote_config", "ftp://127.0.0.1/x", "file:///etc/hostname" }) {
        std::optional<HttpReply> reply;
        session.get(url, {}, [&](HttpReply r) { reply = std::move(r); });
        EXPECT_FALSE(reply) << "completion must not run inside get";
        mainLoop().runDue();
        ASSERT_TRUE(reply) << url;
        ASSERT_TRUE(reply->error);
        EXPECT_EQ(reply->error->kind, HttpError::Kind::InvalidUrl) << url;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpSessionTest, PostsParametersAsAForm)
{
    server.on("POST", "/account/sign_in", [](const fakes::ReceivedRequest&) {
        return fakes::FakeResponse { 200, "application/json", R"({"success":true})", {} };
    });
    HttpSession session(HttpConfiguration {});
    std::optional<HttpReply> reply;
    session.postForm(server.baseUrl() + "/account/sign_in", { { "email", std::string("a+b@c.de") }, { "password", std::string("p w") } },
        [&](HttpReply r) { reply = std::move(r); });
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->isSuccess());
    auto seen = server.requestsTo("/account/sign_in");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // Form encoding turns + into %2B, @ into %40 and a space into %20.
    EXPECT_EQ(seen[0].body, "email=a%2Bb%40c.de&password=p%20w");
    // rfind from position 0 is a prefix test, so parameters after the content type, such as a
    // charset, are allowed.
    EXPECT_EQ(seen[0].header("content-type").value_or("").rfind("application/x-www-form-urlencoded", 0), 0u);
}

TEST_F(HttpSessionTest, ConnectionRefusedIsATransportError)
{
    int closedPort;
    {
        fakes::FakeServer gone;
        // The server is destroyed at the end of the block, leaving a port that nothing listens on,
        // and the connection attempt fails as Transport.
        closedPort = gone.port();
    }
    HttpSession session(HttpConfiguration {});
    std::optional<HttpReply> reply;
    session.get("http://127.0.0.1:" + std::to_string(closedPort) + "/x", {}, [&](HttpReply r) { reply = std::move(r); });
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return reply.has_value(); }));
    ASSERT_TRUE(reply->error);
    EXPECT_EQ(reply->error->kind, HttpError::Kind::Transport);
}

TEST_F(HttpSessionTest, RedirectsAreFollowedOnlyToWebAddresses)
{
    server.on("GET", "/to_config", [&](const fakes::ReceivedRequest&) {
        return fakes::FakeResponse { 302, "text/plain", "", { { "Location", server.baseUrl() + "/remote_config" } } };
    });
    server.on("GET", "/to_file", [](const fakes::ReceivedRequest&) {
        return fakes::FakeResponse { 302, "text/plain", "", { { "Location", "file:///etc/hostname" } } };
    });
    HttpSession session(HttpConfiguration {});
    auto followed = fetch(session, "/to_config");
    EXPECT_TRUE(followed.isSuccess());
    EXPECT_EQ(followed.response->statusCode, 200);
    EXPECT_EQ(server.requestCount("/remote_config"), 1u);

    auto refused = fetch(session, "/to_file");
    ASSERT_TRUE(refused.error);
    // A redirect to a file address is not followed; the reply is an error with no body.
    EXPECT_FALSE(refused.body);
}

TEST_F(HttpSessionTest, ServerRefusesRequestsWithoutTheRequiredHeaders)
{
    server.requireHeaders({ { "x-app-flavor", "de_ru" } });
    HttpSession bare(HttpConfiguration {});
    auto refused = fetch(bare, "/remote_config");
    ASSERT_TRUE(refused.error);
    // Without the header the server answers 400 with a message naming the missing header; the
    // session that sends it by default succeeds.
    EXPECT_EQ(refused.response->statusCode, 400);
    EXPECT_EQ(refused.bodyText(), "missing or wrong header: x-app-flavor");

    HttpConfiguration configuration;
    configuration.defaultHeaders.set("X-App-Flavor", "de_ru");
    HttpSession identified(configuration);
    EXPECT_TRUE(fetch(identified, "/remote_config").isSuccess());
}
