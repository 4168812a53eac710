#pragma once

#include "platform/services/SystemActions.h"

#include <mutex>
#include <vector>

namespace platform {

// A test double that records the addresses opened and the rating requests.
class RecordingSystemActions final : public SystemActions {
public:
    void openUrl(const std::string& url) override
    {
        std::lock_guard lock(m_mutex);
        m_opened.push_back(url);
    }
    void requestReview() override
    {
        std::lock_guard lock(m_mutex);
        ++m_reviewRequests;
    }

    std::vector<std::string> openedUrls() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    int reviewRequests() const
    {
        std::lock_guard lock(m_mutex);
        return m_reviewRequests;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_opened;
    int m_reviewRequests = 0;
};

} // namespace platform
