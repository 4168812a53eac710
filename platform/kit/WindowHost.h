#pragma once

#include "platform/kit/Color.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::kit {

class Window;

// What happens to the desktop window, as the desktop reports it.
enum class WindowLifecycleEvent { Shown, Activated, Deactivated, Minimized, Restored, Closed };

// Shows a Window on the desktop: a portrait window scaled to fit the screen, the mouse as one
// finger, the wheel as scrolling, keys to the focused view. The main run loop runs inside the
// desktop event loop; frames are drawn when something changed, about 60 a second while animating.
// Main thread; the window must outlive the host.
class WindowHost {
public:
    explicit WindowHost(Window& window, const char* title = "Lexafy");
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void show();
    // Runs the event loop until the window closes or quit() is called, then closes the window if
    // it is still open. Returns the exit code. SIGTERM, SIGINT and SIGHUP close the window as its
    // close button does; one that came before exec() (see catchTerminationSignals) ends it at once.
    //
    // A close (the button, a signal, quit()) first begins the program's end
    // (platform::beginShutdown), before the lifecycle handler hears of it.
    int exec();
    // From now on SIGTERM, SIGINT and SIGHUP begin the program's end instead of killing it; the
    // window closes once exec() runs. Call it first thing in main; exec() calls it too.
    static void catchTerminationSignals();
    static void quit();
    // Light or dark, as the desktop's palette looks (light when it cannot tell).
    static UserInterfaceStyle desktopStyle();
    // Writes what the desktop shows of the window to a PNG (a look at the real window).
    bool grabToPng(const std::string& path) const;
    // Restores every host window from minimised, raises it above the desktop's other windows and
    // asks for the focus. Nothing when no host window exists.
    static void bringToFront();
    // Receives every host window's lifecycle events, on the main thread, as they happen (nullptr
    // stops them).
    static void setLifecycleHandler(std::function<void(WindowLifecycleEvent)> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace platform::kit
