#pragma once

#include <string>

// The learner's quiet hours for reminders: from `start` to `end`, texts of hours, ":" and minutes
// ("HH:mm" as the picker writes them). An end before the start in the day means the quiet hours
// cross midnight; equal texts mean no quiet hours at all. Immutable value; any thread.
class NotificationsSleepMode {
public:
    static constexpr const char* kDefaultStart = "22:00";
    static constexpr const char* kDefaultEnd = "08:00";

    // A text that is not ASCII digits, ":" and ASCII digits, or whose hour is not 0–23 or whose
    // minute is not 0–59, is replaced by the default ("22:00" for the start, "08:00" for the end),
    // so the numbers below are always a time of day. "7:5" is kept as it is: 7 hours, 5 minutes.
    NotificationsSleepMode(bool enabled, std::string start, std::string end);

    // "23:30 - 07:15" when enabled, else the localised "settings_notifications_sleep_mode_off".
    std::string description() const;

    bool operator==(const NotificationsSleepMode&) const = default;

    bool enabled;
    std::string start;
    std::string end;
    int startHours;
    int startMinutes;
    int endHours;
    int endMinutes;
};
