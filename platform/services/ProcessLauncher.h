#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starts desktop helpers (xdg-open, xdg-mime) from an argument vector, never through a shell, so no
// part of an address or path is read as a command.

// Starts the program in the background and reaps it; false when it could not be started.
bool launchProcess(const std::vector<std::string>& arguments);

// Runs the program to its end and gives its standard output (at most 64 KiB), or nullopt when it
// could not run or exited with a failure.
std::optional<std::string> captureProcessOutput(const std::vector<std::string>& arguments);

} // namespace platform
