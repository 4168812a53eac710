#pragma once

#include "platform/base/Clock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

using Task = std::function<void()>;

// A handle to a delayed or repeating task. Cancelling is thread-safe and idempotent; a cancelled
// task never starts (one already running finishes).
class Cancellable {
public:
    Cancellable() = default;
    explicit Cancellable(std::shared_ptr<std::atomic<bool>> flag)
        : m_flag(std::move(flag))
    {
    }

    void cancel() const
    {
        if (m_flag)
            m_flag->store(true, std::memory_order_release);
    }
    bool isCancelled() const { return !m_flag || m_flag->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

// Something that runs tasks: the main run loop, a serial queue or the background pool.
class Executor {
public:
    virtual ~Executor() = default;

    virtual void post(Task task) = 0;
    virtual Cancellable postAfter(Duration delay, Task task) = 0;
    // Runs `task` every `interval`, first after one interval, until cancelled.
    virtual Cancellable repeat(Duration interval, Task task) = 0;
    // True on the thread that runs this executor's tasks.
    virtual bool isCurrent() const = 0;
    virtual Clock& clock() const = 0;
};

// The main run loop: every view and presenter lives on its thread. Tasks run in the order of their
// due time, ties in the order they were posted. Posting is thread-safe.
//
// Two drivers: `run()` blocks and waits in real time (or an outside event loop calls `runDue()`
// whenever `nextDue()` arrives and after each wake-up); under a VirtualClock a test calls
// `advance()` to move time forward and run everything that falls due on the way, in order.
class RunLoop final : public Executor {
public:
    explicit RunLoop(Clock& clock);
    ~RunLoop() override;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    void post(Task task) override;
    Cancellable postAfter(Duration delay, Task task) override;
    Cancellable repeat(Duration interval, Task task) override;
    bool isCurrent() const override;
    Clock& clock() const override { return m_clock; }

    // Real-time driver: runs until quit() is called (from any thread or a task).
    void run();
    void quit();

    // Runs every task that is due now, including ones those tasks post for now. Returns how many ran.
    size_t runDue();
    // The due time of the earliest pending task, if any.
    std::optional<TimePoint> nextDue() const;
    bool hasPending() const;
    // Called (from the posting thread) whenever a task is posted; lets an outside event loop wake up.
    void setWakeup(std::function<void()> wakeup);

    // Virtual-time driver (the clock must be a VirtualClock): moves time forward by `d`, running
    // each task as its due time is reached, then leaves the clock at now + d.
    void advance(Duration d);
    // Runs everything due now without moving time.
    void runUntilIdle() { runDue(); }
    // Moves time forward to each next due task until none is left or `limit` is reached.
    void runAll(Duration limit = seconds(3600));

    // Marks the calling thread as the loop's thread.
    void bindToCurrentThread();

    // The process's main loop. Tests install their own with setMain (nullptr restores the default).
    static RunLoop& main();
    static void setMain(RunLoop* loop);

    struct Impl; // opaque; public only so the implementation's helpers can name it

private:
    Clock& m_clock;
    std::unique_ptr<Impl> m;
};

inline RunLoop& mainLoop() { return RunLoop::main(); }

// A test helper: a virtual clock with a run loop on it, installed as the process's clock and main
// loop for its lifetime.
class VirtualTime {
public:
    explicit VirtualTime(double wallStart = 1767225600.0);
    ~VirtualTime();
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    VirtualClock& clock() { return m_clock; }
    RunLoop& loop() { return *m_loop; }
    void advance(Duration d) { m_loop->advance(d); }
    void advanceSeconds(double s) { m_loop->advance(seconds(s)); }
    void runUntilIdle() { m_loop->runUntilIdle(); }

private:
    VirtualClock m_clock;
    std::unique_ptr<RunLoop> m_loop;
};

} // namespace platform
