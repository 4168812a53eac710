/*
 * Drives the process's main run loop from the test thread. runMainLoopUntil runs the due tasks,
 * checks the predicate, then sleeps until the wakeup hook reports a new post or the real-time
 * deadline passes. runMainLoopAndClockUntil repeats that in 25 ms slices and moves virtual time by
 * 0.05 s between them.
 */
#include "tests/support/fakeserver/MainLoopPump.h"

#include "platform/base/RunLoop.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace fakes {

bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    struct Signal {
        std::mutex mutex;
        std::condition_variable posted;
        unsigned long count = 0;
    };
    auto signal = std::make_shared<Signal>();
    auto& loop = platform::RunLoop::main();
    // The hook holds the signal through a shared pointer, so a call from another thread after this
    // function returns still finds live state.
    loop.setWakeup([signal] {
        {
            std::lock_guard lock(signal->mutex);
            ++signal->count;
        }
        signal->posted.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool satisfied = false;
    for (;;) {
        unsigned long seen;
        {
            std::lock_guard lock(signal->mutex);
            // The count is read before runDue, so a post made while the tasks run still ends the
            // wait at once instead of being missed.
            seen = signal->count;
        }
        loop.runDue();
        if (done()) {
            satisfied = true;
            break;
        }
        std::unique_lock lock(signal->mutex);
        if (!signal->posted.wait_until(lock, deadline, [&] { return signal->count != seen; }))
            break;
    }
    loop.setWakeup(nullptr);
    return satisfied;
}

bool runMainLoopAndClockUntil(platform::VirtualTime& time, const std::function<bool()>& done)
{
    // There are 200 steps, each with up to 25 ms of waiting and 0.05 s of virtual time, so the
    // search gives up after roughly 5 s of idle waiting and 10 s on the clock.
    for (int step = 0; step < 200; ++step) {
        if (runMainLoopUntil(done, std::chrono::milliseconds(25)))
            return true;
        time.advanceSeconds(0.05);
    }
    return done();
}

} // namespace fakes
