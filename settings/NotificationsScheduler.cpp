/*
 * Builds the app's local reminders afresh on each run. scheduleNotifications clears the pending
 * requests, reads the settings, the clock and the database into a Run, and then calls
 * scheduleReview, scheduleGoalOrStreak, scheduleStreakTomorrow and scheduleDaily in that order.
 * Each of these picks a wanted time, moves it with Run::allowed by the quiet-hours and spacing
 * rule, and hands it to schedule. schedule adds the request and appends the time to run.stored, so
 * each later reminder keeps its spacing from the earlier ones. Texts are drawn at random from
 * localised arrays after fillPlaceholders fills them.
 */
#include "settings/NotificationsScheduler.h"

#include "core/Localization.h"
#include "core/StringHelper.h"
#include "learning/rules/Language.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/services/LocalNotifications.h"
#include "settings/SettingsDefaults.h"
#include "stats/StatHelper.h"

#include <algorithm>
#include <iterator>

namespace {

// In seconds: a one-off reminder never fires sooner than ten minutes after the run.
constexpr int64_t kMinimumDelay = 600;
// The most due words the review query is asked for.
constexpr int kReviewWords = 5;
// How many days of activity the most active hours are taken from.
constexpr int kActivityDays = 14;
// The hour used when the learner has no active hours on record.
constexpr int kEveningHour = 19;
constexpr const char* kGetBackMessage = "get_back_notification_message";

// Which reminder is shown when several fall due together (the machine slept past them): the order
// in which a run picks their times, due words first, the daily nudge last.
int relevanceOf(const std::string& identifier)
{
    // With four names, "review" gets 4 and "daily" gets 1; any other identifier gets 0.
    constexpr const char* kMostRelevantFirst[] = { "review", "goal_or_streak", "streak_tomorrow", "daily" };
    constexpr int count = int(std::size(kMostRelevantFirst));
    for (int i = 0; i < count; ++i) {
        if (identifier == kMostRelevantFirst[i])
            return count - i;
    }
    return 0;
}

// Replaces every occurrence of `placeholder`; the inserted text is not searched again.
void replaceAll(std::string& text, std::string_view placeholder, const std::string& replacement)
{
    size_t position = 0;
    while ((position = text.find(placeholder, position)) != std::string::npos) {
        text.replace(position, placeholder.size(), replacement);
        // Skipping past the inserted text stops a replacement that contains the placeholder from
        // being matched again.
        position += replacement.size();
    }
}

std::string capitalizedFirst(const std::string& text, const std::string& locale)
{
    // Works on grapheme clusters, so a first character made of several code points is uppercased
    // as one unit and the rest is appended unchanged.
    auto graphemes = platform::text::graphemes(text);
    if (graphemes.empty())
        return text;
    return platform::text::uppercase(graphemes.front(), locale) + text.substr(graphemes.front().size());
}

// One of the non-empty texts, drawn uniformly; nothing when there is none.
std::optional<std::string> pick(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return std::nullopt;
    // texts is non-empty here, so there is at least one index to draw.
    return texts[static_cast<size_t>(platform::randomSource().draw(static_cast<int64_t>(texts.size())))];
}

// Values for fillPlaceholders; an absent one leaves its placeholder in the text, and the locale is
// empty unless it is set.
struct Fill {
    std::optional<int64_t> streak;
    std::optional<std::vector<std::string>> words;
    std::string locale;
    std::optional<int64_t> goal;
    std::optional<int64_t> learntToday;
};

// A text of the array, filled, drawn uniformly from the non-empty templates.
std::optional<std::string> textFrom(const std::string& arrayKey, const Fill& fill = {})
{
    // Empty templates are dropped before filling, so they can never be drawn; when all are empty
    // the result is nothing, and callers then skip the reminder or fall back.
    std::vector<std::string> texts;
    for (const auto& item : StringHelper::localizedArray(arrayKey)) {
        if (!item.empty())
            texts.push_back(NotificationsScheduler::fillPlaceholders(item, fill.streak, fill.words, fill.locale, fill.goal, fill.learntToday));
    }
    return pick(texts);
}

} // namespace

// What one run has read and what it has scheduled so far.
struct NotificationsScheduler::Run {
    std::shared_ptr<const platform::Calendar> calendar;
    NotificationsSleepMode sleepMode;
    NotificationsThrottle throttle;
    std::optional<int64_t> goal;
    int64_t now = 0;
    int64_t todayStart = 0;
    int64_t tomorrowStart = 0;
    // Times from earlier runs (read only when a spacing is set) plus those scheduled in this run;
    // the spacing is measured from all of them.
    std::vector<int64_t> stored;
    int64_t learntToday = 0;
    int64_t streak = 0;
    int currentHour = 0;
    std::vector<int> topHours;   // ascending
    std::vector<int> laterHours; // the top hours after the current one, ascending

    // The first time from t on where a reminder may come; nothing when that is not before `until`.
    std::optional<int64_t> allowed(int64_t t, std::optional<int64_t> until = std::nullopt) const
    {
        // Each call builds the rule again, so `until` applies only to this query.
        auto rule = placement(sleepMode, throttle);
        rule.until = until;
        return rule.firstAllowedTime(t, stored);
    }
    // hour:00:00 on the local day `days` after today.
    int64_t atHour(int days, int hour) const
    {
        // For today the stored start of the day is used as it is; other days are counted from it
        // with the calendar.
        return calendar->nextExistingTime(days == 0 ? todayStart : calendar->addDays(todayStart, days), hour, 0, 0);
    }
    // Falls back to 19:00 when there is no activity history.
    int firstTopHour() const { return topHours.empty() ? kEveningHour : topHours.front(); }
};

NotificationsScheduler::NotificationsScheduler(const SettingsDefaults& settings, const DataRepository& repository,
                                               platform::LocalNotifications& notifications)
    : m_settings(settings)
    , m_repository(repository)
    , m_notifications(notifications)
{
}

void NotificationsScheduler::scheduleNotifications()
{
    // With reminders off, the pending requests are still removed, and the run returns before the
    // database is checked.
    if (!m_settings.notificationsEnabled()) {
        m_notifications.removeAllPending();
        m_pushDefaults.keepPastTimestamps();
        return;
    }
    // A program ended during its first start, before the database was opened, has no answers to
    // place reminders by: it sets none, as when the database is busy at the end.
    if (!SQLiteBase::shared().isOpen()) {
        platform::log("Reminders: not set: the database is not open");
        return;
    }
    // Only these four fields are set here; the others are filled in below or keep their defaults.
    Run run { .calendar = platform::Calendar::current(),
              .sleepMode = m_settings.notificationsSleepMode(),
              .throttle = m_settings.notificationsThrottle(),
              .goal = m_settings.dailyGoal() };
    run.now = platform::currentClock().unixSeconds();
    run.tomorrowStart = StatHelper::startOfNextDay();
    run.todayStart = run.calendar->startOfDay(run.now);

    // Removing the old requests first means a run replaces what was scheduled before rather than
    // adding to it.
    m_notifications.removeAllPending();
    m_pushDefaults.keepPastTimestamps();
    // Without a throttle the spacing is 0, so earlier times are not needed.
    if (run.throttle != NotificationsThrottle::None)
        run.stored = m_pushDefaults.scheduledTimestamps();

    // The review goes first, so its time is already in run.stored when the other reminders are
    // placed.
    scheduleReview(run);

    // Counts distinct words that moved from NEW_IN_PROGRESS to LEARNED between the start of today
    // and the start of tomorrow.
    run.learntToday = m_repository.countWordsWithTransitions({ { WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED } },
                                                             LearningWordCardMode::Random, run.todayStart, run.tomorrowStart,
                                                             {.distinct = true, .excludeAuto = false});
    run.streak = m_repository.getStreakData().currentStreak;
    run.currentHour = run.calendar->parts(run.now).hour;
    run.topHours = m_repository.getMostActiveHours(kActivityDays, false);
    std::sort(run.topHours.begin(), run.topHours.end());
    // Only hours strictly after the current one count: with top hours {9, 13, 20} at 13:xx,
    // laterHours is {20}.
    for (int hour : run.topHours) {
        if (hour > run.currentHour)
            run.laterHours.push_back(hour);
    }

    // The order matters: each call reads run.stored as the previous calls left it.
    scheduleGoalOrStreak(run);
    scheduleStreakTomorrow(run);
    scheduleDaily(run);
}

void NotificationsScheduler::schedule(Run& run, const std::string& identifier, const std::string& body, int64_t time, bool daily,
                                      std::optional<int64_t> until)
{
    platform::NotificationRequest request { .identifier = identifier, .body = body, .defaultSound = true, .relevance = relevanceOf(identifier),
                                            .placement = placement(run.sleepMode, run.throttle) };
    // The reminder's own end of day replaces the one the shared placement would carry.
    request.placement.until = until;
    if (daily) {
        // The repeating trigger keeps only the hour and minute of `time`.
        const auto parts = run.calendar->parts(time);
        // The first fire is on the day of the recorded time, never earlier: the spacing was kept
        // from that day's reminders.
        request.trigger = platform::CalendarTrigger {
            .hour = parts.hour, .minute = parts.minute, .repeats = true, .notBefore = run.calendar->startOfDay(time)
        };
    } else {
        // A one-off trigger fires after the seconds between the run's `now` and the chosen time.
        request.trigger = platform::TimeIntervalTrigger { .seconds = static_cast<double>(time - run.now) };
    }
    m_notifications.add(request);
    // The stored list is updated before the next reminder is placed, so that reminder keeps the
    // spacing from this one.
    run.stored = recordScheduledTime(time, run.stored, run.throttle);
}

void NotificationsScheduler::scheduleReview(Run& run)
{
    const auto due = m_repository.getWordsForReviewNotification(kReviewWords);
    // With no due time there are no words to review, and no review reminder.
    if (!due.lastDueTs)
        return;
    std::optional<std::string> body;
    // A word template is used only when at least two words came back and the count is at least 3;
    // otherwise the generic get-back message is used.
    if (due.words.size() >= 2 && due.count >= 3)
        body = textFrom("review_notifications", { .words = due.words, .locale = Language::forCode("deu").locale() });
    // A due time in the past or in the next ten minutes becomes now + 600 s: a due time of now +
    // 100 fires at now + 600.
    const int64_t t = std::max(*due.lastDueTs, run.now + kMinimumDelay);
    schedule(run, "review", body ? *body : localized(kGetBackMessage), *run.allowed(t), false);
}

void NotificationsScheduler::scheduleGoalOrStreak(Run& run)
{
    // Without a daily goal no goal or streak reminder is set.
    if (!run.goal)
        return;
    std::optional<std::string> body;
    // If some words were learnt today, the reminder is about finishing the goal, and none is set
    // once the goal is met. If nothing was learnt yet, the streak text is used when there is a
    // streak, and the achieve-goal text otherwise or when the streak templates are all empty.
    if (run.learntToday > 0) {
        if (run.learntToday >= *run.goal)
            return;
        body = textFrom("complete_goal_notifications", { .goal = run.goal, .learntToday = run.learntToday });
    } else {
        if (run.streak >= 1)
            body = textFrom("continue_streak_notifications", { .streak = run.streak });
        if (!body)
            body = textFrom("achieve_goal_notifications");
    }
    if (!body)
        return;
    // At 14:xx with later hours {18}, this is 18:00 today. With no later hour it is 14:00, which
    // has passed, so now + 600 wins.
    const int hour = run.laterHours.empty() ? run.currentHour : run.laterHours.front();
    const int64_t t = std::max(run.atHour(0, hour), run.now + kMinimumDelay);
    // If quiet hours or spacing push the time to tomorrow or later, the reminder is dropped.
    const auto f = run.allowed(t, run.tomorrowStart);
    if (!f)
        return;
    schedule(run, "goal_or_streak", *body, *f, false, run.tomorrowStart);
}

void NotificationsScheduler::scheduleStreakTomorrow(Run& run)
{
    // Set only when a streak runs and today already counts toward it, so the reminder is for
    // tomorrow.
    if (run.streak < 1 || run.learntToday < 1)
        return;
    auto body = textFrom("continue_streak_notifications", { .streak = run.streak });
    if (!body)
        return;
    // The start of the day after tomorrow: the end of tomorrow, the limit for this reminder.
    const int64_t dayAfterTomorrow = run.calendar->startOfDay(run.calendar->addDays(run.todayStart, 2));
    const auto f = run.allowed(run.atHour(1, run.firstTopHour()), dayAfterTomorrow);
    // Dropped when the rule moves it past tomorrow or when the computed time is not after now.
    if (!f || *f <= run.now)
        return;
    schedule(run, "streak_tomorrow", *body, *f, false, dayAfterTomorrow);
}

void NotificationsScheduler::scheduleDaily(Run& run)
{
    // Tomorrow at the first top hour, moved by the rule; from then on it repeats at that hour and
    // minute.
    const int64_t f = *run.allowed(run.atHour(1, run.firstTopHour()));
    std::vector<std::string> candidates;
    if (run.goal) {
        for (auto& text : StringHelper::localizedArray("achieve_goal_notifications")) {
            if (!text.empty())
                candidates.push_back(std::move(text));
        }
    }
    // The get-back message is always a candidate, so pick has a value even without a goal.
    candidates.push_back(localized(kGetBackMessage));
    schedule(run, "daily", *pick(candidates), f, true);
}

platform::NotificationPlacement NotificationsScheduler::placement(const NotificationsSleepMode& sleepMode, NotificationsThrottle throttle)
{
    platform::NotificationPlacement rule;
    // Quiet hours apply only when they are on and the start and end texts differ; equal texts mean
    // no quiet hours.
    if (sleepMode.enabled && sleepMode.start != sleepMode.end)
        rule.quietHours = platform::QuietHours { sleepMode.startHours, sleepMode.startMinutes, sleepMode.endHours, sleepMode.endMinutes };
    // None gives a spacing of 0.
    rule.spacing = seconds(throttle).value_or(0);
    return rule;
}

int64_t NotificationsScheduler::firstAllowedTime(int64_t t, const std::vector<int64_t>& stored, const NotificationsSleepMode& sleepMode,
                                                 NotificationsThrottle throttle)
{
    // Takes the stored times from the caller rather than from a run, and sets no `until`.
    return *placement(sleepMode, throttle).firstAllowedTime(t, stored);
}

std::vector<int64_t> NotificationsScheduler::recordScheduledTime(int64_t time, const std::vector<int64_t>& stored,
                                                                 NotificationsThrottle throttle) const
{
    std::vector<int64_t> list;
    if (auto spacing = seconds(throttle)) {
        // Times older than now minus the spacing can no longer be close to a new reminder, so they
        // are dropped: with a spacing of 3600 at 10000, stored {6000, 7000} becomes {7000}, plus
        // `time` if it is at least 6400.
        const int64_t horizon = platform::currentClock().unixSeconds() - *spacing;
        for (int64_t s : stored) {
            if (s >= horizon)
                list.push_back(s);
        }
        if (time >= horizon)
            list.push_back(time);
    } else {
        // Without a spacing only the newest time is kept.
        list.push_back(time);
    }
    m_pushDefaults.setScheduledTimestamps(list);
    return list;
}

std::string NotificationsScheduler::fillPlaceholders(const std::string& text, std::optional<int64_t> streak,
                                                     const std::optional<std::vector<std::string>>& words, const std::string& locale,
                                                     std::optional<int64_t> goal, std::optional<int64_t> learntToday)
{
    std::string result = text;
    if (streak) {
        // A streak of 1 or less takes the "days" text; a longer one takes the "days in a row"
        // text.
        const char* key = *streak <= 1 ? "notifications_streak_days" : "notifications_streak_days_in_row";
        replaceAll(result, "%%streak_days%%", localizedFormat(key, *streak));
    }
    if (words && words->size() >= 2) {
        // Only the first two words are shown, whatever the list's length.
        const std::string list = (*words)[0] + ", " + (*words)[1];
        replaceAll(result, "%%words_to_review%%", list);
        replaceAll(result, "%%words_to_review_ucf%%", capitalizedFirst(list, locale));
    }
    if (goal && learntToday)
        replaceAll(result, "%%words_more%%", localizedFormat("achieved_goal_new_words", *goal > *learntToday ? *goal - *learntToday : 0));
    return result;
}
