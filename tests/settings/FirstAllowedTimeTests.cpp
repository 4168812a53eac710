/*
 * Tests two functions of NotificationsScheduler as tables of cases, each checked and labelled by
 * its name on failure. firstAllowedTime pushes a candidate time out of the quiet hours and out of
 * the spacing windows around stored times. fillPlaceholders replaces %%…%% markers with localized
 * streak, word-list and goal texts. The fixture builds local timestamps in whatever calendar is
 * current. The daylight-saving cases switch the zone for each case, so they compute their times
 * only after the switch.
 */
#include "SettingsFixture.h"

#include "core/Localization.h"
#include "settings/NotificationsScheduler.h"

#include <functional>

namespace {

// Fixture for local times: tests pick a zone through useZone, and the destructor drops it again.
class ReminderTimes : public SettingsTest {
protected:
    // Resets the process-wide calendar, so a zone chosen by one test does not carry over into the
    // next.
    ~ReminderTimes() override { platform::Calendar::setCurrent(nullptr); }

    void useZone(const std::string& zone)
    {
        // Replaces the calendar that at() and the scheduler read; a timestamp computed before this
        // call stays in the old zone.
        platform::Calendar::setCurrent(std::make_shared<platform::Calendar>(zone, "en-US"));
    }
    // A local time in the current zone ("2026-05-05", 23, 10).
    static int64_t at(const char* day, int hour, int minute, int second = 0)
    {
        // Parses the day, takes its year, month and day, and rebuilds the instant at the given
        // hour; both optionals are dereferenced, so the day text must parse.
        auto calendar = platform::Calendar::current();
        auto parts = calendar->parts(*calendar->parseDay(day));
        return *calendar->date(parts.year, parts.month, parts.day, hour, minute, second);
    }
};

// Quiet hours from 22:00 to 08:00, crossing midnight.
const NotificationsSleepMode kNight(true, "22:00", "08:00");
// Same hours but switched off, so only the spacing can move a time.
const NotificationsSleepMode kOff(false, "22:00", "08:00");

} // namespace

TEST_F(ReminderTimes, FirstAllowedTimeInBerlin)
{
    // `stored` holds earlier scheduled times, which the spacing keeps clear; `t` is the candidate
    // and `expected` the first allowed time at or after it.
    struct Case {
        const char* name;
        NotificationsSleepMode sleepMode;
        NotificationsThrottle throttle;
        std::vector<int64_t> stored;
        int64_t t;
        int64_t expected;
    };
    // Both days are turned into seconds by at() in the fixture's current zone when the table is
    // built.
    const char* d = "2026-05-05";
    const char* next = "2026-05-06";
    // Worked spacing cases: Val120 around 10:00 blocks the open span 08:00 to 12:00, so 11:00 and
    // 08:00:01 move to 12:00 while 12:00 stays. With Val30 the stored -1699 blocks up to
    // -1699+1800=101 and 1901 blocks from 1901-1800=101, so second 101 is the only free point
    // between them: 100 moves to 101. Equal start and end, including "7:5" against "07:05", means
    // no quiet window. An end earlier than the start crosses midnight.
    const Case cases[] = {
        { "quiet night moves to the morning", kNight, NotificationsThrottle::None, {}, at(d, 23, 10), at(next, 8, 0) },
        { "early morning inside last night's window", kNight, NotificationsThrottle::None, {}, at(d, 3, 0), at(d, 8, 0) },
        { "last second of the window", kNight, NotificationsThrottle::None, {}, at(d, 7, 59, 59), at(d, 8, 0) },
        { "first second after the window stays", kNight, NotificationsThrottle::None, {}, at(d, 8, 0), at(d, 8, 0) },
        { "just before the evening window", kNight, NotificationsThrottle::None, {}, at(d, 21, 59, 59), at(d, 21, 59, 59) },
        { "start of the evening window", kNight, NotificationsThrottle::None, {}, at(d, 22, 0), at(next, 8, 0) },
        { "quiet hours off", kOff, NotificationsThrottle::None, {}, at(d, 23, 10), at(d, 23, 10) },
        { "within one day", NotificationsSleepMode(true, "13:00", "15:00"), NotificationsThrottle::None, {}, at(d, 14, 0), at(d, 15, 0) },
        { "within one day, before", NotificationsSleepMode(true, "13:00", "15:00"), NotificationsThrottle::None, {}, at(d, 12, 59),
          at(d, 12, 59) },
        { "equal start and end", NotificationsSleepMode(true, "22:00", "22:00"), NotificationsThrottle::None, {}, at(d, 23, 0),
          at(d, 23, 0) },
        { "equal times in other texts", NotificationsSleepMode(true, "7:5", "07:05"), NotificationsThrottle::None, {}, at(d, 7, 5),
          at(d, 7, 5) },
        { "end minutes before start in the same hour cross midnight", NotificationsSleepMode(true, "22:30", "22:10"),
          NotificationsThrottle::None, {}, at(d, 23, 0), at(next, 22, 10) },
        { "spacing moves past a stored time", kOff, NotificationsThrottle::Val120, { at(d, 10, 0) }, at(d, 11, 0), at(d, 12, 0) },
        { "spacing edge stays", kOff, NotificationsThrottle::Val120, { at(d, 10, 0) }, at(d, 12, 0), at(d, 12, 0) },
        { "spacing before a stored time", kOff, NotificationsThrottle::Val120, { at(d, 10, 0) }, at(d, 8, 0, 1), at(d, 12, 0) },
        { "overlapping spacing windows join", kOff, NotificationsThrottle::Val60, { at(d, 11, 30), at(d, 10, 0) }, at(d, 11, 0),
          at(d, 12, 30) },
        { "windows one second apart", kOff, NotificationsThrottle::Val30, { -1699, 1901 }, 100, 101 },
        { "the gap second stays", kOff, NotificationsThrottle::Val30, { -1699, 1901 }, 101, 101 },
        { "spacing None ignores stored times", kOff, NotificationsThrottle::None, { at(d, 10, 0) }, at(d, 10, 0), at(d, 10, 0) },
        { "quiet end touching a spacing window", kNight, NotificationsThrottle::Val120, { at(next, 8, 0) }, at(next, 8, 0),
          at(next, 10, 0) },
        { "spacing window reaching into the night", kNight, NotificationsThrottle::Val120, { at(d, 21, 0) }, at(d, 21, 30), at(next, 8, 0) },
        // A stored time three days old must not take away tonight's window.
        { "old stored time", kNight, NotificationsThrottle::Val120, { at("2026-05-02", 10, 0) }, at(d, 23, 10), at(next, 8, 0) },
        { "stored time far ahead keeps the windows up to it", kNight, NotificationsThrottle::Val120, { at("2026-05-08", 12, 0) },
          at("2026-05-07", 23, 0), at("2026-05-08", 8, 0) },
    };
    // Every case uses the same zone and an empty-free table of inputs, so each result depends only
    // on its own fields.
    for (const auto& c : cases)
        EXPECT_EQ(NotificationsScheduler::firstAllowedTime(c.t, c.stored, c.sleepMode, c.throttle), c.expected) << c.name;
}

// Checks quiet hours on days whose clocks jump, in several zones.
TEST_F(ReminderTimes, FirstAllowedTimeOnDaylightSavingDays)
{
    struct Case {
        const char* name;
        const char* zone;
        NotificationsSleepMode sleepMode;
        // Times are lambdas so that at() runs after useZone has set the case's zone; plain values
        // would all be computed in the zone that was current when the array was built.
        std::function<int64_t()> t;
        std::function<int64_t()> expected;
    };
    const Case cases[] = {
        // Berlin, 29 March: the night's window ends at 08:00 summer time; the next evening's starts
        // at 22:00 local.
        { "Berlin spring, morning", "Europe/Berlin", kNight, [] { return at("2026-03-29", 4, 0); }, [] { return at("2026-03-29", 8, 0); } },
        { "Berlin spring, evening", "Europe/Berlin", kNight, [] { return at("2026-03-29", 22, 0); },
          [] { return at("2026-03-30", 8, 0); } },
        { "Berlin spring, before evening", "Europe/Berlin", kNight, [] { return at("2026-03-29", 21, 30); },
          [] { return at("2026-03-29", 21, 30); } },
        { "Berlin spring, night before", "Europe/Berlin", kNight, [] { return at("2026-03-28", 23, 30); },
          [] { return at("2026-03-29", 8, 0); } },
        { "Berlin autumn, morning", "Europe/Berlin", kNight, [] { return at("2026-10-25", 2, 30); }, [] { return at("2026-10-25", 8, 0); } },
        { "Berlin autumn, evening", "Europe/Berlin", kNight, [] { return at("2026-10-25", 22, 0); },
          [] { return at("2026-10-26", 8, 0); } },
        { "Berlin autumn, before evening", "Europe/Berlin", kNight, [] { return at("2026-10-25", 21, 59); },
          [] { return at("2026-10-25", 21, 59); } },
        // A window whose ends fall in the spring gap takes the next existing time for both ends.
        { "Berlin window inside the gap", "Europe/Berlin", NotificationsSleepMode(true, "02:00", "02:45"),
          [] { return int64_t(1774746000); }, [] { return int64_t(1774746000); } },
        { "Berlin window across the gap", "Europe/Berlin", NotificationsSleepMode(true, "01:00", "02:30"),
          [] { return at("2026-03-29", 1, 30); }, [] { return int64_t(1774746000); } },
        { "New York spring", "America/New_York", kNight, [] { return at("2026-03-08", 1, 30); }, [] { return at("2026-03-08", 8, 0); } },
        { "New York autumn", "America/New_York", kNight, [] { return at("2026-11-01", 23, 0); }, [] { return at("2026-11-02", 8, 0); } },
        { "New York autumn, repeated hour", "America/New_York", kNight, [] { return at("2026-11-01", 1, 30) + 3600; },
          [] { return at("2026-11-01", 8, 0); } },
        // Santiago skips midnight on 6 September: an end at 00:30 becomes 01:00.
        { "Santiago end in the gap", "America/Santiago", NotificationsSleepMode(true, "23:00", "00:30"),
          [] { return at("2026-09-05", 23, 30); }, [] { return int64_t(1788667200); } },
        { "Santiago night", "America/Santiago", kNight, [] { return at("2026-09-05", 23, 30); }, [] { return at("2026-09-06", 8, 0); } },
        { "Santiago next night", "America/Santiago", kNight, [] { return at("2026-09-06", 22, 0); }, [] { return at("2026-09-07", 8, 0); } },
    };
    // Each case sets its zone first, then evaluates its candidate and its expected time in that
    // zone.
    for (const auto& c : cases) {
        useZone(c.zone);
        // Stored times are empty and spacing is None, so only the quiet hours decide the result.
        EXPECT_EQ(NotificationsScheduler::firstAllowedTime(c.t(), {}, c.sleepMode, NotificationsThrottle::None), c.expected()) << c.name;
    }
    // After the loop the zone is set back to Berlin, and the check confirms that at() gives 08:00
    // local wall time on the spring-change day.
    useZone("Europe/Berlin");
    EXPECT_EQ(platform::Calendar::current()->formatTime(at("2026-03-29", 8, 0)), "08:00");
}

// fillPlaceholders: each marker whose value is missing stays in the text as written.
TEST_F(ReminderTimes, FillPlaceholders)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<int64_t> streak;
        std::optional<std::vector<std::string>> words;
        std::string locale;
        std::optional<int64_t> goal;
        std::optional<int64_t> learnt;
        std::string expected;
    };
    // Expected texts come from the same localized plural keys the code uses, so the test does not
    // depend on the translations. A streak of one (and zero) uses "notifications_streak_days", and
    // two uses the "in_row" key.
    const std::string one = localizedFormat("notifications_streak_days", 1);
    const std::string two = localizedFormat("notifications_streak_days_in_row", 2);
    // Word lists need at least two entries, and only the first two are inserted ("über, Tag" from
    // three). The _ucf form upper-cases the first letter by the locale, so Turkish "istanbul"
    // becomes "İstanbul". %%words_more%% is goal minus learnt, 10-3=7, and is 0 when learnt is
    // past the goal. It stays a marker when learnt is missing.
    const Case cases[] = {
        { "streak of one", "A %%streak_days%%!", 1, {}, "de", {}, {}, "A " + one + "!" },
        { "streak of two", "%%streak_days%% %%streak_days%%", 2, {}, "de", {}, {}, two + " " + two },
        { "streak of zero", "%%streak_days%%", 0, {}, "de", {}, {}, localizedFormat("notifications_streak_days", 0) },
        { "no streak given", "%%streak_days%%", {}, {}, "de", {}, {}, "%%streak_days%%" },
        { "words", "%%words_to_review%% / %%words_to_review_ucf%%", {}, std::vector<std::string> { "über", "Tag", "Hund" }, "de", {}, {},
          "über, Tag / Über, Tag" },
        { "Turkish capital i", "%%words_to_review_ucf%%", {}, std::vector<std::string> { "istanbul", "ev" }, "tr", {}, {}, "İstanbul, ev" },
        { "one word is not enough", "%%words_to_review%%", {}, std::vector<std::string> { "Haus" }, "de", {}, {}, "%%words_to_review%%" },
        { "words missing", "%%words_more%%", {}, {}, "de", 10, 3, localizedFormat("achieved_goal_new_words", 7) },
        { "goal reached", "%%words_more%%", {}, {}, "de", 3, 10, localizedFormat("achieved_goal_new_words", 0) },
        { "goal without count", "%%words_more%%", {}, {}, "de", 10, {}, "%%words_more%%" },
        { "unknown placeholder", "%%other%%", 3, {}, "de", 10, 3, "%%other%%" },
        { "inserted text is not searched again", "%%words_to_review%%", {},
          std::vector<std::string> { "%%words_to_review%%", "x" }, "de", {}, {}, "%%words_to_review%%, x" },
    };
    // All arguments come straight from the case, including the locale, so the casing rule is
    // checked per locale.
    for (const auto& c : cases)
        EXPECT_EQ(NotificationsScheduler::fillPlaceholders(c.text, c.streak, c.words, c.locale, c.goal, c.learnt), c.expected) << c.name;
}
