/*
 * Holds helpers for the app-store rating action, the website links built from the device or
 * interface language, and the countdown text shown before new words appear. Link functions combine
 * a site root, a two-letter site language (English when the locale's language is not among ten
 * offered) and, except for support, the studied language.
 */
#include "core/MiscHelper.h"

#include "core/BaseDefaults.h"
#include "core/DeviceLocale.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "core/RatingDefaults.h"
#include "core/RemoteConfig.h"
#include "core/UiLanguage.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/services/SystemActions.h"

#include <array>

void MiscHelper::rateApp(const RemoteConfig& remoteConfig, std::function<void()> rated)
{
    // The rate action counts at once, so the rating question waits its turn again whatever comes
    // of it; only a prompt or an opened page counts as rated.
    RatingDefaults().setLastRateAlert(platform::currentClock().unixSeconds());
    auto recordRated = [rated = std::move(rated)] {
        RatingDefaults().setIsRated(true);
        if (rated)
            rated();
    };
    platform::SystemActions& actions = platform::systemActions();
    // The system review prompt is used only when remote config enables it and the platform can
    // request a review; its outcome is not reported, so the request itself counts as rated.
    if (remoteConfig.rateAppStrategy().iosUseSystemDialog.value_or(false) && actions.canRequestReview()) {
        actions.requestReview();
        recordRated();
        return;
    }
    const std::string url(kStoreReviewUrl);
    // Otherwise the store review page opens; the app is marked rated only when the page opened,
    // and a failure is reported with the URL.
    actions.openUrl(url, [url, recordRated = std::move(recordRated)](bool opened) {
        if (opened)
            recordRated();
        else
            platform::reportOpenUrlFailure(url);
    });
}

std::string MiscHelper::siteLanguageCode()
{
    return siteLanguageCode(deviceLocale());
}

std::string MiscHelper::siteLanguageCode(std::string_view deviceLocale)
{
    static constexpr std::array<std::string_view, 10> kSiteLanguages { "de", "es", "fr", "it", "ja", "ko", "ru", "tr", "uk", "zh" };
    const std::string language = platform::text::languageCode(deviceLocale);
    for (auto code : kSiteLanguages) {
        if (language == code)
            return std::string(code);
    }
    // Example: "pt-BR" has language "pt", which is not in the list, so the site is English.
    return "en";
}

std::string MiscHelper::siteUrl(std::string_view path)
{
    return std::string(kSiteRoot) + "/" + siteLanguageCode() + "/" + std::string(kStudiedLanguage) + "/" + std::string(path);
}

std::string MiscHelper::termsUrl() { return siteUrl("terms"); }

std::string MiscHelper::privacyUrl() { return siteUrl("privacy"); }

std::string MiscHelper::supportUrl()
{
    // The learner writes to support in the language they read the interface in.
    const UiLanguage chosen = uiLanguageOrSystem(uiLanguageSetting());
    const std::string locale = chosen == UiLanguage::SYSTEM ? deviceLocale() : std::string(rawValue(chosen));
    return std::string(kSiteRoot) + "/" + siteLanguageCode(locale) + "/support";
}

std::string MiscHelper::faqUrl(std::string_view nativeLanguage)
{
    // Only the exact code "RUS" picks Russian; any other native language follows the device
    // locale.
    const std::string language = nativeLanguage == "RUS" ? std::string("ru") : siteLanguageCode();
    return std::string(kSiteRoot) + "/" + language + "/" + std::string(kStudiedLanguage) + "/faq";
}

void MiscHelper::openFaq(std::string_view nativeLanguage)
{
    platform::systemActions().openUrl(faqUrl(nativeLanguage));
}

std::optional<std::string> MiscHelper::wordsWillShowUpText(std::optional<int64_t> seconds)
{
    if (!seconds)
        return std::nullopt;
    const int64_t s = *seconds;
    // Floors toward negative infinity, unlike "/", which truncates toward zero.
    auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); };
    // The largest whole unit wins: 90000 seconds is 1 day, and 7200 seconds is 2 hours.
    if (int64_t days = floorDiv(s, 86400); days > 0)
        return localizedFormat("state_words_will_show_up_days", days);
    if (int64_t hours = floorDiv(s, 3600); hours > 0)
        return localizedFormat("state_words_will_show_up_hours", hours);
    // Minutes round up, so 90 seconds gives 2 minutes; only zero or negative seconds reach the
    // seconds text.
    if (int64_t minutes = -floorDiv(-s, 60); minutes > 0)
        return localizedFormat("state_words_will_show_up_minutes", minutes);
    return localizedFormat("state_words_will_show_up_seconds", s);
}
