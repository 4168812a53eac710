#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace rx::detail {

// A small recursive lock (16 bytes, against 40 for std::recursive_mutex): every subscription carries
// one, so its size matters. Uncontended it costs one compare-exchange; contended threads wait on the
// atomic (a futex on Linux).
class ReentrantLock {
public:
    void lock()
    {
        const auto me = std::this_thread::get_id();
        // Only this thread can have stored its own id, so a relaxed read suffices here.
        if (m_owner.load(std::memory_order_relaxed) == me) {
            ++m_depth;
            return;
        }
        uint32_t state = kFree;
        if (!m_state.compare_exchange_strong(state, kLocked, std::memory_order_acquire)) {
            if (state != kContended)
                state = m_state.exchange(kContended, std::memory_order_acquire);
            while (state != kFree) {
                m_state.wait(kContended, std::memory_order_relaxed);
                state = m_state.exchange(kContended, std::memory_order_acquire);
            }
        }
        m_owner.store(me, std::memory_order_relaxed);
        m_depth = 1;
    }

    void unlock()
    {
        if (--m_depth > 0)
            return;
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        if (m_state.exchange(kFree, std::memory_order_release) == kContended)
            m_state.notify_one();
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kLocked = 1;
    static constexpr uint32_t kContended = 2;

    std::atomic<std::thread::id> m_owner {};
    uint32_t m_depth = 0;
    std::atomic<uint32_t> m_state { kFree };
};

} // namespace rx::detail
