#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/ShareSheet.h"

#include <vector>

namespace platform {

// A test double for the share sheet: records the files offered and closes when the test says, on
// the main loop.
class RecordingShareSheet final : public ShareSheet {
public:
    void present(const std::string& filePath, kit::ViewController&, std::function<void(bool)> onClosed) override
    {
        m_files.push_back(filePath);
        m_onClosed = std::move(onClosed);
    }
    // Closes the open sheet (false when none is open).
    bool close(bool completed)
    {
        if (!m_onClosed)
            return false;
        RunLoop::main().post([fn = std::move(m_onClosed), completed] { fn(completed); });
        m_onClosed = nullptr;
        return true;
    }
    bool isOpen() const { return bool(m_onClosed); }
    const std::vector<std::string>& presentedFiles() const { return m_files; }

private:
    std::vector<std::string> m_files;
    std::function<void(bool)> m_onClosed;
};

} // namespace platform
