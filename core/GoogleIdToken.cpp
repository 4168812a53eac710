/*
 * Compares the token's expiry, less a 300-second margin, with the platform clock's current time.
 */
#include "core/GoogleIdToken.h"

#include "platform/base/Clock.h"

bool idTokenNeedsRefresh(const std::optional<GoogleIdToken>& idToken)
{
    if (!idToken || !idToken->expirationDate)
        return true;
    return platform::currentClock().now() >= *idToken->expirationDate - 300;
}
