#pragma once

#include "platform/services/FilePicker.h"

#include <filesystem>

namespace platform {

struct FilePickerFolders {
    std::filesystem::path documents; // where the document picker opens
    std::filesystem::path pictures;  // where the photo picker opens
    std::filesystem::path imports;   // where import-mode copies go
};

// The learner's Documents and Pictures folders (XDG user folders, else ~/Documents and
// ~/Pictures, else the home folder) and "tmp/Inbox" under the data root.
FilePickerFolders defaultFilePickerFolders();

// The desktop pickers: a sheet of folders and matching files. Photos are PNG, JPEG or WebP files
// decoded on a background thread. Access to a file is granted while it can be opened for reading.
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
