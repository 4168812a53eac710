/*
 * Backs the idle-timer switch of DeviceFlags with the session screen saver over D-Bus.
 * setIdleTimerDisabled records the switch atomically and, only when the value changes, hands it to
 * one process-wide inhibition holder. The holder asks the screen saver to wait, or to stop
 * waiting, and keeps the cookie the screen saver returned. Holding a cookie is what counts as
 * inhibited.
 */
#include "platform/services/DeviceFlags.h"

#include "platform/base/Log.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusReply>

#include <mutex>
#include <optional>

namespace platform {

namespace {

constexpr const char* kScreenSaverService = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr int kCallTimeoutMs = 1000;

// The session screen saver's inhibition while the idle timer is off. Without a session bus or a
// screen saver service there is nothing to ask, and the switch is only remembered.
class ScreenSaverInhibition {
public:
    void set(bool inhibited)
    {
        std::lock_guard lock(m_mutex);
        // A held cookie means inhibited, so an unchanged state sends nothing. A failed Inhibit
        // leaves no cookie, which lets a later true call try again.
        if (inhibited == m_cookie.has_value())
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        if (inhibited) {
            if (!bus.interface() || !bus.interface()->isServiceRegistered(kScreenSaverService))
                return;
            QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "Inhibit");
            call << QString("Lexafy") << QString("Hands-free play");
            // Blocks for at most one second, under the mutex, so concurrent callers wait for the
            // answer.
            QDBusReply<uint> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
            if (reply.isValid())
                m_cookie = reply.value();
            else
                log("The screen saver did not agree to wait: " + reply.error().message().toStdString());
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "UnInhibit");
        // The cookie is cleared before the call, so the holder counts as not inhibited even if
        // UnInhibit fails or times out.
        call << *m_cookie;
        m_cookie.reset();
        bus.call(call, QDBus::Block, kCallTimeoutMs);
    }

private:
    std::mutex m_mutex;
    std::optional<uint> m_cookie;
};

} // namespace

void DeviceFlags::setIdleTimerDisabled(bool disabled)
{
    // exchange returns the previous value, so only a real change reaches the screen saver and
    // repeated true calls never stack inhibitions.
    if (m_idleTimerDisabled.exchange(disabled, std::memory_order_relaxed) == disabled)
        return;
    // Made on the first change and shared by every later call; its own mutex serialises the D-Bus
    // traffic.
    static ScreenSaverInhibition inhibition;
    inhibition.set(disabled);
}

DeviceFlags& deviceFlags()
{
    static DeviceFlags flags;
    return flags;
}

} // namespace platform
