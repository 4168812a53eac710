#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/SystemActions.h"

#include <mutex>
#include <set>
#include <vector>

namespace platform {

// A test double that records the addresses opened and the rating requests. canOpenUrl answers
// true for the schemes a test allowed ("https", "lexafy-eng" …); openUrl records every call and
// tells its result on the main loop, as the desktop's does: opened, unless a test made the fake's
// desktop fail to open addresses. It has an in-app rating prompt unless a test took it away, as the
// desktop has none.
class RecordingSystemActions final : public SystemActions {
public:
    using SystemActions::openUrl;
    bool canOpenUrl(const std::string& url) override
    {
        std::lock_guard lock(m_mutex);
        m_asked.push_back(url);
        auto colon = url.find(':');
        return colon != std::string::npos && m_openable.count(url.substr(0, colon)) > 0;
    }
    void openUrl(const std::string& url, OpenUrlResult result) override
    {
        bool opens;
        {
            std::lock_guard lock(m_mutex);
            m_opened.push_back(url);
            opens = m_opens;
        }
        if (result)
            mainLoop().post([result = std::move(result), opens] { result(opens); });
    }
    bool canRequestReview() override
    {
        std::lock_guard lock(m_mutex);
        return m_canRequestReview;
    }
    void requestReview() override
    {
        std::lock_guard lock(m_mutex);
        ++m_reviewRequests;
    }

    // Whether the addresses handed on from now on open (they do until a test says otherwise).
    void setOpens(bool opens)
    {
        std::lock_guard lock(m_mutex);
        m_opens = opens;
    }
    void setCanRequestReview(bool can)
    {
        std::lock_guard lock(m_mutex);
        m_canRequestReview = can;
    }
    void allowScheme(const std::string& scheme)
    {
        std::lock_guard lock(m_mutex);
        m_openable.insert(scheme);
    }
    std::vector<std::string> openedUrls() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    std::vector<std::string> askedUrls() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    int reviewRequests() const
    {
        std::lock_guard lock(m_mutex);
        return m_reviewRequests;
    }

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_openable;
    std::vector<std::string> m_asked;
    std::vector<std::string> m_opened;
    int m_reviewRequests = 0;
    bool m_opens = true;
    bool m_canRequestReview = true;
};

} // namespace platform
