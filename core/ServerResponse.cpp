/*
 * Turns a reply body into a ServerResponse, or into a short English reason when the body is not
 * the expected envelope. The checks run in order, so the first failure is the reason returned.
 */
#include "core/ServerResponse.h"

#include <nlohmann/json.hpp>

std::variant<ServerResponse, std::string> ServerResponse::decode(const std::string& body)
{
    // Parsing with exceptions turned off returns a discarded value for malformed text instead of
    // throwing.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded())
        return std::string("The server reply is not valid JSON.");
    if (!json.is_object())
        return std::string("The server reply is not a JSON object.");
    ServerResponse response;
    auto success = json.find("success");
    if (success == json.end() || !success->is_boolean())
        return std::string("The server reply has no boolean \"success\".");
    response.success = success->get<bool>();
    // An "error" or "data" key holding null is treated as absent, so it leaves the optional empty.
    if (auto error = json.find("error"); error != json.end() && !error->is_null()) {
        if (!error->is_string())
            return std::string("The server reply's \"error\" is not a text.");
        response.error = error->get<std::string>();
    }
    // The payload is serialised again with dump, so dataJson holds compact JSON text and not the
    // body's own spacing.
    if (auto data = json.find("data"); data != json.end() && !data->is_null())
        response.dataJson = data->dump();
    return response;
}
