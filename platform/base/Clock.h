#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Durations and monotonic time points share one unit. A time point counts from an arbitrary,
// fixed origin of the clock that produced it.
using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::nanoseconds;

constexpr Duration seconds(double s) { return Duration(static_cast<int64_t>(s * 1e9)); }
constexpr Duration milliseconds(int64_t ms) { return std::chrono::milliseconds(ms); }
constexpr double toSeconds(Duration d) { return static_cast<double>(d.count()) / 1e9; }

// The time source. The process has one injectable clock, currentClock() below: the run loop, the
// schedulers and the code that needs the date or the time all read it, never the system time
// directly, and tests swap in a VirtualClock whose time only moves when the test says so.
// Thread-safe.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall time: seconds (with fraction) since the Unix epoch.
    virtual double now() const = 0;
    int64_t unixSeconds() const { return static_cast<int64_t>(now()); }
    int64_t unixMillis() const { return static_cast<int64_t>(now() * 1000.0); }

    // Monotonic time for timers.
    virtual TimePoint monotonic() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
    TimePoint monotonic() const override;
};

// Time that stands still until advanced. Wall and monotonic time move together.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double wallStart = 1767225600.0 /* 2026-01-01T00:00:00Z */);

    double now() const override;
    TimePoint monotonic() const override;

    void advance(Duration d);
    void setMonotonic(TimePoint t);   // only forwards; used by the run loop while draining timers
    void setWall(double unixSeconds); // jumps the wall clock, monotonic time keeps its value

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The process's clock: the system clock unless a test installed another one.
Clock& currentClock();
void setCurrentClock(Clock* clock); // nullptr restores the system clock
// Counts the changes of the current clock, so users of currentClock() can tell that time points
// they took earlier belong to another clock.
uint64_t currentClockEpoch();

// Threads that wait for a timer on a virtual clock cannot sleep for a duration: they wait until
// virtual time moves. Every move of a VirtualClock (and every change of the current clock) calls
// the listeners, from the thread that moved it. A listener may still be called once after its
// removal returns, so it must only touch state it co-owns.
using TimeListenerId = uint64_t;
TimeListenerId addTimeListener(std::function<void()> listener);
void removeTimeListener(TimeListenerId id);

} // namespace platform
