/*
 * Tests Calendar, which converts between epoch seconds and local days, times and text for a named
 * time zone and locale. Most cases sit on the days when Berlin changes its clocks, plus a Santiago
 * day whose midnight is skipped. Each case pairs an input with the expected epoch second or
 * formatted text, so a failure shows exactly which conversion went wrong. The last tests check
 * that one Calendar can be shared across threads and that TimeZoneOverride switches both
 * Calendar::current and the C library's local zone.
 */
#include "platform/base/Calendar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>
#include <vector>

using namespace platform;

namespace {
// 2026-03-29 12:00 UTC and 2026-10-25 12:00 UTC: the days Berlin moves its clocks.
constexpr int64_t kSpringNoonUtc = 1774785600;
constexpr int64_t kAutumnNoonUtc = 1792929600;
} // namespace

TEST(Calendar, DaysAcrossDaylightSavingChangesInBerlin)
{
    Calendar berlin("Europe/Berlin", "de-DE");
    struct Case {
        int64_t noonUtc;
        const char* day;
        int64_t startUtc;
        int64_t hoursInDay;
        int offsetBefore;
        int offsetAfter;
    };
    // startUtc is local midnight expressed in UTC, hoursInDay is 23 in spring and 25 in autumn,
    // and the offsets are in seconds before and after the change.
    const Case cases[] = {
        { kSpringNoonUtc, "2026-03-29", 1774738800 /* 03-28 23:00Z */, 23, 3600, 7200 },
        { kAutumnNoonUtc, "2026-10-25", 1792879200 /* 10-24 22:00Z */, 25, 7200, 3600 },
    };
    for (const auto& c : cases) {
        const int64_t start = berlin.startOfDay(c.noonUtc);
        EXPECT_EQ(start, c.startUtc) << c.day;
        EXPECT_EQ(berlin.formatDay(c.noonUtc), c.day);
        EXPECT_EQ(berlin.formatDay(start), c.day);
        // Comparing the strings works because formatDay's output is fixed width, year first, so
        // the second before midnight must fall on an earlier day.
        EXPECT_EQ(berlin.formatDay(start - 1) < c.day, true);
        // addDays moves by a calendar day, not by 86400 seconds, so the next midnight lies 23 or
        // 25 hours later.
        const int64_t next = berlin.addDays(start, 1);
        EXPECT_EQ((next - start) / 3600, c.hoursInDay) << c.day;
        EXPECT_EQ(berlin.formatTime(next), "00:00");
        EXPECT_EQ(berlin.parseDay(c.day), start);
        EXPECT_EQ(berlin.secondsFromGMT(start), c.offsetBefore);
        EXPECT_EQ(berlin.secondsFromGMT(next), c.offsetAfter);
    }
    // The local times either side of the spring gap.
    EXPECT_EQ(berlin.formatTime(1774745999), "01:59");
    EXPECT_EQ(berlin.formatTime(1774746000), "03:00");
    // 02:30 does not exist that night: it resolves past the gap.
    EXPECT_EQ(berlin.formatTime(*berlin.date(2026, 3, 29, 2, 30)), "03:30");
}

TEST(Calendar, NextExistingTimeTakesTheEndOfAGapAndTheFirstOfARepeat)
{
    Calendar berlin("Europe/Berlin", "de-DE");
    Calendar santiago("America/Santiago", "es-CL");
    struct Case {
        const char* name;
        const Calendar& calendar;
        int64_t day;
        int hour;
        int minute;
        int64_t expected;
    };
    // In a gap, the result is the end of the gap: 02:00 and 02:30 both give 03:00. In a repeated
    // hour, the earlier, summer-time instant is chosen. 1774745940 is 60 seconds before the gap's
    // end, that is 01:59. The day argument is any second of that day; noon is used here.
    const Case cases[] = {
        { "Berlin spring gap 02:30", berlin, kSpringNoonUtc, 2, 30, 1774746000 /* 03:00 CEST */ },
        { "Berlin spring gap 02:00", berlin, kSpringNoonUtc, 2, 0, 1774746000 },
        { "Berlin spring 03:00", berlin, kSpringNoonUtc, 3, 0, 1774746000 },
        { "Berlin spring 01:59", berlin, kSpringNoonUtc, 1, 59, 1774745940 },
        { "Berlin autumn repeat 02:30", berlin, kAutumnNoonUtc, 2, 30, 1792888200 /* 00:30Z, summer time */ },
        { "Berlin autumn 08:00", berlin, kAutumnNoonUtc, 8, 0, 1792911600 /* 07:00Z */ },
        { "Santiago skipped midnight", santiago, 1788667200 + 12 * 3600, 0, 0, 1788667200 /* 01:00 -03 */ },
        { "Santiago skipped 00:30", santiago, 1788667200 + 12 * 3600, 0, 30, 1788667200 },
        { "Santiago 22:00 the day before", santiago, 1788667200 - 12 * 3600, 22, 0, 1788667200 - 2 * 3600 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.calendar.nextExistingTime(c.day, c.hour, c.minute), c.expected) << c.name;
    // A week that starts before a day without midnight still starts at midnight.
    Calendar chile("America/Santiago", "es-CL");
    // The week still starts at a 00:00 wall-clock time even though the day with the skipped
    // midnight starts at 01:00, as the next line shows.
    EXPECT_EQ(chile.format(chile.startOfWeek(1788667200 + 12 * 3600), "yyyy-MM-dd HH:mm"), "2026-08-31 00:00");
    EXPECT_EQ(chile.format(chile.startOfDay(1788667200 + 12 * 3600), "yyyy-MM-dd HH:mm"), "2026-09-06 01:00");
    // The older form moves a skipped time by the gap; it is left as it was.
    EXPECT_EQ(berlin.formatTime(*berlin.date(2026, 3, 29, 2, 30)), "03:30");
    EXPECT_EQ(berlin.formatTime(berlin.nextExistingTime(kSpringNoonUtc, 22, 15, 30)), "22:15");
}

TEST(Calendar, MonthsYearsAndLimits)
{
    Calendar utc("UTC", "en-US");
    const int64_t jan31 = *utc.date(2026, 1, 31);
    // Adding a month to the 31st clamps to the last day of the shorter month.
    EXPECT_EQ(utc.formatDay(utc.addMonths(jan31, 1)), "2026-02-28");
    EXPECT_EQ(utc.formatDay(utc.addMonths(*utc.date(2026, 12, 1), 1)), "2027-01-01");
    EXPECT_EQ(utc.year(jan31), 2026);
    EXPECT_EQ(utc.formatDay(utc.addDays(jan31, -31)), "2025-12-31");
    // A date that does not exist gives no value instead of rolling into the next month.
    EXPECT_FALSE(utc.date(2026, 2, 29));
    EXPECT_TRUE(utc.date(2028, 2, 29));
    EXPECT_EQ(utc.parts(jan31), (DateParts { 2026, 1, 31, 0, 0, 0, 7 }));
}

TEST(Calendar, WeekStartsOnTheLocalesFirstWeekday)
{
    Calendar us("UTC", "en-US");
    Calendar de("UTC", "de-DE");
    EXPECT_EQ(us.firstWeekday(), 1);
    // The US week starts on weekday 1 and the German week on weekday 2, so the same Wednesday
    // falls in weeks that start on different days.
    EXPECT_EQ(de.firstWeekday(), 2);
    const int64_t wednesday = *us.date(2026, 1, 7, 15, 30);
    EXPECT_EQ(us.formatDay(us.startOfWeek(wednesday)), "2026-01-04"); // Sunday
    EXPECT_EQ(de.formatDay(de.startOfWeek(wednesday)), "2026-01-05"); // Monday
    const int64_t sunday = *us.date(2026, 1, 4, 9, 0);
    // For a German week, a Sunday belongs to the week that began six days earlier, here in the
    // previous year.
    EXPECT_EQ(de.formatDay(de.startOfWeek(sunday)), "2025-12-29");  // across the year
    EXPECT_EQ(de.startOfWeek(sunday), *de.date(2025, 12, 29));
}

TEST(Calendar, DayAndTimeTextRejectsAnythingElse)
{
    Calendar utc("UTC", "en-US");
    // Days need exactly four-two-two digits with dashes, no surrounding spaces, and a real date;
    // times need two-digit hours from 00 to 23 and minutes from 00 to 59.
    for (const char* bad : { "", "2026-1-05", "2026-13-01", "2026-02-30", "2026/01/05", " 2026-01-05", "noon" })
        EXPECT_FALSE(utc.parseDay(bad)) << bad;
    for (const char* bad : { "", "8:00", "24:00", "22:60", "noon", "22:00 " })
        EXPECT_FALSE(utc.parseTime(bad)) << bad;
    EXPECT_EQ(utc.parseTime("08:05"), (TimeOfDay { 8, 5 }));
    const int64_t day = *utc.date(2026, 5, 1, 13, 0);
    // timeOnDay places the time of day on the same local day as the given instant.
    EXPECT_EQ(utc.formatTime(*utc.timeOnDay("22:00", day)), "22:00");
    EXPECT_EQ(utc.formatDay(*utc.timeOnDay("22:00", day)), "2026-05-01");
}

TEST(Calendar, PatternsUseTheLocalesNames)
{
    Calendar berlin("Europe/Berlin", "de-DE");
    EXPECT_EQ(berlin.format(kSpringNoonUtc, "d MMMM yyyy"), "29 März 2026");
    // The optional third argument replaces the locale for that one call; Russian uses the month's
    // genitive form after a day number.
    EXPECT_EQ(berlin.format(kSpringNoonUtc, "d MMMM", "ru"), "29 марта");
    EXPECT_EQ(berlin.parse("29.03.2026 14:00", "dd.MM.yyyy HH:mm"), kSpringNoonUtc);
    // parse must consume the whole pattern; text that stops early gives no value.
    EXPECT_FALSE(berlin.parse("29.03.2026 14", "dd.MM.yyyy HH:mm"));
}

TEST(Calendar, SharedCalendarIsSafeAcrossThreads)
{
    auto calendar = std::make_shared<Calendar>("Europe/Berlin", "de-DE");
    std::vector<std::thread> threads;
    // Each thread counts its own mismatches in its own slot, so the test needs no lock, and any
    // mismatch under sharing shows as a non-zero count.
    std::vector<int> wrong(4, 0);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 500; ++k)
                if (calendar->formatDay(calendar->addDays(calendar->startOfDay(kSpringNoonUtc), k % 2)) != (k % 2 ? "2026-03-30" : "2026-03-29"))
                    ++wrong[i];
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Calendar, TimeZoneOverrideSetsTheCurrentCalendarAndTheCLibraryZone)
{
    {
        // While the override lives, both Calendar::current and localtime_r use Berlin, where UTC
        // noon reads 14 in summer time.
        TimeZoneOverride zone("Europe/Berlin");
        EXPECT_EQ(Calendar::current()->timeZoneId(), "Europe/Berlin");
        std::time_t t = kSpringNoonUtc;
        std::tm local {};
        localtime_r(&t, &local);
        EXPECT_EQ(local.tm_hour, 14);
    }
    // After the scope ends, a current calendar still exists.
    EXPECT_NE(Calendar::current(), nullptr);
}
