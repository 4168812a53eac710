/*
 * Fetches the remote configuration over HTTP and decodes the reply envelope into a map of texts.
 * getRemoteConfig sends the GET when subscribed and hands the reply body to decodeReply. Whatever
 * single result or error that produces is forwarded to the subscriber.
 */
#include "core/RemoteConfigService.h"

#include "core/ServerResponse.h"
#include "platform/net/HttpSession.h"

#include <nlohmann/json.hpp>

using Config = std::map<std::string, std::string>;

namespace {
constexpr const char* kFailure = "Error retrieving remote config";
}

rx::Single<Config> RemoteConfigService::decodeReply(const std::optional<platform::HttpData>& body)
{
    // A reply without any body gives the generic failure text.
    if (!body)
        return rx::Single<Config>::error(rx::Error(kFailure));
    auto decoded = ServerResponse::decode(std::string(body->begin(), body->end()));
    // ServerResponse::decode returns either a reason text for a malformed envelope or the decoded
    // envelope.
    if (auto* reason = std::get_if<std::string>(&decoded))
        return rx::Single<Config>::error(rx::Error(*reason));
    const auto& envelope = std::get<ServerResponse>(decoded);
    std::optional<Config> data;
    if (envelope.dataJson) {
        auto json = nlohmann::json::parse(*envelope.dataJson, nullptr, false);
        // Data that does not parse, or is not an object, fails the whole reply. A non-text value
        // such as {"a": 5} fails in the loop below, naming key "a", instead of being dropped.
        if (!json.is_object())
            return rx::Single<Config>::error(rx::Error("The server reply's \"data\" is not an object of texts."));
        Config config;
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string())
                return rx::Single<Config>::error(rx::Error("The server reply's \"data\" holds a value that is not a text: \"" + key + "\"."));
            config[key] = value.get<std::string>();
        }
        data = std::move(config);
    }
    // Success needs both the flag and a data object. Success without data, or any failure, ends in
    // the envelope's error text or the generic one.
    if (envelope.success && data)
        return rx::Single<Config>::just(std::move(*data));
    return rx::Single<Config>::error(rx::Error(envelope.error.value_or(kFailure)));
}

rx::Single<Config> RemoteConfigService::getRemoteConfig() const
{
    const std::string url = baseUrl() + "/remote_config";
    platform::HttpSession* session = &this->session();
    // The GET is sent from the create body, that is when the Single is subscribed, not when
    // getRemoteConfig is called.
    return rx::Single<Config>::create([url, session](rx::SingleEmitter<Config> emitter) {
        session->get(url, {}, [emitter](platform::HttpReply reply) {
            // decodeReply answers at once: the subscription has ended when subscribe returns.
            [[maybe_unused]] rx::Disposable decoded = decodeReply(reply.body).subscribe([emitter](const Config& config) { emitter.onSuccess(config); },
                [emitter](const rx::Error& error) { emitter.onError(error); });
        });
    });
}
