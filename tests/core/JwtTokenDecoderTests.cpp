/*
 * Tests that JwtTokenDecoder reads the claims from the second dot-separated segment as a base64url
 * JSON object. Any token it cannot read gives an empty object. The base64url decoder accepts
 * missing padding and either alphabet.
 */
#include "core/JwtTokenDecoder.h"

#include "platform/base/Base64.h"

#include <gtest/gtest.h>

namespace {

// Encodes a JSON text with the URL alphabet to form a payload segment.
std::string segment(const std::string& json) { return platform::base64::encode(json, platform::base64::Alphabet::Url); }

} // namespace

TEST(JwtTokenDecoder, ReadsTheClaimsOfThePayloadOnly)
{
    // The header is not JSON at all, which shows that only the payload is parsed.
    auto claims = JwtTokenDecoder::decode("not json at all." + segment(R"({"user_uuid":"u-1","exp":1,"nested":{"a":[1]}})") + ".sig");
    EXPECT_EQ(claims.value("user_uuid", ""), "u-1");
    EXPECT_EQ(claims["nested"]["a"][0], 1);
    // Two segments are enough; the signature is never looked at.
    EXPECT_EQ(JwtTokenDecoder::decode("h." + segment(R"({"user_uuid":"x"})")).value("user_uuid", ""), "x");
}

TEST(JwtTokenDecoder, UnreadableTokensGiveEmptyClaims)
{
    struct Case {
        const char* name;
        std::string token;
    };
    // Each token fails at a different step: too few segments, empty or malformed base64, or JSON
    // that is no object.
    const Case cases[] = {
        { "one segment", segment(R"({"user_uuid":"x"})") },
        { "empty payload", "a..c" },
        { "remainder of one", "a.eyJhY.c" },
        { "not base64", "a.%%%%.c" },
        { "array payload", "a." + segment("[1,2]") + ".c" },
        { "string payload", "a." + segment("\"text\"") + ".c" },
        { "not json", "a." + segment("{user_uuid:") + ".c" },
    };
    for (const auto& c : cases) {
        auto claims = JwtTokenDecoder::decode(c.token);
        EXPECT_TRUE(claims.is_object()) << c.name;
        EXPECT_TRUE(claims.empty()) << c.name;
    }
}

TEST(JwtTokenDecoder, Base64UrlPaddingAndAlphabet)
{
    struct Case {
        const char* name;
        std::string segment;
        std::optional<std::string> bytes;
    };
    // Padding is added up to a multiple of four: two characters get two pads and three get one,
    // while a remainder of 1 is never valid and gives nothing. -_8 and +/8 decode to the same
    // bytes, so both alphabets are accepted.
    const Case cases[] = {
        { "remainder 2 gets two pads", "YQ", "a" },
        { "remainder 3 gets one pad", "YWI", "ab" },
        { "multiple of four", "YWJj", "abc" },
        { "remainder 1 fails", "YWJjZ", std::nullopt },
        { "url alphabet", "-_8", "\xfb\xff" },
        { "standard alphabet alike", "+/8", "\xfb\xff" },
        { "padding already there", "YQ==", "a" },
    };
    for (const auto& c : cases) {
        auto decoded = JwtTokenDecoder::base64UrlDecode(c.segment);
        if (!c.bytes) {
            EXPECT_FALSE(decoded) << c.name;
            continue;
        }
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes) << c.name;
    }
}
