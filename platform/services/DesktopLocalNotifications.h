#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/LocalNotifications.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Shows a fired notification outside the window (the desktop's notification service).
class NotificationDisplay {
public:
    virtual ~NotificationDisplay() = default;
    // False when there is no service to show it. `onResponse` runs on the main loop when the learner
    // clicks it (Default) or closes it (Dismiss); never for one that merely expires.
    virtual bool show(const NotificationRequest& request, std::function<void(NotificationResponse::Action)> onResponse) = 0;
};

// The desktop's notification centre: a scheduler on the main run loop with the pending list (and
// the learner's permission decision) kept in a file under the data root, replaced atomically, mode
// 0600. Notifications fire only while the program runs outside the foreground: through the
// desktop's notification service, or, without one, as an in-window banner when the window comes
// back. A notification due while the window is in front is not shown.
//
// Found late (the wall clock jumped: the machine slept, or the time was set), overdue notifications
// do not all fire at once: the most relevant of them fires (the earliest among equals), unless its
// placement keeps it from that moment (its quiet hours); the one-shot notifications are placed
// again by their own placement (NotificationRequest::placement, the rule their scheduler placed
// them by): out of the quiet hours, the spacing after the one before them, never earlier than
// planned, and dropped when that is past their `until`. A repeating one that is passed over waits
// for its next day. Main thread.
class DesktopLocalNotifications final : public LocalNotifications {
public:
    static constexpr size_t kMaximumPending = 64;

    // Reads the pending list from `file`; one-shot notifications whose time passed while the
    // program was closed are dropped. A damaged list is moved aside ("<file>.corrupt-<time>") and
    // the centre starts empty; a file that cannot be read at all (or moved) is left as it is and
    // not written over while this centre lives.
    explicit DesktopLocalNotifications(std::filesystem::path file);
    ~DesktopLocalNotifications() override;

    void requestAuthorization(AuthorizationOptions options, std::function<void(bool granted)> completion) override;
    void removeAllPending() override;
    void add(const NotificationRequest& request) override;
    std::vector<NotificationRequest> pendingRequests() const override;
    void setDelegate(NotificationResponseDelegate* delegate) override;

    // The permission question, asked once: shows it and calls back with the learner's answer.
    using PermissionPrompt = std::function<void(std::function<void(bool granted)> answer)>;
    void setPermissionPrompt(PermissionPrompt prompt);
    // Shows a notification inside the window; `onResponse` as for NotificationDisplay.
    using BannerPresenter = std::function<void(const NotificationRequest&, std::function<void(NotificationResponse::Action)> onResponse)>;
    void setBannerPresenter(BannerPresenter presenter);
    // Not owned; nullptr: no desktop service (fired notifications wait for the window).
    void setDisplay(NotificationDisplay* display);

    // The window went behind (false) or came to the front (true). Coming back shows the banners
    // of what fired meanwhile without a desktop service.
    void setForeground(bool isForeground);

    // When a pending request fires next (Unix seconds); nothing when it is not pending.
    std::optional<int64_t> nextFireTime(const std::string& identifier) const;
    // Writes the pending list now rather than at the end of this turn of the run loop.
    void flush();

    struct Entry;
    struct State;

private:
    std::shared_ptr<State> m;
};

// The desktop's notification service over the session bus (org.freedesktop.Notifications); nothing
// when the session has none. Main thread.
std::unique_ptr<NotificationDisplay> makeSessionNotificationDisplay();

// Where the desktop centre keeps its list, under a data root.
std::filesystem::path desktopNotificationsPath(const std::filesystem::path& dataRoot);

} // namespace platform
