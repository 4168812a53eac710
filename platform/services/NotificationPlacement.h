#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// A daily span of local time in which no reminder is shown: from start to end, across midnight
// when the end comes first in the day. Equal ends make no quiet hours.
struct QuietHours {
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    bool operator==(const QuietHours&) const = default;
};

// A closed range of whole seconds, both ends included.
struct SecondsRange {
    int64_t first = 0;
    int64_t last = 0;
    bool operator==(const SecondsRange&) const = default;
};

// Sorted ranges with overlapping and touching ones joined; ranges that end before they start are
// dropped.
std::vector<SecondsRange> mergeRanges(std::vector<SecondsRange> ranges);

// Where a reminder may come: outside the learner's quiet hours, at least `spacing` seconds away
// from every other reminder, and before `until` (a reminder that cannot come before it is not
// shown at all). The reminders' scheduler places each of them by it, and the notification centre
// places again by the same rule what a jump of the clock made late. Plain value; any thread.
struct NotificationPlacement {
    std::optional<QuietHours> quietHours;
    int64_t spacing = 0;
    std::optional<int64_t> until;

    // The earliest whole second not before t outside every quiet-hours span (in the current
    // calendar) and every spacing window around the times of `others`; nothing when that is not
    // before `until`.
    std::optional<int64_t> firstAllowedTime(int64_t t, const std::vector<int64_t>& others) const;

    bool operator==(const NotificationPlacement&) const = default;
};

} // namespace platform
