#pragma once

#include <array>
#include <optional>
#include <string_view>

// The minimum spacing between two reminders ("notifications_throttle"): none, or 30 to 480 minutes.
// The raw value of every case but None is the spacing in minutes.
enum class NotificationsThrottle { None, Val30, Val60, Val120, Val180, Val240, Val300, Val360, Val420, Val480 };

// Every case in declaration order, the order in which the settings offer them.
inline constexpr std::array<NotificationsThrottle, 10> kNotificationsThrottleAllCases = { NotificationsThrottle::None,
    NotificationsThrottle::Val30, NotificationsThrottle::Val60, NotificationsThrottle::Val120, NotificationsThrottle::Val180,
    NotificationsThrottle::Val240, NotificationsThrottle::Val300, NotificationsThrottle::Val360, NotificationsThrottle::Val420,
    NotificationsThrottle::Val480 };

// Exact match of "none", "30", "60" … "480"; nothing for any other text.
std::optional<NotificationsThrottle> notificationsThrottleFromRawValue(std::string_view rawValue);
std::string_view rawValue(NotificationsThrottle throttle);
// The spacing in seconds; nothing for None.
std::optional<int> seconds(NotificationsThrottle throttle);
