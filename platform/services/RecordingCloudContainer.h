/*
 * Stands in for the cloud container in tests. The container folder is whatever the test set,
 * download requests are only recorded and always succeed, and each wait is queued until the test
 * answers it. Answers go through the main run loop, so a completion never runs inside answerWait
 * or under the mutex.
 */
#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/CloudContainer.h"

#include <mutex>
#include <vector>

namespace platform {

// A test double for the cloud container: a folder the test sets (or none), recorded download
// requests, and waits the test answers on the main loop.
class RecordingCloudContainer final : public CloudContainer {
public:
    std::optional<std::filesystem::path> containerUrl(const std::string& identifier) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_folder)
            return std::nullopt;
        // With the folder set to /tmp/c, identifier "books" answers /tmp/c/books. With no folder
        // set, every identifier answers nullopt.
        return *m_folder / identifier;
    }
    FileStatus startDownloading(const std::filesystem::path& item) override
    {
        std::lock_guard lock(m_mutex);
        m_downloads.push_back(item);
        return FileStatus::success();
    }
    void waitForItem(const std::filesystem::path& item, Duration limit, std::function<void(bool)> completion) override
    {
        std::lock_guard lock(m_mutex);
        m_waits.push_back({ item, limit, std::move(completion) });
    }

    void setFolder(std::optional<std::filesystem::path> folder)
    {
        std::lock_guard lock(m_mutex);
        m_folder = std::move(folder);
    }
    std::vector<std::filesystem::path> downloads() const
    {
        std::lock_guard lock(m_mutex);
        return m_downloads;
    }
    size_t pendingWaits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits.size();
    }
    Duration lastWaitLimit() const
    {
        std::lock_guard lock(m_mutex);
        // Returns a default Duration when nothing waits.
        return m_waits.empty() ? Duration {} : m_waits.back().limit;
    }
    // Answers the oldest wait (false when none waits).
    bool answerWait(bool arrived)
    {
        std::lock_guard lock(m_mutex);
        if (m_waits.empty())
            return false;
        // The completion is moved out before its entry is erased, then posted rather than called,
        // so it runs later on the main loop without the lock held. Waits are answered oldest
        // first.
        RunLoop::main().post([fn = std::move(m_waits.front().completion), arrived] { fn(arrived); });
        m_waits.erase(m_waits.begin());
        return true;
    }

private:
    struct Wait {
        std::filesystem::path item;
        Duration limit;
        std::function<void(bool)> completion;
    };
    mutable std::mutex m_mutex;
    std::optional<std::filesystem::path> m_folder;
    std::vector<std::filesystem::path> m_downloads;
    std::vector<Wait> m_waits;
};

} // namespace platform
