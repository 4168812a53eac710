// The services gallery: each page opens one of the platform's own sheets, in a desktop window or
// photographed offscreen.
//
//   servicegallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]

#include "tools/servicegallery/ServicePages.h"

#include "tools/gallerycommon/GalleryCommon.h"

#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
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
    // The build's bundle unless the caller names another.
    ::setenv("LEXAFY_BUNDLE", LEXAFY_GALLERY_BUNDLE, 0);
    gallery::GalleryOptions options;
    const servicegallery::ServicePage* page = nullptr;
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: servicegallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]", options,
            servicegallery::servicePages(), page))
        return *status;

    // The sheets remember folders: nothing of that reaches the learner's own preferences.
    platform::ScopedMemoryPreferences preferences;
    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    window.makeKey();
    setRootViewController(window, servicegallery::makeBackdrop(page->title));
    TestDriver driver(window);
    if (galleryWindow.virtualTime()) {
        window.layoutIfNeeded();
        page->stage(*rootViewController(window), driver);
        driver.advance(1.5);
        return gallery::writeGalleryScreenshot(window, options.screenshot, options.scale);
    }
    WindowHost host(window, "Lexafy Services Gallery");
    host.show();
    // Once the window is up; the sheet's animations run in real time.
    platform::RunLoop::main().post([&] { page->stage(*rootViewController(window), driver); });
    return host.exec();
}
