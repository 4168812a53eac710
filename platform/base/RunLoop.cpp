/*
 * Implements the main run loop as one heap of timed tasks behind one mutex, ordered by due time
 * and then by a sequence number. post, postAfter and repeat all go through schedule, which pushes
 * an entry, wakes a blocked run() and calls the outside wakeup hook. Drivers pull entries one at a
 * time with takeDue, which drops cancelled entries and returns the entry unlocked, so a running
 * task may post again. runEntry re-queues repeating entries. run() waits in real time, while
 * advance and runAll step a VirtualClock to each entry's due time before running it.
 */
#include "platform/base/RunLoop.h"
#include "platform/base/TimedTask_p.h"

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace platform {

// State shared by the drivers and every posting thread; each field is touched only with the mutex
// held, except the wakeup hook, which is copied out under the lock and called after it.
struct RunLoop::Impl {
    mutable std::mutex mutex;
    std::condition_variable changed;
    detail::TimedTaskHeap queue;
    // Grows on every push, re-queues of repeating tasks included, so entries with equal due times
    // come out in push order.
    uint64_t nextSequence = 0;
    std::thread::id thread = std::this_thread::get_id();
    std::function<void()> wakeup;
    // Cleared at the start of each run(), so a quit() issued before run() starts is forgotten.
    bool quitRequested = false;
};

RunLoop::RunLoop(Clock& clock)
    : m_clock(clock)
    , m(std::make_unique<Impl>())
{
}

RunLoop::~RunLoop() = default;

// Interval zero marks a one-shot entry. The cancel flag is shared by the entry and the returned
// handle, so a cancel through the handle is seen by takeDue and nextDue.
static Cancellable schedule(RunLoop::Impl& m, TimePoint due, Duration interval, Task task)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> wakeup;
    {
        std::lock_guard lock(m.mutex);
        m.queue.push(detail::TimedTask { due, m.nextSequence++, interval, interval, flag, std::make_shared<Task>(std::move(task)) });
        // Called only after the lock is released, because the mutex is not recursive and a hook
        // that posts or calls setWakeup would otherwise block on it.
        wakeup = m.wakeup;
    }
    m.changed.notify_all();
    if (wakeup)
        wakeup();
    return Cancellable(flag);
}

void RunLoop::post(Task task)
{
    schedule(*m, m_clock.monotonic(), Duration::zero(), std::move(task));
}

Cancellable RunLoop::postAfter(Duration delay, Task task)
{
    if (delay.count() < 0)
        delay = Duration::zero();
    return schedule(*m, m_clock.monotonic() + delay, Duration::zero(), std::move(task));
}

Cancellable RunLoop::repeat(Duration interval, Task task)
{
    // An interval of zero would mark the entry as one-shot in runEntry, so it is raised to one
    // millisecond; the first run comes one interval from now.
    if (interval.count() <= 0)
        interval = milliseconds(1);
    return schedule(*m, m_clock.monotonic() + interval, interval, std::move(task));
}

bool RunLoop::isCurrent() const
{
    std::lock_guard lock(m->mutex);
    return m->thread == std::this_thread::get_id();
}

void RunLoop::bindToCurrentThread()
{
    std::lock_guard lock(m->mutex);
    m->thread = std::this_thread::get_id();
}

// Takes the earliest task if it is due at or before `limit`.
static std::optional<detail::TimedTask> takeDue(RunLoop::Impl& m, TimePoint limit)
{
    // Only cancelled entries at the top are discarded; cancelled ones deeper in the heap stay
    // until they surface.
    std::lock_guard lock(m.mutex);
    while (!m.queue.empty()) {
        const detail::TimedTask& top = m.queue.top();
        if (top.cancelled->load(std::memory_order_acquire)) {
            m.queue.pop();
            continue;
        }
        if (top.due > limit)
            return std::nullopt;
        detail::TimedTask e = top;
        m.queue.pop();
        return e;
    }
    return std::nullopt;
}

// Runs the task without the lock. A repeating entry goes back at its previous due time plus the
// interval, not at now plus the interval, so a late run keeps the cadence: due 100 ms, interval 50
// ms, run at 130 ms, next due 150 ms. Cancelling inside the task stops the re-queue.
static void runEntry(RunLoop::Impl& m, detail::TimedTask& e)
{
    (*e.task)();
    if (e.interval.count() > 0 && !e.cancelled->load(std::memory_order_acquire)) {
        std::lock_guard lock(m.mutex);
        e.due += e.interval;
        e.sequence = m.nextSequence++;
        m.queue.push(e);
    }
}

// The clock is read again for each entry, so tasks posted for now by running tasks run in the same
// call, and a repeating task whose next due time has already passed can run more than once.
size_t RunLoop::runDue()
{
    size_t count = 0;
    while (auto e = takeDue(*m, m_clock.monotonic())) {
        runEntry(*m, *e);
        ++count;
    }
    return count;
}

std::optional<TimePoint> RunLoop::nextDue() const
{
    std::lock_guard lock(m->mutex);
    while (!m->queue.empty() && m->queue.top().cancelled->load(std::memory_order_acquire))
        m->queue.pop();
    if (m->queue.empty())
        return std::nullopt;
    return m->queue.top().due;
}

bool RunLoop::hasPending() const
{
    return nextDue().has_value();
}

void RunLoop::setWakeup(std::function<void()> wakeup)
{
    std::lock_guard lock(m->mutex);
    m->wakeup = std::move(wakeup);
}

void RunLoop::run()
{
    bindToCurrentThread();
    {
        std::lock_guard lock(m->mutex);
        m->quitRequested = false;
    }
    for (;;) {
        runDue();
        std::unique_lock lock(m->mutex);
        if (m->quitRequested)
            return;
        if (m->queue.empty()) {
            m->changed.wait(lock);
            continue;
        }
        auto wait = m->queue.top().due - m_clock.monotonic();
        if (wait.count() > 0)
            m->changed.wait_for(lock, wait);
    }
}

void RunLoop::quit()
{
    {
        std::lock_guard lock(m->mutex);
        m->quitRequested = true;
    }
    m->changed.notify_all();
}

// Sets the clock to each entry's own due time before running it, so a task sees now equal to its
// due time. Negative d counts as zero. Example: now 0, tasks due at 10 and 30 ms, advance(20 ms):
// clock goes to 10, the first task runs, the clock ends at 20 and the second task stays queued.
void RunLoop::advance(Duration d)
{
    auto* virtualClock = dynamic_cast<VirtualClock*>(&m_clock);
    assert(virtualClock && "RunLoop::advance needs a VirtualClock");
    if (!virtualClock)
        return;
    const TimePoint target = m_clock.monotonic() + (d.count() > 0 ? d : Duration::zero());
    while (auto e = takeDue(*m, target)) {
        virtualClock->setMonotonic(e->due);
        runEntry(*m, *e);
    }
    virtualClock->setMonotonic(target);
}

void RunLoop::runAll(Duration limit)
{
    auto* virtualClock = dynamic_cast<VirtualClock*>(&m_clock);
    assert(virtualClock && "RunLoop::runAll needs a VirtualClock");
    if (!virtualClock)
        return;
    const TimePoint target = m_clock.monotonic() + limit;
    while (auto e = takeDue(*m, target)) {
        virtualClock->setMonotonic(e->due);
        runEntry(*m, *e);
    }
}

namespace {
std::atomic<RunLoop*> g_main { nullptr };
}

RunLoop& RunLoop::main()
{
    if (RunLoop* loop = g_main.load(std::memory_order_acquire))
        return *loop;
    // The default main loop lives for the whole process, on the real clock.
    static SystemClock* systemClock = new SystemClock;
    static RunLoop* defaultLoop = new RunLoop(*systemClock);
    return *defaultLoop;
}

void RunLoop::setMain(RunLoop* loop)
{
    g_main.store(loop, std::memory_order_release);
}

VirtualTime::VirtualTime(double wallStart)
    : m_clock(wallStart)
    , m_loop(std::make_unique<RunLoop>(m_clock))
{
    setCurrentClock(&m_clock);
    RunLoop::setMain(m_loop.get());
}

VirtualTime::~VirtualTime()
{
    RunLoop::setMain(nullptr);
    setCurrentClock(nullptr);
}

} // namespace platform
