/*
 * Builds the data-root file paths for the analytics log and the remote configuration, and points
 * the default clients at them.
 */
#include "platform/services/DesktopServices.h"

#include "platform/services/DesktopAnalyticsClient.h"
#include "platform/services/DesktopRemoteConfigClient.h"

namespace platform {

std::string desktopAnalyticsLogPath(const std::string& dataRoot)
{
    return dataRoot + "/Application Support/analytics/events.log";
}

// Plain concatenation: a root of /data gives /data/remote_config.json, and a root ending in a
// slash yields a doubled slash.
std::string desktopRemoteConfigPath(const std::string& dataRoot)
{
    return dataRoot + "/remote_config.json";
}

void configureDesktopServices(const std::string& dataRoot)
{
    defaultDesktopAnalyticsClient().setLogPath(desktopAnalyticsLogPath(dataRoot));
    defaultDesktopRemoteConfigClient().setValuesPath(desktopRemoteConfigPath(dataRoot));
}

} // namespace platform
