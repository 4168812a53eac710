/*
 * Turns raw remote-configuration texts from a RemoteConfigStorage into typed settings. Each read
 * goes to the storage at call time and falls back to a fixed local default. Structured values are
 * decoded on the spot: the rating strategy from a JSON object, the sign-in options from a comma
 * list, and per-language texts from a JSON object. Those texts are resolved against the account's
 * interface-language choice and the device locale.
 */
#include "core/RemoteConfig.h"

#include "core/AccountDefaults.h"
#include "core/DeviceLocale.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "core/RemoteConfigStorage.h"
#include "core/UiLanguage.h"
#include "platform/base/Text.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

RemoteConfig::RemoteConfig(std::shared_ptr<RemoteConfigStorage> storage, AccountDefaults& accountDefaults)
    : m_storage(std::move(storage))
    , m_accountDefaults(accountDefaults)
{
}

RateAppStrategy RemoteConfig::rateAppStrategy() const
{
    auto text = m_storage->getOptionalString("rate_app_strategy");
    if (!text)
        return RateAppStrategy::defaultStrategy();
    // Parsing with exceptions off yields a discarded value instead of throwing on malformed JSON.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return RateAppStrategy::defaultStrategy();
    // Starts empty rather than from the default, so a present object that lacks a field leaves
    // that field none; e.g. {"ios_use_system_dialog": false} gives {none, false}.
    RateAppStrategy strategy { std::nullopt, std::nullopt };
    if (auto count = json.find("ask_on_words_learned_count"); count != json.end() && !count->is_null()) {
        // One mistyped field discards the whole object; e.g. a count sent as the text "15" yields
        // the default {15, true}, not just a missing count.
        if (!count->is_number_integer())
            return RateAppStrategy::defaultStrategy();
        strategy.askOnWordsLearnedCount = count->get<int64_t>();
    }
    if (auto dialog = json.find("ios_use_system_dialog"); dialog != json.end() && !dialog->is_null()) {
        if (!dialog->is_boolean())
            return RateAppStrategy::defaultStrategy();
        strategy.iosUseSystemDialog = dialog->get<bool>();
    }
    return strategy;
}

bool RemoteConfig::hasSignInOption(const std::string& option) const
{
    const std::string options = m_storage->getString("ios_sign_in_options", "email");
    size_t start = 0;
    for (;;) {
        // Compares the segment from start to the next comma (or the end) with option exactly. E.g.
        // "email,google" matches "google" on the second pass, but "email, google" does not,
        // because the space stays.
        const size_t comma = options.find(',', start);
        if (options.compare(start, comma == std::string::npos ? std::string::npos : comma - start, option) == 0)
            return true;
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
}

std::optional<std::string> RemoteConfig::localizedString(const std::string& key) const
{
    auto raw = m_storage->getOptionalString(key);
    if (!raw)
        return std::nullopt;
    const std::string text = platform::text::trim(*raw);
    if (text.empty())
        return std::nullopt;
    // Only text starting with '{' is read as a translation table; any other text is returned
    // trimmed as it is.
    if (text.front() != '{')
        return text;
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || json.empty())
        return std::nullopt;
    std::map<std::string, std::string> byLanguage;
    for (const auto& [code, value] : json.items()) {
        // One non-text translation rejects the whole table, so no language is returned.
        if (!value.is_string())
            return std::nullopt;
        byLanguage[code] = value.get<std::string>();
    }

    std::vector<std::string> candidates;
    // Each locale adds up to two candidates: the three-letter code first, when iso639Code knows
    // one, then the two-letter language code.
    auto addLocale = [&](const std::string& locale) {
        if (auto three = iso639Code(locale))
            candidates.push_back(*three);
        const std::string two = platform::text::languageCode(locale);
        if (!two.empty())
            candidates.push_back(two);
    };
    const UiLanguage chosen = uiLanguageOrSystem(m_accountDefaults.getString(PreferenceKeys::uiLanguage));
    // SYSTEM means no explicit choice, so the device locale alone supplies the first candidates.
    if (chosen != UiLanguage::SYSTEM)
        addLocale(std::string(rawValue(chosen)));
    addLocale(deviceLocale());
    candidates.push_back("eng");
    candidates.push_back("en");
    // The first candidate present wins, in the order chosen language, device locale, "eng", "en".
    // A table holding none of them yields nothing rather than an arbitrary entry.
    for (const auto& candidate : candidates) {
        if (auto it = byLanguage.find(candidate); it != byLanguage.end())
            return it->second;
    }
    return std::nullopt;
}

bool RemoteConfig::isSignInVisible() const { return m_storage->getBool("ios_sign_in_visible", false); }

SignInFlow RemoteConfig::signInFlowMenu() const
{
    // Any value other than exactly "sign_up_first", a misspelling included, selects sign-in first.
    return m_storage->getString("ios_sign_in_flow_menu", "sign_in_first") == "sign_up_first" ? SignInFlow::SIGN_UP_FIRST : SignInFlow::SIGN_IN_FIRST;
}

bool RemoteConfig::isAdsEnabled() const { return m_storage->getBool("ios_ads_enabled", true); }

AdsImplementation RemoteConfig::adsImplementation() const
{
    // Any value other than exactly "yandex_ads" selects AdMob.
    return m_storage->getString("ios_ads_impl", "admob") == "yandex_ads" ? AdsImplementation::YANDEX_ADS : AdsImplementation::ADMOB;
}

// An absent value, or one that is not a whole decimal number, falls back to 60 here and to 20
// below.
int64_t RemoteConfig::adsIntervalSeconds() const { return m_storage->getInt("ios_ads_interval_seconds", 60); }

int64_t RemoteConfig::adsIntervalSwipes() const { return m_storage->getInt("ios_ads_interval_swipes", 20); }

std::string RemoteConfig::attRequest() const { return m_storage->getString("ios_att_request", "lazy"); }
