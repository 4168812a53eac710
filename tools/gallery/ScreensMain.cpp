// The screens gallery: a word list of 10,000 rows, a form, a page sheet and alerts, in a desktop
// window or photographed offscreen.
//
//   gallery_screens [--device NAME] [--dark] [--screenshot PREFIX]
//
// With --screenshot, writes PREFIX-list.png, -pushed.png, -form.png, -sheet.png, -alert.png and
// -actions.png, driving the screens on virtual time.

#include "tools/gallery/GalleryScreens.h"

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
    bool dark = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc)
            shot = argv[++i];
        else if (arg == "--dark")
            dark = true;
        else if (arg == "--device" && i + 1 < argc)
            ++i;
        else if (!arg.starts_with("--device=")) {
            std::fprintf(stderr, "usage: gallery_screens [--device NAME] [--dark] [--screenshot PREFIX]\n");
            return 2;
        }
    }
    std::string error;
    auto profile = DeviceProfile::fromArguments(argc, argv, &error);
    if (!profile) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (!shot.empty()) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        Application::ensure(argc, argv);
        platform::VirtualTime time;
        Window window(*profile);
        window.setSystemStyle(dark ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light);
        setRootViewController(window, gallery::makeScreens());
        TestDriver driver(window);
        auto save = [&](const char* name) {
            driver.advance(1);
            std::string path = shot + "-" + name + ".png";
            if (!window.snapshotToPng(path))
                std::fprintf(stderr, "could not write %s\n", path.c_str());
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
        return 0;
    }
    Application::ensure(argc, argv);
    Window window(*profile);
    window.setSystemStyle(dark ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light);
    setRootViewController(window, gallery::makeScreens());
    WindowHost host(window, "Lexafy Kit Screens");
    host.show();
    return host.exec();
}
