/*
 * Tests how DesktopAppLifecycle turns command-line arguments into launch items and window state
 * changes into lifecycle events for its observers. They also cover an observer removing itself
 * while events are being sent, keeping quick action items as set, and hand-offs reaching their
 * handler only later on the main loop. Each case builds a fresh lifecycle. VirtualTime drives the
 * run loop, so queued work runs only at runUntilIdle.
 */
#include "platform/services/DesktopAppLifecycle.h"

#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

TEST(Lifecycle, LaunchItemsComeFromTheCommandLine)
{
    // Relative paths are expected to resolve against this directory and be normalised, so
    // "./x/../deck.lexafy" gives cwd + "/deck.lexafy".
    const std::string cwd = std::filesystem::current_path().string();
    const struct {
        std::vector<const char*> args;
        LaunchItems items;
    } cases[] = {
        { { "lexafy" }, {} },
        { { "lexafy", "--quick-action", "create_word" }, { "create_word", std::nullopt } },
        { { "lexafy", "--quick-action=create_backup" }, { "create_backup", std::nullopt } },
        { { "lexafy", "--quick-action=" }, {} },
        { { "lexafy", "/home/a/words.csv" }, { std::nullopt, "/home/a/words.csv" } },
        { { "lexafy", "--data-dir", "/tmp/root", "words.apkg" }, { std::nullopt, cwd + "/words.apkg" } },
        { { "lexafy", "--data-dir=/tmp/root", "./x/../deck.lexafy" }, { std::nullopt, cwd + "/deck.lexafy" } },
        { { "lexafy", "/a/first.csv", "/a/second.csv" }, { std::nullopt, "/a/first.csv" } },
        { { "lexafy", "--", "--quick-action" }, { std::nullopt, cwd + "/--quick-action" } },
        { { "lexafy", "--quick-action", "create_word", "/a/b.csv" }, { "create_word", "/a/b.csv" } },
    };
    // The rows expect several rules: "--data-dir" and its value are skipped, only the first path
    // is kept, "--" makes the next argument a path, and an empty "--quick-action=" gives no
    // action.
    for (const auto& c : cases) {
        auto items = DesktopAppLifecycle::parseArguments(int(c.args.size()), c.args.data());
        // The last argument labels the failing row.
        EXPECT_EQ(items, c.items) << c.args.back();
    }
}

TEST(Lifecycle, WindowStatesBecomeForegroundBackgroundAndTerminate)
{
    using E = LifecycleEvent;
    using W = WindowState;
    const struct {
        const char* name;
        std::vector<W> states;
        std::vector<E> events;
    } cases[] = {
        { "start", { W::Shown, W::Activated }, { E::WillEnterForeground, E::DidBecomeActive } },
        { "minimise and restore", { W::Shown, W::Activated, W::Minimized, W::Deactivated, W::Restored, W::Activated },
            { E::WillEnterForeground, E::DidBecomeActive, E::WillResignActive, E::DidEnterBackground, E::WillEnterForeground, E::DidBecomeActive } },
        { "focus elsewhere stays in front", { W::Shown, W::Activated, W::Deactivated, W::Activated },
            { E::WillEnterForeground, E::DidBecomeActive, E::WillResignActive, E::DidBecomeActive } },
        { "close", { W::Shown, W::Activated, W::Closed, W::Activated },
            { E::WillEnterForeground, E::DidBecomeActive, E::WillResignActive, E::DidEnterBackground, E::WillTerminate } },
        { "close while minimised", { W::Shown, W::Minimized, W::Closed }, { E::WillEnterForeground, E::DidEnterBackground, E::WillTerminate } },
    };
    // Losing focus alone gives only WillResignActive. Closing goes through background to
    // WillTerminate, and the expected events for "close" show that the later Activated brings
    // nothing more.
    for (const auto& c : cases) {
        DesktopAppLifecycle lifecycle;
        std::vector<E> events;
        lifecycle.addObserver([&](E e) { events.push_back(e); });
        for (W state : c.states)
            lifecycle.windowStateChanged(state);
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST(Lifecycle, ObserversMayRemoveThemselvesAndQuickActionsAreKept)
{
    DesktopAppLifecycle lifecycle;
    int first = 0, second = 0;
    // The lambda captures firstId by reference, so it sees the id assigned once addObserver
    // returns.
    AppLifecycle::ObserverId firstId = 0;
    firstId = lifecycle.addObserver([&](LifecycleEvent) {
        ++first;
        lifecycle.removeObserver(firstId);
    });
    lifecycle.addObserver([&](LifecycleEvent) { ++second; });
    lifecycle.windowStateChanged(WindowState::Shown);
    lifecycle.windowStateChanged(WindowState::Minimized);
    // Shown and Minimized give two events. The first observer removes itself during the first one,
    // and the second observer still receives both.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(lifecycle.isInForeground());

    std::vector<QuickActionItem> items { { "create_backup", "Backup", "Save your words", "cloud" }, { "create_word", "Add word", "", "add" } };
    lifecycle.setQuickActionItems(items);
    EXPECT_EQ(lifecycle.quickActionItems(), items);
}

TEST(Lifecycle, HandOffsArriveOnTheMainLoop)
{
    VirtualTime time;
    DesktopAppLifecycle lifecycle;
    std::vector<LaunchItems> received;
    lifecycle.setHandOffHandler([&](const LaunchItems& items) { received.push_back(items); });
    lifecycle.receiveHandOff({ "create_word", std::nullopt });
    // The handler is not called inside receiveHandOff; it runs only when the loop runs.
    EXPECT_TRUE(received.empty());
    time.runUntilIdle();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].quickAction, "create_word");
}
