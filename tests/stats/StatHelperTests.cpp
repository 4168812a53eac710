/*
 * Tests StatHelper's calendar arithmetic: startOfNextDay, currentWeekBounds and days. The cases
 * use fixed time zones and locales and cover days of 23 and 25 hours, year ends and a Santiago day
 * with no midnight. The fixture installs a virtual clock that setNow moves, and use installs the
 * current calendar. at builds local timestamps from that calendar, so use must run before at. text
 * renders instants with a weekday so that failures read as dates. The last test checks that the
 * repository's week statistics, served from an in-memory SQLite database, cut the same days as
 * StatHelper.
 */
#include "stats/StatHelper.h"

#include "core/BaseDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The current clock and calendar for a test; the calendar goes back to the device's afterwards.
class StatHelperTest : public ::testing::Test {
protected:
    StatHelperTest() { platform::setCurrentClock(&clock); }
    ~StatHelperTest() override
    {
        platform::setCurrentClock(nullptr);
        platform::Calendar::setCurrent(nullptr);
    }

    void use(const char* zone, const char* locale)
    {
        platform::Calendar::setCurrent(std::make_shared<platform::Calendar>(zone, locale));
    }
    // Both optionals are dereferenced, so the day must parse and the requested local time must
    // exist in the current zone. This is why the week test skips midnight on the day that has
    // none.
    static int64_t at(const char* day, int hour = 0, int minute = 0, int second = 0)
    {
        auto calendar = platform::Calendar::current();
        auto parts = calendar->parts(*calendar->parseDay(day));
        return *calendar->date(parts.year, parts.month, parts.day, hour, minute, second);
    }
    // Formatting always uses en-US, so weekday names compare the same whatever locale the calendar
    // was built with.
    static std::string text(int64_t t) { return platform::Calendar::current()->format(t, "yyyy-MM-dd HH:mm:ss EEE", "en-US"); }
    static std::vector<std::string> texts(const std::vector<int64_t>& ts)
    {
        std::vector<std::string> out;
        for (auto t : ts)
            out.push_back(text(t));
        return out;
    }
    // The wall clock takes seconds as a double, and the timestamps from at are whole seconds.
    void setNow(int64_t t) { clock.setWall(double(t)); }

    platform::VirtualClock clock;
};

} // namespace

TEST_F(StatHelperTest, StartOfNextDay)
{
    struct Case {
        const char* zone;
        const char* day;
        int hour, minute, second;
        const char* expected;
    };
    // The Santiago case shows that when local midnight is skipped, the next day starts at its
    // first existing instant, 01:00. The 23- and 25-hour Berlin days show that the result is a
    // calendar boundary, not now plus 86400 seconds.
    const Case cases[] = {
        { "Europe/Berlin", "2026-05-05", 0, 0, 0, "2026-05-06 00:00:00 Wed" }, // a full day ahead at midnight
        { "Europe/Berlin", "2026-05-05", 23, 59, 59, "2026-05-06 00:00:00 Wed" },
        { "Europe/Berlin", "2026-03-29", 12, 0, 0, "2026-03-30 00:00:00 Mon" }, // a day of 23 hours
        { "Europe/Berlin", "2026-03-28", 12, 0, 0, "2026-03-29 00:00:00 Sun" },
        { "Europe/Berlin", "2026-10-25", 0, 30, 0, "2026-10-26 00:00:00 Mon" }, // a day of 25 hours
        { "America/New_York", "2026-11-01", 23, 0, 0, "2026-11-02 00:00:00 Mon" },
        { "America/Santiago", "2026-09-05", 12, 0, 0, "2026-09-06 01:00:00 Sun" }, // midnight does not exist
        { "America/Santiago", "2026-09-06", 12, 0, 0, "2026-09-07 00:00:00 Mon" },
        { "Europe/Berlin", "2026-12-31", 23, 59, 59, "2027-01-01 00:00:00 Fri" },
    };
    for (const auto& c : cases) {
        // use must come before at, because at reads Calendar::current.
        use(c.zone, "en-US");
        setNow(at(c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(text(StatHelper::startOfNextDay()), c.expected) << c.zone << " " << c.day;
    }
}

TEST_F(StatHelperTest, WeekBoundsFollowTheLocalesFirstWeekday)
{
    struct Case {
        const char* locale;
        const char* zone;
        std::vector<const char*> days; // any of these days, at noon and at midnight
        const char* start;
        const char* end;
    };
    // de-DE and es-CL weeks start on Monday and en-US weeks on Sunday. The listed days include the
    // first and last day of each week, so both edges of the bounds are tested.
    const Case cases[] = {
        { "de-DE", "Europe/Berlin", { "2026-05-04", "2026-05-06", "2026-05-10" }, "2026-05-04 00:00:00 Mon", "2026-05-11 00:00:00 Mon" },
        { "en-US", "Europe/Berlin", { "2026-05-03", "2026-05-06", "2026-05-09" }, "2026-05-03 00:00:00 Sun", "2026-05-10 00:00:00 Sun" },
        // Year ends.
        { "de-DE", "Europe/Berlin", { "2026-12-28", "2026-12-31", "2027-01-03" }, "2026-12-28 00:00:00 Mon", "2027-01-04 00:00:00 Mon" },
        { "en-US", "America/New_York", { "2026-12-27", "2027-01-01", "2027-01-02" }, "2026-12-27 00:00:00 Sun",
          "2027-01-03 00:00:00 Sun" },
        // A week with a daylight-saving change.
        { "de-DE", "Europe/Berlin", { "2026-03-23", "2026-03-29" }, "2026-03-23 00:00:00 Mon", "2026-03-30 00:00:00 Mon" },
        // Santiago's Sunday without midnight, first and last day of the week.
        { "en-US", "America/Santiago", { "2026-09-06", "2026-09-12" }, "2026-09-06 01:00:00 Sun", "2026-09-13 00:00:00 Sun" },
        { "es-CL", "America/Santiago", { "2026-08-31", "2026-09-06" }, "2026-08-31 00:00:00 Mon", "2026-09-07 00:00:00 Mon" },
    };
    for (const auto& c : cases) {
        use(c.zone, c.locale);
        for (const char* day : c.days) {
            for (int hour : { 12, 0 }) {
                // at(day, 0) would dereference an empty optional here, because that Santiago
                // Sunday has no 00:00.
                if (hour == 0 && std::string(day) == "2026-09-06")
                    continue; // no midnight that day
                // Noon plus 59 seconds and exact midnight both test the same day, from the start
                // and from inside it, and must give the same bounds.
                setNow(at(day, hour) + (hour == 0 ? 0 : 59));
                auto [start, end] = StatHelper::currentWeekBounds();
                EXPECT_EQ(text(start), c.start) << c.locale << " " << day << " " << hour;
                EXPECT_EQ(text(end), c.end) << c.locale << " " << day << " " << hour;
                auto week = StatHelper::days(start, end);
                // Seven entries are required even for the week that contains a 23-hour day. That
                // week is 167 hours long, so days must step by calendar day rather than by 86400
                // seconds.
                ASSERT_EQ(week.size(), 7u) << c.locale << " " << day;
                EXPECT_EQ(week.front(), start);
            }
        }
    }
}

TEST_F(StatHelperTest, DaysAreCountedFromTheStart)
{
    use("America/Santiago", "es-CL");
    // An end equal to or before the start yields no days.
    EXPECT_TRUE(StatHelper::days(at("2026-09-05"), at("2026-09-05")).empty());
    EXPECT_TRUE(StatHelper::days(at("2026-09-05"), at("2026-09-04")).empty());
    EXPECT_EQ(texts(StatHelper::days(at("2026-09-04"), at("2026-09-09"))),
              (std::vector<std::string> { "2026-09-04 00:00:00 Fri", "2026-09-05 00:00:00 Sat", "2026-09-06 01:00:00 Sun",
                                          "2026-09-07 00:00:00 Mon", "2026-09-08 00:00:00 Tue" }));
    // The last date is the latest one before the end; the time of day of the start is kept.
    EXPECT_EQ(texts(StatHelper::days(at("2026-09-07", 15), at("2026-09-09", 15))),
              (std::vector<std::string> { "2026-09-07 15:00:00 Mon", "2026-09-08 15:00:00 Tue" }));
    // Moving the end one second past 15:00 admits the entry that falls exactly at the old end,
    // giving 3 instead of 2, because the end is exclusive.
    EXPECT_EQ(StatHelper::days(at("2026-09-07", 15), at("2026-09-09", 15) + 1).size(), 3u);

    use("Europe/Berlin", "de-DE");
    EXPECT_EQ(texts(StatHelper::days(at("2026-03-28"), at("2026-03-31"))),
              (std::vector<std::string> { "2026-03-28 00:00:00 Sat", "2026-03-29 00:00:00 Sun", "2026-03-30 00:00:00 Mon" }));
    // The 25-hour day still yields exactly one entry, and the next entry lands on midnight, not
    // 23:00.
    EXPECT_EQ(texts(StatHelper::days(at("2026-10-24"), at("2026-10-27"))),
              (std::vector<std::string> { "2026-10-24 00:00:00 Sat", "2026-10-25 00:00:00 Sun", "2026-10-26 00:00:00 Mon" }));
}

// The week streak's days and the repository's week statistics cut the same days.
TEST_F(StatHelperTest, AgreesWithTheWeekStatistics)
{
    platform::ScopedMemoryPreferences prefs;
    // The shared database is closed and reopened in memory with a fresh schema, so the repository
    // sees no stored records. It is closed again at the end.
    auto& db = SQLiteBase::shared();
    db.close();
    ASSERT_TRUE(db.open(":memory:"));
    ASSERT_TRUE(Schema::create(db));
    BaseDefaults settings;
    DataRepository repository(settings);
    struct Case {
        const char* zone;
        const char* locale;
        const char* day;
    };
    const Case cases[] = {
        { "Europe/Berlin", "de-DE", "2026-03-25" },
        { "Europe/Berlin", "en-US", "2026-10-25" },
        { "America/Santiago", "es-CL", "2026-09-06" },
        { "America/Santiago", "en-US", "2026-09-08" },
        { "America/New_York", "en-US", "2026-12-31" },
    };
    for (const auto& c : cases) {
        // The override lives for one loop iteration, and at, the repository and StatHelper all
        // read the zone and locale while it is active.
        platform::TimeZoneOverride zone(c.zone, c.locale);
        setNow(at(c.day, 12));
        std::vector<DataRepository::StatValue> week;
        // week is read right after subscribing, so the values must be delivered during subscribe.
        // The subscription ends with the iteration.
        auto subscription = repository.getWeekStats().subscribe([&](const std::vector<DataRepository::StatValue>& v) { week = v; });
        auto [start, end] = StatHelper::currentWeekBounds();
        auto days = StatHelper::days(start, end);
        ASSERT_EQ(week.size(), 7u) << c.zone;
        ASSERT_EQ(days.size(), 7u) << c.zone;
        auto calendar = platform::Calendar::current();
        for (size_t i = 0; i < 7; ++i) {
            // periodEnd is optional, and it is compared by formatted day rather than by instant.
            // Day i must end on the day of the next start, and the last day must end on the day of
            // the week's end.
            EXPECT_EQ(week[i].periodStart, days[i]) << c.zone << " " << c.locale << " day " << i;
            EXPECT_EQ(calendar->formatDay(*week[i].periodEnd), calendar->formatDay(i + 1 < 7 ? days[i + 1] : end)) << c.zone << " " << i;
        }
    }
    // Closing leaves the shared database unopened for any later test that opens it.
    db.close();
}
