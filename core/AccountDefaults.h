#pragma once

#include "core/BaseDefaults.h"

// The account's preference wrapper: the access token (kept in the secrets store), the user's
// e-mail and id. One shared instance; thread-safe.
class AccountDefaults : public BaseDefaults {
public:
    static AccountDefaults& shared();

    // The stored token; nothing when signed out. The empty text is a stored token.
    std::optional<std::string> accessToken() const;
    void setAccessToken(const std::optional<std::string>& token);

    // Writes for the account repository.
    void setString(std::string_view key, const std::optional<std::string>& value);
};
