// The shell gallery: each page is a screen of the application shell in a desktop window or
// photographed offscreen. The data lives in a temporary folder that the gallery removes.
//
//   shellgallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]

#include "tools/gallerycommon/GalleryCommon.h"

#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"
#include "core/Environment.h"
#include "persistence/DatabaseManager.h"
#include "platform/base/AppFolders.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/rx/Scheduler.h"
#include "shell/CustomTabBar.h"
#include "shell/MainViewController.h"
#include "shell/MenuViewController.h"
#include "shell/SceneDelegate.h"
#include "shell/ShellOpeners.h"
#include "shell/SplashViewController.h"
#include "shell/StartMenuController.h"
#include "ui/CustomNavigationController.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::kit;

namespace {

struct Page {
    std::string name;
    std::string title;
    // Sets the window up; the stage runs once it is shown.
    std::function<void(Window&, TestDriver&)> show;
};

// Returns null when the root is not a navigation stack or its top screen is not the main screen.
MainViewController* mainScreen(Window& window)
{
    auto* navigation = dynamic_cast<NavigationController*>(rootViewController(window));
    return navigation ? dynamic_cast<MainViewController*>(navigation->topViewController()) : nullptr;
}

void showMain(Window& window, std::optional<std::string> shortcut)
{
    // The shortcut picks the opening tab. In the pages below, "create_backup" opens on the menu
    // tab and no shortcut opens on the start tab.
    auto main = MainViewController::create(std::move(shortcut), std::nullopt);
    auto navigation = std::make_unique<CustomNavigationController>(std::move(main));
    navigation->setNavigationBarHidden(true);
    setRootViewController(window, std::move(navigation));
}

const std::vector<Page>& pages()
{
    static const std::vector<Page> list {
        { "splash-hints", "Splash: the hints of a slow start", [](Window& window, TestDriver& driver) {
             auto splash = SplashViewController::create(std::nullopt, std::nullopt);
             // A no-op, so the splash does no database work and stays on the hints it is given.
             splash->presenter().prepareDatabase = [] { };
             // The pointer is taken before ownership moves into the navigation controller, which
             // then keeps the splash alive.
             auto* raw = splash.get();
             auto navigation = std::make_unique<CustomNavigationController>(std::move(splash));
             navigation->setNavigationBarHidden(true);
             setRootViewController(window, std::move(navigation));
             // Layout runs before the hints are shown, so they appear in a view that already has
             // its size. Both hints are shown together.
             window.layoutIfNeeded();
             raw->showPleaseWait();
             raw->showUpdating();
             driver.advance(0.6);
         } },
        { "start", "Main screen: start tab", [](Window& window, TestDriver&) { showMain(window, std::nullopt); } },
        { "menu", "Main screen: menu tab", [](Window& window, TestDriver&) { showMain(window, std::string("create_backup")); } },
        { "badge", "Main screen: a backup is due", [](Window& window, TestDriver&) {
             // Sets the last backup to 40 days ago, which is 3,456,000 seconds before now.
             platform::PreferenceStore::standard().setInt64("last_backup_restore_ts", platform::currentClock().unixSeconds() - 40 * 86400);
             showMain(window, std::string("create_backup"));
         } },
        { "release-notes", "Start tab: the release notes after the upgrade", [](Window& window, TestDriver& driver) {
             platform::PreferenceStore::standard().setBool("need_show_rec_rep_dialog", true);
             showMain(window, std::nullopt);
             driver.advance(0.6);
         } },
        { "goal-sheet", "Start tab: the daily goal sheet", [](Window& window, TestDriver& driver) {
             showMain(window, std::nullopt);
             // The half-second wait lets the main screen settle before the goal sheet opens over
             // it.
             driver.advance(0.5);
             if (auto* main = mainScreen(window))
                 main->startMenuController->showDailyGoalDialog();
             driver.advance(0.6);
         } },
        { "goal-sheet-custom", "Start tab: the daily goal sheet over a goal of the learner's own", [](Window& window, TestDriver& driver) {
             // A goal of the learner's own, stored as a string.
             platform::PreferenceStore::standard().setString("daily_goal", "25");
             showMain(window, std::nullopt);
             driver.advance(0.5);
             if (auto* main = mainScreen(window))
                 main->startMenuController->showDailyGoalDialog();
             driver.advance(0.6);
         } },
        { "reset-confirmation", "Menu: reset all progress", [](Window& window, TestDriver& driver) {
             showMain(window, std::string("create_backup"));
             // Layout comes first so the menu screen has its size before the confirmation is
             // presented over it.
             window.layoutIfNeeded();
             driver.advance(0.5);
             if (auto* main = mainScreen(window))
                 main->menuViewController->confirmResetAllProgress();
         } },
    };
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: shellgallery [--device NAME] [--dark] [--page NAME] [--list] [--screenshot FILE [--scale N]]", options,
            pages(), page))
        return *status;

    // A fresh data folder: the seed database, placed and upgraded.
    char pattern[] = "/tmp/lexafy-shellgallery-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable array. It
    // returns null on failure.
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::filesystem::path dataRoot(folder);
    // The data folder must be configured before anything opens the database in it.
    platform::AppFolders::configure(dataRoot);
    // The device profile's pixel size becomes the screen size the shell lays out for.
    Environment::setNativeScreenSize(int(options.profile->pixelSize().width), int(options.profile->pixelSize().height));
    // Background work runs inline, so loading finishes before the screenshot is taken.
    rx::schedulers::setBackground(rx::schedulers::immediate());
    SplashPresenter::ensureDatabaseManager();
    // Stored after the database is set up, in the throwaway folder's preferences.
    platform::PreferenceStore::standard().setString("native_language", "ENG");

    int status = 0;
    {
        gallery::GalleryWindow galleryWindow(argc, argv, options);
        Window& window = galleryWindow.window();
        window.makeKey();
        SceneDelegate scene(&window);
        TestDriver driver(window);
        page->show(window, driver);
        if (galleryWindow.virtualTime()) {
            window.layoutIfNeeded();
            driver.advance(1.5);
            status = gallery::writeGalleryScreenshot(window, options.screenshot, options.scale);
        } else {
            WindowHost host(window, "Lexafy Shell Gallery");
            host.show();
            status = host.exec();
        }
    }
    // The database is released before its files are deleted.
    DatabaseManager::shared().reset();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing, so the page's status is still
    // returned.
    std::filesystem::remove_all(dataRoot, ec);
    return status;
}
