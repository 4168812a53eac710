// The desktop's notification service over a private session bus: a dbus-daemon of the test's own
// on a socket in a temporary folder, and a stand-in notification server on a thread of its own.

#include "platform/services/DesktopLocalNotifications.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform;
namespace fs = std::filesystem;

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::mutex mutex;
    QString lastBody;
    QStringList lastActions;
    QVariantMap lastHints;
    std::atomic<uint> lastId { 0 };

public slots:
    Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString&, const QString& body, const QStringList& actions,
        const QVariantMap& hints, int)
    {
        std::lock_guard lock(mutex);
        lastBody = body;
        lastActions = actions;
        lastHints = hints;
        return ++lastId;
    }
};

namespace {

// A session bus of the test's own on a socket in a temporary folder; stopped when the test ends.
class PrivateBus {
public:
    PrivateBus()
    {
        folder = fs::temp_directory_path() / ("lexafy-bus-" + std::to_string(getpid()));
        fs::create_directories(folder);
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string config = "--config-file=/usr/share/dbus-1/session.conf";
        std::string listen = "--address=unix:path=" + (folder / "bus").string();
        char* argv[] = { const_cast<char*>("dbus-daemon"), config.data(), listen.data(), const_cast<char*>("--nofork"),
            const_cast<char*>("--print-address=1"), nullptr };
        if (posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv, environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The daemon prints its address once it listens.
        char c = 0;
        while (pid && read(out[0], &c, 1) == 1 && c != '\n')
            address += c;
        close(out[0]);
        if (!address.empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~PrivateBus()
    {
        if (pid) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(folder);
    }
    bool isRunning() const { return pid != 0 && !address.empty(); }

    fs::path folder;
    std::string address;
    pid_t pid = 0;
};

// Waits for bus traffic from the real daemon: handles Qt's events as they arrive until `done`
// holds. A short wake-up timer keeps the wait from blocking for ever when the last message was
// already handled inside a previous pass (the daemon is outside the virtual clock); the number of
// passes bounds the whole wait to a few seconds.
template<class Done>
bool pumpUntil(Done done)
{
    QTimer wake;
    wake.start(10);
    for (int i = 0; i < 1000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace

TEST(SessionNotificationDisplay, ShowsThroughTheBusAndMapsClickAndCloseToResponses)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
    VirtualTime time;
    kit::Application::ensure();

    // The stand-in server answers on its own thread, so the display's blocking call can be served.
    QThread serverThread;
    serverThread.start();
    auto* server = new FakeNotificationServer;
    server->moveToThread(&serverThread);
    QDBusConnection serverBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "fake-notification-server");
    ASSERT_TRUE(serverBus.isConnected());
    ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/Notifications", server, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));

    auto display = makeSessionNotificationDisplay();
    ASSERT_NE(display, nullptr);
    std::vector<NotificationResponse::Action> responses;
    auto record = [&](NotificationResponse::Action a) { responses.push_back(a); };
    ASSERT_TRUE(display->show({ "review", "12 words wait", true, TimeIntervalTrigger { 60 } }, record));
    uint clicked = server->lastId;
    {
        std::lock_guard lock(server->mutex);
        EXPECT_EQ(server->lastBody, "12 words wait");
        EXPECT_TRUE(server->lastActions.contains("default"));
        EXPECT_TRUE(server->lastHints.contains("sound-name"));
    }
    ASSERT_TRUE(display->show({ "daily", "Keep going", false, CalendarTrigger { 19, 0, true } }, record));
    uint closed = server->lastId;
    ASSERT_TRUE(display->show({ "expired", "Gone", true, TimeIntervalTrigger { 60 } }, record));
    uint expired = server->lastId;
    {
        std::lock_guard lock(server->mutex);
        EXPECT_TRUE(server->lastHints.contains("sound-name"));
    }

    auto signal = [&](const char* name, QVariantList args) {
        QDBusMessage message = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", name);
        message.setArguments(args);
        serverBus.send(message);
    };
    // The display's connection learns the service's owner asynchronously, and a signal that comes
    // before that is not matched; a learner's click always comes later. So the click is sent again
    // until it is answered (a repeat for an answered notification is ignored).
    signal("ActionInvoked", { clicked, QString("default") });
    EXPECT_TRUE(pumpUntil([&] {
        time.runUntilIdle();
        if (responses.empty())
            signal("ActionInvoked", { clicked, QString("default") });
        return !responses.empty();
    }));
    // Signals arrive in order: once the last one is answered the others have been seen.
    signal("NotificationClosed", { expired, uint(1) }); // expired: no response
    signal("NotificationClosed", { clicked, uint(3) }); // already answered
    signal("NotificationClosed", { closed, uint(2) });  // dismissed by the learner
    EXPECT_TRUE(pumpUntil([&] {
        time.runUntilIdle();
        return responses.size() >= 2;
    }));
    EXPECT_EQ(responses, (std::vector<NotificationResponse::Action> { NotificationResponse::Action::Default, NotificationResponse::Action::Dismiss }));

    display.reset();
    serverBus.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("fake-notification-server");
    serverThread.quit();
    serverThread.wait();
    delete server;
}

#include "NotificationDisplayTests.moc"
