#include "platform/services/NotificationPlacement.h"

#include "platform/base/Calendar.h"

#include <algorithm>

namespace platform {

std::vector<SecondsRange> mergeRanges(std::vector<SecondsRange> ranges)
{
    std::erase_if(ranges, [](const SecondsRange& r) { return r.last < r.first; });
    std::vector<SecondsRange> merged;
    if (ranges.empty())
        return merged;
    std::sort(ranges.begin(), ranges.end(), [](const SecondsRange& a, const SecondsRange& b) { return a.first < b.first; });
    SecondsRange current = ranges.front();
    for (size_t i = 1; i < ranges.size(); ++i) {
        const SecondsRange& r = ranges[i];
        if (r.last <= current.last)
            continue;
        if (r.first > current.last + 1) {
            merged.push_back(current);
            current = r;
        } else {
            current.last = r.last;
        }
    }
    merged.push_back(current);
    return merged;
}

std::optional<int64_t> NotificationPlacement::firstAllowedTime(int64_t t, const std::vector<int64_t>& others) const
{
    std::vector<int64_t> sorted = others;
    std::sort(sorted.begin(), sorted.end());
    std::vector<SecondsRange> windows;
    if (spacing > 0) {
        for (int64_t s : sorted)
            windows.push_back({ s - spacing + 1, s + spacing - 1 });
    }
    if (quietHours) {
        const QuietHours& quiet = *quietHours;
        auto calendar = Calendar::current();
        const int64_t dayStart = calendar->startOfDay(t);
        const int64_t rangeStart = calendar->addDays(dayStart, -1);
        // The other times may be older than t or lie days ahead of it (a spacing window there can
        // push t as far): the nights from the one before t's day to the day after the latest of
        // them are all covered, t's own night whatever the others are.
        int64_t rangeEnd = calendar->addDays(dayStart, 1);
        if (!sorted.empty())
            rangeEnd = std::max(rangeEnd, calendar->addDays(calendar->startOfDay(sorted.back()), 2));
        const bool endsNextDay = quiet.endHour < quiet.startHour || (quiet.endHour == quiet.startHour && quiet.endMinute < quiet.startMinute);
        // Each window's ends are set on their own day, so a daylight-saving change does not carry
        // an hour over into the following days.
        for (int k = 0;; ++k) {
            const int64_t start = calendar->nextExistingTime(calendar->addDays(rangeStart, k), quiet.startHour, quiet.startMinute);
            if (k > 0 && start >= rangeEnd)
                break;
            const int64_t end = calendar->nextExistingTime(calendar->addDays(rangeStart, endsNextDay ? k + 1 : k), quiet.endHour, quiet.endMinute);
            windows.push_back({ start, end - 1 });
        }
    }
    int64_t allowed = t;
    for (const auto& window : mergeRanges(std::move(windows))) {
        if (window.first <= t && window.last >= t) {
            allowed = window.last + 1;
            break;
        }
    }
    if (until && allowed >= *until)
        return std::nullopt;
    return allowed;
}

} // namespace platform
