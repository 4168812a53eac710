#pragma once

#include "platform/base/AppFolders.h"

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

namespace kit {
class ViewController;
}

// Offers one file to the rest of the desktop. Main thread; `onClosed` runs once on the main loop
// after the sheet has closed, with whether the file was handed on (false when cancelled). Callers
// may delete the file then: whatever still needs it has a copy of its own.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void present(const std::string& filePath, kit::ViewController& presenting, std::function<void(bool completed)> onClosed) = 0;
};

// The process's share sheet: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
ShareSheet& shareSheet();
void setShareSheet(ShareSheet* sheet);

// Copies `file` into `folder` under its own name, or "name (2).ext", "name (3).ext", ... when that
// is taken; never replaces a file. On success `savedAs` holds the new file.
FileStatus saveCopy(const std::filesystem::path& file, const std::filesystem::path& folder, std::filesystem::path* savedAs = nullptr);

} // namespace platform
