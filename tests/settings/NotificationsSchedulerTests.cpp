/*
 * Runs NotificationsScheduler::scheduleNotifications end to end on a learning database and checks
 * the reminders it adds. Most tests use a recording centre that keeps every added request. A few
 * use the desktop centre on the virtual clock and record what it shows and when. The fixture seeds
 * a selected category, inserts words and learning-log rows at local times, and fixes the random
 * source. The checks cover the pending requests with their triggers, texts and placement rules,
 * and the fire times kept in PushNotificationsDefaults.
 */
#include "SettingsFixture.h"

#include "core/Localization.h"
#include "core/StringHelper.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Clock.h"
#include "platform/services/DesktopLocalNotifications.h"
#include "platform/services/RecordingLocalNotifications.h"
#include "settings/NotificationsScheduler.h"
#include "settings/PushNotificationsDefaults.h"

#include <filesystem>
#include <fstream>

using platform::CalendarTrigger;
using platform::NotificationRequest;
using platform::TimeIntervalTrigger;

namespace {

// Learning data for the reminders: one selected category named in Russian, the learner's native
// language; words due for review; learning-log rows at given local times. Random draws are all 0.
class Scheduler : public SettingsTest {
protected:
    // The native language chosen here decides which category name column the category row fills
    // in.
    Scheduler()
    {
        store().setString("native_language", "RUS");
        SQLiteBase::shared().execute("INSERT INTO category (id, is_selected, name_rus) VALUES ('c', 1, 'Категория')");
        // Points the platform's random source at the `random` member; the destructor clears it
        // before the member is destroyed.
        platform::setRandomSource(&random);
    }
    ~Scheduler() override
    {
        platform::setRandomSource(nullptr);
        // Also drops any calendar a test installed, as in the other fixture.
        platform::Calendar::setCurrent(nullptr);
    }

    // Same as the other fixture's at(), without seconds.
    static int64_t at(const char* day, int hour, int minute = 0)
    {
        auto calendar = platform::Calendar::current();
        auto parts = calendar->parts(*calendar->parseDay(day));
        return *calendar->date(parts.year, parts.month, parts.day, hour, minute);
    }
    // Start of the local day, which CalendarTrigger expects as its first day.
    static int64_t startOfDay(int64_t t) { return platform::Calendar::current()->startOfDay(t); }
    // Moves the virtual wall clock; the scheduler reads "now" from it.
    void setNow(int64_t t) { time.clock().setWall(double(t)); }

    // With dueAt, both review directions get a last time 100 seconds before it and an interval of
    // 100, adding up to dueAt. Without it, the word has only text and translation.
    int64_t addWord(const std::string& text, std::optional<int64_t> dueAt = std::nullopt)
    {
        auto& db = SQLiteBase::shared();
        int64_t id = 0;
        if (dueAt) {
            id = db.execute("INSERT INTO word (word, rus, q_rec, q_rep, t_rec, i_rec, t_rep, i_rep) VALUES (?, 'п', 2, 2, ?, 100, ?, 100)",
                       SQLParams { text, *dueAt - 100, *dueAt - 100 });
        } else {
            id = db.execute("INSERT INTO word (word, rus) VALUES (?, 'п')", SQLParams { text });
        }
        // Each word is linked to the selected category 'c' under the row id that execute returned.
        db.execute("INSERT INTO word_category (word_id, category_id) VALUES (?, 'c')", SQLParams { id });
        return id;
    }
    void log(int64_t wordId, const char* day, int hour, int64_t mode, int64_t queue, int64_t nqueue)
    {
        // The timestamp comes from the current zone and local_date is the day text as given, so
        // both columns agree only while the zone stays the same.
        SQLiteBase::shared().execute(
            "INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags) VALUES (?, ?, ?, ?, ?, 1, ?, 0)",
            SQLParams { at(day, hour), std::string(day), wordId, mode, queue, nqueue });
    }
    // A new word learnt in both directions at the hour of the day.
    void learnt(const char* day, int hour)
    {
        // The counter makes word texts unique across calls.
        const int64_t id = addWord("w" + std::to_string(++m_words));
        // Two rows, modes 1 and 2, both with queue 1.
        log(id, day, hour, 1, 1, 2);
        log(id, day, hour, 2, 1, 2);
    }
    // A review answer at the hour of the day (activity that counts for the active hours only).
    void reviewed(const char* day, int hour)
    {
        // One row with queue 2 on a fresh word.
        log(addWord("r" + std::to_string(++m_words)), day, hour, 1, 2, 2);
    }

    // Entry `index` of the localized template array `arrayKey`.
    std::string text(const std::string& arrayKey, size_t index) { return StringHelper::localizedArray(arrayKey).at(index); }
    // Searches `added`, which keeps requests even after they are removed, and returns the first
    // match or nullptr; the pointer lasts only until `added` changes.
    const NotificationRequest* request(const std::string& identifier) const
    {
        for (const auto& r : centre.added) {
            if (r.identifier == identifier)
                return &r;
        }
        return nullptr;
    }
    // Unlike request(), lists only what is still pending, in order.
    std::vector<std::string> identifiers() const
    {
        std::vector<std::string> ids;
        for (const auto& r : centre.pendingRequests())
            ids.push_back(r.identifier);
        return ids;
    }

    platform::ScriptedRandom random { 0 };
    // Member order matters: `scheduler` holds references to `settings`, `repository` and `centre`,
    // and is declared after them so it is built after them.
    DataRepository repository { settings };
    platform::RecordingLocalNotifications centre;
    // Reads and sets the fire times the scheduler records.
    PushNotificationsDefaults pushDefaults;
    NotificationsScheduler scheduler { settings, repository, centre };

    // The desktop centre shows its reminders on `display`, allowed by the learner.
    void allowShowing(platform::DesktopLocalNotifications& desktop, platform::NotificationDisplay& display)
    {
        // The display must be set before authorization, so reminders that fire can be shown.
        desktop.setDisplay(&display);
        // The prompt answers yes at once.
        desktop.setPermissionPrompt([](std::function<void(bool)> answer) { answer(true); });
        desktop.requestAuthorization({}, nullptr);
        // Delivers the authorization answer before the test schedules anything.
        time.runUntilIdle();
    }

private:
    // Number of words made by learnt() and reviewed(), used for their texts.
    int m_words = 0;
};

// What the desktop centre showed: the identifier and the time of each reminder.
struct Shown final : platform::NotificationDisplay {
    std::vector<std::pair<std::string, int64_t>> shown;
    bool show(const NotificationRequest& request, std::function<void(platform::NotificationResponse::Action)>) override
    {
        shown.emplace_back(request.identifier, platform::currentClock().unixSeconds());
        // Reports every request as shown.
        return true;
    }
};

} // namespace

// A goal of 10, 3 words learnt today, a 2-day streak and activity at 08:00, 12:00 and 20:00; the
// window goes to the background at 12:30 with the default quiet hours and spacing.
TEST_F(Scheduler, GoalStreakAndDailyReminders)
{
    // Last activity hours: 12:00 and 20:00 yesterday, 08:00 today; 3 of the 10 words are learnt.
    settings.setDailyGoal(10);
    learnt("2026-05-04", 12);
    reviewed("2026-05-04", 20);
    for (int i = 0; i < 3; ++i)
        learnt("2026-05-05", 8);
    // Fixes "now" before scheduling, because the interval triggers are counted from it.
    setNow(at("2026-05-05", 12, 30));

    scheduler.scheduleNotifications();

    const int64_t now = at("2026-05-05", 12, 30);
    // Each request carries the rule it was placed by, and the end of its day.
    auto placement = [](std::optional<int64_t> until) { return platform::NotificationPlacement { platform::QuietHours { 22, 0, 8, 0 }, 7200, until }; };
    // The goal reminder waits for 20:00, yesterday's latest activity hour. The streak reminder
    // waits for 08:00 tomorrow. The daily one is pushed from 08:00 to 10:00 by 7200 seconds of
    // spacing.
    const NotificationRequest expected[] = {
        { "goal_or_streak",
          NotificationsScheduler::fillPlaceholders(text("complete_goal_notifications", 0), {}, {}, "", 10, 3), true,
          TimeIntervalTrigger { double(at("2026-05-05", 20) - now) }, 3, placement(at("2026-05-06", 0)) },
        { "streak_tomorrow", NotificationsScheduler::fillPlaceholders(text("continue_streak_notifications", 0), 2, {}, "", {}, {}), true,
          TimeIntervalTrigger { double(at("2026-05-06", 8) - now) }, 2, placement(at("2026-05-07", 0)) },
        // Two hours after the 08:00 reminder, which the spacing keeps it from.
        { "daily", text("achieve_goal_notifications", 0), true, CalendarTrigger { 10, 0, true, startOfDay(at("2026-05-06", 10)) }, 1,
          placement(std::nullopt) },
    };
    // Scheduling clears everything pending once before adding.
    EXPECT_EQ(centre.removeAllCount, 1);
    EXPECT_EQ(centre.pendingRequests(), (std::vector<NotificationRequest>(std::begin(expected), std::end(expected))));
    // The recorded times match the three fire times, in the order the requests were made.
    EXPECT_EQ(pushDefaults.scheduledTimestamps(),
              (std::vector<int64_t> { at("2026-05-05", 20), at("2026-05-06", 8), at("2026-05-06", 10) }));
    // The goal count and the missing count were filled in, so no marker is left.
    EXPECT_EQ(centre.pendingRequests()[0].body.find("%%"), std::string::npos);

    // Back in the foreground: the shell removes the requests and keeps the times that have passed.
    setNow(at("2026-05-05", 21));
    centre.removeAllPending();
    pushDefaults.keepPastTimestamps();
    EXPECT_TRUE(centre.pendingRequests().empty());
    EXPECT_EQ(pushDefaults.scheduledTimestamps(), std::vector<int64_t> { at("2026-05-05", 20) });
}

// Morning, nothing learnt yet, activity at 20:00: today's goal reminder and the daily one share
// the hour. On the desktop centre, over two days of the virtual clock, each fires on the day the
// scheduler recorded for it, so they never come together.
TEST_F(Scheduler, TheDailyReminderFirstFiresOnTheDayRecordedForIt)
{
    Shown display;
    // Keyed by process id so separate runs do not share the desktop centre's file; cleared before
    // and after.
    const auto folder = std::filesystem::temp_directory_path() / ("lexafy-daily-first-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    settings.setDailyGoal(10);
    reviewed("2026-05-04", 20);
    setNow(at("2026-05-05", 8));
    {
        // The inner scope destroys the desktop centre before its folder is removed.
        platform::DesktopLocalNotifications desktop(platform::desktopNotificationsPath(folder));
        allowShowing(desktop, display);
        NotificationsScheduler onDesktop { settings, repository, desktop };
        onDesktop.scheduleNotifications();
        // Backgrounds the centre before the clock is advanced.
        desktop.setForeground(false);

        // Both reminders aim at 20:00, but the daily one is recorded for tomorrow.
        EXPECT_EQ(pushDefaults.scheduledTimestamps(), (std::vector<int64_t> { at("2026-05-05", 20), at("2026-05-06", 20) }));
        EXPECT_EQ(desktop.nextFireTime("goal_or_streak"), at("2026-05-05", 20));
        EXPECT_EQ(desktop.nextFireTime("daily"), at("2026-05-06", 20));
        // From 08:00 on the first day to 21:00 two days later: three 20:00 firings, one of them
        // the goal reminder.
        time.advanceSeconds(double(at("2026-05-07", 21) - at("2026-05-05", 8)));
        EXPECT_EQ(display.shown, (std::vector<std::pair<std::string, int64_t>> {
                                     { "goal_or_streak", at("2026-05-05", 20) },
                                     { "daily", at("2026-05-06", 20) },
                                     { "daily", at("2026-05-07", 20) },
                                 }));
    }
    std::filesystem::remove_all(folder);
}

// Quiet hours from 22:00 to 08:00, two hours of spacing: the review is planned for 20:10 and today's
// goal for 18:00, the hour of yesterday's activity. The machine sleeps from noon. On the desktop
// centre a reminder made late by the sleep is moved by the rule that placed it: never into the
// quiet hours, and the goal not past its day.
TEST_F(Scheduler, RemindersALongSleepMadeLateKeepOutOfTheQuietHours)
{
    struct Case {
        const char* name;
        int64_t woke;
        std::vector<std::pair<std::string, int64_t>> shown; // until 12:00 the next day
    };
    const Case cases[] = {
        { "woke in the evening", at("2026-05-05", 20, 50), { { "review", at("2026-05-05", 20, 50) } } },
        { "woke at night", at("2026-05-05", 23, 30), { { "review", at("2026-05-06", 8) } } },
    };
    // Yesterday's 18:00 review makes 18:00 the goal time; the word due at 20:10 sets the review
    // time.
    const auto folder = std::filesystem::temp_directory_path() / ("lexafy-late-reminders-" + std::to_string(::getpid()));
    settings.setDailyGoal(10);
    reviewed("2026-05-04", 18);
    addWord("Haus", at("2026-05-05", 20, 10));
    for (const auto& c : cases) {
        // Each case starts from an empty centre file, 12:00, and no recorded times, so the cases
        // do not affect each other.
        std::filesystem::remove_all(folder);
        setNow(at("2026-05-05", 12));
        pushDefaults.setScheduledTimestamps({});
        Shown display;
        platform::DesktopLocalNotifications desktop(platform::desktopNotificationsPath(folder));
        allowShowing(desktop, display);
        NotificationsScheduler onDesktop { settings, repository, desktop };
        onDesktop.scheduleNotifications();
        desktop.setForeground(false);
        ASSERT_EQ(desktop.nextFireTime("review"), at("2026-05-05", 20, 10)) << c.name;
        ASSERT_EQ(desktop.nextFireTime("goal_or_streak"), at("2026-05-05", 18)) << c.name;

        // Jumping the wall clock to one minute before waking, then advancing 60 seconds, stands
        // for the sleep; the rest of the advance runs up to noon next day.
        setNow(c.woke - 60);
        time.advanceSeconds(60);
        time.advanceSeconds(double(at("2026-05-06", 12) - c.woke));
        // Waking at 20:50 shows the review late, at 20:50. Waking at 23:30 is inside the quiet
        // hours, so the review waits until 08:00.
        EXPECT_EQ(display.shown, c.shown) << c.name;
        // In both cases the goal reminder never fires and has nothing left to fire.
        EXPECT_EQ(desktop.nextFireTime("goal_or_streak"), std::nullopt) << c.name;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(Scheduler, RemindersOffLeaveNothingPending)
{
    // With reminders off, the due word and the earlier request must not produce anything.
    settings.setNotificationsEnabled(false);
    addWord("Haus", kNow - 3600);
    // Added straight to the centre, so it is the only entry in `added`.
    centre.add({ "old", "x", true, TimeIntervalTrigger { 60 } });
    pushDefaults.setScheduledTimestamps({ kNow + 100, kNow - 100 });
    scheduler.scheduleNotifications();
    // The old pending request is removed too.
    EXPECT_TRUE(centre.pendingRequests().empty());
    // Nothing new was added.
    EXPECT_EQ(centre.added.size(), 1u);
    // The future stored time (kNow+100) is dropped and the past one is kept.
    EXPECT_EQ(pushDefaults.scheduledTimestamps(), std::vector<int64_t> { kNow - 100 });
}

// The program can end before its database is open (early in a first start): no query is made on
// the closed connection and no reminder is set, and pending ones stay as they were.
TEST_F(Scheduler, NoDatabaseOpenSetsNoReminders)
{
    settings.setDailyGoal(10);
    centre.add({ "old", "x", true, TimeIntervalTrigger { 60 } });
    // Closes the shared connection before scheduling.
    SQLiteBase::shared().close();
    platform::LogCapture log;
    scheduler.scheduleNotifications();
    // Any log line about SQLite misuse would mean a query ran on the closed connection; on failure
    // the first captured line is printed.
    EXPECT_FALSE(log.contains("misuse")) << log.lines().front();
    EXPECT_TRUE(log.contains("Reminders: not set"));
    EXPECT_EQ(identifiers(), std::vector<std::string> { "old" });
    // No request was removed and none was added.
    EXPECT_EQ(centre.added.size(), 1u);
}

TEST_F(Scheduler, ReviewBodiesAndTimes)
{
    struct Case {
        const char* name;
        // Due offsets are counted from 12:00, the time set below.
        std::vector<std::pair<std::string, int64_t>> words; // text, due in seconds from now
        bool templated;
        int64_t delay;
    };
    // When every due offset is below 600, the review comes 600 seconds after now; in the last case
    // the delay is 5000, the latest due offset. "Achtung!" and "eins zwei drei" leave one usable
    // word, and two rows also give the plain fallback text.
    const Case cases[] = {
        { "three rows, usable words", { { "Haus", -3600 }, { "Tag", -60 }, { "Hund", 100 } }, true, 600 },
        { "one usable word", { { "Haus", -3600 }, { "Achtung!", -60 }, { "eins zwei drei", 100 } }, false, 600 },
        { "two rows", { { "Haus", -3600 }, { "Tag", -60 } }, false, 600 },
        { "due later than ten minutes", { { "Haus", 3000 }, { "Tag", 4000 }, { "Hund", 5000 } }, true, 5000 },
    };
    setNow(at("2026-05-05", 12));
    for (const auto& c : cases) {
        // Words and their links are cleared so each case sees only its own rows; the log and
        // settings are kept.
        SQLiteBase::shared().execute("DELETE FROM word");
        SQLiteBase::shared().execute("DELETE FROM word_category");
        std::vector<std::string> texts;
        for (const auto& [word, due] : c.words) {
            addWord(word, at("2026-05-05", 12) + due);
            texts.push_back(word);
        }
        // Clears the record, so request() finds this run's review and not an older one.
        centre.added.clear();
        scheduler.scheduleNotifications();
        const auto* review = request("review");
        ASSERT_NE(review, nullptr) << c.name;
        EXPECT_EQ(review->trigger, platform::NotificationTrigger(TimeIntervalTrigger { double(c.delay) })) << c.name;
        if (!c.templated) {
            EXPECT_EQ(review->body, localized("get_back_notification_message")) << c.name;
            continue;
        }
        // Two of the words, in the order the random draws gave them.
        bool matched = false;
        for (const auto& a : texts) {
            for (const auto& b : texts) {
                if (a != b
                    && review->body
                        == NotificationsScheduler::fillPlaceholders(text("review_notifications", 0), {}, std::vector { a, b }, "de", {}, {}))
                    matched = true;
            }
        }
        EXPECT_TRUE(matched) << c.name << ": " << review->body;
    }
}

TEST_F(Scheduler, LateRunMovesTheReviewToTheMorningAndDropsTheGoalReminder)
{
    // Spacing None, so the reminders are not moved apart.
    settings.setDailyGoal(10);
    settings.setNotificationsThrottle(NotificationsThrottle::None);
    addWord("Haus", kNow - 3600);
    setNow(at("2026-05-05", 23));
    // At 23:00, inside the quiet hours, with a word already due.
    scheduler.scheduleNotifications();
    const auto* review = request("review");
    ASSERT_NE(review, nullptr);
    // The review is moved to 08:00, the end of the quiet hours.
    EXPECT_EQ(review->trigger, platform::NotificationTrigger(TimeIntervalTrigger { double(at("2026-05-06", 8) - at("2026-05-05", 23)) }));
    // Today's goal reminder and tomorrow's streak reminder are not set.
    EXPECT_EQ(request("goal_or_streak"), nullptr);
    EXPECT_EQ(request("streak_tomorrow"), nullptr);
    ASSERT_NE(request("daily"), nullptr);
    // With no activity hours, the daily reminder aims at 19:00 tomorrow.
    EXPECT_EQ(request("daily")->trigger, platform::NotificationTrigger(CalendarTrigger { 19, 0, true, startOfDay(at("2026-05-06", 19)) }));
    // Without spacing only the last scheduled time stays stored.
    EXPECT_EQ(pushDefaults.scheduledTimestamps(), std::vector<int64_t> { at("2026-05-06", 19) });
}

TEST_F(Scheduler, GoalOrStreakTexts)
{
    struct Case {
        const char* name;
        std::optional<int64_t> goal;
        int learntToday;
        bool learntYesterday;
        std::optional<std::string> body; // nothing: no "goal_or_streak"
        bool streakTomorrow;
    };
    // Expected texts are built with fillPlaceholders from the first entry of each template array.
    const auto continueOne = [this] {
        return NotificationsScheduler::fillPlaceholders(text("continue_streak_notifications", 0), 1, {}, "", {}, {});
    };
    const auto achieve = [this] { return text("achieve_goal_notifications", 0); };
    const auto complete = [this](int64_t goal, int64_t learnt) {
        return NotificationsScheduler::fillPlaceholders(text("complete_goal_notifications", 0), {}, {}, "", goal, learnt);
    };
    // Noon, with no activity later in the day, so a goal reminder falls back to ten minutes from
    // now.
    setNow(at("2026-05-05", 12));
    // The streak text appears only when nothing is learnt today and something was learnt
    // yesterday. streak_tomorrow appears only when something was learnt today. A reached goal or
    // no goal gives no goal reminder.
    const Case cases[] = {
        { "no goal", std::nullopt, 1, false, std::nullopt, true },
        { "goal reached", 2, 2, false, std::nullopt, true },
        { "goal nearly reached", 3, 2, false, complete(3, 2), true },
        { "nothing learnt, streak alive", 5, 0, true, continueOne(), false },
        { "nothing learnt, no streak", 5, 0, false, achieve(), false },
    };
    for (const auto& c : cases) {
        // Only the log is cleared, so words from earlier cases stay in the table.
        SQLiteBase::shared().execute("DELETE FROM log");
        settings.setDailyGoal(c.goal);
        for (int i = 0; i < c.learntToday; ++i)
            learnt("2026-05-05", 9);
        if (c.learntYesterday)
            learnt("2026-05-04", 9);
        centre.added.clear();
        scheduler.scheduleNotifications();
        const auto* goal = request("goal_or_streak");
        EXPECT_EQ(goal ? std::optional(goal->body) : std::nullopt, c.body) << c.name;
        if (goal) { // no later hour of activity: ten minutes from now
            EXPECT_EQ(goal->trigger, platform::NotificationTrigger(TimeIntervalTrigger { 600 })) << c.name;
        }
        EXPECT_EQ(request("streak_tomorrow") != nullptr, c.streakTomorrow) << c.name;
        ASSERT_NE(request("daily"), nullptr);
        // The daily text asks for the goal when one is set; otherwise it is the generic message.
        EXPECT_EQ(request("daily")->body, c.goal ? achieve() : localized("get_back_notification_message")) << c.name;
    }
}

TEST_F(Scheduler, NoActivityAimsAtSevenInTheEvening)
{
    // Spacing None, so the 19:00 time is not moved.
    settings.setNotificationsThrottle(NotificationsThrottle::None);
    setNow(at("2026-05-05", 12));
    learnt("2026-04-01", 9); // older than the 14 days
    scheduler.scheduleNotifications();
    // No words are due and nothing was learnt recently, so only the daily reminder is set.
    EXPECT_EQ(identifiers(), std::vector<std::string> { "daily" });
    EXPECT_EQ(request("daily")->trigger, platform::NotificationTrigger(CalendarTrigger { 19, 0, true, startOfDay(at("2026-05-06", 19)) }));
    EXPECT_EQ(pushDefaults.scheduledTimestamps(), std::vector<int64_t> { at("2026-05-06", 19) });
}

// Uses the default spacing: a recorded time three days old has no window near tonight.
TEST_F(Scheduler, OldStoredTimesDoNotOpenTheQuietHours)
{
    // A word already due an hour ago makes a review reminder.
    addWord("Haus", kNow - 3600);
    setNow(at("2026-05-05", 23));
    pushDefaults.setScheduledTimestamps({ at("2026-05-02", 10) });
    scheduler.scheduleNotifications();
    ASSERT_NE(request("review"), nullptr);
    EXPECT_EQ(request("review")->trigger,
              platform::NotificationTrigger(TimeIntervalTrigger { double(at("2026-05-06", 8) - at("2026-05-05", 23)) }));
}

TEST_F(Scheduler, SantiagoDayWithoutMidnight)
{
    // Scheduling and at() below run in Santiago with this locale.
    platform::TimeZoneOverride santiago("America/Santiago", "es-CL");
    settings.setDailyGoal(5);
    learnt("2026-09-05", 9);
    // One learnt word at 09:00 today is the only activity hour and starts a streak.
    setNow(at("2026-09-05", 12));
    scheduler.scheduleNotifications();
    // Tomorrow starts at 01:00; the reminders aim at 09:00 tomorrow, the hour of activity.
    ASSERT_NE(request("streak_tomorrow"), nullptr);
    EXPECT_EQ(request("streak_tomorrow")->trigger,
              platform::NotificationTrigger(TimeIntervalTrigger { double(at("2026-09-06", 9) - at("2026-09-05", 12)) }));
    EXPECT_EQ(at("2026-09-06", 9) - at("2026-09-05", 12), 20 * 3600); // one hour of the night is skipped
    ASSERT_NE(request("daily"), nullptr);
    // The daily reminder sits two hours after the 09:00 streak reminder.
    EXPECT_EQ(request("daily")->trigger, platform::NotificationTrigger(CalendarTrigger { 11, 0, true, startOfDay(at("2026-09-06", 11)) }));
    // The local day starts at 01:00, because midnight does not exist on that day.
    EXPECT_EQ(startOfDay(at("2026-09-06", 11)), at("2026-09-06", 1));
}

TEST_F(Scheduler, RecordScheduledTimeKeepsTheSpacingHorizon)
{
    setNow(kNow);
    // With None, the stored times {1, 2} are dropped and only the new time is kept and saved.
    EXPECT_EQ(scheduler.recordScheduledTime(kNow + 50, { 1, 2 }, NotificationsThrottle::None), std::vector<int64_t> { kNow + 50 });
    EXPECT_EQ(pushDefaults.scheduledTimestamps(), std::vector<int64_t> { kNow + 50 });
    // Two hours is 7200 seconds: kNow-7201 is outside that span and is dropped, kNow-7200 is
    // exactly at its edge and stays.
    const std::vector<int64_t> stored { kNow - 7201, kNow + 100, kNow - 7200 };
    // The kept times stay in their order and the new time is appended.
    EXPECT_EQ(scheduler.recordScheduledTime(kNow + 5000, stored, NotificationsThrottle::Val120),
              (std::vector<int64_t> { kNow + 100, kNow - 7200, kNow + 5000 }));
    EXPECT_EQ(pushDefaults.scheduledTimestamps(), (std::vector<int64_t> { kNow + 100, kNow - 7200, kNow + 5000 }));
}

// Template arrays that leave no text: each reminder falls back as far as it can.
TEST_F(Scheduler, EmptyTemplateArrays)
{
    const auto folder = std::filesystem::temp_directory_path() / ("lexafy-empty-arrays-" + std::to_string(::getpid()));
    // Writes a one-language bundle whose template arrays hold only empty strings or none at all.
    std::filesystem::create_directories(folder / "strings" / "en.lproj");
    {
        std::ofstream out(folder / "strings" / "en.lproj" / "Localizable.json");
        out << R"({
  "review_notifications_count": "1", "review_notifications_0": "",
  "complete_goal_notifications_count": "1", "complete_goal_notifications_0": "",
  "continue_streak_notifications_count": "0",
  "achieve_goal_notifications_count": "2", "achieve_goal_notifications_0": "", "achieve_goal_notifications_1": "",
  "get_back_notification_message": "Come back",
  "notifications_streak_days": {"one": "%d day", "other": "%d days"},
  "notifications_streak_days_in_row": {"one": "%d day in a row", "other": "%d days in a row"},
  "achieved_goal_new_words": {"one": "%d word", "other": "%d words"}
})";
    }
    // The scheduler runs against this bundle, and the bundle directory is set back before the
    // checks.
    Localization::setBundleDirectory(folder.string());
    settings.setDailyGoal(5);
    // Three due words, a goal of 5 and learning yesterday and today would call for review, goal
    // and streak reminders.
    addWord("Haus", kNow - 3600);
    addWord("Tag", kNow - 3600);
    addWord("Hund", kNow - 3600);
    learnt("2026-05-04", 9);
    learnt("2026-05-05", 9);
    setNow(at("2026-05-05", 12));
    scheduler.scheduleNotifications();
    Localization::setBundleDirectory("");
    std::filesystem::remove_all(folder);

    // Goal and streak reminders are dropped because their arrays give no text. Review and daily
    // fall back to the generic message.
    EXPECT_EQ(identifiers(), (std::vector<std::string> { "review", "daily" }));
    EXPECT_EQ(request("review")->body, "Come back");
    EXPECT_EQ(request("daily")->body, "Come back");
}
