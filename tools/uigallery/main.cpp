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
    const uigallery::GalleryPage* page = nullptr;
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: uigallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]", options,
            uigallery::galleryPages(), page))
        return *status;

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
