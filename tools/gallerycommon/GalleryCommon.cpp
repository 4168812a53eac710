#include "tools/gallerycommon/GalleryCommon.h"

#include "platform/kit/Application.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/rx/TestScheduler.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <cstdio>
#include <cstdlib>

using namespace platform::kit;

namespace gallery {

std::optional<int> parseGalleryOptions(int argc, char** argv, const char* usage, GalleryOptions& options,
    const ExtraFlag& extra)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--screenshot" && value) {
            options.screenshot = argv[++i];
        } else if (arg == "--scale" && value) {
            options.scale = std::atof(argv[++i]);
        } else if (arg == "--dark") {
            options.dark = true;
        } else if (arg == "--device" && value) {
            ++i; // read with the profile below
        } else if (arg.starts_with("--device=")) {
        } else if (arg == "--help" || arg == "-h") {
            std::fprintf(stderr, "%s\n", usage);
            return 0;
        } else if (int used = extra ? extra(arg, value) : 0; used > 0) {
            i += used - 1;
        } else {
            std::fprintf(stderr, "%s\n", usage);
            return 2;
        }
    }
    std::string error;
    options.profile = DeviceProfile::fromArguments(argc, argv, &error);
    if (!options.profile) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return std::nullopt;
}

std::optional<int> parseGalleryPage(int argc, char** argv, const char* usage, GalleryOptions& options,
    const std::vector<PageName>& pages, std::size_t& pageIndex, const ExtraFlag& extra)
{
    std::string pageName;
    bool list = false;
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag == "--page" && value) {
            pageName = value;
            return 2;
        }
        if (flag == "--list") {
            list = true;
            return 1;
        }
        return extra ? extra(flag, value) : 0;
    };
    if (auto status = parseGalleryOptions(argc, argv, usage, options, own))
        return status;
    if (list) {
        for (const auto& page : pages)
            std::printf("%s\t%s\n", page.name.c_str(), page.title.c_str());
        return 0;
    }
    if (pages.empty()) {
        std::fprintf(stderr, "the gallery has no pages\n");
        return 1;
    }
    pageIndex = 0;
    if (pageName.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].name == pageName) {
            pageIndex = i;
            return std::nullopt;
        }
    }
    std::fprintf(stderr, "no page \"%s\" (try --list)\n", pageName.c_str());
    return 2;
}

GalleryWindow::GalleryWindow(int argc, char** argv, const GalleryOptions& options)
{
    const bool screenshot = !options.screenshot.empty();
    if (screenshot && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application::ensure(argc, argv);
    if (screenshot)
        m_time.emplace();
    m_window = std::make_unique<Window>(*options.profile);
    const UserInterfaceStyle unlessDark = screenshot ? UserInterfaceStyle::Light : WindowHost::desktopStyle();
    m_window->setSystemStyle(options.dark ? UserInterfaceStyle::Dark : unlessDark);
}

// The window goes before the virtual time its animations run on.
GalleryWindow::~GalleryWindow() { m_window.reset(); }

int writeGalleryScreenshot(Window& window, const std::string& path, double scale)
{
    if (window.snapshotToPng(path, scale))
        return 0;
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    return 1;
}

int showGalleryPage(GalleryWindow& galleryWindow, const GalleryOptions& options, const GalleryPage& page, const char* title)
{
    using namespace platform::kit;
    Window& window = galleryWindow.window();
    if (galleryWindow.virtualTime()) {
        rx::BackgroundOnMainLoop background;
        setRootViewController(window, page.make());
        TestDriver driver(window);
        window.layoutIfNeeded();
        driver.advance(0.5);
        if (page.stage)
            page.stage(*rootViewController(window), driver);
        driver.advance(1.5);
        return writeGalleryScreenshot(window, options.screenshot, options.scale);
    }
    setRootViewController(window, page.make());
    TestDriver driver(window);
    WindowHost host(window, title);
    host.show();
    if (page.stage)
        platform::RunLoop::main().post([&] { page.stage(*rootViewController(window), driver); });
    return host.exec();
}

} // namespace gallery
