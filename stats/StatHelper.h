#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Where today, the current week and a day begin for the statistics, the reminders and the counts of
// words learned today: the current calendar and time zone (platform::Calendar::current()) and the
// current clock, read on every call. Moments are whole Unix seconds. Stateless; any thread.
class StatHelper {
public:
    StatHelper() = delete;

    // The first moment of tomorrow: tomorrow's midnight, or the first moment after it when a
    // daylight-saving change skips midnight that day.
    static int64_t startOfNextDay();

    // The first moment of the current week (its first day as the calendar's locale counts it) and
    // the first moment of the next week; the week is [first, second).
    static std::pair<int64_t, int64_t> currentWeekBounds();

    // start, start + 1 calendar day, start + 2 calendar days … while earlier than end; empty when
    // start is not earlier than end. Every date is counted from start, so the dates keep start's time
    // of day even after a day whose midnight does not exist.
    static std::vector<int64_t> days(int64_t start, int64_t end);
};
