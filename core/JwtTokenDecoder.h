#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Reads the claims of an access token (a JSON Web Token): only the payload, the second of its
// "."-separated base64url segments. Neither the signature nor the expiry is checked; the device
// only learns the account's id from it. Stateless; any thread.
class JwtTokenDecoder {
public:
    // The payload's members; an empty object when the token has no second segment, the segment
    // does not decode, or the payload is not a JSON object. Never throws, never logs.
    static nlohmann::json decode(std::string_view token);

    // One base64url segment: "-" and "_" read as "+" and "/", "=" padding added up to a multiple
    // of four, characters outside the alphabet skipped. Nothing when it cannot be base64 (a
    // length that leaves one character over always fails).
    static std::optional<std::vector<uint8_t>> base64UrlDecode(std::string_view segment);
};
