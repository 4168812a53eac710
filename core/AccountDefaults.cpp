/*
 * Reads and writes the account's access token through the base preference store, and a single
 * instance is shared process-wide.
 */
#include "core/AccountDefaults.h"

#include "core/PreferenceKeys.h"

AccountDefaults& AccountDefaults::shared()
{
    // Created on first use and never destroyed.
    static AccountDefaults* instance = new AccountDefaults();
    return *instance;
}

std::optional<std::string> AccountDefaults::accessToken() const
{
    return getString(PreferenceKeys::accessToken);
}

void AccountDefaults::setAccessToken(const std::optional<std::string>& token)
{
    setString(PreferenceKeys::accessToken, token);
}

void AccountDefaults::setString(std::string_view key, const std::optional<std::string>& value)
{
    // An absent value removes the key, so accessToken then returns nothing. An empty text is
    // written and kept as a token.
    if (value)
        writeString(key, *value);
    else
        removeKey(key);
}
