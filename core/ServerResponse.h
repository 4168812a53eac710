#pragma once

#include <optional>
#include <string>
#include <variant>

// The reply envelope of the product's server: "success" (Bool), "error" (text, optional), "data"
// (the operation's payload, optional; kept here as its JSON text for the caller to decode).
// A null counts as a missing optional key.
struct ServerResponse {
    bool success = false;
    std::optional<std::string> error;
    std::optional<std::string> dataJson;

    // The envelope, or the reason the body is not one.
    static std::variant<ServerResponse, std::string> decode(const std::string& body);
};
