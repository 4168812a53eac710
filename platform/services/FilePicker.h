#pragma once

#include "platform/kit/Image.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

namespace kit {
class ViewController;
}

// How the document picker hands over the chosen file: a copy of its own under the application's
// temporary folder (Import), or the file where it lies (Open).
enum class DocumentPickerMode { Import, Open };

struct DocumentPickerOptions {
    // Content types the picker offers: "public.item" (any file), "public.text" (plain text, CSV),
    // "public.image", or a file extension such as "lexafy" for the application's own files.
    std::vector<std::string> contentTypes { "public.item" };
    DocumentPickerMode mode = DocumentPickerMode::Open;
};

enum class PickOutcome { Picked, Cancelled, Failed };

struct DocumentPickResult {
    PickOutcome outcome = PickOutcome::Cancelled;
    std::string path;  // Picked: the file (Open) or its copy (Import)
    std::string error; // Failed: what went wrong, for people (the sheet's text, in the interface language)
};

struct PhotoPickResult {
    PickOutcome outcome = PickOutcome::Cancelled;
    kit::Image image;  // Picked: the image as decoded
    std::string error; // Failed: as for documents
};

// The document and photo pickers. Main thread; the completion runs once, on the main loop, after
// the picker has closed, never inside the call.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // One file of the given content types.
    virtual void pickDocument(kit::ViewController& presenting, DocumentPickerOptions options,
        std::function<void(DocumentPickResult)> completion) = 0;
    // One image; nothing chosen is a cancellation. The image is decoded off the main thread.
    virtual void pickPhoto(kit::ViewController& presenting, std::function<void(PhotoPickResult)> completion) = 0;

    // Access to a file handed over by a picker or the system; false when it cannot be read.
    // Every successful start needs its stop (ScopedFileAccess does both). Thread-safe.
    virtual bool startAccessing(const std::string& path) = 0;
    virtual void stopAccessing(const std::string& path) = 0;
};

// The process's pickers: the desktop ones unless a test installed others (not owned; nullptr
// restores the default).
FilePicker& filePicker();
void setFilePicker(FilePicker* picker);

// Whether a file name belongs to a picker content type (see DocumentPickerOptions).
bool matchesContentType(const std::string& fileName, const std::string& contentType);

// Access to one file for the guard's lifetime: started when made, ended when it goes or at end(),
// on every path out of the caller's scope.
class ScopedFileAccess {
public:
    explicit ScopedFileAccess(std::string path);
    ~ScopedFileAccess();
    ScopedFileAccess(const ScopedFileAccess&) = delete;
    ScopedFileAccess& operator=(const ScopedFileAccess&) = delete;

    // Whether access was granted (and is not yet ended).
    bool isAccessing() const { return m_accessing; }
    explicit operator bool() const { return m_accessing; }
    void end();

private:
    std::string m_path;
    bool m_accessing = false;
};

} // namespace platform
