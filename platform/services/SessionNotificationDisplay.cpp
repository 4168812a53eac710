/*
 * Shows notifications through the freedesktop notification service on the session D-Bus. show
 * sends Notify and keeps the caller's callback under the id the service returns. The service's
 * ActionInvoked and NotificationClosed signals then report the outcome for that id. Each id
 * answers at most once, on the main loop, and a notification that expires or closes any other way
 * is forgotten without a report.
 */
#include "platform/services/DesktopLocalNotifications.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusReply>
#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <map>

namespace platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// NotificationClosed reasons: 1 expired, 2 dismissed by the user, 3 closed by a call, 4 other.
constexpr uint kDismissedByUser = 2;

class SessionNotificationDisplay final : public QObject, public NotificationDisplay {
    Q_OBJECT

public:
    SessionNotificationDisplay()
        : m_bus(QDBusConnection::sessionBus())
    {
        // Subscribes to the signals for every notification of the service on this bus. Ids not
        // shown here find no callback and are ignored.
        m_bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(actionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(notificationClosed(uint, uint)));
    }

    bool show(const NotificationRequest& request, std::function<void(NotificationResponse::Action)> onResponse) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
        QVariantMap hints;
        if (request.defaultSound)
            hints.insert("sound-name", QString("message-new-instant"));
        else
            hints.insert("suppress-sound", true);
        // Notify takes its arguments in this order: application name, replaces-id 0 (a new
        // notification), no icon, summary, body, one "default" action labelled Open, hints, and
        // expire timeout -1 (the server's default).
        call << QString("Lexafy") << uint(0) << QString() << QString("Lexafy") << QString::fromStdString(request.body)
             << QStringList { "default", "Open" } << hints << int(-1);
        // Blocks for at most 2000 ms waiting for the service's id. With no answer, nothing is
        // shown and no callback is kept.
        QDBusReply<uint> reply = m_bus.call(call, QDBus::Block, 2000);
        if (!reply.isValid()) {
            log("Notifications: the desktop's notification service did not answer");
            return false;
        }
        m_waiting[reply.value()] = std::move(onResponse);
        return true;
    }

private slots:
    void actionInvoked(uint id, const QString&) { respond(id, NotificationResponse::Action::Default); }
    void notificationClosed(uint id, uint reason)
    {
        if (reason == kDismissedByUser)
            respond(id, NotificationResponse::Action::Dismiss);
        else
            m_waiting.erase(id);
    }

private:
    void respond(uint id, NotificationResponse::Action action)
    {
        auto it = m_waiting.find(id);
        if (it == m_waiting.end())
            return;
        // The entry is erased before posting, so a later signal for the same id finds nothing. The
        // callback runs on the main loop, not inside the D-Bus slot.
        auto callback = std::move(it->second);
        m_waiting.erase(it);
        mainLoop().post([callback = std::move(callback), action] {
            if (callback)
                callback(action);
        });
    }

    QDBusConnection m_bus;
    std::map<uint, std::function<void(NotificationResponse::Action)>> m_waiting;
};

} // namespace

std::unique_ptr<NotificationDisplay> makeSessionNotificationDisplay()
{
    kit::Application::ensure();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Returns nullptr when there is no session bus or no notification service registered on it.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return nullptr;
    return std::make_unique<SessionNotificationDisplay>();
}

} // namespace platform

#include "SessionNotificationDisplay.moc"
