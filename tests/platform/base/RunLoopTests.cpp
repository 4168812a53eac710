/*
 * Tests the run loop mostly under VirtualTime. While a VirtualTime lives, mainLoop() and
 * currentClock() follow it, and each advance runs every task that falls due by the new time. Tasks
 * run in due order, and tasks due at the same moment run in post order. The last test instead
 * gives a RunLoop its own SystemClock: run() blocks and serves posts from another thread until
 * quit() is called.
 */
#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace platform;

TEST(RunLoop, RunsTimersInDueOrderAndTiesInPostOrder)
{
    VirtualTime time;
    std::vector<std::string> order;
    mainLoop().postAfter(seconds(2), [&] { order.push_back("b@2"); });
    mainLoop().postAfter(seconds(1), [&] { order.push_back("a@1"); });
    mainLoop().postAfter(seconds(2), [&] { order.push_back("c@2"); });
    mainLoop().post([&] { order.push_back("now"); });

    // At 1.5 s only the immediate post and the 1 s timer are due, so both 2 s timers still wait.
    time.advanceSeconds(1.5);
    EXPECT_EQ(order, (std::vector<std::string> { "now", "a@1" }));
    // Both 2 s timers fall due together and run in post order, b before c, even though a was
    // posted between them.
    time.advanceSeconds(0.5);
    EXPECT_EQ(order, (std::vector<std::string> { "now", "a@1", "b@2", "c@2" }));
}

TEST(RunLoop, CallbackSeesItsOwnDueTimeAndDelaysPostedInsideRunInTheSameAdvance)
{
    VirtualTime time;
    const auto start = time.clock().monotonic();
    std::vector<double> seen;
    mainLoop().postAfter(seconds(1), [&] {
        seen.push_back(toSeconds(time.clock().monotonic() - start));
        mainLoop().postAfter(seconds(0.5), [&] { seen.push_back(toSeconds(time.clock().monotonic() - start)); });
        mainLoop().post([&] { seen.push_back(toSeconds(time.clock().monotonic() - start)); });
    });
    // The outer task runs at 1.0. Its post() runs within the same advance while the clock still
    // reads 1.0. Its 0.5 s delay counts from 1.0, so that task runs at 1.5 before the advance
    // stops at 3.0.
    time.advanceSeconds(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_DOUBLE_EQ(seen[0], 1.0);
    EXPECT_DOUBLE_EQ(seen[1], 1.0);
    EXPECT_DOUBLE_EQ(seen[2], 1.5);
    EXPECT_DOUBLE_EQ(toSeconds(time.clock().monotonic() - start), 3.0);
}

TEST(RunLoop, CancelledTasksNeverRunAndRepeatingTimersStopOnCancel)
{
    VirtualTime time;
    int once = 0, ticks = 0;
    auto token = mainLoop().postAfter(seconds(1), [&] { ++once; });
    token.cancel();
    Cancellable timer;
    // The token is assigned before any tick can run, so the third call can cancel its own timer.
    // Across 10 s it therefore ticks only three times, and hasPending() turns false once nothing
    // is left.
    timer = mainLoop().repeat(seconds(1), [&] {
        if (++ticks == 3)
            timer.cancel();
    });
    time.advanceSeconds(10);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(mainLoop().hasPending());
}

TEST(RunLoop, WallClockMovesWithVirtualTime)
{
    // The wall clock starts at 1000.0 s, so after a 2.5 s advance now() reads 1002.5.
    VirtualTime time(1000.0);
    time.advanceSeconds(2.5);
    EXPECT_DOUBLE_EQ(currentClock().now(), 1002.5);
}

TEST(RunLoop, RealDriverRunsPostsFromOtherThreadsUntilQuit)
{
    SystemClock real;
    // A private loop on the real clock, not mainLoop(), so real threads and real delays are used.
    RunLoop loop(real);
    int ran = 0;
    std::thread producer([&] {
        loop.post([&] { ++ran; });
        loop.postAfter(milliseconds(1), [&] {
            ++ran;
            loop.quit();
        });
    });
    // run() returns only after the 1 ms task calls quit(). The join comes after it, so both
    // increments are seen.
    loop.run();
    producer.join();
    EXPECT_EQ(ran, 2);
}
