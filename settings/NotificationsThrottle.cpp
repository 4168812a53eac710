/*
 * Maps each NotificationsThrottle case to its stored text and to its spacing through one table.
 * Lookup by case indexes the table by the enum's ordinal, while parsing scans it for an exact text
 * match.
 */
#include "settings/NotificationsThrottle.h"

namespace {

struct Entry {
    NotificationsThrottle value;
    std::string_view raw;
    int minutes;
};

// The rows must stay in the enum's declaration order, because entry() indexes this table by the
// case.
constexpr std::array<Entry, 10> kEntries { {
    { NotificationsThrottle::None, "none", 0 },
    { NotificationsThrottle::Val30, "30", 30 },
    { NotificationsThrottle::Val60, "60", 60 },
    { NotificationsThrottle::Val120, "120", 120 },
    { NotificationsThrottle::Val180, "180", 180 },
    { NotificationsThrottle::Val240, "240", 240 },
    { NotificationsThrottle::Val300, "300", 300 },
    { NotificationsThrottle::Val360, "360", 360 },
    { NotificationsThrottle::Val420, "420", 420 },
    { NotificationsThrottle::Val480, "480", 480 },
} };

const Entry& entry(NotificationsThrottle throttle)
{
    return kEntries[static_cast<size_t>(throttle)];
}

} // namespace

std::optional<NotificationsThrottle> notificationsThrottleFromRawValue(std::string_view rawValue)
{
    for (const auto& e : kEntries) {
        if (e.raw == rawValue)
            return e.value;
    }
    return std::nullopt;
}

std::string_view rawValue(NotificationsThrottle throttle)
{
    return entry(throttle).raw;
}

std::optional<int> seconds(NotificationsThrottle throttle)
{
    if (throttle == NotificationsThrottle::None)
        return std::nullopt;
    // Minutes to seconds: Val120 gives 7200.
    return entry(throttle).minutes * 60;
}
