#pragma once

#include <string>

namespace platform {

class DesktopAnalyticsClient;
class DesktopRemoteConfigClient;

// The default clients that analyticsClient() and remoteConfigClient() give when no test installed
// its own.
DesktopAnalyticsClient& defaultDesktopAnalyticsClient();
DesktopRemoteConfigClient& defaultDesktopRemoteConfigClient();

// Points the default desktop clients at the data root: analytics events go to
// "<root>/Application Support/analytics/events.log", remote values come from
// "<root>/remote_config.json". Until called they use the root of AppFolders::shared().
void configureDesktopServices(const std::string& dataRoot);

std::string desktopAnalyticsLogPath(const std::string& dataRoot);
std::string desktopRemoteConfigPath(const std::string& dataRoot);

} // namespace platform
