#pragma once

#include "platform/services/RemoteConfigClient.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform {

// A scriptable test double: values are set by the test; fetches stay pending until the test
// finishes them with `finishFetches`, which runs the completions on the calling thread.
class FakeRemoteConfigClient final : public RemoteConfigClient {
public:
    void setMinimumFetchInterval(double seconds) override
    {
        std::lock_guard lock(m_mutex);
        m_minimumFetchInterval = seconds;
        ++m_settingsCount;
    }
    double minimumFetchInterval() const override
    {
        std::lock_guard lock(m_mutex);
        return m_minimumFetchInterval;
    }
    void fetchAndActivate(FetchCompletion completion) override
    {
        std::lock_guard lock(m_mutex);
        ++m_fetchCount;
        m_pending.push_back(std::move(completion));
    }
    std::string stringValue(const std::string& key) const override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        return it == m_values.end() ? std::string() : it->second;
    }

    void setValue(const std::string& key, const std::string& value)
    {
        std::lock_guard lock(m_mutex);
        m_values[key] = value;
    }
    // How often the minimum fetch interval was set (once per storage made over this client).
    int settingsCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_settingsCount;
    }
    int fetchCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_fetchCount;
    }
    size_t pendingFetches() const
    {
        std::lock_guard lock(m_mutex);
        return m_pending.size();
    }
    void finishFetches(FetchStatus status, std::optional<std::string> error = std::nullopt)
    {
        std::vector<FetchCompletion> pending;
        {
            std::lock_guard lock(m_mutex);
            pending.swap(m_pending);
        }
        for (auto& completion : pending)
            completion(status, error);
    }

private:
    mutable std::mutex m_mutex;
    double m_minimumFetchInterval = 43200;
    int m_fetchCount = 0;
    int m_settingsCount = 0;
    std::map<std::string, std::string> m_values;
    std::vector<FetchCompletion> m_pending;
};

} // namespace platform
