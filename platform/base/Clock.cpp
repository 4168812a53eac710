/*
 * Provides the real clock, a virtual clock for tests, and a process-wide choice between them.
 * VirtualClock keeps wall and monotonic time in one mutex-guarded State and moves both by the same
 * amount. Each virtual move, and each change of the current clock, calls the registered time
 * listeners after all locks are released. The current clock is an atomic pointer paired with an
 * epoch counter that rises on each change.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

double SystemClock::now() const
{
    using namespace std::chrono;
    // Fractional seconds since the Unix epoch.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

TimePoint SystemClock::monotonic() const
{
    return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now().time_since_epoch());
}

namespace {

std::mutex g_listenerMutex;
std::map<TimeListenerId, std::shared_ptr<std::function<void()>>> g_listeners;
TimeListenerId g_nextListener = 1;

void notifyTimeListeners()
{
    // Listeners are copied under the lock and called outside it, so a listener may add or remove
    // listeners without deadlocking. The shared_ptr keeps a function alive if it is removed during
    // the call.
    std::vector<std::shared_ptr<std::function<void()>>> copy;
    {
        std::lock_guard lock(g_listenerMutex);
        copy.reserve(g_listeners.size());
        for (auto& [id, fn] : g_listeners)
            copy.push_back(fn);
    }
    for (auto& fn : copy)
        (*fn)();
}

} // namespace

TimeListenerId addTimeListener(std::function<void()> listener)
{
    std::lock_guard lock(g_listenerMutex);
    // Ids start at 1 and are never reused.
    TimeListenerId id = g_nextListener++;
    g_listeners.emplace(id, std::make_shared<std::function<void()>>(std::move(listener)));
    return id;
}

void removeTimeListener(TimeListenerId id)
{
    std::lock_guard lock(g_listenerMutex);
    g_listeners.erase(id);
}

struct VirtualClock::State {
    mutable std::mutex mutex;
    double wall = 0;
    TimePoint mono { 0 };
};

VirtualClock::VirtualClock(double wallStart)
    : m_state(std::make_shared<State>())
{
    m_state->wall = wallStart;
}

double VirtualClock::now() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->wall;
}

TimePoint VirtualClock::monotonic() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->mono;
}

void VirtualClock::advance(Duration d)
{
    // A zero or negative step changes nothing and notifies no one, so virtual time never moves
    // backwards.
    if (d.count() <= 0)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->mono += d;
        m_state->wall += toSeconds(d);
    }
    notifyTimeListeners();
}

void VirtualClock::setMonotonic(TimePoint t)
{
    {
        std::lock_guard lock(m_state->mutex);
        // Only forward moves count. With mono at 5 s and t at 8 s, wall time gains 3 s.
        if (t <= m_state->mono)
            return;
        m_state->wall += toSeconds(t - m_state->mono);
        m_state->mono = t;
    }
    notifyTimeListeners();
}

void VirtualClock::setWall(double unixSeconds)
{
    // Wall jumps notify no listeners and leave monotonic time unchanged.
    std::lock_guard lock(m_state->mutex);
    m_state->wall = unixSeconds;
}

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock { nullptr };
std::atomic<uint64_t> g_clockEpoch { 0 };
}

Clock& currentClock()
{
    Clock* c = g_clock.load(std::memory_order_acquire);
    // A null pointer means no clock was installed, so the system clock is used.
    return c ? *c : g_systemClock;
}

uint64_t currentClockEpoch()
{
    return g_clockEpoch.load(std::memory_order_acquire);
}

void setCurrentClock(Clock* c)
{
    g_clock.store(c, std::memory_order_release);
    // The epoch rises on every call, even when the same pointer is stored again.
    g_clockEpoch.fetch_add(1, std::memory_order_acq_rel);
    notifyTimeListeners();
}

} // namespace platform
