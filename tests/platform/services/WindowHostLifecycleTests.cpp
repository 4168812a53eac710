#include "platform/services/DesktopAppLifecycle.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Shutdown.h"
#include "platform/kit/Application.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::kit;

namespace {

// The desktop window of the host made with `title`, or null.
QWindow* hostWindow(const char* title)
{
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->title() == title)
            return w;
    return nullptr;
}

} // namespace

// The desktop window's own events reach the lifecycle: shown, focus, minimised, restored, closed.
// The close begins the program's end before anyone hears of it; minimising does not.
TEST(WindowHostLifecycle, TheDesktopWindowDrivesForegroundBackgroundAndTerminate)
{
    VirtualTime time;
    Application::ensure();
    Window window { *DeviceProfile::named("phone-notch") };
    DesktopAppLifecycle lifecycle;
    lifecycle.followWindowHost();
    std::vector<LifecycleEvent> events;
    lifecycle.addObserver([&](LifecycleEvent e) { events.push_back(e); });
    std::vector<bool> ending; // at each move to the background and at the end
    lifecycle.addObserver([&](LifecycleEvent e) {
        if (e == LifecycleEvent::DidEnterBackground || e == LifecycleEvent::WillTerminate)
            ending.push_back(isShuttingDown());
    });

    WindowHost host(window, "lifecycle");
    QWindow* qwindow = hostWindow("lifecycle");
    ASSERT_NE(qwindow, nullptr);
    host.show();
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(qwindow, &focusIn);
    EXPECT_TRUE(lifecycle.isInForeground());

    qwindow->setWindowStates(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    qwindow->setWindowStates(Qt::WindowNoState);
    QCoreApplication::processEvents();
    qwindow->close();
    WindowHost::setLifecycleHandler(nullptr);
    EXPECT_EQ(ending, (std::vector<bool> { false, true, true }));
    resetShutdownForTesting();

    using E = LifecycleEvent;
    EXPECT_EQ(events, (std::vector<E> { E::WillEnterForeground, E::DidBecomeActive, E::WillResignActive, E::DidEnterBackground,
                          E::WillEnterForeground, E::DidEnterBackground, E::WillTerminate }))
        << "got " << events.size() << " events";
}

// Ctrl+Q closes the window as its close button does: the program's end begins and the lifecycle
// hears of it.
TEST(WindowHostLifecycle, CtrlQEndsTheProgramAsTheCloseButtonDoes)
{
    VirtualTime time;
    Application::ensure();
    Window window { *DeviceProfile::named("phone-notch") };
    DesktopAppLifecycle lifecycle;
    lifecycle.followWindowHost();
    std::vector<LifecycleEvent> events;
    lifecycle.addObserver([&](LifecycleEvent e) { events.push_back(e); });
    WindowHost host(window, "ctrl-q");
    QWindow* qwindow = hostWindow("ctrl-q");
    ASSERT_NE(qwindow, nullptr);
    host.show();
    QKeyEvent plainQ(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QCoreApplication::sendEvent(qwindow, &plainQ);
    EXPECT_TRUE(qwindow->isVisible());
    EXPECT_FALSE(isShuttingDown());
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::sendEvent(qwindow, &ctrlQ);
    EXPECT_FALSE(qwindow->isVisible());
    EXPECT_TRUE(isShuttingDown());
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(events.empty() ? LifecycleEvent::DidBecomeActive : events.back(), LifecycleEvent::WillTerminate);
    WindowHost::setLifecycleHandler(nullptr);
    resetShutdownForTesting();
}

// A second start asks for the window: the minimised window is restored before what was handed
// over is carried out.
TEST(WindowHostLifecycle, AHandOffBringsTheMinimisedWindowForwardFirst)
{
    VirtualTime time;
    Application::ensure();
    Window window { *DeviceProfile::named("phone-small") };
    WindowHost host(window, "hand-off");
    QWindow* qwindow = hostWindow("hand-off");
    ASSERT_NE(qwindow, nullptr);
    host.show();
    qwindow->setWindowStates(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    ASSERT_TRUE(qwindow->windowStates().testFlag(Qt::WindowMinimized));

    DesktopAppLifecycle lifecycle;
    std::optional<bool> minimisedWhenHandled;
    lifecycle.setHandOffHandler([&](const LaunchItems&) { minimisedWhenHandled = qwindow->windowStates().testFlag(Qt::WindowMinimized); });
    lifecycle.receiveHandOff({ std::string("create_word"), std::nullopt });
    time.runUntilIdle();
    QCoreApplication::processEvents();
    ASSERT_TRUE(minimisedWhenHandled.has_value());
    EXPECT_FALSE(*minimisedWhenHandled);
    EXPECT_TRUE(qwindow->isVisible());
    EXPECT_FALSE(qwindow->windowStates().testFlag(Qt::WindowMinimized));
}
