// The interface gallery: each page shows a dialog, sheet or row set, in a desktop window or
// photographed offscreen. Stages must not wait on the clock themselves: the screenshot path moves
// the virtual clock on after them.
//
//   uigallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE]

#include "tools/uigallery/GalleryPages.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace platform::kit;

int main(int argc, char** argv)
{
    std::string shot;
    std::string pageName;
    bool dark = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc) {
            shot = argv[++i];
        } else if (arg == "--page" && i + 1 < argc) {
            pageName = argv[++i];
        } else if (arg == "--dark") {
            dark = true;
        } else if (arg == "--list") {
            for (const auto& page : uigallery::galleryPages())
                std::printf("%s\t%s\n", page.name.c_str(), page.title.c_str());
            return 0;
        } else if (arg == "--device" && i + 1 < argc) {
            ++i;
        } else if (!arg.starts_with("--device=")) {
            std::fprintf(stderr, "usage: uigallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE]\n");
            return 2;
        }
    }
    std::string error;
    auto profile = DeviceProfile::fromArguments(argc, argv, &error);
    if (!profile) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (uigallery::galleryPages().empty()) {
        std::fprintf(stderr, "the gallery has no pages\n");
        return 1;
    }
    const uigallery::GalleryPage* page = pageName.empty() ? &uigallery::galleryPages().front() : uigallery::findGalleryPage(pageName);
    if (!page) {
        std::fprintf(stderr, "no page \"%s\" (try --list)\n", pageName.c_str());
        return 2;
    }

    if (!shot.empty()) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        Application::ensure(argc, argv);
        platform::VirtualTime time;
        Window window(*profile);
        window.setSystemStyle(dark ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light);
        window.makeKey();
        setRootViewController(window, page->make());
        TestDriver driver(window);
        window.layoutIfNeeded();
        if (page->stage)
            page->stage(*rootViewController(window), driver);
        driver.advance(1.5);
        if (!window.snapshotToPng(shot)) {
            std::fprintf(stderr, "could not write %s\n", shot.c_str());
            return 1;
        }
        return 0;
    }
    Application::ensure(argc, argv);
    Window window(*profile);
    window.setSystemStyle(dark ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light);
    window.makeKey();
    setRootViewController(window, page->make());
    WindowHost host(window, "Lexafy Interface Gallery");
    host.show();
    TestDriver driver(window);
    if (page->stage) {
        // Once the window is up; the page's animations run in real time.
        platform::RunLoop::main().post([&] { page->stage(*rootViewController(window), driver); });
    }
    return host.exec();
}
