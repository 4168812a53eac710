// Process entry: reads the flags, places the learner's data, hands a second start over to the
// running window, then opens the window with the splash, which prepares the database and routes on.
//
//   lexafy [--data-dir DIR] [--api-base URL] [--google-base URL] [--apple-base URL] [--cloud-dir DIR]
//          [--device NAME] [--dark | --light] [--quick-action ID] [--screenshot FILE] [--house-ads]
//          [--exit-when-started] [FILE]
//
// --house-ads (for developers): both ad networks fill with a local test creative and consent is
// asked with a house form, so the advertising flows can be tried without any network.
// --exit-when-started (for the start-up benchmark): once a frame shows the main screen with its
// start list, prints "started" on its own line and ends the program.

#include "app/AppWiring.h"
#include "app/CommandLine.h"

#include "core/Environment.h"
#include "persistence/DatabaseManager.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Shutdown.h"
#include "platform/base/TaskQueue.h"
#include "platform/kit/Application.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/services/DesktopAds.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/InstanceHandOff.h"
#include "shell/MainViewController.h"
#include "shell/SceneDelegate.h"
#include "shell/ShellOpeners.h"
#include "shell/SplashViewController.h"
#include "shell/StartMenuController.h"
#include "ui/DiffDataSource.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace platform::kit;

namespace {

int printUsage(FILE* out, int status)
{
    std::fprintf(out,
        "usage: lexafy [--data-dir DIR] [--api-base URL] [--google-base URL] [--apple-base URL] [--cloud-dir DIR]\n"
        "              [--device NAME] [--dark | --light] [--quick-action ID] [--screenshot FILE]\n"
        "              [--house-ads] [--exit-when-started] [FILE]\n"
        "devices:");
    for (const auto& name : DeviceProfile::names())
        std::fprintf(out, " %s", name.c_str());
    std::fprintf(out, "\n");
    return status;
}

// The window shows the main screen (or a screen the first start opened) and nothing moves.
bool hasRouted(const Window& window)
{
    auto* root = dynamic_cast<NavigationController*>(rootViewController(window));
    if (!root || !root->topViewController())
        return false;
    return dynamic_cast<MainViewController*>(root->topViewController()) != nullptr
        || dynamic_cast<SplashViewController*>(root->topViewController()) == nullptr;
}

bool startListFilled(const Window& window)
{
    auto* root = dynamic_cast<NavigationController*>(rootViewController(window));
    auto* main = root ? dynamic_cast<MainViewController*>(root->topViewController()) : nullptr;
    if (!main)
        return true; // another screen than the main one: nothing to wait for
    return main->startMenuController && main->startMenuController->adapter().dataSource()
        && !main->startMenuController->adapter().dataSource()->sections().empty();
}

bool showsStartupError(const Window& window)
{
    auto* root = rootViewController(window);
    auto* navigation = dynamic_cast<NavigationController*>(root);
    auto* top = navigation ? navigation->topViewController() : nullptr;
    return top && top->presentedViewController() != nullptr && !hasRouted(window);
}

// Offscreen on virtual time: the clock follows the real one while the start-up works on its
// threads, so the hints come when they would; once routed, animations run to their end at once.
int takeScreenshot(Window& window, platform::VirtualTime& time, const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    while (!hasRouted(window) && !showsStartupError(window)) {
        const auto now = Clock::now();
        if (now - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "lexafy: the start-up did not settle within 30 s\n");
            return 1;
        }
        time.advance(std::chrono::duration_cast<platform::Duration>(now - last));
        last = now;
        window.layoutIfNeeded();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The start list loads on its own thread once the main screen is up.
    while (!showsStartupError(window) && !startListFilled(window)) {
        const auto now = Clock::now();
        if (now - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "lexafy: the start list did not load within 30 s\n");
            return 1;
        }
        time.advance(std::chrono::duration_cast<platform::Duration>(now - last));
        last = now;
        window.layoutIfNeeded();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < 30; ++i) {
        time.advanceSeconds(0.1);
        window.layoutIfNeeded();
    }
    if (!window.snapshotToPng(path)) {
        std::fprintf(stderr, "lexafy: could not write %s\n", path.c_str());
        return 1;
    }
    return showsStartupError(window) ? std::max(1, SplashPresenter::startupFailureStatus()) : 0;
}

// Ends the program after the first frame drawn once the main screen shows its start list.
platform::Cancellable exitWhenStarted(Window& window)
{
    auto filledAt = std::make_shared<std::optional<int>>();
    auto quitting = std::make_shared<bool>(false);
    return platform::RunLoop::main().repeat(std::chrono::milliseconds(1), [&window, filledAt, quitting] {
        if (*quitting)
            return; // the loop may turn a few more times before it ends
        if (!*filledAt) {
            if (hasRouted(window) && startListFilled(window))
                *filledAt = window.frameCount();
            return;
        }
        if (window.frameCount() > **filledAt) {
            *quitting = true;
            std::printf("started\n");
            std::fflush(stdout);
            WindowHost::quit();
        }
    });
}

// How long the end of the program waits for the background work still running. Long work gives up
// at its next step once the end has begun, so this is only reached by a step that hangs (a network
// read, a statement of another program's lock).
constexpr std::chrono::milliseconds kBackgroundWorkLimit { 2000 };

// The end of the program, whichever way it came (the window closed, a signal, quit(), a
// screenshot taken): the background pool takes no more work and its running tasks stop at their
// next step or are waited for, before main's locals and the process's static objects they use go.
// Then what the close could not do while they held the database is done, and the saves the last
// turns of the loop posted are made. Work that does not stop in time is left behind: the process
// ends at once without tearing anything down (a transaction it left open is rolled back by
// SQLite at the next start).
int endProgram(int status, SceneDelegate& scene, DatabaseManager::RunScope& databaseRun)
{
    platform::beginShutdown();
    // The build beside the application stops at once (whatever statement runs on the connection is
    // interrupted with it, a long import's too), so the background work is not kept waiting for it.
    databaseRun.end();
    const bool stopped = platform::BackgroundPool::shared().shutDown(kBackgroundWorkLimit);
    scene.finishQuitting();
    platform::RunLoop::main().runDue();
    if (!stopped) {
        platform::log("Lexafy: background work did not stop within " + std::to_string(kBackgroundWorkLimit.count())
            + " ms; ending without waiting for it");
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A SIGTERM while the program starts ends it as a close does, once the window is up.
    WindowHost::catchTerminationSignals();
    std::string screenshot;
    bool exitAfterStart = false;
    std::optional<UserInterfaceStyle> style;
    const auto& valueOptions = app::valueOptions();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return printUsage(stdout, 0);
        if (arg == "--house-ads")
            continue;
        if (arg == "--exit-when-started") {
            exitAfterStart = true;
            continue;
        }
        if (arg == "--dark" || arg == "--light") {
            style = arg == "--dark" ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light;
            continue;
        }
        const auto equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (arg.starts_with("-") && name != "--page" && valueOptions.count(name)) {
            if (equals == std::string::npos && i + 1 >= argc)
                return printUsage(stderr, 2);
            const std::string value = equals == std::string::npos ? argv[++i] : arg.substr(equals + 1);
            if (name == "--screenshot")
                screenshot = value;
            continue;
        }
        if (arg.starts_with("-"))
            return printUsage(stderr, 2);
    }
    std::string deviceError;
    auto profile = DeviceProfile::fromArguments(argc, argv, &deviceError);
    if (!profile) {
        std::fprintf(stderr, "%s\n", deviceError.c_str());
        return printUsage(stderr, 2);
    }

    auto dataDir = platform::AppFolders::dataDirFromArguments(argc, argv);
    if (!dataDir)
        dataDir = platform::AppFolders::defaultRoot();
    if (!dataDir) {
        std::fprintf(stderr, "Lexafy: no home folder is known for the learner's data (HOME is not set and the account has none). Start with --data-dir DIR.\n");
        return 1;
    }
    platform::AppFolders::configure(*dataDir);
    if (auto status = platform::AppFolders::shared().checkRoot(); !status) {
        std::fprintf(stderr, "Lexafy: refusing the data folder %s. Choose another one with --data-dir DIR.\n", status.error.c_str());
        return 1;
    }
    app::configureEndpoints(argc, argv);
    const std::string dataRoot = platform::AppFolders::shared().root().string();
    platform::configureDesktopServices(dataRoot);
    if (platform::houseAdsRequested(argc, argv))
        platform::setDesktopAdServing(platform::AdServing::House);
    const auto items = platform::DesktopAppLifecycle::parseArguments(argc, argv, valueOptions);

    // A second start on the same data hands its request to the running window and stops.
    std::unique_ptr<platform::InstanceHandOff> handOff;
    if (screenshot.empty()) {
        handOff = platform::InstanceHandOff::claim(dataRoot);
        if (handOff && !handOff->isPrimary())
            return handOff->send(items) ? 0 : 1;
        if (handOff)
            handOff->setReceiver([](const platform::LaunchItems& handed) { platform::desktopAppLifecycle().receiveHandOff(handed); });
    }

    if (!screenshot.empty() && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application::ensure(argc, argv);
    std::optional<platform::VirtualTime> time;
    if (!screenshot.empty())
        time.emplace(platform::SystemClock().now());

    Environment::setNativeScreenSize(int(profile->pixelSize().width), int(profile->pixelSize().height));
    app::wireServices();
    // A failed start-up shows its reason on the splash; once the learner closes the message the
    // program ends with the failure's status (2 damaged, 3 in use by another program, 4 cannot be
    // written, 5 written by a newer version, 1 otherwise).
    static int exitStatus = 0;
    shellOpeners().startupFailureAcknowledged = [] {
        exitStatus = SplashPresenter::startupFailureStatus();
        WindowHost::quit();
    };
    // On every way out below, the database work beside the window stops before what it reads goes.
    DatabaseManager::RunScope databaseRun;
    AppDelegate appDelegate;
    appDelegate.onLaunch();

    Window window(*profile);
    window.setSystemStyle(style.value_or(screenshot.empty() ? WindowHost::desktopStyle() : UserInterfaceStyle::Light));
    UiUtils::setupNavigationBarAppearance();
    auto& lifecycle = platform::desktopAppLifecycle();
    lifecycle.setLaunchItems(items);
    SceneDelegate scene(&window);
    scene.configureScene(items, lifecycle);
    // A style asked for on the command line wins over the stored appearance.
    if (style)
        window.setOverrideUserInterfaceStyle(*style);

    if (time)
        return endProgram(takeScreenshot(window, *time, screenshot), scene, databaseRun);
    WindowHost host(window);
    lifecycle.followWindowHost();
    std::optional<platform::Cancellable> startedProbe;
    if (exitAfterStart)
        startedProbe = exitWhenStarted(window);
    host.show();
    const int status = host.exec();
    return endProgram(exitStatus != 0 ? exitStatus : status, scene, databaseRun);
}
