/*
 * Checks how sleep-mode times and the stored list of scheduled push timestamps are parsed, given
 * fallbacks and written back, using the SettingsTest fixture's preference store and clock. The
 * sleep-mode cases pair each start and end text with the texts and hour and minute numbers the
 * mode should keep. The timestamp cases write a raw comma-separated text under one preference key
 * and compare what the defaults object reads back. The last test moves the fixture clock before
 * pruning, so its expectations are stated relative to kNow.
 */
#include "SettingsFixture.h"

#include "core/Localization.h"
#include "settings/NotificationsSleepMode.h"
#include "settings/PushNotificationsDefaults.h"

using ReminderTiming = SettingsTest;

TEST_F(ReminderTiming, SleepModeKeepsTimesOfDayAndReplacesEverythingElse)
{
    // Each case gives the raw start and end texts, the texts the mode should keep, and the four
    // parsed numbers.
    struct Case {
        const char* start;
        const char* end;
        const char* storedStart;
        const char* storedEnd;
        int startHours, startMinutes, endHours, endMinutes;
    };
    // An accepted text keeps its spelling while its numbers are normalized, so "007:05" stays
    // "007:05" and gives 7 and 5. In every rejecting case here both stored texts become "22:00"
    // and "08:00". The rejected forms are a lone hour, an hour of 24 or more, minutes of 60 or
    // more, a sign, a third field, an empty hour, a trailing space, overflowing digits and
    // non-ASCII digits.
    const Case cases[] = {
        { "23:30", "07:15", "23:30", "07:15", 23, 30, 7, 15 },
        { "", "abc", "22:00", "08:00", 22, 0, 8, 0 },
        { "7:5", "0:0", "7:5", "0:0", 7, 5, 0, 0 },
        { "007:05", "23:59", "007:05", "23:59", 7, 5, 23, 59 },
        { "22", "08:00 ", "22:00", "08:00", 22, 0, 8, 0 },
        { "25:00", "99:99", "22:00", "08:00", 22, 0, 8, 0 },
        { "24:00", "12:60", "22:00", "08:00", 22, 0, 8, 0 },
        { "123456789012345678901234567890:00", "08:123456789012345678901234567890", "22:00", "08:00", 22, 0, 8, 0 },
        { "-1:00", "+8:00", "22:00", "08:00", 22, 0, 8, 0 },
        { "1:2:3", ":30", "22:00", "08:00", 22, 0, 8, 0 },
        { "\xd9\xa7:00", "08:\xd9\xa0\xd9\xa0", "22:00", "08:00", 22, 0, 8, 0 }, // Arabic-Indic digits
    };
    for (const auto& c : cases) {
        NotificationsSleepMode mode(true, c.start, c.end);
        EXPECT_EQ(mode.start, c.storedStart) << c.start;
        EXPECT_EQ(mode.end, c.storedEnd) << c.end;
        // Comparing the four numbers as one array makes a failure print the whole tuple next to
        // both input texts.
        EXPECT_EQ((std::array { mode.startHours, mode.startMinutes, mode.endHours, mode.endMinutes }),
                  (std::array { c.startHours, c.startMinutes, c.endHours, c.endMinutes }))
            << c.start << " - " << c.end;
    }
}

TEST_F(ReminderTiming, SleepModeDescription)
{
    // An enabled mode is described as "start - end" from its kept texts, so empty inputs show the
    // fallback times.
    EXPECT_EQ(NotificationsSleepMode(true, "23:30", "07:15").description(), "23:30 - 07:15");
    EXPECT_EQ(NotificationsSleepMode(true, "", "").description(), "22:00 - 08:00");
    // A disabled mode ignores its times and returns the localized off text. The EXPECT_NE catches
    // a lookup that hands back the key itself.
    const std::string off = NotificationsSleepMode(false, "23:30", "07:15").description();
    EXPECT_EQ(off, localized("settings_notifications_sleep_mode_off"));
    EXPECT_NE(off, "settings_notifications_sleep_mode_off");
}

TEST_F(ReminderTiming, StoredTimesSkipEmptyAndUnreadableParts)
{
    // One object serves every case, so scheduledTimestamps must read the store on each call rather
    // than cache.
    PushNotificationsDefaults defaults;
    struct Case {
        std::optional<std::string> stored;
        std::vector<int64_t> expected;
    };
    // Parts are split on commas and kept in their stored order, unsorted. A leading minus is
    // accepted, but empty parts, letters, a leading space and values beyond int64 are dropped. For
    // example, "5, 6,99999999999999999999,-7" gives {5, -7}.
    const Case cases[] = {
        { std::nullopt, {} },
        { "", {} },
        { ",100,,200,", { 100, 200 } },
        { "1,,x,3", { 1, 3 } },
        { "300,100,200", { 300, 100, 200 } },
        { "5, 6,99999999999999999999,-7", { 5, -7 } },
    };
    for (const auto& c : cases) {
        if (c.stored)
            store().setString("scheduled_push_notifications_ts", *c.stored);
        else
            store().remove("scheduled_push_notifications_ts");
        EXPECT_EQ(defaults.scheduledTimestamps(), c.expected) << c.stored.value_or("<absent>");
    }
    store().setInt64("scheduled_push_notifications_ts", 5); // another type reads as nothing stored
    EXPECT_TRUE(defaults.scheduledTimestamps().empty());

    // Writing joins the values with commas in the given order. An empty list stores the empty
    // string instead of removing the key.
    defaults.setScheduledTimestamps({ 30, 10, 20 });
    EXPECT_EQ(store().getString("scheduled_push_notifications_ts"), "30,10,20");
    defaults.setScheduledTimestamps({});
    EXPECT_EQ(store().getString("scheduled_push_notifications_ts"), "");
    EXPECT_EQ(row("scheduled_push_notifications_ts"), std::nullopt); // never mirrored into the table
}

TEST_F(ReminderTiming, KeepPastTimestampsDropsTheCurrentSecondAndLater)
{
    PushNotificationsDefaults defaults;
    time.advanceSeconds(0.75); // a fraction of a second does not count
    // kNow itself and every later value are removed, and kNow - 1 stays. The 0.75 s advance still
    // falls within second kNow, and the survivors keep their relative order.
    defaults.setScheduledTimestamps({ kNow + 60, kNow - 1, kNow, kNow - 3600, kNow + 1 });
    defaults.keepPastTimestamps();
    EXPECT_EQ(defaults.scheduledTimestamps(), (std::vector<int64_t> { kNow - 1, kNow - 3600 }));

    // With the key absent, pruning still leaves an empty string stored.
    store().remove("scheduled_push_notifications_ts");
    defaults.keepPastTimestamps();
    EXPECT_EQ(store().getString("scheduled_push_notifications_ts"), "");
}
