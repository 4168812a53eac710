#pragma once

#include <string_view>

// Preference-store keys used by this layer.
namespace PreferenceKeys {
inline constexpr std::string_view uiLanguage = "ui_language";
inline constexpr std::string_view accessToken = "access_token";
inline constexpr std::string_view userEmail = "user_email";
inline constexpr std::string_view userUuid = "user_uuid";
inline constexpr std::string_view appleIdCredentialEmail = "apple_id_credential_email";
inline constexpr std::string_view isRated = "is_rated";
inline constexpr std::string_view lastRateAlert = "last_rate_alert";
inline constexpr std::string_view serverRemoteConfig = "server_remote_config";
inline constexpr std::string_view lastServerRemoteConfigFetchTimestamp = "last_server_remote_config_fetch_timestamp";
inline constexpr std::string_view remoteConfigFetchedOnce = "remote_config_fetched_once";
} // namespace PreferenceKeys
