/*
 * Turns a desktop window's Qt events into WindowLifecycleEvent values and hands them to one
 * process-wide handler. watchWindowLifecycle installs a filter that the window owns. The filter
 * passes every event on unchanged. It reports Shown only once, Minimized or Restored only when the
 * minimised flag flips, and every focus change and close. setLifecycleHandler replaces the single
 * handler that all watched windows share.
 */
#include "platform/kit/WindowHost.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtGui/QWindow>

namespace platform::kit {

namespace {

std::function<void(WindowLifecycleEvent)>& lifecycleHandler()
{
    // A function-local static gives every watched window one shared handler, created on first use
    // rather than during static initialisation.
    static std::function<void(WindowLifecycleEvent)> handler;
    return handler;
}

void report(WindowLifecycleEvent event)
{
    // A copy: the handler may replace itself.
    if (auto handler = lifecycleHandler())
        handler(event);
}

// Turns the desktop window's events into lifecycle events: shown, minimised and restored, focused
// and unfocused, closed.
class LifecycleWatcher final : public QObject {
public:
    explicit LifecycleWatcher(QWindow& window)
        : QObject(&window)
    {
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // LifecycleWatcher is private to this file and is installed only by watchWindowLifecycle
        // on a QWindow, so the cast holds.
        auto* window = static_cast<QWindow*>(object);
        switch (event->type()) {
        case QEvent::Show:
            // Qt sends Show each time the window is shown again; only the first one becomes Shown.
            if (!m_shown) {
                m_shown = true;
                report(WindowLifecycleEvent::Shown);
            }
            break;
        case QEvent::WindowStateChange: {
            bool minimized = window->windowStates().testFlag(Qt::WindowMinimized);
            // A state change may touch other flags, such as maximised or full screen; only a
            // change of the minimised bit is reported, so maximising produces no Restored.
            if (minimized != m_minimized) {
                m_minimized = minimized;
                report(minimized ? WindowLifecycleEvent::Minimized : WindowLifecycleEvent::Restored);
            }
            break;
        }
        case QEvent::FocusIn:
            report(WindowLifecycleEvent::Activated);
            break;
        case QEvent::FocusOut:
            report(WindowLifecycleEvent::Deactivated);
            break;
        case QEvent::Close:
            report(WindowLifecycleEvent::Closed);
            break;
        default:
            break;
        }
        // Returning false lets the window handle every event as usual; the filter only watches.
        return false;
    }

private:
    bool m_shown = false;
    bool m_minimized = false;
};

} // namespace

void watchWindowLifecycle(QWindow& window)
{
    // The watcher is parented to the window, so it is deleted with it.
    window.installEventFilter(new LifecycleWatcher(window));
}

void WindowHost::setLifecycleHandler(std::function<void(WindowLifecycleEvent)> handler)
{
    lifecycleHandler() = std::move(handler);
}

} // namespace platform::kit
