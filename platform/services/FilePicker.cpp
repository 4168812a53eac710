/*
 * Runs the desktop file picker: which names a content type admits, the file sheet's setup, and
 * handing over the chosen file. For each pick, DesktopFilePicker builds a shared Callbacks and
 * presents the sheet through presentFileSheet. The sheet's choice or cancel becomes exactly one
 * call of the caller's completion. A document in Open mode is handed over by its path; otherwise a
 * private copy is made under the imports folder. Photos are decoded on the background pool and
 * answered on the main run loop. filePicker returns the installed picker or a desktop picker made
 * once, and ScopedFileAccess brackets a path with startAccessing and stopAccessing.
 */
#include "platform/services/FilePicker.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/RunLoop.h"
#include "platform/base/TaskQueue.h"
#include "platform/services/DesktopFilePicker.h"
#include "platform/services/FileBrowserController.h"
#include "platform/services/FileBrowserPlaces.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/ServiceTexts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Null means the built-in desktop picker. The release store in setFilePicker pairs with the
// acquire load in filePicker.
std::atomic<FilePicker*> g_picker { nullptr };

// "Photo.JPG" gives "jpg". "README" and ".bashrc" (dot at index 0) give nothing. Only ASCII
// letters are lowered.
std::string lowerExtension(const std::string& fileName)
{
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return extension;
}

bool isOneOf(const std::string& extension, std::initializer_list<const char*> extensions)
{
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; });
}

// The sheet at the folder where the last pick of `kind` was made (`fallback` before the first), with
// the places a level up; a pick remembers its folder for the next time.
void presentFileSheet(kit::ViewController& presenting, std::shared_ptr<FileBrowserController::Callbacks> callbacks,
    const FilePickerFolders& folders, const std::string& kind, const std::filesystem::path& fallback)
{
    // Called at each presentation, so the default list reflects the media mounted at that moment.
    if (folders.places)
        callbacks->places = folders.places();
    callbacks->home = folders.home;
    // Moves the caller's onChoose inside, so it must already be set when this runs. The chosen
    // file's folder is stored under `kind` before that handler is called.
    callbacks->onChoose = [choose = std::move(callbacks->onChoose), kind](const std::filesystem::path& file) {
        rememberFolder(kind, file.parent_path());
        if (choose)
            choose(file);
    };
    // The places level comes first and the start folder's level last. The first becomes the
    // sheet's root and the last is pushed without animation, so its back button leads to the
    // places.
    auto levels = FileBrowserController::startLevels(rememberedFolder(kind, fallback), FileBrowserController::Mode::Files, callbacks);
    auto sheet = std::make_unique<ServiceSheet>(std::move(levels.front()));
    sheet->pushViewController(std::move(levels.back()), false);
    // Dismissing by a drag reports a cancel, as the Cancel button does.
    sheet->onDismissedByUser = callbacks->onCancel;
    ServiceSheet::present(presenting, std::move(sheet));
}

// Forms the remembered-folder kind: {"public.text", "public.image"} gives
// "public.text,public.image", so each set of types keeps its own folder.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

// The technical account of a file gone between the listing and the choice, for the log.
std::string vanishedMessage(const std::filesystem::path& path)
{
    return "The file \"" + path.filename().string() + "\" no longer exists.";
}

// What the learner reads when a chosen file cannot be handed over: the sheet's own text in the
// interface language, naming the file; `detail` goes to the log.
std::string pickFailure(const char* key, const std::filesystem::path& path, const std::string& detail)
{
    log("Picker: " + detail);
    return serviceText(key, path.filename().string());
}

} // namespace

bool matchesContentType(const std::string& fileName, const std::string& contentType)
{
    const std::string extension = lowerExtension(fileName);
    // Any type not handled below is treated as an extension, compared case-insensitively. So "PDF"
    // admits "a.pdf", and a name without an extension is never admitted by such a type.
    if (contentType == "public.item" || contentType == "public.data")
        return true;
    if (contentType == "public.text" || contentType == "public.plain-text")
        return isOneOf(extension, { "txt", "text", "csv", "tsv", "md" });
    if (contentType == "public.comma-separated-values-text")
        return extension == "csv";
    if (contentType == "public.image")
        return isOneOf(extension, { "png", "jpg", "jpeg", "webp" });
    std::string wanted = contentType;
    for (char& c : wanted) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return !extension.empty() && extension == wanted;
}

FilePicker& filePicker()
{
    if (auto* picker = g_picker.load(std::memory_order_acquire))
        return *picker;
    // Created on first use and never deleted, so returned references stay valid. An installed
    // picker is held only by raw pointer and must stay alive while installed.
    static DesktopFilePicker* desktop = new DesktopFilePicker(defaultFilePickerFolders());
    return *desktop;
}

void setFilePicker(FilePicker* picker)
{
    g_picker.store(picker, std::memory_order_release);
}

ScopedFileAccess::ScopedFileAccess(std::string path)
    : m_path(std::move(path))
{
    // On failure m_accessing stays false, and end() then skips stopAccessing.
    m_accessing = filePicker().startAccessing(m_path);
}

ScopedFileAccess::~ScopedFileAccess()
{
    end();
}

void ScopedFileAccess::end()
{
    // Clearing the flag first makes stopAccessing run at most once, whether end() is called
    // directly, by the destructor, or both.
    if (!m_accessing)
        return;
    m_accessing = false;
    filePicker().stopAccessing(m_path);
}

// Documents and pictures fall back to home when their user folder is missing. The places lambda
// keeps a copy of the sources and lists them again at each call.
FilePickerFolders defaultFilePickerFolders()
{
    const FileBrowserPlaceSources sources = desktopPlaceSources();
    return FilePickerFolders {
        .documents = userFolder(sources, FileBrowserPlace::Kind::Documents).value_or(sources.home),
        .pictures = userFolder(sources, FileBrowserPlace::Kind::Pictures).value_or(sources.home),
        .imports = AppFolders::shared().tmp() / "Inbox",
        .places = [sources] { return listPlaces(sources); },
        .home = sources.home,
    };
}

// Returns the copy's path, or an empty path with `error` set. The copy keeps the file's name
// inside a new 0700 folder named by a 16-hex-digit random number, with up to 16 tries. mkdir fails
// on an existing name, so each copy gets a folder no other copy uses.
std::filesystem::path makePrivateCopy(const std::filesystem::path& file, const std::filesystem::path& parent, std::string* error)
{
    auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return std::filesystem::path();
    };
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec)
        return fail(ec.message());
    // A fresh folder of our own, so two copies of one name never meet and nobody else can write there.
    std::filesystem::path folder;
    for (int attempt = 0; attempt < 16 && folder.empty(); ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(randomSource().next()));
        if (::mkdir((parent / name).c_str(), 0700) == 0)
            folder = parent / name;
    }
    if (folder.empty())
        return fail("cannot create a folder in " + parent.string());
    const std::filesystem::path target = folder / file.filename();
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::none, ec);
    if (ec) {
        // The folder is removed again, so a failed copy leaves nothing behind.
        std::filesystem::remove_all(folder);
        // Tells a source removed before or during the copy apart from other copy errors.
        return fail(files::exists(file) ? ec.message() : vanishedMessage(file));
    }
    return target;
}

DesktopFilePicker::DesktopFilePicker(FilePickerFolders folders)
    : m_folders(std::move(folders))
{
}

void DesktopFilePicker::pickDocument(kit::ViewController& presenting, DocumentPickerOptions options,
    std::function<void(DocumentPickResult)> completion)
{
    // One completion is shared by the cancel and choose handlers. finish moves it out and then
    // sets it to null, since a moved-from function is left unspecified. So the completion runs at
    // most once even if both handlers fire.
    auto done = std::make_shared<std::function<void(DocumentPickResult)>>(std::move(completion));
    auto finish = [done](DocumentPickResult result) {
        if (auto fn = std::move(*done)) {
            *done = nullptr;
            fn(std::move(result));
        }
    };
    auto callbacks = std::make_shared<FileBrowserController::Callbacks>();
    // A name matches when any requested type admits it; with no types, no file is listed.
    callbacks->matches = [types = options.contentTypes](const std::string& name) {
        return std::any_of(types.begin(), types.end(), [&](const std::string& type) { return matchesContentType(name, type); });
    };
    callbacks->onCancel = [finish] { finish({ PickOutcome::Cancelled, {}, {} }); };
    callbacks->onChoose = [finish, mode = options.mode, imports = m_folders.imports](const std::filesystem::path& path) {
        // The file may have gone between the listing and the tap.
        if (!files::exists(path))
            return finish({ PickOutcome::Failed, {}, pickFailure("platform_picker_file_vanished", path, vanishedMessage(path)) });
        if (mode == DocumentPickerMode::Open)
            return finish({ PickOutcome::Picked, path.string(), {} });
        std::string error;
        auto copy = makePrivateCopy(path, imports, &error);
        if (copy.empty()) {
            // Checked again after the copy, since the file may vanish while it is being copied.
            const char* key = files::exists(path) ? "platform_picker_copy_failed" : "platform_picker_file_vanished";
            return finish({ PickOutcome::Failed, {}, pickFailure(key, path, "copying " + path.string() + ": " + error) });
        }
        finish({ PickOutcome::Picked, copy.string(), {} });
    };
    // Starts at the last folder used for this exact set of types, else the documents folder.
    presentFileSheet(presenting, callbacks, m_folders, joined(options.contentTypes), m_folders.documents);
}

void DesktopFilePicker::pickPhoto(kit::ViewController& presenting, std::function<void(PhotoPickResult)> completion)
{
    auto done = std::make_shared<std::function<void(PhotoPickResult)>>(std::move(completion));
    auto finish = [done](PhotoPickResult result) {
        if (auto fn = std::move(*done)) {
            *done = nullptr;
            fn(std::move(result));
        }
    };
    auto callbacks = std::make_shared<FileBrowserController::Callbacks>();
    callbacks->matches = [](const std::string& name) { return matchesContentType(name, "public.image"); };
    callbacks->onCancel = [finish] { finish({ PickOutcome::Cancelled, {}, {} }); };
    callbacks->onChoose = [finish](const std::filesystem::path& path) {
        // Decoding a large photo takes a while: off the main thread, answered on it.
        BackgroundPool::shared().post([finish, path] {
            PhotoPickResult result;
            if (!files::exists(path)) {
                result = { PickOutcome::Failed, {}, pickFailure("platform_picker_file_vanished", path, vanishedMessage(path)) };
            } else if (auto image = kit::Image::load(path.string())) {
                result = { PickOutcome::Picked, image, {} };
            } else {
                result = { PickOutcome::Failed, {}, pickFailure("platform_picker_not_an_image", path, path.string() + " does not decode as an image") };
            }
            // The completion always runs on the main run loop, whichever branch filled the result.
            RunLoop::main().post([finish, result] { finish(result); });
        });
    };
    presentFileSheet(presenting, callbacks, m_folders, "public.image", m_folders.pictures);
}

// Only checks that the path opens for reading, then closes the descriptor at once. Nothing is
// held, which is why stopAccessing has nothing to release.
bool DesktopFilePicker::startAccessing(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void DesktopFilePicker::stopAccessing(const std::string&)
{
}

} // namespace platform
