#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Runs a program found on PATH with an argument vector (never through a shell), waits for it and
// gives what it wrote to standard output when it exited with 0; nothing when it could not start
// or failed. Blocks the caller; any thread.
std::optional<std::string> runProgram(const std::vector<std::string>& argv);

// Runs a program found on PATH like runProgram but waits only for the program itself: its standard
// output goes to /dev/null, so a child it leaves running (a browser an opener starts) cannot hold
// the caller. True when it exited with 0. Blocks the caller; any thread.
bool runProgramToExit(const std::vector<std::string>& argv);

// True when `program` names an executable file on PATH.
bool isProgramOnPath(const std::string& program);

} // namespace platform
