/*
 * Builds the desktop share sheet: a service sheet whose first page shows the file, its size and
 * two actions, Save a copy and Open. All its pages share one ShareState holding the file, the
 * folders and launcher of the environment, and the caller's onClosed, which finish calls at most
 * once. Save a copy pushes a folder chooser and then a result page. Open copies the file into a
 * private folder and hands the copy to xdg-open after the sheet has closed. shareSheet answers a
 * sheet installed by setShareSheet, else one process-wide desktop sheet.
 */
#include "platform/services/ShareSheet.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/services/DesktopFilePicker.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/services/FileBrowserController.h"
#include "platform/services/LayoutView.h"
#include "platform/services/ProcessLauncher.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/ServiceTexts.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Holds a sheet installed by setShareSheet, which it does not own; nullptr means the desktop
// sheet.
std::atomic<ShareSheet*> g_sheet { nullptr };

std::string sizeText(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec)
        return {};
    char text[32];
    // Sizes under 1024 bytes show whole, as "512 B". 1536 bytes show "1.5 KB" and 3145728 show
    // "3.0 MB". A size that cannot be read gives the empty text.
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KB", double(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string lowerExtension(const std::filesystem::path& file)
{
    // Drops the leading dot and folds only ASCII capitals, so "Book.PDF" gives "pdf" and a file
    // without an extension gives the empty text.
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return extension;
}

// What the pages of one sheet share: the file, where things go, and the one outcome.
struct ShareState {
    std::filesystem::path file;
    ShareSheetEnvironment environment;
    std::function<void(bool)> onClosed;
    bool saved = false; // a copy was saved: the sheet's end reports it, however it closes
    void finish(bool completed)
    {
        // onClosed is moved out and cleared before it is called, so a second finish does nothing,
        // whether it comes from a drag-down after a button or from a re-entrant call.
        if (auto fn = std::move(onClosed)) {
            onClosed = nullptr;
            fn(completed);
        }
    }
};

// The last page of "Save a copy…": the copy's full path, or the folder it could not be saved in.
// OK closes the sheet.
class SavedController final : public kit::ViewController {
public:
    SavedController(std::shared_ptr<ShareState> shared, std::filesystem::path path, bool saved)
        : m_shared(std::move(shared))
        , m_path(std::move(path))
        , m_saved(saved)
    {
        setTitle(serviceText(m_saved ? "platform_share_saved_title" : "platform_share_save_failed_title"));
        navigationItem().hidesBackButton = m_saved; // after a failure, back leads to another folder
        // OK reports whether any copy was saved during this sheet, not only this page's outcome,
        // so a failure after an earlier successful save still ends as completed.
        navigationItem().setRightItems({ kit::BarButtonItem { serviceText("platform_sheet_ok"), std::nullopt, [this] {
                                                                   auto shared = m_shared;
                                                                   // The shared state is copied before closing, because
                                                                   // this controller may be gone when the posted `then`
                                                                   // runs.
                                                                   closeServiceSheet(*this, [shared] { shared->finish(shared->saved); });
                                                               },
            true, "share.done" } });
    }

    void loadView() override
    {
        auto root = std::make_unique<LayoutView>();
        root->setBackgroundColor(kit::Color::background());
        auto icon = root->addSubview(std::make_unique<kit::ImageView>(kit::Image::named(m_saved ? "ic_check" : "ic_report_mistake", 40)));
        icon->setTintColor(m_saved ? kit::Color::defaultTint() : kit::Color::gray());
        icon->setContentMode(kit::ContentMode::Center);
        std::string text = serviceText(m_saved ? "platform_share_saved_message" : "platform_share_save_failed_message");
        // The saved path, or the folder that failed, fills the message's first "%@".
        if (auto at = text.find("%@"); at != std::string::npos)
            text.replace(at, 2, m_path.string());
        auto message = root->addSubview(std::make_unique<kit::Label>(text));
        message->setFont(kit::Font::system(16));
        message->setNumberOfLines(0);
        message->setTextAlignment(kit::TextAlignment::Center);
        message->setAccessibilityIdentifier("share.savedMessage");
        root->onLayout = [icon, message](kit::View& v) {
            // Leaves 40 points of margin, 20 on each side, and never gives a negative width on a
            // narrow sheet.
            const double width = std::max(0.0, v.bounds().width() - 40);
            icon->setFrame({ v.bounds().width() / 2 - 24, 32, 48, 48 });
            message->setFrame({ 20, 96, width, message->sizeThatFits({ width, 0 }).height });
        };
        setView(std::move(root));
    }

private:
    std::shared_ptr<ShareState> m_shared;
    std::filesystem::path m_path;
    bool m_saved;
};

// The first page of the sheet: the file and what can be done with it.
class ShareController final : public kit::ViewController {
public:
    using Shared = ShareState;

    explicit ShareController(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
        setTitle(serviceText("platform_share_title"));
        navigationItem().setLeftItems({ kit::BarButtonItem { serviceText("platform_sheet_cancel"), std::nullopt, [this] {
                                                                  auto shared = m_shared;
                                                                  // Cancel reports false, while a drag-down reports
                                                                  // `saved`.
                                                                  closeServiceSheet(*this, [shared] { shared->finish(false); });
                                                              },
            true, "share.cancel" } });
    }

    void loadView() override
    {
        auto root = std::make_unique<LayoutView>();
        root->setBackgroundColor(kit::Color::background());
        auto icon = root->addSubview(std::make_unique<kit::ImageView>(kit::Image::named("ic_share", 40)));
        icon->setTintColor(kit::Color::gray());
        icon->setContentMode(kit::ContentMode::Center);
        auto name = root->addSubview(std::make_unique<kit::Label>(m_shared->file.filename().string()));
        name->setFont(kit::Font::system(17, kit::FontWeight::Semibold));
        name->setNumberOfLines(2);
        name->setAccessibilityIdentifier("share.fileName");
        auto size = root->addSubview(std::make_unique<kit::Label>(sizeText(m_shared->file)));
        size->setFont(kit::Font::system(14));
        size->setTextColor(kit::Color::secondaryText());
        auto save = root->addSubview(makeAction(serviceText("platform_share_save_copy"), "share.saveCopy"));
        save->onTap([this] { saveCopy(); });
        auto open = root->addSubview(makeAction(serviceText("platform_share_open"), "share.open"));
        open->onTap([this] { openFile(); });
        // Uses fixed offsets: the icon at the top left, the name beside it sized to at most 60
        // points of height, the size line just under the name, and the two actions at 104 and 164.
        root->onLayout = [icon, name, size, save, open](kit::View& v) {
            const double width = v.bounds().width();
            icon->setFrame({ 20, 24, 48, 48 });
            name->setFrame({ 80, 22, std::max(0.0, width - 100), 44 });
            name->setFrame({ 80, 22, std::max(0.0, width - 100), name->sizeThatFits({ std::max(0.0, width - 100), 60 }).height });
            size->setFrame({ 80, name->frame().maxY() + 2, std::max(0.0, width - 100), 20 });
            save->setFrame({ 20, 104, std::max(0.0, width - 40), 50 });
            open->setFrame({ 20, 164, std::max(0.0, width - 40), 50 });
        };
        setView(std::move(root));
    }

private:
    static std::unique_ptr<kit::Button> makeAction(const std::string& title, const char* id)
    {
        auto button = std::make_unique<kit::Button>(title);
        button->setBackgroundColor(kit::Color::dynamic(kit::Color::hex(0xF2F2F7), kit::Color::hex(0x1C1C1E)));
        button->setCornerRadius(12);
        button->setTitleColor(kit::Color::defaultTint());
        button->setAccessibilityIdentifier(id);
        return button;
    }

    void saveCopy()
    {
        auto callbacks = std::make_shared<FileBrowserController::Callbacks>();
        auto shared = m_shared;
        // "save:" plus the file's lowercase extension, for example "save:pdf", is the key under
        // which the chosen folder is remembered and looked up again.
        const std::string kind = "save:" + lowerExtension(shared->file);
        if (shared->environment.places)
            callbacks->places = shared->environment.places();
        callbacks->home = shared->environment.home;
        // Cancelling the chooser reports false through the shared outcome.
        callbacks->onCancel = [shared] { shared->finish(false); };
        // The chooser stays open: the copy's outcome shows on a page of its own on top of it.
        callbacks->onChoose = [shared, kind, weak = weakPtr()](const std::filesystem::path& folder) {
            std::filesystem::path saved;
            // Only a successful save marks the sheet saved and remembers the folder. A failure is
            // logged, and its result page keeps the back button so another folder can be chosen.
            const FileStatus status = platform::saveCopy(shared->file, folder, &saved);
            if (status) {
                shared->saved = true;
                rememberFolder(kind, folder);
            } else {
                log("Save a copy failed: " + status.error);
            }
            auto* self = weak.get();
            // No result page is pushed when the first page or its navigation stack is no longer
            // there.
            if (auto* navigation = self ? self->navigationController() : nullptr)
                navigation->pushViewController(std::make_unique<SavedController>(shared, status.ok() ? saved : folder, status.ok()), true);
        };
        // The chooser's pages start from rememberedFolder for this kind, which is given the
        // environment's save folder. The front page is pushed without animation and the last one
        // with it, so only one transition shows.
        auto levels = FileBrowserController::startLevels(rememberedFolder(kind, m_shared->environment.saveFolder),
            FileBrowserController::Mode::Folders, callbacks, FileBrowserController::Level::Pushed);
        // The folder chooser ends the sheet with its own outcome.
        if (auto* navigation = navigationController()) {
            navigation->pushViewController(std::move(levels.front()), false);
            navigation->pushViewController(std::move(levels.back()), true);
        }
    }

    void openFile()
    {
        auto shared = m_shared;
        // The private copy and the launch happen only after the sheet has gone.
        closeServiceSheet(*this, [shared] {
            std::string error;
            // xdg-open gets a copy in the private folder, not the file itself. An empty path means
            // the copy failed, and the sheet then reports false.
            const auto copy = makePrivateCopy(shared->file, shared->environment.privateFolder, &error);
            if (copy.empty()) {
                log("Open failed: " + error);
                return shared->finish(false);
            }
            // Reports whether xdg-open could be started, not whether it opened the file. With no
            // launcher set, the outcome is false.
            const bool launched = shared->environment.launch && shared->environment.launch({ "xdg-open", copy.string() });
            shared->finish(launched);
        });
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace

ShareSheet& shareSheet()
{
    if (auto* sheet = g_sheet.load(std::memory_order_acquire))
        return *sheet;
    // Created once and never deleted, so the reference stays valid until the process ends.
    static DesktopShareSheet* desktop = new DesktopShareSheet(defaultShareSheetEnvironment());
    return *desktop;
}

void setShareSheet(ShareSheet* sheet)
{
    g_sheet.store(sheet, std::memory_order_release);
}

FileStatus saveCopy(const std::filesystem::path& file, const std::filesystem::path& folder, std::filesystem::path* savedAs)
{
    const int source = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return FileStatus::failure("cannot read " + file.string());
    const std::string stem = file.stem().string();
    const std::string extension = file.extension().string();
    // O_EXCL claims the name in one step, so a file that appears meanwhile is never replaced.
    int target = -1;
    std::filesystem::path chosen;
    // Tries "a.txt", then "a (2).txt", "a (3).txt" and so on up to 9999, moving on only when the
    // name already exists. Any other error stops the search.
    for (int n = 1; n < 10000 && target < 0; ++n) {
        chosen = folder / (n == 1 ? file.filename().string() : stem + " (" + std::to_string(n) + ")" + extension);
        target = ::open(chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (target < 0 && errno != EEXIST)
            break;
    }
    if (target < 0) {
        ::close(source);
        return FileStatus::failure("cannot create a file in " + folder.string());
    }
    // Copies 64 KB at a time. The inner loop repeats a short write until the whole chunk is out.
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            ok = false;
            break;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(target, buffer + written, size_t(n - written));
            if (w <= 0) {
                ok = false;
                break;
            }
            written += w;
        }
        if (!ok)
            break;
    }
    ::close(source);
    // A failing close can mean the data never reached the disk, so it counts as a write failure.
    if (::close(target) != 0)
        ok = false;
    if (!ok) {
        std::error_code ec;
        // The partial copy is removed, so a failure leaves no file behind under the claimed name.
        std::filesystem::remove(chosen, ec);
        return FileStatus::failure("cannot write " + chosen.string());
    }
    // savedAs is written only on success and may be null.
    if (savedAs)
        *savedAs = chosen;
    return FileStatus::success();
}

ShareSheetEnvironment defaultShareSheetEnvironment()
{
    // Saves default to the picker's documents folder, and private copies go to "Shared" under the
    // app's temporary folder. Programs start through launchProcess, and places are listed from the
    // desktop's sources each time the places callback is called.
    return ShareSheetEnvironment {
        .saveFolder = defaultFilePickerFolders().documents,
        .privateFolder = AppFolders::shared().tmp() / "Shared",
        .launch = [](const std::vector<std::string>& arguments) { return launchProcess(arguments); },
        .places = [] { return listPlaces(desktopPlaceSources()); },
        .home = desktopPlaceSources().home,
    };
}

DesktopShareSheet::DesktopShareSheet(ShareSheetEnvironment environment)
    : m_environment(std::move(environment))
{
}

void DesktopShareSheet::present(const std::string& filePath, kit::ViewController& presenting, std::function<void(bool completed)> onClosed)
{
    auto shared = std::make_shared<ShareController::Shared>();
    shared->file = filePath;
    // Each sheet gets its own copy of the environment held by this presenter.
    shared->environment = m_environment;
    shared->onClosed = std::move(onClosed);
    auto sheet = std::make_unique<ServiceSheet>(std::make_unique<ShareController>(shared));
    // A drag-down reports `saved`, so a copy made before the learner swiped the sheet away still
    // counts as completed.
    sheet->onDismissedByUser = [shared] { shared->finish(shared->saved); };
    ServiceSheet::present(presenting, std::move(sheet));
}

} // namespace platform
