#include "platform/base/TaskQueue.h"

#include "platform/base/Log.h"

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

struct Entry {
    TimePoint due;
    uint64_t sequence;
    Duration interval; // zero for one-shot tasks
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::shared_ptr<Task> task;
};

struct Later {
    bool operator()(const Entry& a, const Entry& b) const
    {
        if (a.due != b.due)
            return a.due > b.due;
        return a.sequence > b.sequence;
    }
};

thread_local const ThreadExecutor::Impl* t_current = nullptr;

} // namespace

struct ThreadExecutor::Impl {
    std::string name;
    Clock* fixedClock = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    std::priority_queue<Entry, std::vector<Entry>, Later> queue;
    uint64_t nextSequence = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
    TimeListenerId listener = 0;

    Clock& clock() const { return fixedClock ? *fixedClock : currentClock(); }

    bool schedule(TimePoint due, Duration interval, Task task, const std::shared_ptr<std::atomic<bool>>& flag)
    {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return false;
            queue.push(Entry { due, nextSequence++, interval, flag, std::make_shared<Task>(std::move(task)) });
        }
        changed.notify_one();
        return true;
    }

    void wake()
    {
        // Taking the lock orders this wake-up after a worker's check of the time, so it is never lost.
        { std::lock_guard lock(mutex); }
        changed.notify_all();
    }

    void work()
    {
        t_current = this;
        for (;;) {
            std::unique_lock lock(mutex);
            while (!queue.empty() && queue.top().cancelled->load(std::memory_order_acquire))
                queue.pop();
            Clock& c = clock();
            const TimePoint now = c.monotonic();
            if (!queue.empty() && queue.top().due <= now) {
                Entry e = queue.top();
                queue.pop();
                lock.unlock();
                run(e);
                if (e.interval.count() > 0 && !e.cancelled->load(std::memory_order_acquire)) {
                    std::lock_guard relock(mutex);
                    if (!stopping) {
                        e.due += e.interval;
                        e.sequence = nextSequence++;
                        queue.push(std::move(e));
                    }
                }
                continue;
            }
            if (stopping)
                break;
            if (queue.empty() || dynamic_cast<VirtualClock*>(&c))
                changed.wait(lock);
            else
                changed.wait_for(lock, queue.top().due - now);
        }
        t_current = nullptr;
    }

    void run(Entry& e)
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
    m->listener = addTimeListener([weak] {
        if (auto impl = weak.lock())
            impl->wake();
    });
    const std::string threadName = m->name.substr(0, 15);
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
        if (t.get_id() == std::this_thread::get_id()) {
            // Destroyed by one of its own tasks: that thread finishes on its own. Keep the state alive.
            t.detach();
            continue;
        }
        t.join();
    }
}

void ThreadExecutor::post(Task task)
{
    m->schedule(m->clock().monotonic(), Duration::zero(), std::move(task), std::make_shared<std::atomic<bool>>(false));
}

Cancellable ThreadExecutor::postAfter(Duration delay, Task task)
{
    if (delay.count() < 0)
        delay = Duration::zero();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m->schedule(m->clock().monotonic() + delay, Duration::zero(), std::move(task), flag);
    return Cancellable(flag);
}

Cancellable ThreadExecutor::repeat(Duration interval, Task task)
{
    if (interval.count() <= 0)
        interval = milliseconds(1);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m->schedule(m->clock().monotonic() + interval, interval, std::move(task), flag);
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

void ThreadExecutor::syncImpl(const std::function<void()>& fn)
{
    if (isCurrent()) {
        fn();
        return;
    }
    std::latch done(1);
    std::exception_ptr error;
    const bool queued = m->schedule(m->clock().monotonic(), Duration::zero(), [&] {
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
    : ThreadExecutor(std::move(name), 1, &currentClock())
{
}

SerialQueue::SerialQueue(std::string name, Clock& clock)
    : ThreadExecutor(std::move(name), 1, &clock)
{
}

static size_t defaultThreadCount(size_t requested)
{
    if (requested > 0)
        return requested;
    return std::max<size_t>(2, std::thread::hardware_concurrency());
}

BackgroundPool::BackgroundPool(size_t threadCount, std::string name)
    : ThreadExecutor(std::move(name), defaultThreadCount(threadCount), &currentClock())
{
}

BackgroundPool::BackgroundPool(size_t threadCount, std::string name, Clock& clock)
    : ThreadExecutor(std::move(name), defaultThreadCount(threadCount), &clock)
{
}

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
