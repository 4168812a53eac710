#include "platform/rx/Scheduler.h"

#include "platform/base/RunLoop.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace rx {

namespace {

class CancellableDisposable final : public DisposableBase {
public:
    explicit CancellableDisposable(platform::Cancellable c)
        : m_cancellable(std::move(c))
    {
    }
    void dispose() override { m_cancellable.cancel(); }
    bool isDisposed() const override { return m_cancellable.isCancelled(); }

private:
    platform::Cancellable m_cancellable;
};

Disposable wrap(platform::Cancellable c)
{
    return Disposable(std::make_shared<CancellableDisposable>(std::move(c)));
}

class ExecutorScheduler final : public Scheduler {
public:
    // `executor` returns the executor to use now (the main loop is looked up per task).
    explicit ExecutorScheduler(std::function<platform::Executor&()> executor)
        : m_executor(std::move(executor))
    {
    }
    Disposable schedule(Task task) override { return wrap(m_executor().postAfter(Duration::zero(), std::move(task))); }
    Disposable scheduleAfter(Duration delay, Task task) override
    {
        return wrap(m_executor().postAfter(delay, std::move(task)));
    }
    Disposable schedulePeriodically(Duration interval, Task task) override
    {
        return wrap(m_executor().repeat(interval, std::move(task)));
    }
    TimePoint now() const override { return m_executor().clock().monotonic(); }

private:
    std::function<platform::Executor&()> m_executor;
};

class ImmediateScheduler final : public Scheduler {
public:
    Disposable schedule(Task task) override
    {
        task();
        return {};
    }
    Disposable scheduleAfter(Duration delay, Task task) override
    {
        return schedulers::main()->scheduleAfter(delay, std::move(task));
    }
    Disposable schedulePeriodically(Duration interval, Task task) override
    {
        return schedulers::main()->schedulePeriodically(interval, std::move(task));
    }
    TimePoint now() const override { return platform::RunLoop::main().clock().monotonic(); }
};

// A fixed set of worker threads taking tasks in posting order. Lives for the whole process.
class ThreadPool {
public:
    explicit ThreadPool(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            std::thread([this] { work(); }).detach();
    }
    void post(Task task)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
    }

private:
    void work()
    {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_tasks.empty(); });
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Task> m_tasks;
};

class PoolScheduler final : public Scheduler {
public:
    PoolScheduler()
        : m_pool(*new ThreadPool(std::max(2u, std::min(8u, std::thread::hardware_concurrency()))))
    {
    }
    Disposable schedule(Task task) override
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        m_pool.post([cancelled, task = std::move(task)] {
            if (!cancelled->load(std::memory_order_acquire))
                task();
        });
        return wrap(platform::Cancellable(cancelled));
    }
    Disposable scheduleAfter(Duration delay, Task task) override
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto timer = platform::RunLoop::main().postAfter(delay, [this, cancelled, task = std::move(task)]() mutable {
            m_pool.post([cancelled, task = std::move(task)] {
                if (!cancelled->load(std::memory_order_acquire))
                    task();
            });
        });
        return Disposable::create([timer, cancelled] {
            timer.cancel();
            cancelled->store(true, std::memory_order_release);
        });
    }
    Disposable schedulePeriodically(Duration interval, Task task) override
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto shared = std::make_shared<Task>(std::move(task));
        auto timer = platform::RunLoop::main().repeat(interval, [this, cancelled, shared] {
            m_pool.post([cancelled, shared] {
                if (!cancelled->load(std::memory_order_acquire))
                    (*shared)();
            });
        });
        return Disposable::create([timer, cancelled] {
            timer.cancel();
            cancelled->store(true, std::memory_order_release);
        });
    }
    TimePoint now() const override { return platform::RunLoop::main().clock().monotonic(); }

private:
    ThreadPool& m_pool; // never destroyed: detached workers may still hold it at exit
};

std::mutex g_backgroundMutex;
SchedulerPtr g_backgroundOverride;

} // namespace

namespace schedulers {

SchedulerPtr main()
{
    static const SchedulerPtr instance
        = std::make_shared<ExecutorScheduler>([]() -> platform::Executor& { return platform::RunLoop::main(); });
    return instance;
}

SchedulerPtr immediate()
{
    static const SchedulerPtr instance = std::make_shared<ImmediateScheduler>();
    return instance;
}

SchedulerPtr background()
{
    {
        std::lock_guard lock(g_backgroundMutex);
        if (g_backgroundOverride)
            return g_backgroundOverride;
    }
    static const SchedulerPtr instance = std::make_shared<PoolScheduler>();
    return instance;
}

void setBackground(SchedulerPtr scheduler)
{
    std::lock_guard lock(g_backgroundMutex);
    g_backgroundOverride = std::move(scheduler);
}

SchedulerPtr on(platform::Executor& executor)
{
    platform::Executor* e = &executor;
    return std::make_shared<ExecutorScheduler>([e]() -> platform::Executor& { return *e; });
}

} // namespace schedulers

} // namespace rx
