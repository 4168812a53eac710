/*
 * Tests MiscHelper's site addresses, built from the device language and, for support, from the
 * interface language. It also tests due-time texts and rateApp. rateApp stores the rating state in
 * the preferences and the shared settings table, then either requests the in-app prompt or opens
 * the store's review page, as the remote strategy and the platform allow.
 */
#include "core/MiscHelper.h"

#include "core/AccountDefaults.h"
#include "core/RatingDefaults.h"
#include "core/RemoteConfig.h"
#include "core/RemoteConfigStorage.h"
#include "platform/base/Clock.h"
#include "platform/services/SystemActions.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/FakeSettingsTable.h"
#include "tests/core/MapRemoteConfigStorage.h"

#include <gtest/gtest.h>

using coretest::CoreFixture;

TEST(MiscHelper, SiteAddressesFollowTheDeviceLanguage)
{
    CoreFixture env;
    struct Case {
        const char* device;
        const char* nativeLanguage;
        const char* terms;
        const char* support;
        const char* faq;
    };
    // A device language the site lacks gives English; the native-language code changes only the
    // FAQ: RUS gives ru, while ENG and TUR keep the device language.
    const Case cases[] = {
        { "pt-BR", "", "https://lexafy.app/en/de/terms", "https://lexafy.app/en/support", "https://lexafy.app/en/de/faq" },
        { "uk-UA", "ENG", "https://lexafy.app/uk/de/terms", "https://lexafy.app/uk/support", "https://lexafy.app/uk/de/faq" },
        { "en-US", "RUS", "https://lexafy.app/en/de/terms", "https://lexafy.app/en/support", "https://lexafy.app/ru/de/faq" },
        { "zh-Hans-CN", "TUR", "https://lexafy.app/zh/de/terms", "https://lexafy.app/zh/support", "https://lexafy.app/zh/de/faq" },
        { "de-AT", "", "https://lexafy.app/de/de/terms", "https://lexafy.app/de/support", "https://lexafy.app/de/de/faq" },
    };
    for (const auto& c : cases) {
        DeviceLocaleOverride device(c.device);
        EXPECT_EQ(MiscHelper::termsUrl(), c.terms) << c.device;
        // The privacy address is the terms address with its last five characters, terms, replaced.
        EXPECT_EQ(MiscHelper::privacyUrl(), std::string(c.terms).replace(std::string(c.terms).size() - 5, 5, "privacy")) << c.device;
        EXPECT_EQ(MiscHelper::supportUrl(), c.support) << c.device;
        EXPECT_EQ(MiscHelper::faqUrl(c.nativeLanguage), c.faq) << c.device;
    }
    {
        DeviceLocaleOverride russianDevice("en-US");
        // openFaq opens the FAQ address through the fixture's recording system actions.
        MiscHelper::openFaq("RUS");
    }
    EXPECT_EQ(env.actions.openedUrls(), (std::vector<std::string> { "https://lexafy.app/ru/de/faq" }));
}

TEST(MiscHelper, InterfaceLanguageDoesNotChangeTheSiteLanguage)
{
    CoreFixture env;
    env.preferences().setString("ui_language", "ru");
    // The site language ignores the ui_language preference.
    EXPECT_EQ(MiscHelper::siteLanguageCode(), "en");
}

TEST(MiscHelper, TheSupportPageFollowsTheInterfaceLanguage)
{
    CoreFixture env;
    DeviceLocaleOverride device("de-DE");
    const struct {
        const char* interface;
        const char* support;
    } cases[] = {
        { "ru", "https://lexafy.app/ru/support" },
        { "tr", "https://lexafy.app/tr/support" },
        { "es-419", "https://lexafy.app/es/support" },
        { "zh-Hans", "https://lexafy.app/zh/support" },
        { "en", "https://lexafy.app/en/support" },
        { "", "https://lexafy.app/de/support" }, // the device's language
        { "xx", "https://lexafy.app/de/support" }, // no language we offer: as the device
    };
    // Support follows the interface language cut to its base, es-419 to es and zh-Hans to zh,
    // while terms stay on the device's de.
    for (const auto& c : cases) {
        env.preferences().setString("ui_language", c.interface);
        EXPECT_EQ(MiscHelper::supportUrl(), c.support) << c.interface;
        EXPECT_EQ(MiscHelper::termsUrl(), "https://lexafy.app/de/de/terms") << c.interface;
    }
}

TEST(MiscHelper, DueTimeTextUsesTheLargestWholeUnitAndRoundsMinutesUp)
{
    CoreFixture env;
    struct Case {
        std::optional<int64_t> seconds;
        std::optional<std::string> expected;
    };
    // A day or more gives days, an hour or more gives hours, and positive values below that give
    // minutes rounded up; 3599 s is about 59.98 minutes, shown as 60. Zero and negatives show as
    // seconds.
    const Case cases[] = {
        { std::nullopt, std::nullopt }, { 90000, "in 1 day" }, { 172800, "in 2 days" }, { 3600, "in 1 hour" },
        { 3599, "in 60 minutes" }, { 61, "in 2 minutes" }, { 30, "in 1 minute" }, { 0, "in 0 seconds" }, { -5, "in -5 seconds" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MiscHelper::wordsWillShowUpText(c.seconds), c.expected) << (c.seconds ? *c.seconds : -999);
}

TEST(MiscHelper, RateAppStoresTheStateInBothStoresBeforeAsking)
{
    CoreFixture env;
    coretest::FakeSettingsTable table;
    // rateApp writes to the shared table; it is cleared at the end so later tests do not reach
    // this local.
    SettingsTable::setShared(&table);
    auto storage = std::make_shared<coretest::MapRemoteConfigStorage>();
    RemoteConfig remoteConfig(storage, AccountDefaults::shared());
    const int64_t now = platform::currentClock().unixSeconds();

    MiscHelper::rateApp(remoteConfig);
    EXPECT_EQ(env.actions.reviewRequests(), 1) << "default strategy: in-app request";
    EXPECT_TRUE(env.actions.openedUrls().empty());
    EXPECT_EQ(env.preferences().getBool("is_rated"), true);
    EXPECT_EQ(env.preferences().getInt64("last_rate_alert"), now);
    EXPECT_EQ(table.value("is_rated"), "1");
    EXPECT_EQ(table.value("last_rate_alert"), std::to_string(now));

    // With ios_use_system_dialog false the review page opens instead of the prompt.
    storage->values["rate_app_strategy"] = R"({"ask_on_words_learned_count": 10, "ios_use_system_dialog": false})";
    MiscHelper::rateApp(remoteConfig);
    EXPECT_EQ(env.actions.reviewRequests(), 1);
    EXPECT_EQ(env.actions.openedUrls(), (std::vector<std::string> { std::string(MiscHelper::kStoreReviewUrl) }));
    SettingsTable::setShared(nullptr);
}

// Rating counts only once something was shown: the in-app prompt where the platform has one and
// the strategy asks for it, else the store's review page once it opened. A page the desktop cannot
// open is reported as any link is, and the rate entry stays.
TEST(MiscHelper, RateAppCountsAsRatedOnlyOnceThePromptOrThePageWasShown)
{
    CoreFixture env;
    coretest::FakeSettingsTable table;
    SettingsTable::setShared(&table);
    auto storage = std::make_shared<coretest::MapRemoteConfigStorage>();
    RemoteConfig remoteConfig(storage, AccountDefaults::shared());
    std::vector<std::string> notices;
    // Collects each address the platform fails to open, in place of the notice shown to the user.
    platform::setOpenUrlFailureNotice([&](const std::string& url) { notices.push_back(url); });
    const std::string review(MiscHelper::kStoreReviewUrl);
    const struct {
        const char* name;
        bool systemDialog;
        bool hasPrompt; // the desktop has none
        bool pageOpens;
        int reviewRequests;
        bool opensPage;
        bool rated;
    } cases[] = {
        { "in-app prompt", true, true, true, 1, false, true },
        { "the desktop: the page instead of the prompt", true, false, true, 0, true, true },
        { "the desktop cannot open the page", true, false, false, 0, true, false },
        { "the strategy asks for the page", false, true, true, 0, true, true },
        { "the page does not open", false, true, false, 0, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingSystemActions actions;
        // Each case records into its own actions object, handed back to the fixture's at the end.
        platform::setSystemActions(&actions);
        actions.setCanRequestReview(c.hasPrompt);
        actions.setOpens(c.pageOpens);
        storage->values["rate_app_strategy"] = std::string(R"({"ask_on_words_learned_count": 10, "ios_use_system_dialog": )")
            + (c.systemDialog ? "true" : "false") + "}";
        // Both fields are reset so each case starts unrated.
        RatingDefaults().setIsRated(false);
        RatingDefaults().setLastRateAlert(0);
        notices.clear();
        // Advancing one second gives each case an alert time of its own.
        env.scheduler.advanceMs(1000);
        const int64_t now = platform::currentClock().unixSeconds();
        int ratedCalls = 0;

        MiscHelper::rateApp(remoteConfig, [&] { ++ratedCalls; });
        // The alert time is stored at once; the rated flag waits for the scheduled work run next.
        EXPECT_EQ(env.preferences().getInt64("last_rate_alert"), now) << "the rate action counts at once";
        env.scheduler.runUntilIdle();
        EXPECT_EQ(actions.reviewRequests(), c.reviewRequests);
        EXPECT_EQ(actions.openedUrls(), c.opensPage ? std::vector<std::string> { review } : std::vector<std::string> {});
        EXPECT_EQ(env.preferences().getBool("is_rated"), c.rated);
        EXPECT_EQ(table.value("is_rated"), c.rated ? "1" : "0");
        EXPECT_EQ(ratedCalls, c.rated ? 1 : 0);
        // A notice appears only when the page was tried and did not open.
        EXPECT_EQ(notices, c.opensPage && !c.pageOpens ? std::vector<std::string> { review } : std::vector<std::string> {});
        platform::setSystemActions(&env.actions);
    }
    platform::setOpenUrlFailureNotice(nullptr);
    SettingsTable::setShared(nullptr);
}
