#pragma once

#include "platform/services/ShareSheet.h"

#include <functional>
#include <vector>

namespace platform {

struct ShareSheetEnvironment {
    std::filesystem::path saveFolder;    // where "Save a copy…" starts
    std::filesystem::path privateFolder; // where "Open" keeps the copies it hands out
    // Starts a desktop helper from its argument vector (xdg-open PATH); false when it cannot.
    std::function<bool(const std::vector<std::string>&)> launch;
};

// The learner's Documents folder, "tmp/Shared" under the data root, and the real launcher.
ShareSheetEnvironment defaultShareSheetEnvironment();

// The desktop share sheet: "Save a copy…" (a folder sheet, then a copy that never overwrites) and
// "Open" (a private copy opened with the desktop's default program).
class DesktopShareSheet final : public ShareSheet {
public:
    explicit DesktopShareSheet(ShareSheetEnvironment environment);
    void present(const std::string& filePath, kit::ViewController& presenting, std::function<void(bool completed)> onClosed) override;

private:
    ShareSheetEnvironment m_environment;
};

} // namespace platform
