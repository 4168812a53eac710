#pragma once

#include "platform/base/Clock.h"
#include "platform/rx/Disposable.h"

#include <functional>
#include <memory>

namespace platform {
class Executor;
}

namespace rx {

using platform::Duration;
using platform::TimePoint;
using Task = std::function<void()>;

// Where a stream runs its work and its timers. Every scheduler reads time from the main run loop's
// clock, so under a VirtualClock all timers of the app (reactive or not) share one timeline.
// Thread-safe.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    virtual Disposable schedule(Task task) = 0;
    virtual Disposable scheduleAfter(Duration delay, Task task) = 0;
    // Runs `task` every `interval`, first after one interval, until disposed.
    [[nodiscard]] virtual Disposable schedulePeriodically(Duration interval, Task task) = 0;
    virtual TimePoint now() const = 0;
};

using SchedulerPtr = std::shared_ptr<Scheduler>;

namespace schedulers {

// Posts to platform::RunLoop::main() (looked up per task, so a test's virtual loop is used).
// Always posts, never runs inline: events keep their order.
SchedulerPtr main();

// Runs a task at once on the calling thread. Delayed and periodic tasks go to the main loop's timers.
SchedulerPtr immediate();

// The shared pool of background threads, platform::BackgroundPool::shared() (work that must not block
// the main thread: storage, network). Tasks may run concurrently; operators that need order (observeOn)
// keep it themselves. Its timers count on the process clock. Tests may replace it with setBackground.
SchedulerPtr background();

// Replaces background() (nullptr restores the thread pool). TestScheduler uses this to make background
// work run on the virtual main loop.
void setBackground(SchedulerPtr scheduler);

// A scheduler over any executor (a serial queue, a run loop).
SchedulerPtr on(platform::Executor& executor);

} // namespace schedulers

} // namespace rx
