/*
 * Tests the task queues. A SerialQueue runs tasks one at a time, in post order, on its own named
 * thread. Its sync() blocks and hands back the task's result or exception, and it runs the task
 * inline when called from the queue itself. Delayed and repeating tasks follow either the clock
 * given to the queue or, without one, whichever clock is current, so a VirtualTime installed later
 * takes over pending delays. A BackgroundPool runs tasks on several threads; after shutDown it
 * drops unstarted work and refuses new work. dispatchOnce runs its function once across racing
 * threads.
 */
#include "platform/base/TaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

TEST(SerialQueue, RunsTasksInPostOrderOnItsOwnThread)
{
    // The queue's name also becomes its thread's name, as the sync test below reads back.
    SerialQueue queue("SQLITE_LEXAFY");
    std::vector<int> order;
    std::atomic<bool> allOnQueue { true };
    for (int i = 0; i < 100; ++i)
        queue.post([&, i] {
            if (!queue.isCurrent())
                allOnQueue = false;
            order.push_back(i);
        });
    // drain() returns after the posted tasks have run, so order can be read here without a race.
    queue.drain();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnQueue);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncReturnsTheResultAndRunsInlineWhenReentered)
{
    SerialQueue queue("SQLITE_LEXAFY");
    const int value = queue.sync([&] {
        // Re-entry from the queue itself must not wait for itself.
        return queue.sync([&] { return queue.isCurrent() ? 41 : 0; }) + 1;
    });
    EXPECT_EQ(value, 42);

    std::string name = queue.sync([] {
        char buffer[16] = {};
        // Thread names are read into a 16-byte buffer, the size Linux allows for a thread name
        // including its terminator.
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        return std::string(buffer);
    });
    EXPECT_EQ(name, "SQLITE_LEXAFY");
}

TEST(SerialQueue, SyncRethrowsTheTasksException)
{
    SerialQueue queue("q");
    // The exception crosses back to the caller of sync(), and the queue goes on working
    // afterwards.
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_EQ(queue.sync([] { return 7; }), 7); // still alive
}

TEST(SerialQueue, DelayedAndRepeatingTasksFollowVirtualTime)
{
    VirtualTime time;
    SerialQueue queue("timers", time.clock());
    std::vector<std::string> seen;
    queue.postAfter(seconds(2), [&] { seen.push_back("two"); });
    queue.postAfter(seconds(1), [&] { seen.push_back("one"); });
    auto cancelled = queue.postAfter(seconds(1), [&] { seen.push_back("cancelled"); });
    cancelled.cancel();
    int ticks = 0;
    Cancellable timer;
    timer = queue.repeat(seconds(1), [&] {
        if (++ticks == 2)
            timer.cancel();
    });

    // Without an advance no delay has elapsed, so draining runs nothing.
    queue.drain();
    EXPECT_TRUE(seen.empty());

    time.advanceSeconds(1);
    // At 1 s "one" and the first tick run, while the cancelled task never does.
    queue.drain();
    EXPECT_EQ(seen, (std::vector<std::string> { "one" }));

    time.advanceSeconds(5);
    queue.drain();
    EXPECT_EQ(seen, (std::vector<std::string> { "one", "two" }));
    // ticks is read through sync() so that the read happens on the queue's thread.
    EXPECT_EQ(queue.sync([&] { return ticks; }), 2);
}

TEST(SerialQueue, QueueWithoutAClockFollowsTheCurrentClockAndOutlivesVirtualTime)
{
    // The VirtualTime is held in an optional so it can be destroyed while the queue lives on.
    std::optional<VirtualTime> time(std::in_place);
    SerialQueue queue("SQLITE_LEXAFY");
    EXPECT_EQ(&queue.clock(), &time->clock());
    bool ran = false;
    queue.postAfter(seconds(1), [&] { ran = true; });
    time->advanceSeconds(1);
    queue.drain();
    EXPECT_TRUE(ran);
    time.reset();
    // Once the virtual time is gone, the queue reports whatever clock is current at that moment.
    EXPECT_EQ(queue.sync([&] { return &queue.clock(); }), &currentClock());
}

TEST(SerialQueue, PendingDelaysStartAgainWhenTheCurrentClockIsReplaced)
{
    SerialQueue queue("follows");
    bool ran = false;
    // The 60 s delay is posted on the system clock, before any VirtualTime exists.
    queue.postAfter(seconds(60), [&] { ran = true; }); // on the system clock
    VirtualTime time;
    // Replacing the clock restarts the delay from the virtual start, so it falls due only at
    // virtual 60 s.
    time.advanceSeconds(59);
    queue.drain();
    EXPECT_FALSE(ran);
    time.advanceSeconds(1);
    queue.drain();
    EXPECT_TRUE(ran);
}

TEST(BackgroundPool, RunsTasksOnSeveralThreads)
{
    BackgroundPool pool(4, "pool");
    std::latch allStarted(4);
    std::vector<std::future<bool>> results;
    for (int i = 0; i < 4; ++i) {
        auto promise = std::make_shared<std::promise<bool>>();
        results.push_back(promise->get_future());
        // Each task waits until all four run at once: only possible on four threads.
        pool.post([&, promise] {
            allStarted.arrive_and_wait();
            // isCurrent() is true on any of the pool's threads.
            promise->set_value(pool.isCurrent());
        });
    }
    for (auto& r : results)
        EXPECT_TRUE(r.get());
}

TEST(BackgroundPool, SharedPoolFollowsTheInstalledVirtualClock)
{
    VirtualTime time;
    auto promise = std::make_shared<std::promise<double>>();
    auto future = promise->get_future();
    const auto start = time.clock().monotonic();
    // The shared pool uses the current clock, so the task runs once the virtual 3 s have passed.
    BackgroundPool::shared().postAfter(seconds(3), [promise] { promise->set_value(toSeconds(currentClock().monotonic())); });
    time.advanceSeconds(3);
    EXPECT_DOUBLE_EQ(future.get() - toSeconds(start), 3.0);
}

// At the program's end the pool takes no more work: what has not started is dropped, the running
// task is waited for (up to the limit given), and nothing posted later runs.
TEST(BackgroundPool, ShutDownDropsWhatWaitsWaitsForWhatRunsAndTakesNothingMore)
{
    BackgroundPool pool(1, "ending");
    std::latch started(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran { 0 };
    pool.post([&, released] {
        started.count_down();
        released.wait();
        ran += 1;
    });
    pool.post([&] { ran += 10; }); // waits behind the running one on the pool's one thread
    pool.postAfter(seconds(0), [&] { ran += 10; });
    started.wait();

    // A zero wait returns false because the first task still holds the only thread. Even so, the
    // two tasks queued behind it are dropped.
    EXPECT_FALSE(pool.shutDown(std::chrono::milliseconds(0))); // the running task still holds its thread
    pool.post([&] { ran += 100; });
    pool.postAfter(seconds(0), [&] { ran += 100; });
    // Posts after shutDown are ignored, but sync() throws std::logic_error, since it could never
    // get its result.
    EXPECT_THROW(pool.sync([] { }), std::logic_error);

    release.set_value();
    EXPECT_TRUE(pool.shutDown(std::chrono::hours(1)));
    // A total of 1 shows that only the task already running finished, and none of the dropped or
    // late tasks ran.
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(pool.shutDown(std::chrono::milliseconds(0))); // once ended, it stays ended
}

TEST(DispatchOnce, RunsOnceAcrossThreads)
{
    OnceFlag flag;
    std::atomic<int> runs { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { dispatchOnce(flag, [&] { ++runs; }); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(runs, 1);
}
