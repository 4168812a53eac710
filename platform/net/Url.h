#pragma once

#include "platform/net/HttpTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The parts of an absolute http or https address. Scheme and host are in lower case.
struct Url {
    std::string scheme;
    std::string host;
    int port = 0; // the explicit port, or the scheme's default
    std::string path;
    std::string query;

    // Nothing for text that is no absolute address or whose scheme is not http or https.
    static std::optional<Url> parse(std::string_view text);

    // The host is this machine's loopback interface: "localhost", 127.0.0.0/8 or [::1].
    bool isLoopback() const;
    // An address that may carry the learner's token: https anywhere, plain http only to this
    // machine (on any other network the token would travel in the clear).
    bool isSafeForCredentials() const { return scheme == "https" || (scheme == "http" && isLoopback()); }

    // Scheme, host and port: two addresses with the same origin reach the same server.
    bool isSameOrigin(const Url& other) const
    {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

// Percent-escapes a query key or value: letters, digits and "-._~/?" stay, everything else
// (blanks, reserved delimiters, non-ASCII bytes) becomes %XX.
std::string percentEscapeQueryComponent(std::string_view text);

// "key=value" pairs joined by "&", keys in order; a list becomes repeated "key%5B%5D=item", a
// boolean 1 or 0, a number its shortest decimal text.
std::string encodeQuery(const HttpParameters& parameters);

// Appends encoded parameters to an address, after "?" or "&" as the address already needs.
std::string appendQuery(std::string url, const HttpParameters& parameters);

} // namespace platform
