/*
 * Checks the text conversions of the settings enumerations and the throttle's duration. For every
 * enumerator in each kXxxAllCases list, rawValue followed by the matching FromRawValue must return
 * the same case. Near-miss texts must parse as std::nullopt. The literal expectations fix a few
 * stored spellings, such as "1" for NightMode::On, so these spellings cannot change without
 * failing here.
 */
#include "settings/NotificationsThrottle.h"
#include "settings/SettingValues.h"

#include <gtest/gtest.h>

// Every raw value reads back as its case; the texts around it (other case, blanks, the case's name)
// read as nothing.
TEST(SettingValues, RawValuesRoundTripAndNothingElseMatches)
{
    for (auto mode : kNightModeAllCases)
        EXPECT_EQ(nightModeFromRawValue(rawValue(mode)), mode);
    for (auto option : kExerciseLangOptionAllCases)
        EXPECT_EQ(exerciseLangOptionFromRawValue(rawValue(option)), option);
    for (auto value : kShowKanaAlongWithKanjiAllCases)
        EXPECT_EQ(showKanaAlongWithKanjiFromRawValue(rawValue(value)), value);
    for (auto value : kReviewWordsFromCategoriesValueAllCases)
        EXPECT_EQ(reviewWordsFromCategoriesValueFromRawValue(rawValue(value)), value);
    for (auto period : kBackupReminderPeriodAllCases)
        EXPECT_EQ(backupReminderPeriodFromRawValue(rawValue(period)), period);
    for (auto throttle : kNotificationsThrottleAllCases)
        EXPECT_EQ(notificationsThrottleFromRawValue(rawValue(throttle)), throttle);

    // NightMode uses digit texts for On and Off but the word "auto" for Auto, so both styles are
    // pinned.
    EXPECT_EQ(rawValue(NightMode::On), "1");
    EXPECT_EQ(nightModeFromRawValue("1"), NightMode::On);
    EXPECT_EQ(nightModeFromRawValue("auto"), NightMode::Auto);
    EXPECT_EQ(rawValue(ShowKanaAlongWithKanji::ShowGrayedOut), "show_grayed_out");
    EXPECT_EQ(rawValue(BackupReminderPeriod::Monthly), "monthly");
    // Matching is exact and case-sensitive: "AUTO", "Auto" and padded variants all fail.
    for (const char* text : { "AUTO", "Auto", " auto", "auto ", "2", "" })
        EXPECT_EQ(nightModeFromRawValue(text), std::nullopt) << "'" << text << "'";
    for (const char* text : { "Weekly", "week", "", "never " })
        EXPECT_EQ(backupReminderPeriodFromRawValue(text), std::nullopt) << "'" << text << "'";
    for (const char* text : { "Foreign", "none", "" })
        EXPECT_EQ(exerciseLangOptionFromRawValue(text), std::nullopt) << "'" << text << "'";
    // Throttle texts are compared as whole strings, so "030" does not match "30", and an unlisted
    // minute count such as "90" is rejected.
    for (const char* text : { "90", "None", "030", " 30", "" })
        EXPECT_EQ(notificationsThrottleFromRawValue(text), std::nullopt) << "'" << text << "'";
}

TEST(SettingValues, ThrottleSeconds)
{
    EXPECT_EQ(seconds(NotificationsThrottle::None), std::nullopt);
    // Each ValN case gives N × 60 seconds, for example Val120 → 7200, while None has no duration
    // at all.
    EXPECT_EQ(seconds(NotificationsThrottle::Val30), 1800);
    EXPECT_EQ(seconds(NotificationsThrottle::Val120), 7200);
    EXPECT_EQ(seconds(NotificationsThrottle::Val480), 28800);
    // The order of kNotificationsThrottleAllCases is pinned, with None first and Val480 last.
    EXPECT_EQ(kNotificationsThrottleAllCases.front(), NotificationsThrottle::None);
    EXPECT_EQ(kNotificationsThrottleAllCases.back(), NotificationsThrottle::Val480);
}
