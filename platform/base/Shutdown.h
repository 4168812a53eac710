#pragma once

#include <stdexcept>

namespace platform {

// The program's end, as long work on other threads sees it. Once the program begins to end (a
// close request, SIGTERM), work that runs for long checks between its steps and gives up: what it
// wrote in a transaction is rolled back, and nothing half-done stays behind.
//
// Thread-safe; async-signal-safe to read and to begin.
void beginShutdown();
bool isShuttingDown();

// Tests that begin the end of the program set it back afterwards.
void resetShutdownForTesting();

// What a step of long work raises when the program is ending.
class ShutdownCancelled : public std::runtime_error {
public:
    ShutdownCancelled() : std::runtime_error("the program is ending") { }
};

inline void throwIfShuttingDown()
{
    if (isShuttingDown())
        throw ShutdownCancelled();
}

} // namespace platform
