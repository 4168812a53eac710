/*
 * Turns chart values into label text: whole counts on the y axis, the real counts behind bar
 * segments, and dates under the bars. Each formatter returns an empty string when it has nothing
 * to show, which leaves that spot unlabelled.
 */
#include "stats/BarValueFormatter.h"
#include "stats/XAxisFormatter.h"
#include "stats/YAxisFormatter.h"

#include "platform/base/Calendar.h"
#include "platform/charts/BarEntry.h"

#include <cmath>
#include <cstdio>

std::string plainIntegerText(double value)
{
    // Non-finite values give no text. Others are cut toward zero, so -0.7 becomes -0, which prints
    // as "-0" and is replaced by "0".
    if (!std::isfinite(value))
        return {};
    // 400 bytes holds the longest "%.0f" result, about 309 digits for the largest double.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value));
    std::string text = buffer;
    return text == "-0" ? "0" : text;
}

std::string YAxisFormatter::labelText(double value, const platform::charts::ChartAxis&) const
{
    // Counts are whole: a tick between two counts (7.5 on a 2.5 step) stays unlabelled.
    if (!std::isfinite(value) || std::abs(value - std::round(value)) > 1e-6)
        return {};
    // Rounding first matters because plainIntegerText truncates: 4.9999999 would otherwise read 4.
    return plainIntegerText(std::round(value));
}

std::string BarValueFormatter::labelText(double value, const platform::charts::BarEntry& entry, int,
    const platform::charts::Viewport&) const
{
    // Segments with a value of 0 get no label.
    if (value == 0)
        return {};
    // Null when the entry's data is not a map of this type; then nothing is written.
    const auto* map = std::any_cast<DisplayedToRealMap>(&entry.data);
    if (!map)
        return {};
    // Lookup is by exact double, so a displayed value missing from the map stays unlabelled.
    auto it = map->find(value);
    return it == map->end() ? std::string() : plainIntegerText(it->second);
}

XAxisFormatter::XAxisFormatter(std::map<int, int64_t> map, DataRepository::StatGroupBy groupBy, std::vector<std::string> months,
    std::vector<std::string> weekDays, std::vector<std::string> amPmIndicators, std::vector<std::string> standaloneMonths)
    : map(std::move(map))
    , groupBy(groupBy)
    , months(std::move(months))
    , weekDays(std::move(weekDays))
    , amPmIndicators(std::move(amPmIndicators))
    , standaloneMonths(std::move(standaloneMonths))
{
}

std::string XAxisFormatter::labelText(double value, const platform::charts::ChartAxis&) const
{
    // Rounding toward zero: positions from −1 to 1 all stand for bar 0.
    if (!std::isfinite(value) || std::abs(value) > 1e9)
        return {};
    auto it = map.find(int(std::trunc(value)));
    if (it == map.end())
        return {};
    const auto calendar = platform::Calendar::current();
    const platform::DateParts parts = calendar->parts(it->second);
    // The month word from the interface language's array; the calendar's own where it lacks one.
    const size_t m = size_t(parts.month - 1);
    if (groupBy == DataRepository::StatGroupBy::MONTH) {
        const auto& words = standaloneMonths.empty() ? months : standaloneMonths;
        const std::string month = m < words.size() ? words[m] : calendar->format(it->second, "LLL");
        // When grouped by month, January's label also carries the year.
        return parts.month == 1 ? month + " " + std::to_string(parts.year) : month;
    }
    const std::string month = m < months.size() ? months[m] : calendar->format(it->second, "MMM");
    return std::to_string(parts.day) + " " + month;
}
