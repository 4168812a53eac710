#pragma once

#include "platform/base/RunLoop.h"
#include "platform/rx/Scheduler.h"

#include <memory>

namespace platform {
class BackgroundPool;
}

namespace rx {

// Virtual time for tests: installs a platform::VirtualTime (virtual clock and main run loop) for its
// lifetime, so rx timers, debounce, timeouts and the app's other timers all move only when the test
// advances them. By default background() work also runs on that virtual main loop, one task at a
// time, so a pipeline with subscribeOn(background) is deterministic; pass RealBackground for real
// threads (needed when background work blocks waiting for something the main loop delivers): a pool
// of the scheduler's own, on the virtual clock, joined when the scheduler goes.
// One at a time per process; tests make it first, before the objects under test.
class TestScheduler {
public:
    enum class Background { OnMainLoop, RealBackground };

    explicit TestScheduler(Background background = Background::OnMainLoop);
    ~TestScheduler();
    TestScheduler(const TestScheduler&) = delete;
    TestScheduler& operator=(const TestScheduler&) = delete;

    SchedulerPtr scheduler() const { return schedulers::main(); }
    platform::VirtualTime& time() { return m_time; }
    platform::RunLoop& loop() { return m_time.loop(); }

    // Time since the scheduler was made.
    Duration elapsed() const;
    TimePoint now() const;

    void advance(Duration d) { m_time.advance(d); }
    void advanceMs(int64_t ms) { m_time.advance(platform::milliseconds(ms)); }
    void advanceTo(Duration sinceStart);
    void runUntilIdle() { m_time.runUntilIdle(); }
    void runAll() { m_time.loop().runAll(); }

private:
    mutable platform::VirtualTime m_time;
    TimePoint m_start;
    std::unique_ptr<platform::BackgroundPool> m_pool; // RealBackground only; goes before the clock
};

// For a test that already runs on a platform::VirtualTime of its own: rx timers use that loop anyway
// (they go through RunLoop::main()); this makes background() work run there too, for its lifetime.
class BackgroundOnMainLoop {
public:
    BackgroundOnMainLoop() { schedulers::setBackground(schedulers::main()); }
    ~BackgroundOnMainLoop() { schedulers::setBackground(nullptr); }
    BackgroundOnMainLoop(const BackgroundOnMainLoop&) = delete;
    BackgroundOnMainLoop& operator=(const BackgroundOnMainLoop&) = delete;
};

} // namespace rx
