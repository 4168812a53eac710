#pragma once

#include "platform/services/AppLifecycle.h"

#include <map>
#include <memory>
#include <set>

namespace platform {

// The desktop's window states as lifecycle events.
enum class WindowState { Shown, Activated, Deactivated, Minimized, Restored, Closed };

// The desktop lifecycle: launch items from the command line, foreground and background from the
// window (minimised = background; closing = background, then terminate), hand-offs from later
// starts. Observers are told at once, in the order they were added. Main thread.
class DesktopAppLifecycle final : public AppLifecycle {
public:
    DesktopAppLifecycle() = default;
    explicit DesktopAppLifecycle(LaunchItems items);

    // Options that take a value ("--data-dir DIR"), so the value is not taken for a file.
    static const std::set<std::string>& defaultValueOptions();
    // "--quick-action ID" (or "--quick-action=ID") and file paths (made absolute; everything after
    // "--" is a path). When several files are given the first wins.
    static LaunchItems parseArguments(int argc, const char* const* argv, const std::set<std::string>& valueOptions = defaultValueOptions());

    LaunchItems launchItems() const override { return m_items; }
    bool isInForeground() const override { return m_isInForeground; }
    ObserverId addObserver(std::function<void(LifecycleEvent)> observer) override;
    void removeObserver(ObserverId id) override;
    void setHandOffHandler(std::function<void(const LaunchItems&)> handler) override;
    void setQuickActionItems(std::vector<QuickActionItem> items) override { m_quickActions = std::move(items); }
    std::vector<QuickActionItem> quickActionItems() const override { return m_quickActions; }
    // Through the desktop window host, unless setBringToFront named another way.
    void bringToFront() override;
    void setBringToFront(std::function<void()> raise);

    void setLaunchItems(LaunchItems items) { m_items = std::move(items); }
    // From the window host.
    void windowStateChanged(WindowState state);
    // From the hand-off receiver: on the next turn of the main loop, brings the window forward and
    // passes the items to the handler.
    void receiveHandOff(const LaunchItems& items);
    // Connects windowStateChanged to the desktop window host's events.
    void followWindowHost();

private:
    void emit(LifecycleEvent event);

    LaunchItems m_items;
    bool m_isInForeground = false;
    bool m_isActive = false;
    bool m_isTerminated = false;
    ObserverId m_lastId = 0;
    std::map<ObserverId, std::function<void(LifecycleEvent)>> m_observers;
    std::shared_ptr<std::function<void(const LaunchItems&)>> m_handOffHandler = std::make_shared<std::function<void(const LaunchItems&)>>();
    std::shared_ptr<std::function<void()>> m_bringToFront = std::make_shared<std::function<void()>>();
    std::vector<QuickActionItem> m_quickActions;
};

// The process's desktop lifecycle (what appLifecycle() gives unless a test installed another).
DesktopAppLifecycle& desktopAppLifecycle();

} // namespace platform
