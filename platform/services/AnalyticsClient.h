#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// The options the outside analytics and remote-configuration client is configured with (the key
// and value texts of the options file shipped in the bundle).
using ServiceOptions = std::map<std::string, std::string>;

using AnalyticsValue = std::variant<std::string, std::int64_t, bool>;
// Parameters in the order the caller built them.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

// The outside analytics client. Logging is fire-and-forget: nothing reports back. Thread-safe.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    // Configures the client; later calls are the caller's to prevent.
    virtual void configure(const ServiceOptions& options) = 0;
    virtual void logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) = 0;
    virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
};

// The process's client: the desktop one unless a test installed another. setAnalyticsClient does
// not take ownership; nullptr restores the default.
AnalyticsClient& analyticsClient();
void setAnalyticsClient(AnalyticsClient* client);

// Reads an options file: a JSON object whose values are texts (other values are skipped), or a
// property-list XML dictionary of <key>/<string> pairs. Nothing when the file is missing or is
// neither.
std::optional<ServiceOptions> readServiceOptions(const std::string& path);

} // namespace platform
