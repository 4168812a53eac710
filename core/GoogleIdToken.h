#pragma once

#include <optional>

// What the sign-in screens know of the Google sign-in's current ID token.
struct GoogleIdToken {
    std::optional<double> expirationDate; // Unix seconds; none when the token carries no expiry
};

// True when there is no ID token, it has no expiration date, or it expires within 300 seconds
// (or has expired); then the sign-in screens go through the Google sign-in again.
bool idTokenNeedsRefresh(const std::optional<GoogleIdToken>& idToken);
