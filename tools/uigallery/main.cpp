// The interface gallery: each page shows a dialog, sheet or row set, in a desktop window or
// photographed offscreen. Stages must not wait on the clock themselves: the screenshot path moves
// the virtual clock on after them.
//
//   uigallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]

#include "tools/uigallery/GalleryPages.h"

#include "tools/gallerycommon/GalleryCommon.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <cstdio>
#include <string>

using namespace platform::kit;

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    std::string pageName;
    bool list = false;
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag == "--page" && value) {
            pageName = value;
            return 2;
        }
        list = list || flag == "--list";
        return flag == "--list" ? 1 : 0;
    };
    if (auto status = gallery::parseGalleryOptions(argc, argv,
            "usage: uigallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]", options, own))
        return *status;
    if (list) {
        for (const auto& page : uigallery::galleryPages())
            std::printf("%s\t%s\n", page.name.c_str(), page.title.c_str());
        return 0;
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

    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    window.makeKey();
    setRootViewController(window, page->make());
    TestDriver driver(window);
    if (galleryWindow.virtualTime()) {
        window.layoutIfNeeded();
        if (page->stage)
            page->stage(*rootViewController(window), driver);
        driver.advance(1.5);
        return gallery::writeGalleryScreenshot(window, options.screenshot, options.scale);
    }
    WindowHost host(window, "Lexafy Interface Gallery");
    host.show();
    if (page->stage) {
        // Once the window is up; the page's animations run in real time.
        platform::RunLoop::main().post([&] { page->stage(*rootViewController(window), driver); });
    }
    return host.exec();
}
