/*
 * Tests for the query encoder, query appender, URL parser and reply validator of the platform
 * network layer, mostly driven by tables of cases whose name is printed when a row fails. Encoding
 * must sort keys, render booleans, integers, fractions and lists, and percent-escape reserved and
 * non-ASCII bytes. Parsing must lowercase scheme and host and fill in a default port. Origin and
 * loopback checks must compare whole components rather than prefixes, and validation must turn
 * status and Content-Type mismatches into typed errors.
 */
#include "platform/net/Url.h"
#include "platform/net/HttpSession.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(QueryEncoding, EncodesParametersInKeyOrder)
{
    struct Case {
        const char* name;
        HttpParameters parameters;
        std::string expected;
    };
    // Keys come out sorted whatever the insertion order, so "b" then "a" yields "a=1&b=2".
    // Booleans become 1 and 0, and a whole double keeps ".0". A list repeats its key with an
    // escaped "[]" per element and sends nothing when empty. Space, &, =, + and # are escaped,
    // while / and ? stay literal.
    const Case cases[] = {
        { "empty", {}, "" },
        { "keys sorted", { { "b", std::string("2") }, { "a", std::string("1") } }, "a=1&b=2" },
        { "booleans as digits", { { "on", true }, { "off", false } }, "off=0&on=1" },
        { "integers", { { "n", std::int64_t { -42 } } }, "n=-42" },
        { "numbers keep a fraction", { { "x", 2.0 }, { "y", 0.25 } }, "x=2.0&y=0.25" },
        { "list as repeated bracket keys", { { "ids", std::vector<std::string> { "1", "2" } } }, "ids%5B%5D=1&ids%5B%5D=2" },
        { "empty list sends nothing", { { "ids", std::vector<std::string> {} } }, "" },
        { "reserved characters escaped", { { "q", std::string("a b&c=d+e#f") } }, "q=a%20b%26c%3Dd%2Be%23f" },
        { "slash and question mark stay", { { "p", std::string("a/b?c") } }, "p=a/b?c" },
        { "unreserved marks stay", { { "p", std::string("a-b.c_d~e") } }, "p=a-b.c_d~e" },
        { "non-ASCII as UTF-8 bytes", { { "w", std::string("Bär") } }, "w=B%C3%A4r" },
    };
    // The case name is streamed into the failure message so the failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(encodeQuery(c.parameters), c.expected) << c.name;
}

TEST(QueryEncoding, AppendsToAnAddressWithOrWithoutAQuery)
{
    const HttpParameters p { { "a", std::string("1") } };
    EXPECT_EQ(appendQuery("http://h/x", p), "http://h/x?a=1");
    // An address that already has a query gets the new pairs after a "&" rather than a second "?".
    EXPECT_EQ(appendQuery("http://h/x?b=2", p), "http://h/x?b=2&a=1");
    // A fragment must stay last, so the query is inserted before "#".
    EXPECT_EQ(appendQuery("http://h/x#frag", p), "http://h/x?a=1#frag");
    // Empty parameters leave the address unchanged, with no trailing "?".
    EXPECT_EQ(appendQuery("http://h/x", {}), "http://h/x");
}

TEST(Url, AcceptsOnlyAbsoluteHttpAddresses)
{
    // Scheme and host are expected in lowercase after parsing, and https without a written port
    // gets 443. The path and query are split at "?", which itself is dropped.
    auto url = Url::parse("HTTPS://Example.COM/api/remote_config?x=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "example.com");
    EXPECT_EQ(url->port, 443);
    EXPECT_EQ(url->path, "/api/remote_config");
    EXPECT_EQ(url->query, "x=1");

    // Each of these must fail: empty input, a bare path, non-http schemes, a missing scheme, and a
    // scheme with no host.
    for (const char* bad : { "", "/remote_config", "ftp://example.com/a", "file:///etc/passwd", "example.com/a", "http://" })
        EXPECT_FALSE(Url::parse(bad)) << bad;
}

TEST(Url, SameOriginComparesSchemeHostAndPort)
{
    auto api = *Url::parse("https://lexafy.example/api");
    // Origin equality ignores host case and treats an explicit ":443" on https as equal to the
    // implicit port.
    EXPECT_TRUE(api.isSameOrigin(*Url::parse("https://LEXAFY.example:443/api/word")));
    // A different scheme, a subdomain or a different port each breaks same origin.
    EXPECT_FALSE(api.isSameOrigin(*Url::parse("http://lexafy.example/api")));
    EXPECT_FALSE(api.isSameOrigin(*Url::parse("https://cdn.lexafy.example/p.jpg")));
    EXPECT_FALSE(api.isSameOrigin(*Url::parse("https://lexafy.example:8443/api")));
}

TEST(Url, OnlyHttpsOrLoopbackHttpMayCarryCredentials)
{
    struct Case {
        const char* url;
        bool loopback;
        bool safe;
    };
    const Case cases[] = {
        { "https://lexafy.example/api", false, true },
        { "http://lexafy.example/api", false, false },
        { "http://127.0.0.1:8080/api", true, true },
        { "http://127.10.0.3/api", true, true },
        { "http://localhost:9000/api", true, true },
        { "http://[::1]:9000/api", true, true },
        { "http://128.0.0.1/api", false, false },
        { "http://127.0.0.1.evil.example/api", false, false },
        { "http://127.example/api", false, false },
        { "http://10.0.0.2/api", false, false },
        { "http://localhost.evil.example/api", false, false },
    };
    for (const auto& c : cases) {
        auto url = Url::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(url->isLoopback(), c.loopback) << c.url;
        EXPECT_EQ(url->isSafeForCredentials(), c.safe) << c.url;
    }
}

TEST(ReplyValidation, StatusRangeAndContentTypeAgainstAccept)
{
    struct Case {
        const char* name;
        int status;
        const char* accept; // nullptr: no Accept field
        const char* contentType;
        const char* body;
        std::optional<HttpError::Kind> expected;
    };
    const Case cases[] = {
        { "200 anything", 200, nullptr, "text/html", "x", std::nullopt },
        { "299 is fine", 299, nullptr, "text/html", "x", std::nullopt },
        { "199 fails", 199, nullptr, "text/html", "x", HttpError::Kind::Status },
        { "300 fails", 300, nullptr, "text/html", "x", HttpError::Kind::Status },
        { "404 fails", 404, nullptr, "text/html", "x", HttpError::Kind::Status },
        { "json accepted", 200, "application/json", "application/json; charset=utf-8", "{}", std::nullopt },
        { "html refused for json", 200, "application/json", "text/html", "<p>", HttpError::Kind::ContentType },
        { "subtype wildcard", 200, "image/*", "image/png", "p", std::nullopt },
        { "empty body needs no type", 200, "application/json", nullptr, "", std::nullopt },
        { "missing type with wildcard", 200, "*/*", nullptr, "x", std::nullopt },
        { "missing type refused", 200, "application/json", nullptr, "x", HttpError::Kind::ContentType },
    };
    for (const auto& c : cases) {
        HttpRequest request;
        if (c.accept)
            request.headers.set("Accept", c.accept);
        HttpResponse response;
        response.statusCode = c.status;
        if (c.contentType)
            response.headers.set("Content-Type", c.contentType);
        const std::string body = c.body;
        auto error = validateReply(request, response, HttpData(body.begin(), body.end()));
        // A missing error becomes nullopt and a present one becomes its kind, so both outcomes
        // compare against the expected optional in one check.
        EXPECT_EQ(error ? std::optional(error->kind) : std::nullopt, c.expected) << c.name;
    }
}

TEST(HttpHeaders, NamesIgnoreCaseAndSetReplaces)
{
    HttpHeaders headers { { "User-Agent", "a" }, { "X-One", "1" } };
    // set finds the existing field whatever its casing and replaces the value, so the count stays
    // at 2.
    headers.set("user-agent", "b");
    EXPECT_EQ(headers.value("USER-AGENT"), "b");
    EXPECT_EQ(headers.fields().size(), 2u);
    // merge follows the same rule: "x-one" overwrites "X-One" and only "X-Two" is new, giving 3
    // fields.
    headers.merge(HttpHeaders { { "x-one", "2" }, { "X-Two", "3" } });
    EXPECT_EQ(headers.value("X-One"), "2");
    EXPECT_EQ(headers.fields().size(), 3u);
    // remove also matches the name without regard to case.
    headers.remove("x-two");
    EXPECT_FALSE(headers.contains("X-Two"));
}
