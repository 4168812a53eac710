#pragma once

#include "platform/services/NotificationPlacement.h"
#include "settings/NotificationsSleepMode.h"
#include "settings/NotificationsThrottle.h"
#include "settings/PushNotificationsDefaults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;
namespace platform {
class LocalNotifications;
}

// Schedules the local reminders each time the window goes to the background: up to four requests,
// "review" (words are due), "goal_or_streak" (today's goal or streak still needs work),
// "streak_tomorrow" and the repeating "daily" one. Every time is moved out of the quiet hours and
// kept the spacing away from the reminder times already stored; a reminder moved past its day is
// not scheduled. Each request carries that rule (its placement), so the notification centre moves
// one that a jump of the clock made late by the same rule.
//
// Holds references to the settings, the repository and the notification centre, which outlive it
// (the container keeps one shared instance). Main thread: a run reads the database synchronously.
class NotificationsScheduler {
public:
    NotificationsScheduler(const SettingsDefaults& settings, const DataRepository& repository,
                           platform::LocalNotifications& notifications);

    // Removes every pending request and schedules afresh (nothing when reminders are off).
    void scheduleNotifications();

    // The rule the reminders are placed by: the quiet hours when they are on, and the spacing.
    static platform::NotificationPlacement placement(const NotificationsSleepMode& sleepMode, NotificationsThrottle throttle);
    // The earliest time not before t outside every quiet-hours window and every spacing window
    // around the stored times.
    static int64_t firstAllowedTime(int64_t t, const std::vector<int64_t>& stored, const NotificationsSleepMode& sleepMode,
                                    NotificationsThrottle throttle);
    // Appends the time, keeps the stored times within the spacing of now (only the new one without
    // spacing), saves the list and returns it.
    std::vector<int64_t> recordScheduledTime(int64_t time, const std::vector<int64_t>& stored, NotificationsThrottle throttle) const;
    // Replaces the placeholders whose values are given: "%%streak_days%%" (streak), "%%words_to_review%%"
    // and "%%words_to_review_ucf%%" (at least two words: the first two joined by ", ", for the second
    // placeholder with its first character capitalised in `locale`) and
    // "%%words_more%%" (goal and learnt today both). Others stay as they are.
    static std::string fillPlaceholders(const std::string& text, std::optional<int64_t> streak,
                                        const std::optional<std::vector<std::string>>& words, const std::string& locale,
                                        std::optional<int64_t> goal, std::optional<int64_t> learntToday);

private:
    struct Run;
    // `until`: the end of the reminder's day, past which the centre drops it rather than move it.
    void schedule(Run& run, const std::string& identifier, const std::string& body, int64_t time, bool daily,
                  std::optional<int64_t> until = std::nullopt);
    void scheduleReview(Run& run);
    void scheduleGoalOrStreak(Run& run);
    void scheduleStreakTomorrow(Run& run);
    void scheduleDaily(Run& run);

    const SettingsDefaults& m_settings;
    const DataRepository& m_repository;
    platform::LocalNotifications& m_notifications;
    PushNotificationsDefaults m_pushDefaults;
};
