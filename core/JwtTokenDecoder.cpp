/*
 * Turns a token's payload segment into JSON claims: base64UrlDecode maps the URL alphabet onto the
 * standard one and pads it, and decode cuts out the segment after the first dot and parses it
 * without exceptions.
 */
#include "core/JwtTokenDecoder.h"

#include "platform/base/Base64.h"

namespace {

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::optional<std::vector<uint8_t>> JwtTokenDecoder::base64UrlDecode(std::string_view segment)
{
    std::string text(segment);
    for (char& c : text) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    // A segment one character past a multiple of four can never be base64, whatever it holds.
    if (text.size() % 4 == 1)
        return std::nullopt;
    // Skipping characters outside the alphabet also drops any "=" padding the segment carried,
    // which the loop below adds back; the length is checked again because skipping can leave one
    // character over.
    std::string filtered;
    filtered.reserve(text.size());
    for (char c : text)
        if (isBase64Character(c))
            filtered.push_back(c);
    if (filtered.size() % 4 == 1)
        return std::nullopt;
    while (filtered.size() % 4 != 0)
        filtered.push_back('=');
    return platform::base64::decode(filtered, platform::base64::Alphabet::Standard);
}

nlohmann::json JwtTokenDecoder::decode(std::string_view token)
{
    auto empty = nlohmann::json::object();
    auto first = token.find('.');
    if (first == std::string_view::npos)
        return empty;
    auto rest = token.substr(first + 1);
    // With no second dot the payload runs to the end of the token: "a.b" gives "b".
    auto payload = rest.substr(0, rest.find('.'));
    auto bytes = base64UrlDecode(payload);
    if (!bytes)
        return empty;
    auto claims = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (claims.is_discarded() || !claims.is_object())
        return empty;
    return claims;
}
