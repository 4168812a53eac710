/*
 * Adds the bearer token only to requests whose origin matches the API base given at construction,
 * and passes every other request through unchanged. The token is read from the account defaults on
 * each call, so a changed token takes effect on the next request.
 */
#include "core/AuthRequestInterceptor.h"

#include "core/AccountDefaults.h"
#include "platform/net/Url.h"

AuthRequestInterceptor::AuthRequestInterceptor(AccountDefaults& accountDefaults, std::string apiBaseUrl)
    : m_accountDefaults(accountDefaults)
    , m_apiBaseUrl(std::move(apiBaseUrl))
{
}

platform::HttpRequest AuthRequestInterceptor::adapt(platform::HttpRequest request)
{
    // Both addresses are parsed on every call; if either fails to parse, the request goes out
    // without the header.
    auto api = platform::Url::parse(m_apiBaseUrl);
    auto target = platform::Url::parse(request.url);
    if (!api || !target || !api->isSameOrigin(*target))
        return request;
    if (auto token = m_accountDefaults.accessToken())
        request.headers.set("Authorization", "Bearer " + *token);
    return request;
}
