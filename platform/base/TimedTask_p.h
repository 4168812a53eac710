#pragma once

// The pending-task record shared by the run loop and the thread executors: tasks wait in a heap
// ordered by due time, ties in the order they were posted.

#include "platform/base/RunLoop.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

namespace platform::detail {

struct TimedTask {
    TimePoint due;
    uint64_t sequence;
    Duration interval; // zero for one-shot tasks
    Duration delay;    // as asked for (the interval for repeating tasks)
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::shared_ptr<Task> task;
};

struct DueLater {
    bool operator()(const TimedTask& a, const TimedTask& b) const
    {
        if (a.due != b.due)
            return a.due > b.due;
        return a.sequence > b.sequence;
    }
};

using TimedTaskHeap = std::priority_queue<TimedTask, std::vector<TimedTask>, DueLater>;

} // namespace platform::detail
