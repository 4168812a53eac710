#pragma once

#include "platform/services/NotificationPlacement.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// Fires once, the given number of seconds after the request was added (must be > 0), counted from
// the whole second it was added in and rounded up to a whole second.
struct TimeIntervalTrigger {
    double seconds = 0;
    bool operator==(const TimeIntervalTrigger&) const = default;
};

// Fires at hour:minute of the device's calendar and time zone; repeating fires every day. The
// first fire is the first such moment after the request is added, and not before `notBefore`
// (Unix seconds) when that is given: a reminder meant for tomorrow does not also fire today.
struct CalendarTrigger {
    int hour = 0;
    int minute = 0;
    bool repeats = true;
    std::optional<int64_t> notBefore;
    bool operator==(const CalendarTrigger&) const = default;
};

using NotificationTrigger = std::variant<TimeIntervalTrigger, CalendarTrigger>;

// One pending local notification. A request with the identifier of a pending one replaces it.
// `relevance` ranks requests that fall due together after the clock jumped (a machine waking from
// sleep): the most relevant one is shown and the others come later. `placement` is the rule by
// which a one-shot request that comes late is moved (out of the quiet hours, the spacing away from
// the others) or dropped (see the centre); the default moves it nowhere and keeps no spacing.
struct NotificationRequest {
    std::string identifier;
    std::string body;
    bool defaultSound = true;
    NotificationTrigger trigger;
    int relevance = 0;
    NotificationPlacement placement;
    bool operator==(const NotificationRequest&) const = default;
};

// What the learner did with a shown notification.
struct NotificationResponse {
    enum class Action { Default, Dismiss, Custom };
    Action action = Action::Default;
    std::string customActionIdentifier; // set for Action::Custom
    std::string requestIdentifier;
    std::string body;
    bool operator==(const NotificationResponse&) const = default;
};

// Receives the learner's responses on the main loop; call the completion once handled.
class NotificationResponseDelegate {
public:
    virtual ~NotificationResponseDelegate() = default;
    virtual void didReceive(const NotificationResponse& response, std::function<void()> completion) = 0;
};

// The process's local-notification centre. Main thread only; callbacks arrive on the main loop,
// never inside the call that caused them.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    // Asks once for permission; later calls answer at once with the stored decision.
    struct AuthorizationOptions {
        bool alert = true;
        bool sound = true;
    };
    virtual void requestAuthorization(AuthorizationOptions options, std::function<void(bool granted)> completion) = 0;
    virtual void removeAllPending() = 0;
    // Adds (or replaces, by identifier) a pending request. Invalid requests are logged and dropped.
    virtual void add(const NotificationRequest& request) = 0;
    virtual std::vector<NotificationRequest> pendingRequests() const = 0;
    // Not owned; nullptr stops delivery of responses.
    virtual void setDelegate(NotificationResponseDelegate* delegate) = 0;
};

// The process's centre: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
LocalNotifications& localNotifications();
void setLocalNotifications(LocalNotifications* notifications);

} // namespace platform
