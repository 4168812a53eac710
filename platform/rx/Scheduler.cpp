/*
 * Implements the schedulers declared in Scheduler.h on top of platform executors. Each scheduling
 * call posts to an executor and wraps the returned platform::Cancellable in a Disposable, so
 * disposing cancels the task. The main, immediate and default background schedulers are
 * process-wide singletons. background() can be replaced at run time through a mutex-guarded
 * pointer.
 */
#include "platform/rx/Scheduler.h"

#include "platform/base/RunLoop.h"
#include "platform/base/TaskQueue.h"

#include <mutex>

namespace rx {

namespace {

// Disposal is cancellation: dispose() cancels the held Cancellable, and isDisposed() reports
// whether it has been cancelled.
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
    // A zero delay still goes through postAfter, so the task is queued rather than run inside this
    // call.
    Disposable schedule(Task task) override { return wrap(m_executor().postAfter(Duration::zero(), std::move(task))); }
    Disposable scheduleAfter(Duration delay, Task task) override
    {
        return wrap(m_executor().postAfter(delay, std::move(task)));
    }
    Disposable schedulePeriodically(Duration interval, Task task) override
    {
        return wrap(m_executor().repeat(interval, std::move(task)));
    }
    // Time comes from the clock of whichever executor the function returns at this moment.
    TimePoint now() const override { return m_executor().clock().monotonic(); }

private:
    std::function<platform::Executor&()> m_executor;
};

class ImmediateScheduler final : public Scheduler {
public:
    Disposable schedule(Task task) override
    {
        // Runs synchronously before returning; the empty Disposable returned afterwards has
        // nothing left to cancel.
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

// Guards g_backgroundOverride, which setBackground writes and background() reads, possibly from
// different threads.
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
    // Built once, the first time background() finds no override, and reused whenever the override
    // is later cleared.
    static const SchedulerPtr instance = on(platform::BackgroundPool::shared());
    return instance;
}

void setBackground(SchedulerPtr scheduler)
{
    std::lock_guard lock(g_backgroundMutex);
    g_backgroundOverride = std::move(scheduler);
}

SchedulerPtr on(platform::Executor& executor)
{
    // Only the address is captured, so `executor` must outlive the returned scheduler and every
    // task it schedules.
    platform::Executor* e = &executor;
    return std::make_shared<ExecutorScheduler>([e]() -> platform::Executor& { return *e; });
}

} // namespace schedulers

} // namespace rx
