#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class RemoteConfig;

// Small application-wide actions and addresses: the rating action, the product site's pages in a
// language the site offers, and the text that says when words are next due. Stateless.
class MiscHelper {
public:
    static constexpr std::string_view kSiteRoot = "https://lexafy.app";
    static constexpr std::string_view kStoreReviewUrl = "https://lexafy.app/review";

    // Records the rate action ("last_rate_alert" = now), then asks for the in-app prompt as the
    // remote rating strategy says, or opens the store's review page where it says otherwise or the
    // platform has no prompt (the desktop). The learner counts as having rated ("is_rated" = true)
    // once the prompt was asked for or the page opened; a page the desktop cannot open is reported
    // as any link is, and the learner may rate later. Both values go to the preference store and
    // the settings table. `rated`, when given, runs once "is_rated" is recorded (on the main loop
    // after an opened page). Main thread.
    static void rateApp(const RemoteConfig& remoteConfig, std::function<void()> rated = {});

    // The device language when the site offers it ("de", "es", "fr", "it", "ja", "ko", "ru",
    // "tr", "uk", "zh"), else "en". The interface-language setting is not consulted (but see
    // supportUrl).
    static std::string siteLanguageCode();
    static std::string siteLanguageCode(std::string_view deviceLocale);

    static std::string siteUrl(std::string_view path);
    static std::string termsUrl();
    static std::string privacyUrl();
    // The support page follows the interface language: the chosen one, else the device's.
    static std::string supportUrl();

    // The FAQ page: in Russian for learners whose native language is Russian ("RUS"), else in
    // the site language. `faqUrl` builds it, `openFaq` opens it.
    static std::string faqUrl(std::string_view nativeLanguage);
    static void openFaq(std::string_view nativeLanguage);

    // When words will next be due, in days, hours, or minutes rounded up; the seconds text only for
    // zero or negative times. Nothing for no time.
    static std::optional<std::string> wordsWillShowUpText(std::optional<int64_t> seconds);

    // The locale identifier of the studied language (German).
    static constexpr std::string_view kStudiedLanguage = "de";
};
