/*
 * Checks that each analytics logger turns its arguments into the event name and typed parameters
 * the recording client captures. It also checks that the initializer configures the client once
 * and ends the process when its options file is missing. CoreFixture installs the recording
 * client, so env.analytics sees every call made while env lives.
 */
#include "core/Analytics.h"

#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

#include <thread>

using coretest::CoreFixture;
using platform::AnalyticsParameters;
using Event = platform::RecordingAnalyticsClient::Event;

TEST(Analytics, LoggersBuildTheirParametersInOrder)
{
    CoreFixture env;
    // A boolean category flag becomes a type text: true gives "custom" and false gives "standard".
    // The same mapping shows again in the two import loggers.
    Analytics::logCategoryOpen(true);
    Analytics::logCategoryRemove(false);
    // An absent goal is sent as the text "none", while a present one stays an integer, so one
    // parameter key carries two value types.
    Analytics::logOnboardingChooseDailyGoal(std::nullopt);
    Analytics::logOnboardingChooseDailyGoal(10);
    Analytics::logImportCsvSuccess(12, true);
    // The file-import logger sends its count and type under an event name of its own rather than
    // the CSV one.
    Analytics::logImportCategoryFileSuccess(3, false);
    // The speed goes out as text with one decimal, so 1.0f becomes "1.0" and not "1".
    Analytics::logSettingsChangeTtsSpeed(1.0f);
    Analytics::logSettingsChangeTtsSpeed(0.5f);
    Analytics::logSettingsChangeAutoTtsEnabled(false);
    Analytics::logPushShow("unknown");
    Analytics::logPushDismiss("unknown");
    Analytics::logStatsView(-1);
    // A bare event carries no parameter map at all, which the expected list spells as std::nullopt
    // rather than an empty map.
    Analytics::logEvent("settings_open");

    const std::vector<Event> expected {
        { "category_open", AnalyticsParameters { { "type", std::string("custom") } } },
        { "category_remove", AnalyticsParameters { { "type", std::string("standard") } } },
        { "onboarding_choose_daily_goal", AnalyticsParameters { { "goal", std::string("none") } } },
        { "onboarding_choose_daily_goal", AnalyticsParameters { { "goal", int64_t { 10 } } } },
        { "import_csv_success", AnalyticsParameters { { "count", int64_t { 12 } }, { "type", std::string("custom") } } },
        { "import_lexafy_success", AnalyticsParameters { { "count", int64_t { 3 } }, { "type", std::string("standard") } } },
        { "settings_change_tts_speed", AnalyticsParameters { { "value", std::string("1.0") } } },
        { "settings_change_tts_speed", AnalyticsParameters { { "value", std::string("0.5") } } },
        { "settings_change_auto_tts_enabled", AnalyticsParameters { { "value", false } } },
        { "push_show", AnalyticsParameters { { "type", std::string("unknown") } } },
        { "push_dismiss", AnalyticsParameters { { "type", std::string("unknown") } } },
        { "stats_view", AnalyticsParameters { { "period", int64_t { -1 } } } },
        { "settings_open", std::nullopt },
    };
    // Comparing whole vectors checks order as well as content: the client must hold the events in
    // call order.
    EXPECT_EQ(env.analytics.events(), expected);
}

TEST(FirebaseInitializer, ConfiguresOnceWhenCalledFromManyThreadsAtOnce)
{
    CoreFixture env;
    FirebaseInitializer initializer;
    std::vector<std::thread> threads;
    // Eight threads race into initialize, and only one of them may configure the client.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { initializer.initialize(); });
    for (auto& t : threads)
        t.join();
    // A further call after all threads have finished must also leave the single configuration
    // alone.
    initializer.initialize();
    EXPECT_TRUE(initializer.isInited());
    ASSERT_EQ(env.analytics.configurations().size(), 1u);
    // The project identifier comes from the options plist that FixtureBundle writes into the
    // bundle.
    EXPECT_EQ(env.analytics.configurations()[0].at("PROJECT_ID"), "lexafy-test");
}

TEST(FirebaseInitializer, MissingOptionsFileStopsTheApplication)
{
    // The threadsafe style reruns the test binary up to the death statement instead of forking a
    // process that may already hold other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CoreFixture env;
    // Deleting the options file from this test's own bundle leaves the initializer nothing to
    // read.
    env.bundle.remove("GoogleService-Info_de_ru.plist");
    FirebaseInitializer initializer;
    // The dying process must name the missing file in its output.
    EXPECT_DEATH(initializer.initialize(), "GoogleService-Info_de_ru");
}
