/*
 * Builds and tears down the world each shell test runs in: its own temporary folders, an in-memory
 * database, English language preferences, background work run at once, and recording analytics and
 * notification doubles. The constructor binds the virtual time's loop to the test thread first, so
 * everything built after it schedules on that loop; the destructor undoes the installs in reverse
 * order and deletes the folders. `showMainScreen` makes the main screen the root of a window and
 * runs the loop until it is idle before handing it back.
 */
#include "ShellFixture.h"

#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/Bundle.h"
#include "platform/kit/Application.h"
#include "platform/kit/ViewController.h"
#include "platform/rx/Scheduler.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/LocalNotifications.h"
#include "shell/MainViewController.h"
#include "shell/ShellOpeners.h"
#include "tests/support/fixtures/TestData.h"
#include "ui/CustomNavigationController.h"

#include <unistd.h>

using namespace platform::kit;

ShellTest::ShellTest()
{
    Application::ensure();
    time.loop().bindToCurrentThread();
    // The process id plus a counter keeps roots apart both between tests in one process and
    // between processes running at once: the third test of process 4242 gets lexafy-shell-4242-3.
    static int counter = 0;
    root = std::filesystem::temp_directory_path() / ("lexafy-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(root / "Documents");
    // The shared manager is dropped before the environment changes, so none can keep using an
    // earlier test's folders.
    DatabaseManager::shared().reset();
    DatabaseManager::setEnvironment(
        DatabaseEnvironment { root / "Support", root / "Documents", platform::Bundle::main().root(), &databasePreferences });
    testdata::openMemoryDatabase();
    // The interface language is set in both the preferences and the settings repository, so either
    // one read gives English.
    prefs.standard().setString("ui_language", "en");
    SettingsRepository::shared().save("ui_language", std::string("en"));
    prefs.standard().setString("native_language", "ENG");
    rx::schedulers::setBackground(rx::schedulers::immediate());
    platform::setAnalyticsClient(&analytics);
    platform::setLocalNotifications(&notifications);
    // Openers start empty, so a test sees only the openers it sets itself.
    shellOpeners() = {};
}

ShellTest::~ShellTest()
{
    shellOpeners() = {};
    platform::setLocalNotifications(nullptr);
    platform::setAnalyticsClient(nullptr);
    // Uninstalls come in reverse order of installation; the database goes before its environment
    // is cleared.
    rx::schedulers::setBackground(nullptr);
    DatabaseManager::shared().reset();
    SQLiteBase::shared().close();
    DatabaseManager::setEnvironment(std::nullopt);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root, ec);
}

std::vector<std::string> ShellTest::eventNames() const
{
    std::vector<std::string> names;
    for (const auto& event : analytics.events())
        names.push_back(event.name);
    return names;
}

MainViewController& ShellTest::showMainScreen(Window& window, std::optional<std::string> shortcut, std::optional<std::string> file)
{
    auto main = MainViewController::create(std::move(shortcut), std::move(file));
    // The pointer is taken before ownership moves into the navigation controller; the returned
    // reference holds while the window keeps that root.
    auto* raw = main.get();
    auto navigation = std::make_unique<CustomNavigationController>(std::move(main));
    navigation->setNavigationBarHidden(true);
    window.makeKey();
    setRootViewController(window, std::move(navigation));
    window.layoutIfNeeded();
    // Running until idle finishes the appearance work, so the caller gets a screen that is already
    // loaded and laid out.
    time.runUntilIdle();
    return *raw;
}
