/*
 * Turns command-line arguments into launch items, and the desktop window's state changes into
 * lifecycle events for registered observers. windowStateChanged keeps foreground, active and
 * terminated flags so each event fires only on a real change, and nothing is emitted after Closed.
 * The hand-off handler and bring-to-front callback live in shared_ptrs so that work posted by
 * receiveHandOff can check they still exist. appLifecycle() returns a replacement installed with
 * setAppLifecycle, else the process-wide desktop instance.
 */
#include "platform/services/DesktopAppLifecycle.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/WindowHost.h"

#include <atomic>
#include <filesystem>

namespace platform {

DesktopAppLifecycle::DesktopAppLifecycle(LaunchItems items)
    : m_items(std::move(items))
{
}

const std::set<std::string>& DesktopAppLifecycle::defaultValueOptions()
{
    static const std::set<std::string> options {
        "--data-dir", "--api-base", "--google-base", "--cloud-dir", "--quick-action", "--page", "--screenshot", "--device",
    };
    return options;
}

LaunchItems DesktopAppLifecycle::parseArguments(int argc, const char* const* argv, const std::set<std::string>& valueOptions)
{
    LaunchItems items;
    bool onlyPaths = false;
    // A path that std::filesystem::absolute rejects is skipped and leaves room for a later one;
    // once a file is set, later paths are ignored.
    auto takeFile = [&](const std::string& path) {
        if (items.filePath || path.empty())
            return;
        std::error_code ec;
        auto absolute = std::filesystem::absolute(path, ec);
        if (!ec)
            items.filePath = absolute.lexically_normal().string();
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (onlyPaths) {
            takeFile(arg);
            continue;
        }
        if (arg == "--") {
            onlyPaths = true;
        } else if (arg.rfind("--quick-action=", 0) == 0) {
            // 15 is the length of "--quick-action=", so "--quick-action=open" gives "open".
            items.quickAction = arg.substr(15);
        } else if (arg == "--quick-action") {
            if (i + 1 < argc)
                items.quickAction = argv[++i];
        } else if (arg.rfind("-", 0) == 0) {
            // An unknown option, or one written as "--data-dir=DIR", consumes only itself. A known
            // value option also consumes the next argument, so "--data-dir /tmp/x notes.txt"
            // yields notes.txt as the file. A lone "-" lands here too and is never taken as a
            // file.
            if (arg.find('=') == std::string::npos && valueOptions.count(arg) && i + 1 < argc)
                ++i; // the option's value
        } else {
            takeFile(arg);
        }
    }
    // An empty value, as from "--quick-action=", counts as no quick action.
    if (items.quickAction && items.quickAction->empty())
        items.quickAction.reset();
    return items;
}

AppLifecycle::ObserverId DesktopAppLifecycle::addObserver(std::function<void(LifecycleEvent)> observer)
{
    m_observers[++m_lastId] = std::move(observer);
    return m_lastId;
}

void DesktopAppLifecycle::removeObserver(ObserverId id)
{
    m_observers.erase(id);
}

void DesktopAppLifecycle::setHandOffHandler(std::function<void(const LaunchItems&)> handler)
{
    *m_handOffHandler = std::move(handler);
}

void DesktopAppLifecycle::emit(LifecycleEvent event)
{
    // Observers may add or remove observers; each one present now is told unless removed meanwhile.
    std::vector<ObserverId> ids;
    for (const auto& [id, observer] : m_observers)
        ids.push_back(id);
    for (ObserverId id : ids) {
        auto it = m_observers.find(id);
        if (it == m_observers.end())
            continue;
        // The copy keeps the function alive while it runs, even if the observer removes itself
        // during the call.
        auto observer = it->second;
        observer(event);
    }
}

void DesktopAppLifecycle::windowStateChanged(WindowState state)
{
    if (m_isTerminated)
        return;
    // Activated on a window not yet in the foreground first emits WillEnterForeground, then
    // DidBecomeActive. Minimized while active gives WillResignActive, then DidEnterBackground.
    auto enterForeground = [&] {
        if (!m_isInForeground) {
            m_isInForeground = true;
            emit(LifecycleEvent::WillEnterForeground);
        }
    };
    auto resign = [&] {
        if (m_isActive) {
            m_isActive = false;
            emit(LifecycleEvent::WillResignActive);
        }
    };
    auto enterBackground = [&] {
        resign();
        if (m_isInForeground) {
            m_isInForeground = false;
            emit(LifecycleEvent::DidEnterBackground);
        }
    };
    switch (state) {
    case WindowState::Shown:
    case WindowState::Restored:
        enterForeground();
        break;
    case WindowState::Activated:
        enterForeground();
        if (!m_isActive) {
            m_isActive = true;
            emit(LifecycleEvent::DidBecomeActive);
        }
        break;
    case WindowState::Deactivated:
        resign();
        break;
    case WindowState::Minimized:
        enterBackground();
        break;
    case WindowState::Closed:
        enterBackground();
        // Set before WillTerminate is emitted, so any state change that follows, including one
        // from an observer, is ignored.
        m_isTerminated = true;
        emit(LifecycleEvent::WillTerminate);
        break;
    }
}

namespace {

void raiseWindow(const std::function<void()>& raise)
{
    if (raise)
        raise();
    else
        kit::WindowHost::bringToFront();
}

} // namespace

void DesktopAppLifecycle::bringToFront()
{
    raiseWindow(*m_bringToFront);
}

void DesktopAppLifecycle::setBringToFront(std::function<void()> raise)
{
    *m_bringToFront = std::move(raise);
}

void DesktopAppLifecycle::receiveHandOff(const LaunchItems& items)
{
    std::weak_ptr<std::function<void(const LaunchItems&)>> weak = m_handOffHandler;
    std::weak_ptr<std::function<void()>> weakRaise = m_bringToFront;
    // Only weak references and a copy of the items are captured, so a lifecycle destroyed before
    // this turn runs leaves the task doing nothing.
    mainLoop().post([weak, weakRaise, items] {
        // A second start is the learner asking for the window: it comes forward, then shows what
        // was asked.
        if (auto raise = weakRaise.lock())
            raiseWindow(*raise);
        if (auto handler = weak.lock(); handler && *handler)
            (*handler)(items);
    });
}

void DesktopAppLifecycle::followWindowHost()
{
    // The lifecycle lives for the process (or outlives the host in tests that unset the handler).
    kit::WindowHost::setLifecycleHandler([this](kit::WindowLifecycleEvent event) {
        switch (event) {
        case kit::WindowLifecycleEvent::Shown:
            windowStateChanged(WindowState::Shown);
            break;
        case kit::WindowLifecycleEvent::Activated:
            windowStateChanged(WindowState::Activated);
            break;
        case kit::WindowLifecycleEvent::Deactivated:
            windowStateChanged(WindowState::Deactivated);
            break;
        case kit::WindowLifecycleEvent::Minimized:
            windowStateChanged(WindowState::Minimized);
            break;
        case kit::WindowLifecycleEvent::Restored:
            windowStateChanged(WindowState::Restored);
            break;
        case kit::WindowLifecycleEvent::Closed:
            windowStateChanged(WindowState::Closed);
            break;
        }
    });
}

namespace {
std::atomic<AppLifecycle*> g_lifecycle { nullptr };
}

DesktopAppLifecycle& desktopAppLifecycle()
{
    // Never destroyed, so the `this` captured by followWindowHost's handler stays valid through
    // exit.
    static DesktopAppLifecycle* lifecycle = new DesktopAppLifecycle();
    return *lifecycle;
}

AppLifecycle& appLifecycle()
{
    // Acquire pairs with the release store in setAppLifecycle, so a lifecycle installed from
    // another thread is seen fully built.
    if (auto* lifecycle = g_lifecycle.load(std::memory_order_acquire))
        return *lifecycle;
    return desktopAppLifecycle();
}

void setAppLifecycle(AppLifecycle* lifecycle)
{
    g_lifecycle.store(lifecycle, std::memory_order_release);
}

} // namespace platform
