#pragma once

#include <string_view>

// The notification the window system posts on the default notification centre when memory runs
// low; caches empty themselves when they hear it.
inline constexpr std::string_view kDidReceiveMemoryWarningNotification = "didReceiveMemoryWarning";
