/*
 * Supplies the process's notification centre: a test-installed one when set, otherwise one desktop
 * centre built on the first call that finds none installed. That desktop centre stores its data
 * under the shared app root and gets the alert permission prompt, the window banner presenter and
 * the session display. It then follows the lifecycle: foreground and background switch its mode,
 * and termination flushes it.
 */
#include "platform/services/LocalNotifications.h"

#include "platform/base/AppFolders.h"
#include "platform/services/AppLifecycle.h"
#include "platform/services/DesktopLocalNotifications.h"
#include "platform/services/NotificationWindowUi.h"

#include <atomic>

namespace platform {

namespace {

// Atomic so that the release store in setLocalNotifications pairs with the acquire load in
// localNotifications.
std::atomic<LocalNotifications*> g_notifications { nullptr };

DesktopLocalNotifications& desktopCentre()
{
    // Lives for the process, like the lifecycle it follows and the session display it uses.
    static DesktopLocalNotifications* centre = [] {
        auto* c = new DesktopLocalNotifications(desktopNotificationsPath(AppFolders::shared().root()));
        c->setPermissionPrompt(makeAlertPermissionPrompt());
        c->setBannerPresenter(makeWindowBannerPresenter());
        c->setDisplay(makeSessionNotificationDisplay().release());
        appLifecycle().addObserver([c](LifecycleEvent event) {
            switch (event) {
            case LifecycleEvent::WillEnterForeground:
                c->setForeground(true);
                break;
            case LifecycleEvent::DidEnterBackground:
                c->setForeground(false);
                break;
            case LifecycleEvent::WillTerminate:
                c->flush(); // the loop may not turn again
                break;
            default:
                break;
            }
        });
        return c;
    }();
    return *centre;
}

} // namespace

LocalNotifications& localNotifications()
{
    // An installed centre wins; once it is cleared back to nullptr, calls fall through to the
    // desktop centre.
    if (auto* notifications = g_notifications.load(std::memory_order_acquire))
        return *notifications;
    return desktopCentre();
}

void setLocalNotifications(LocalNotifications* notifications)
{
    g_notifications.store(notifications, std::memory_order_release);
}

} // namespace platform
