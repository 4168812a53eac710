#pragma once

#include "platform/net/HttpTypes.h"

namespace platform {

// Adapts every request of a session before it is sent (adds a token, for example). Called on the
// thread that starts the request; implementations must be thread-safe. There is no retry step.
class RequestInterceptor {
public:
    virtual ~RequestInterceptor() = default;
    virtual HttpRequest adapt(HttpRequest request) = 0;
};

} // namespace platform
