#pragma once

#include "platform/net/RequestInterceptor.h"

#include <string>

class AccountDefaults;

// Puts the learner's access token on requests to the product's API: "Authorization: Bearer <token>"
// whenever a token is stored (the empty text included), read anew for each request. Requests to
// any other server (pictures, audio of other hosts) never carry it. Never logs the token. No retry.
// Thread-safe.
class AuthRequestInterceptor final : public platform::RequestInterceptor {
public:
    // `apiBaseUrl` names the only origin (scheme, host, port) that receives the token; an empty or
    // invalid address lets no request carry it.
    AuthRequestInterceptor(AccountDefaults& accountDefaults, std::string apiBaseUrl);

    platform::HttpRequest adapt(platform::HttpRequest request) override;

private:
    AccountDefaults& m_accountDefaults;
    std::string m_apiBaseUrl;
};
