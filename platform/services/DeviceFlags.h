#pragma once

#include <atomic>

namespace platform {

// Device facts and feedback the desktop has no hardware for, kept as recorded values: selection
// haptics are counted, the idle-timer switch is remembered (and, while set, the session's screen
// saver is asked to wait), and no screen reader ever runs. Thread-safe.
class DeviceFlags {
public:
    // The light tick of a selection change.
    void selectionChanged() { m_selectionTicks.fetch_add(1, std::memory_order_relaxed); }
    int selectionTicks() const { return m_selectionTicks.load(std::memory_order_relaxed); }

    // True keeps the display awake while set.
    void setIdleTimerDisabled(bool disabled);
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled.load(std::memory_order_relaxed); }

    bool isScreenReaderRunning() const { return false; }

private:
    std::atomic<int> m_selectionTicks { 0 };
    std::atomic<bool> m_idleTimerDisabled { false };
};

// The process's flags.
DeviceFlags& deviceFlags();

} // namespace platform
