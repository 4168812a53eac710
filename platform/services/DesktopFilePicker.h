#pragma once

#include "platform/services/FileBrowserPlaces.h"
#include "platform/services/FilePicker.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace platform {

struct FilePickerFolders {
    std::filesystem::path documents; // where the document picker opens before its first pick
    std::filesystem::path pictures;  // where the photo picker opens before its first pick
    std::filesystem::path imports;   // where import-mode copies go
    // What the sheet's places level lists, asked each time the sheet opens (media come and go).
    std::function<std::vector<FileBrowserPlace>()> places;
    std::filesystem::path home;           // where a typed "~" leads
};

// The learner's Documents and Pictures folders (the desktop's user folders, else ~/Documents and
// ~/Pictures, else the home folder), "tmp/Inbox" under the data root, the usual places and home.
FilePickerFolders defaultFilePickerFolders();

// The desktop pickers: a sheet of folders and matching files that opens where the last pick of
// the same content types was made (kept in the standard preferences), with the usual places a
// level up. Photos are PNG, JPEG or WebP files decoded on a background thread. Access to a file
// is granted while it can be opened for reading.
class DesktopFilePicker final : public FilePicker {
public:
    explicit DesktopFilePicker(FilePickerFolders folders);

    void pickDocument(kit::ViewController& presenting, DocumentPickerOptions options,
        std::function<void(DocumentPickResult)> completion) override;
    void pickPhoto(kit::ViewController& presenting, std::function<void(PhotoPickResult)> completion) override;
    bool startAccessing(const std::string& path) override;
    void stopAccessing(const std::string& path) override;

private:
    FilePickerFolders m_folders;
};

// A copy of `file` in a new private folder under `parent` (mode 0700), keeping its name.
// Empty with `error` set when it fails.
std::filesystem::path makePrivateCopy(const std::filesystem::path& file, const std::filesystem::path& parent, std::string* error);

} // namespace platform
