/*
 * Records every configuration, event and user property handed to it, under one mutex. Tests get
 * copies of what it holds, so reading never races a caller that is still logging.
 */
#pragma once

#include "platform/services/AnalyticsClient.h"

#include <mutex>

namespace platform {

// A test double that records what it is asked to do. Thread-safe.
class RecordingAnalyticsClient final : public AnalyticsClient {
public:
    // One logEvent call as it was received. Equality lets tests compare whole event lists.
    struct Event {
        std::string name;
        std::optional<AnalyticsParameters> parameters;
        bool operator==(const Event&) const = default;
    };

    void configure(const ServiceOptions& options) override
    {
        std::lock_guard lock(m_mutex);
        m_configurations.push_back(options);
    }
    void logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(Event { name, parameters });
    }
    void setUserProperty(const std::string& name, const std::string& value) override
    {
        std::lock_guard lock(m_mutex);
        // A repeated name keeps only its latest value, unlike events, which keep every call in
        // order.
        m_userProperties[name] = value;
    }

    std::vector<ServiceOptions> configurations() const
    {
        std::lock_guard lock(m_mutex);
        return m_configurations;
    }
    std::vector<Event> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::map<std::string, std::string> userProperties() const
    {
        std::lock_guard lock(m_mutex);
        return m_userProperties;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<ServiceOptions> m_configurations;
    std::vector<Event> m_events;
    std::map<std::string, std::string> m_userProperties;
};

} // namespace platform
