#pragma once

#include <chrono>
#include <functional>

namespace platform {
class VirtualTime;
}

namespace fakes {

// Runs the tasks of the process's main loop that are due now until `done()` holds, waiting in
// between for tasks that other threads (network threads, background work) post to it. Virtual time
// does not move. Gives up after `limit` of real time and returns false, so a broken test fails
// instead of hanging.
bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The same for screens on virtual time: between short waits the clock moves on by 50 ms, so that
// animations end and what comes after a sheet has closed arrives. Gives up after some 200 steps.
bool runMainLoopAndClockUntil(platform::VirtualTime& time, const std::function<bool()>& done);

} // namespace fakes
