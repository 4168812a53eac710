#pragma once

#include "core/BaseService.h"
#include "platform/rx/Single.h"

#include <map>
#include <string>

// The server's remote configuration: GET <base>/remote_config, a reply envelope
// {"success": Bool, "error": text?, "data": {text: text}?}.
class RemoteConfigService : public BaseService {
public:
    using BaseService::BaseService;

    // The map on success. Fails with the decoding error of a malformed reply, the envelope's
    // "error" text, or "Error retrieving remote config". Disposing does not cancel the request.
    // The service must outlive the subscription (the container keeps it for the whole process).
    rx::Single<std::map<std::string, std::string>> getRemoteConfig() const;

    // The decoding step, for a reply body.
    static rx::Single<std::map<std::string, std::string>> decodeReply(const std::optional<platform::HttpData>& body);
};
