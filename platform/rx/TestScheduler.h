#pragma once

#include "platform/base/RunLoop.h"
#include "platform/rx/Scheduler.h"

namespace rx {

// Virtual time for tests: installs a platform::VirtualTime (virtual clock and main run loop) for its
// lifetime, so rx timers, debounce, timeouts and the app's other timers all move only when the test
// advances them. By default background() work also runs on that virtual main loop, one task at a
// time, so a pipeline with subscribeOn(background) is deterministic; pass RealBackground to keep the
// thread pool (needed when background work blocks waiting for something the main loop delivers).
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
    bool m_replacedBackground;
};

} // namespace rx
