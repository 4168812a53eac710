#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/AppLifecycle.h"
#include "platform/services/LocalNotifications.h"

#include <optional>
#include <string>

enum class NightMode;

namespace platform::kit {
class Window;
}

// The process's launch work and the learner's answers to reminder notifications.
class AppDelegate final : public platform::NotificationResponseDelegate {
public:
    // Once per process, before the scene builds its window.
    void onLaunch();
    void didReceive(const platform::NotificationResponse& response, std::function<void()> completion) override;
};

// The one window's scene: it rebuilds the root through the splash for every start, quick action or
// accepted file, applies the appearance setting and keeps the reminders in step with foreground and
// background. Main thread.
class SceneDelegate {
public:
    explicit SceneDelegate(platform::kit::Window* window);
    ~SceneDelegate();
    SceneDelegate(const SceneDelegate&) = delete;
    SceneDelegate& operator=(const SceneDelegate&) = delete;

    // The scene delegate that connected last (null before any).
    static SceneDelegate* current();
    platform::kit::Window* window() const { return m_window; }

    // Builds the root for the start's items, applies "night_mode", installs the quick actions and
    // follows the lifecycle (hand-offs, foreground, background).
    void configureScene(const platform::LaunchItems& items, platform::AppLifecycle& lifecycle);
    void setRoot(std::optional<std::string> shortcutId, std::optional<std::string> filePath);
    // A file handed over while running: only the three extensions, written in lower case, are taken.
    void handleOpenedUrl(const std::string& path);
    void handleHandOff(const platform::LaunchItems& items);
    void applyNightMode(NightMode mode);
    void onWillEnterForeground();
    // Sets the reminders from the learner's answers, never waiting for the database: while a long
    // task holds the connection (an import's transaction), they are set once it is free — a second
    // later while in the background, or at the program's end by finishQuitting().
    void onDidEnterBackground();
    // At the program's end, once the background work has stopped (main): sets the reminders the
    // close could not set. Nothing when none are owed; skipped with a log line when the connection
    // is still held.
    void finishQuitting();

    static bool isAcceptedFile(const std::string& path);
    // "night_mode" as stored: "0" off, "1" on, anything else follows the system.
    static NightMode nightModeFromText(const std::string& text);

private:
    void scheduleRemindersWhenFree();

    platform::kit::Window* m_window;
    bool m_remindersOwed = false;
    platform::Cancellable m_remindersRetry;
    platform::AppLifecycle* m_lifecycle = nullptr;
    platform::AppLifecycle::ObserverId m_observer = 0;
};
