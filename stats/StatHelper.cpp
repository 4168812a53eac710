#include "stats/StatHelper.h"

#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"

int64_t StatHelper::startOfNextDay()
{
    auto calendar = platform::Calendar::current();
    const int64_t today = calendar->startOfDay(platform::currentClock().unixSeconds());
    // Adding a day keeps the time of day of today's start, which is 01:00 on a day whose midnight a
    // daylight-saving change skips; tomorrow still starts at its own first moment.
    return calendar->startOfDay(calendar->addDays(today, 1));
}

std::pair<int64_t, int64_t> StatHelper::currentWeekBounds()
{
    auto calendar = platform::Calendar::current();
    const int64_t start = calendar->startOfWeek(platform::currentClock().unixSeconds());
    return { start, calendar->startOfDay(calendar->addDays(start, 7)) };
}

std::vector<int64_t> StatHelper::days(int64_t start, int64_t end)
{
    std::vector<int64_t> result;
    if (start >= end)
        return result;
    auto calendar = platform::Calendar::current();
    for (int k = 0;; ++k) {
        const int64_t d = k == 0 ? start : calendar->addDays(start, k);
        if (d >= end)
            break;
        result.push_back(d);
    }
    return result;
}
