// The screens gallery: a word list of 10,000 rows, a form, a page sheet and alerts, in a desktop
// window or photographed offscreen.
//
//   gallery_screens [--device NAME] [--dark] [--screenshot PREFIX]
//
// With --screenshot, writes PREFIX-list.png, -pushed.png, -form.png, -sheet.png, -alert.png and
// -actions.png, driving the screens on virtual time.

#include "tools/gallery/GalleryScreens.h"

#include "tools/gallerycommon/GalleryCommon.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <string>

using namespace platform::kit;

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    if (auto status = gallery::parseGalleryOptions(argc, argv, "usage: gallery_screens [--device NAME] [--dark] [--screenshot PREFIX]", options))
        return *status;
    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    setRootViewController(window, gallery::makeScreens());
    if (galleryWindow.virtualTime()) {
        TestDriver driver(window);
        int status = 0;
        auto save = [&](const char* name) {
            driver.advance(1);
            status |= gallery::writeGalleryScreenshot(window, options.screenshot + "-" + name + ".png");
        };
        window.layoutIfNeeded();
        driver.drag({ { 200, 600 }, { 200, 200 }, { 200, 200 } }, 10, 0.6);
        save("list");
        driver.tap({ 200, 400 });
        save("pushed");
        driver.tap(*driver.find("tab.form"));
        save("form");
        driver.tap(*driver.find("tab.dialogs"));
        driver.tap(*driver.find("open.sheet"));
        save("sheet");
        driver.tap(*driver.find("sheet.done"));
        driver.advance(1);
        driver.tap(*driver.find("open.alert"));
        save("alert");
        driver.tap(*driver.find("alert.action.0"));
        driver.advance(1);
        driver.tap(*driver.find("open.actions"));
        save("actions");
        return status;
    }
    WindowHost host(window, "Lexafy Kit Screens");
    host.show();
    return host.exec();
}
