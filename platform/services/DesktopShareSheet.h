#pragma once

#include "platform/services/FileBrowserPlaces.h"
#include "platform/services/ShareSheet.h"

#include <functional>
#include <vector>

namespace platform {

struct ShareSheetEnvironment {
    std::filesystem::path saveFolder;    // where "Save a copy…" starts before its first copy
    std::filesystem::path privateFolder; // where "Open" keeps the copies it hands out
    // Starts a desktop helper from its argument vector (xdg-open PATH); false when it cannot.
    std::function<bool(const std::vector<std::string>&)> launch;
    // What the folder sheet's places level lists, asked each time it opens.
    std::function<std::vector<FileBrowserPlace>()> places;
    std::filesystem::path home;           // where a typed "~" leads
};

// The learner's Documents folder, "tmp/Shared" under the data root, the real launcher, the usual
// places and home.
ShareSheetEnvironment defaultShareSheetEnvironment();

// The desktop share sheet: "Save a copy…" (the file sheet in folder mode, opening where the last
// copy of a file of that extension went; then a copy that never overwrites, and a page that names
// where it was saved or why it was not) and "Open" (a private copy opened with the desktop's
// default program).
class DesktopShareSheet final : public ShareSheet {
public:
    explicit DesktopShareSheet(ShareSheetEnvironment environment);
    void present(const std::string& filePath, kit::ViewController& presenting, std::function<void(bool completed)> onClosed) override;

private:
    ShareSheetEnvironment m_environment;
};

} // namespace platform
