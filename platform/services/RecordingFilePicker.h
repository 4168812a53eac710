#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/FilePicker.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

// A test double for the pickers: records each request and answers when the test says, on the main
// loop. Access is granted to every path but those the test refuses; starts and stops are counted.
class RecordingFilePicker final : public FilePicker {
public:
    void pickDocument(kit::ViewController&, DocumentPickerOptions options, std::function<void(DocumentPickResult)> completion) override
    {
        m_documentRequests.push_back(std::move(options));
        m_documentCompletion = std::move(completion);
    }
    void pickPhoto(kit::ViewController&, std::function<void(PhotoPickResult)> completion) override
    {
        ++m_photoRequests;
        m_photoCompletion = std::move(completion);
    }
    bool startAccessing(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        if (m_refused.count(path))
            return false;
        ++m_open[path];
        m_log.push_back("start " + path);
        return true;
    }
    void stopAccessing(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        --m_open[path];
        m_log.push_back("stop " + path);
    }

    // Answers the last document or photo request (false when none waits).
    bool answerDocument(DocumentPickResult result) { return answer(m_documentCompletion, std::move(result)); }
    bool answerPhoto(PhotoPickResult result) { return answer(m_photoCompletion, std::move(result)); }

    void refuseAccess(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        m_refused.insert(path);
    }
    // Accesses started and not yet stopped, over all paths.
    int openAccesses() const
    {
        std::lock_guard lock(m_mutex);
        int open = 0;
        for (const auto& [path, count] : m_open)
            open += count;
        return open;
    }
    std::vector<std::string> accessLog() const
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    const std::vector<DocumentPickerOptions>& documentRequests() const { return m_documentRequests; }
    int photoRequests() const { return m_photoRequests; }

private:
    template<class R>
    static bool answer(std::function<void(R)>& completion, R result)
    {
        if (!completion)
            return false;
        RunLoop::main().post([fn = std::move(completion), result = std::move(result)] { fn(result); });
        completion = nullptr;
        return true;
    }

    std::vector<DocumentPickerOptions> m_documentRequests;
    std::function<void(DocumentPickResult)> m_documentCompletion;
    int m_photoRequests = 0;
    std::function<void(PhotoPickResult)> m_photoCompletion;
    mutable std::mutex m_mutex;
    std::set<std::string> m_refused;
    std::map<std::string, int> m_open;
    std::vector<std::string> m_log;
};

} // namespace platform
