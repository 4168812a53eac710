#pragma once

#include "platform/services/AnalyticsClient.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Analytics on the desktop: nothing leaves the machine. Each event and user property becomes one
// JSON line appended to a local log file; when the file grows past `maxBytes` it is moved aside to
// "<file>.1" (replacing the older one) and a new file is started, so at most about twice the cap
// is kept. Write failures are ignored, as logging is fire-and-forget. Thread-safe.
class DesktopAnalyticsClient final : public AnalyticsClient {
public:
    // An empty path keeps events in memory only (nothing written).
    explicit DesktopAnalyticsClient(std::string logPath, std::uintmax_t maxBytes = 512 * 1024);
    ~DesktopAnalyticsClient() override;

    void configure(const ServiceOptions& options) override;
    void logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) override;
    void setUserProperty(const std::string& name, const std::string& value) override;

    void setLogPath(std::string logPath);
    bool isConfigured() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace platform
