#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class LifecycleEvent { WillEnterForeground, DidBecomeActive, WillResignActive, DidEnterBackground, WillTerminate };

// What a start (or a second start, handed to the running one) asks for: a quick action, a file, or
// neither.
struct LaunchItems {
    std::optional<std::string> quickAction;
    std::optional<std::string> filePath; // absolute
    bool operator==(const LaunchItems&) const = default;
};

// A quick action offered to the desktop. The desktop has no place to show them; they are kept.
struct QuickActionItem {
    std::string type;
    std::string title;
    std::string subtitle;
    std::string iconName;
    bool operator==(const QuickActionItem&) const = default;
};

// The application's lifecycle: how it was started, whether its window is in front, and what later
// starts hand to it. Main thread; observers and the hand-off handler run on the main thread.
class AppLifecycle {
public:
    using ObserverId = uint64_t;

    virtual ~AppLifecycle() = default;

    virtual LaunchItems launchItems() const = 0;
    virtual bool isInForeground() const = 0;
    virtual ObserverId addObserver(std::function<void(LifecycleEvent)> observer) = 0;
    virtual void removeObserver(ObserverId id) = 0;
    // A quick action or a file handed over while the application runs.
    virtual void setHandOffHandler(std::function<void(const LaunchItems&)> handler) = 0;
    virtual void setQuickActionItems(std::vector<QuickActionItem> items) = 0;
    virtual std::vector<QuickActionItem> quickActionItems() const = 0;
    // Brings the application's window forward, as the system does when the learner opens one of
    // its notifications: restored when minimised, raised above other windows, focused.
    virtual void bringToFront() = 0;
};

// The process's lifecycle: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
AppLifecycle& appLifecycle();
void setAppLifecycle(AppLifecycle* lifecycle);

} // namespace platform
