#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class AccountDefaults;
class RemoteConfigStorage;

// How the learner is asked for a rating. Every field is optional in the remote JSON.
struct RateAppStrategy {
    std::optional<int64_t> askOnWordsLearnedCount; // "ask_on_words_learned_count"; none: never ask
    std::optional<bool> iosUseSystemDialog;        // "ios_use_system_dialog"; true: in-app request

    static RateAppStrategy defaultStrategy() { return { 15, true }; }
    bool operator==(const RateAppStrategy&) const = default;
};

enum class SignInFlow { SIGN_IN_FIRST, SIGN_UP_FIRST };
enum class AdsImplementation { ADMOB, YANDEX_ADS };

// The typed face of remote configuration. Every key has a local default, so the application works
// without any remote value; values are read anew on every access. Any thread.
class RemoteConfig {
public:
    RemoteConfig(std::shared_ptr<RemoteConfigStorage> storage, AccountDefaults& accountDefaults);

    RemoteConfigStorage& storage() const { return *m_storage; }
    AccountDefaults& accountDefaults() const { return m_accountDefaults; }

    // "rate_app_strategy": the decoded JSON object as it stands (missing fields stay none), or the
    // default strategy when the key is absent or does not decode.
    RateAppStrategy rateAppStrategy() const;

    // "ios_sign_in_options" (default "email") split at "," without trimming.
    bool hasSignInOption(const std::string& option) const;
    bool isSignInWithGoogleEnabled() const { return hasSignInOption("google"); }
    bool isSignInWithAppleEnabled() const { return hasSignInOption("apple"); }

    // A remote text that may carry one translation per language code: a JSON object is looked up
    // by the interface language's three- and two-letter codes, then the device's, then "eng" and
    // "en"; any other text is returned trimmed.
    std::optional<std::string> localizedString(const std::string& key) const;

    bool isSignInVisible() const;          // "ios_sign_in_visible", false
    SignInFlow signInFlowMenu() const;      // "ios_sign_in_flow_menu", "sign_in_first"
    bool isAdsEnabled() const;             // "ios_ads_enabled", true
    AdsImplementation adsImplementation() const; // "ios_ads_impl", "admob"
    int64_t adsIntervalSeconds() const;    // "ios_ads_interval_seconds", 60
    int64_t adsIntervalSwipes() const;     // "ios_ads_interval_swipes", 20
    std::string attRequest() const;        // "ios_att_request", "lazy"; "early" asks at the start menu

private:
    std::shared_ptr<RemoteConfigStorage> m_storage;
    AccountDefaults& m_accountDefaults;
};
