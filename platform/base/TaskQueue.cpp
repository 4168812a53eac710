/*
 * Implements executors that own threads. Each ThreadExecutor holds its Impl through a shared_ptr
 * that every worker thread also holds, so the state outlives the object when a thread is detached.
 * The posting methods go through Impl::schedule, which pushes a timed entry under the mutex and
 * wakes one worker. Workers in work() pop the earliest due entry, run it unlocked and re-queue
 * repeating ones. A time listener calls timeMoved when time moves or the current clock is
 * replaced, and the destructor and shutDown set stopping, wake every worker and join them.
 */
#include "platform/base/TaskQueue.h"

#include "platform/base/Log.h"
#include "platform/base/TimedTask_p.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <latch>
#include <queue>
#include <stdexcept>
#include <thread>
#include <vector>

#include <pthread.h>

namespace platform {

namespace {

// Set by each worker to its executor's state for as long as it runs work(), so isCurrent is a
// pointer comparison with no lock.
thread_local const ThreadExecutor::Impl* t_current = nullptr;

} // namespace

struct ThreadExecutor::Impl {
    std::string name;
    Clock* fixedClock = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    detail::TimedTaskHeap queue;
    uint64_t nextSequence = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
    size_t endedThreads = 0; // workers that left their loop, under the mutex
    std::condition_variable ended;
    TimeListenerId listener = 0;
    // Epoch of the clock on which the queued due times were taken; a different current epoch means
    // the clock was replaced.
    uint64_t clockEpoch = currentClockEpoch();

    Clock& clock() const { return fixedClock ? *fixedClock : currentClock(); }

    // When the executor follows the current clock and that clock was replaced, the due times taken
    // on the old clock mean nothing on the new one: every pending task starts its delay again.
    // Callers hold the mutex.
    void followClockChangeLocked()
    {
        if (fixedClock)
            return;
        const uint64_t epoch = currentClockEpoch();
        if (epoch == clockEpoch)
            return;
        clockEpoch = epoch;
        const TimePoint now = currentClock().monotonic();
        // A heap cannot update entries in place, so every entry is taken out and pushed back with
        // its new due time.
        std::vector<detail::TimedTask> pending;
        while (!queue.empty()) {
            pending.push_back(queue.top());
            queue.pop();
        }
        for (auto& e : pending) {
            // The delay field keeps the original delay (the interval for repeats), so the full
            // delay restarts: a 5 s task that had waited 3 s is due 5 s after the change.
            e.due = now + e.delay;
            queue.push(std::move(e));
        }
    }

    // Returns false once stopping is set, so posts after shutDown or destruction are dropped, and
    // syncImpl uses this to throw instead of waiting. A clock change is applied first so the new
    // due time and the queued ones share one clock.
    bool schedule(Duration delay, Duration interval, Task task, const std::shared_ptr<std::atomic<bool>>& flag)
    {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return false;
            followClockChangeLocked();
            const TimePoint due = clock().monotonic() + delay;
            queue.push(detail::TimedTask { due, nextSequence++, interval, delay, flag, std::make_shared<Task>(std::move(task)) });
        }
        changed.notify_one();
        return true;
    }

    // Called on the thread that moved virtual time or replaced the current clock, before that call
    // returns: a replaced clock rebases the pending tasks at once, at the new clock's present.
    void timeMoved()
    {
        {
            // Taking the lock also orders this wake-up after a worker's check of the time, so it is
            // never lost.
            std::lock_guard lock(mutex);
            followClockChangeLocked();
        }
        changed.notify_all();
    }

    // Each pass rebases after a clock change, discards cancelled entries at the top, then runs the
    // earliest due entry, leaves when stopping with nothing due, or sleeps. Due entries still run
    // after stopping is set, which is how destruction runs the tasks already due.
    void work()
    {
        t_current = this;
        for (;;) {
            std::unique_lock lock(mutex);
            followClockChangeLocked();
            while (!queue.empty() && queue.top().cancelled->load(std::memory_order_acquire))
                queue.pop();
            Clock& c = clock();
            const TimePoint now = c.monotonic();
            if (!queue.empty() && queue.top().due <= now) {
                detail::TimedTask e = queue.top();
                queue.pop();
                // Remembered so the re-queue below can tell whether the clock was replaced while
                // the task ran.
                const uint64_t takenEpoch = clockEpoch;
                lock.unlock();
                run(e);
                if (e.interval.count() > 0 && !e.cancelled->load(std::memory_order_acquire)) {
                    std::lock_guard relock(mutex);
                    // A repeating task that finishes after stopping is set is not queued again, so
                    // the queue can empty.
                    if (!stopping) {
                        followClockChangeLocked();
                        // On the same clock the cadence holds (due 2 s, interval 1 s gives 3 s);
                        // after a clock change the old due time means nothing, so the next run
                        // counts one interval from the new clock's present.
                        e.due = clockEpoch == takenEpoch ? e.due + e.interval : clock().monotonic() + e.interval;
                        e.sequence = nextSequence++;
                        queue.push(std::move(e));
                    }
                }
                continue;
            }
            if (stopping) {
                ++endedThreads;
                lock.unlock();
                ended.notify_all();
                break;
            }
            // On a VirtualClock a timed wait would count real time, so the worker sleeps until a
            // post or timeMoved wakes it.
            if (queue.empty() || dynamic_cast<VirtualClock*>(&c))
                changed.wait(lock);
            else
                changed.wait_for(lock, queue.top().due - now);
        }
        t_current = nullptr;
    }

    // An exception leaving a thread function ends the process with std::terminate, so every
    // exception is caught and logged here.
    void run(detail::TimedTask& e)
    {
        try {
            (*e.task)();
        } catch (const std::exception& error) {
            log("Task on queue " + name + " threw: " + error.what());
        } catch (...) {
            log("Task on queue " + name + " threw an unknown exception");
        }
    }
};

ThreadExecutor::ThreadExecutor(std::string name, size_t threadCount, Clock* clock)
    : m(std::make_shared<Impl>())
{
    m->name = std::move(name);
    m->fixedClock = clock;
    std::weak_ptr<Impl> weak = m;
    // Only a weak pointer is captured, so the listener neither keeps the state alive nor reaches
    // it once the last owner is gone.
    m->listener = addTimeListener([weak] {
        if (auto impl = weak.lock())
            impl->timeMoved();
    });
    // Linux thread names hold at most 15 bytes plus the terminator; a longer name would be
    // refused.
    const std::string threadName = m->name.substr(0, 15);
    // A thread count of zero still starts one worker.
    for (size_t i = 0; i < std::max<size_t>(threadCount, 1); ++i) {
        m->threads.emplace_back([impl = m, threadName] {
            pthread_setname_np(pthread_self(), threadName.c_str());
            impl->work();
        });
    }
}

ThreadExecutor::~ThreadExecutor()
{
    removeTimeListener(m->listener);
    {
        std::lock_guard lock(m->mutex);
        m->stopping = true;
    }
    m->changed.notify_all();
    for (auto& t : m->threads) {
        if (!t.joinable())
            continue;
        if (t.get_id() == std::this_thread::get_id()) {
            // Destroyed by one of its own tasks: that thread finishes on its own. Keep the state alive.
            t.detach();
            continue;
        }
        t.join();
    }
}

// Unlike the destructor, it discards every queued entry at once, due or not, and bounds the wait.
// On timeout the threads stay in the vector, so the destructor later joins them without a limit.
bool ThreadExecutor::shutDown(std::chrono::milliseconds limit)
{
    removeTimeListener(m->listener);
    detail::TimedTaskHeap dropped;
    {
        std::lock_guard lock(m->mutex);
        m->stopping = true;
        std::swap(dropped, m->queue);
    }
    m->changed.notify_all();
    // The dropped tasks go outside the lock: what they hold may post again as it goes.
    dropped = {};
    // A worker calling this is still inside its task and never counts itself as ended, so it is
    // left out: three workers, called from one of them, waits for two.
    const size_t others = m->threads.size() - (isCurrent() && !m->threads.empty() ? 1 : 0);
    {
        std::unique_lock lock(m->mutex);
        // The predicate is rechecked after every wake, so workers that ended before this wait
        // began are counted and spurious wakes do no harm.
        if (!m->ended.wait_for(lock, limit, [&] { return m->endedThreads >= others; }))
            return false;
    }
    for (auto& t : m->threads) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach(); // this thread finishes on its own once its task returns
        else if (t.joinable())
            t.join();
    }
    m->threads.clear();
    return true;
}

void ThreadExecutor::post(Task task)
{
    m->schedule(Duration::zero(), Duration::zero(), std::move(task), std::make_shared<std::atomic<bool>>(false));
}

Cancellable ThreadExecutor::postAfter(Duration delay, Task task)
{
    if (delay.count() < 0)
        delay = Duration::zero();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m->schedule(delay, Duration::zero(), std::move(task), flag);
    return Cancellable(flag);
}

Cancellable ThreadExecutor::repeat(Duration interval, Task task)
{
    if (interval.count() <= 0)
        interval = milliseconds(1);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m->schedule(interval, interval, std::move(task), flag);
    return Cancellable(flag);
}

bool ThreadExecutor::isCurrent() const
{
    return t_current == m.get();
}

Clock& ThreadExecutor::clock() const
{
    return m->clock();
}

const std::string& ThreadExecutor::name() const
{
    return m->name;
}

// On its own thread fn runs inline, because waiting for an entry queued behind the running one on
// a serial queue would never end. Elsewhere the wrapper takes fn, the latch and the error by
// reference, which holds because this call blocks on the latch until the wrapper is done; a thrown
// exception is carried back and rethrown here.
void ThreadExecutor::syncImpl(const std::function<void()>& fn)
{
    if (isCurrent()) {
        fn();
        return;
    }
    std::latch done(1);
    std::exception_ptr error;
    const bool queued = m->schedule(Duration::zero(), Duration::zero(), [&] {
        try {
            fn();
        } catch (...) {
            error = std::current_exception();
        }
        done.count_down();
    }, std::make_shared<std::atomic<bool>>(false));
    if (!queued)
        throw std::logic_error("sync on stopped queue " + m->name);
    done.wait();
    if (error)
        std::rethrow_exception(error);
}

SerialQueue::SerialQueue(std::string name)
    : ThreadExecutor(std::move(name), 1, nullptr)
{
}

SerialQueue::SerialQueue(std::string name, Clock& clock)
    : ThreadExecutor(std::move(name), 1, &clock)
{
}

// hardware_concurrency may report 0, which also gives two threads.
static size_t defaultThreadCount(size_t requested)
{
    if (requested > 0)
        return requested;
    return std::max<size_t>(2, std::thread::hardware_concurrency());
}

BackgroundPool::BackgroundPool(size_t threadCount, std::string name)
    : ThreadExecutor(std::move(name), defaultThreadCount(threadCount), nullptr)
{
}

BackgroundPool::BackgroundPool(size_t threadCount, std::string name, Clock& clock)
    : ThreadExecutor(std::move(name), defaultThreadCount(threadCount), &clock)
{
}

// Lets shared() pass a null clock so the pool follows currentClock().
BackgroundPool::BackgroundPool(size_t threadCount, std::string name, Clock* clock)
    : ThreadExecutor(std::move(name), defaultThreadCount(threadCount), clock)
{
}

BackgroundPool& BackgroundPool::shared()
{
    // Never destroyed: tasks may still be running while static objects are torn down at exit.
    static BackgroundPool* pool = new BackgroundPool(0, "lexafy-bg", static_cast<Clock*>(nullptr));
    return *pool;
}

} // namespace platform
