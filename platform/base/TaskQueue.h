#pragma once

#include "platform/base/RunLoop.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

// Executors that run tasks on threads of their own: a SerialQueue (one named thread, tasks one at a
// time in due order) or a BackgroundPool (several threads, no order between tasks).
//
// Delays and repeating timers count on the executor's clock. On a VirtualClock a delayed task runs
// once a test has moved virtual time past its due time; the test then waits for it with `sync`.
//
// The clock: one given to the constructor must outlive the executor; without one the executor
// follows currentClock() at each use, so a long-lived queue created while a test's VirtualTime was
// installed goes back to the system clock afterwards.
//
// Destroying the executor runs the tasks that are already due, drops pending timers and joins the
// threads (from one of its own tasks it cannot join that thread and lets it finish). Posting is
// thread-safe.
class ThreadExecutor : public Executor {
public:
    ~ThreadExecutor() override;
    ThreadExecutor(const ThreadExecutor&) = delete;
    ThreadExecutor& operator=(const ThreadExecutor&) = delete;

    void post(Task task) override;
    Cancellable postAfter(Duration delay, Task task) override;
    Cancellable repeat(Duration interval, Task task) override;
    bool isCurrent() const override;
    Clock& clock() const override;

    const std::string& name() const;

    // Runs `fn` on this executor and waits for its result (exceptions are rethrown here). Called from
    // one of the executor's own threads it runs `fn` inline, so re-entry never deadlocks.
    template<class F>
    auto sync(F&& fn) -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            syncImpl([&fn] { fn(); });
        } else {
            std::optional<R> result;
            syncImpl([&fn, &result] { result.emplace(fn()); });
            return std::move(*result);
        }
    }

    // Waits until every task posted before this call (and due now) has run. Serial queues only give
    // the full guarantee; on a pool it waits for one turn of one thread.
    void drain() { sync([] {}); }

    // Ends the executor's work for the program's end: from now on it takes no task (a post is
    // dropped, `sync` raises), the tasks that have not started are dropped, and the running ones
    // are waited for up to `limit` of real time (they see platform::isShuttingDown() and give up at
    // their next step). True once every thread has ended (joined); false when a task still runs
    // after `limit`. Called from one of the executor's own threads it waits for the others only.
    bool shutDown(std::chrono::milliseconds limit);

    struct Impl; // opaque

protected:
    // `clock` null: follow currentClock() at each use (the shared pool does, so tests that install a
    // virtual clock later still steer it).
    ThreadExecutor(std::string name, size_t threadCount, Clock* clock);

private:
    void syncImpl(const std::function<void()>& fn);

    std::shared_ptr<Impl> m;
};

// One thread, named after the queue (the first 15 bytes show in debuggers and `top`). Tasks run one
// at a time, in the order of their due time, ties in the order they were posted.
class SerialQueue final : public ThreadExecutor {
public:
    explicit SerialQueue(std::string name);
    SerialQueue(std::string name, Clock& clock);
};

// A pool of worker threads for background work.
class BackgroundPool final : public ThreadExecutor {
public:
    // threadCount 0: one per hardware thread, at least two.
    explicit BackgroundPool(size_t threadCount = 0, std::string name = "lexafy-bg");
    BackgroundPool(size_t threadCount, std::string name, Clock& clock);

    // The process's pool; lives until exit.
    static BackgroundPool& shared();

private:
    BackgroundPool(size_t threadCount, std::string name, Clock* clock);
};

// Runs `fn` exactly once per flag, even when several threads arrive together; the others wait
// until it has finished.
using OnceFlag = std::once_flag;

template<class F>
void dispatchOnce(OnceFlag& flag, F&& fn)
{
    std::call_once(flag, std::forward<F>(fn));
}

} // namespace platform
