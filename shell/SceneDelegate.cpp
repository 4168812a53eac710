/*
 * Sets up the app's launch and the window's scene. Launch clears pending reminders and records
 * analytics properties, and notification responses are logged. configureScene must run first: it
 * makes the delegate current, builds the splash root for any launch shortcut or file, applies the
 * stored night mode, and registers the hand-off handler and lifecycle observer. Later hand-offs
 * rebuild the root the same way. Entering the background owes reminders, which are scheduled only
 * when the database is free, retried each second. Returning to the foreground drops them.
 */
#include "shell/SceneDelegate.h"

#include "core/Analytics.h"
#include "core/BaseDefaults.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "platform/base/Shutdown.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "settings/NotificationsScheduler.h"
#include "settings/PushNotificationsDefaults.h"
#include "settings/SettingValues.h"
#include "settings/SettingsDI.h"
#include "shell/ShellOpeners.h"
#include "shell/ShortcutFactory.h"
#include "shell/SplashViewController.h"
#include "ui/CustomNavigationController.h"

#include <cmath>
#include <filesystem>

using namespace platform::kit;

// One set of openers for the whole process, built on the first call.
ShellOpeners& shellOpeners()
{
    static ShellOpeners openers;
    return openers;
}

std::vector<platform::QuickActionItem> ShortcutFactory::makeShortcutItems()
{
    return {
        { "create_backup", localized("shortcut_backup_title"), localized("shortcut_backup_subtitle"), "cloud" },
        { "create_word", localized("add_word_btn"), "", "add" },
    };
}

void AppDelegate::onLaunch()
{
    auto& notifications = platform::localNotifications();
    notifications.setDelegate(this);
    // Pending reminders are dropped at launch; entering the background schedules them again.
    notifications.removeAllPending();
    PushNotificationsDefaults().keepPastTimestamps();
    Analytics::setUserProperty("store", "app_store");
    // The install date comes in seconds and is truncated to whole milliseconds: 1.2345 gives 1234.
    const double millis = std::trunc(Environment::installDate() * 1000);
    Analytics::setUserProperty("install_date_ts_millis", std::to_string(static_cast<int64_t>(millis)));
}

void AppDelegate::didReceive(const platform::NotificationResponse& response, std::function<void()> completion)
{
    // Every response counts as a show. Only the default action (opening) also counts as an open
    // and brings the window forward. A dismissal is logged on its own.
    Analytics::logPushShow("unknown");
    if (response.action == platform::NotificationResponse::Action::Default) {
        // Opening a reminder asks for the window, minimised or behind others as it may be.
        platform::appLifecycle().bringToFront();
        Analytics::logPushOpen("unknown");
    }
    else if (response.action == platform::NotificationResponse::Action::Dismiss)
        Analytics::logPushDismiss("unknown");
    // The completion runs once logging is done, whatever the action, when one is given.
    if (completion)
        completion();
}

namespace {
// The delegate last configured. Only that same delegate's destructor clears it.
SceneDelegate* g_current = nullptr;
}

SceneDelegate::SceneDelegate(Window* window)
    : m_window(window)
{
}

SceneDelegate::~SceneDelegate()
{
    // The pending retry captures this, so it is cancelled before anything else; then what
    // configureScene registered is undone.
    m_remindersRetry.cancel();
    if (m_lifecycle) {
        m_lifecycle->removeObserver(m_observer);
        m_lifecycle->setHandOffHandler(nullptr);
    }
    // A newer delegate that has already taken over stays current.
    if (g_current == this)
        g_current = nullptr;
}

SceneDelegate* SceneDelegate::current() { return g_current; }

void SceneDelegate::configureScene(const platform::LaunchItems& items, platform::AppLifecycle& lifecycle)
{
    // Gives the destructor the lifecycle to unregister from, and makes current() return this
    // delegate.
    g_current = this;
    m_lifecycle = &lifecycle;
    setRoot(items.quickAction, items.filePath);
    // A missing or unknown stored value falls back to automatic.
    applyNightMode(nightModeFromText(BaseDefaults().getString(PreferenceKeys::nightMode, "auto").value_or("auto")));
    lifecycle.setQuickActionItems(ShortcutFactory::makeShortcutItems());
    // The scene delegate lives as long as the process's window, which outlives both callbacks.
    lifecycle.setHandOffHandler([this](const platform::LaunchItems& handed) { handleHandOff(handed); });
    m_observer = lifecycle.addObserver([this](platform::LifecycleEvent event) {
        if (event == platform::LifecycleEvent::WillEnterForeground)
            onWillEnterForeground();
        else if (event == platform::LifecycleEvent::DidEnterBackground)
            onDidEnterBackground();
    });
}

void SceneDelegate::setRoot(std::optional<std::string> shortcutId, std::optional<std::string> filePath)
{
    // Each call replaces the whole stack with a fresh splash given the shortcut id or file path.
    auto splash = SplashViewController::create(std::move(shortcutId), std::move(filePath));
    auto navigation = std::make_unique<CustomNavigationController>(std::move(splash));
    navigation->setNavigationBarHidden(true);
    // Without a window the new stack is built and then dropped.
    if (m_window) {
        setRootViewController(*m_window, std::move(navigation));
        m_window->makeKey();
    }
}

bool SceneDelegate::isAcceptedFile(const std::string& path)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    // The extension is compared with its dot and exact case, so "deck.APKG" is refused.
    return extension == ".apkg" || extension == ".lexafy" || extension == ".csv";
}

void SceneDelegate::handleOpenedUrl(const std::string& path)
{
    if (isAcceptedFile(path))
        setRoot(std::nullopt, path);
}

void SceneDelegate::handleHandOff(const platform::LaunchItems& items)
{
    // A shortcut wins over a file; a file of another kind leaves the current screen as it is.
    if (items.quickAction)
        setRoot(items.quickAction, std::nullopt);
    else if (items.filePath)
        handleOpenedUrl(*items.filePath);
}

NightMode SceneDelegate::nightModeFromText(const std::string& text)
{
    return nightModeFromRawValue(text).value_or(NightMode::Auto);
}

void SceneDelegate::applyNightMode(NightMode mode)
{
    if (!m_window)
        return;
    // Off forces light, On forces dark, and Auto leaves the system's style in place.
    m_window->setOverrideUserInterfaceStyle(mode == NightMode::Off ? UserInterfaceStyle::Light
            : mode == NightMode::On                                 ? UserInterfaceStyle::Dark
                                                                    : UserInterfaceStyle::Unspecified);
}

void SceneDelegate::onWillEnterForeground()
{
    // While the app is in front, owed reminders and their retry are dropped along with pending
    // ones.
    m_remindersOwed = false;
    m_remindersRetry.cancel();
    platform::localNotifications().removeAllPending();
    PushNotificationsDefaults().keepPastTimestamps();
}

void SceneDelegate::onDidEnterBackground()
{
    // Stays set until the reminders are scheduled or the app returns to the foreground.
    m_remindersOwed = true;
    scheduleRemindersWhenFree();
}

void SceneDelegate::scheduleRemindersWhenFree()
{
    // Each call replaces any earlier retry, so at most one is pending.
    m_remindersRetry.cancel();
    if (!m_remindersOwed)
        return;
    // The reminders read the learner's answers. A long import holds the connection in its
    // transaction for as long as it runs: the window is never frozen waiting for it.
    if (SQLiteBase::shared().runIfFree([] { SettingsDI::notificationsScheduler().scheduleNotifications(); })) {
        m_remindersOwed = false;
        return;
    }
    // During shutdown no retry is posted, and the owed flag stays set so finishQuitting can still
    // try.
    if (platform::isShuttingDown()) {
        platform::log("Reminders: the database is busy with a long task; they are set once the background work has stopped");
        return;
    }
    // Retries once a second while the database stays busy.
    m_remindersRetry = platform::RunLoop::main().postAfter(platform::seconds(1), [this] { scheduleRemindersWhenFree(); });
}

void SceneDelegate::finishQuitting()
{
    // One last attempt with no retry; if the database is still busy, the reminders stay unset.
    m_remindersRetry.cancel();
    if (!m_remindersOwed)
        return;
    if (SQLiteBase::shared().runIfFree([] { SettingsDI::notificationsScheduler().scheduleNotifications(); }))
        m_remindersOwed = false;
    else
        platform::log("Reminders: not set at the end: the database is still busy with a long task");
}
