#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts desktop helpers (xdg-open, xdg-mime) from an argument vector, never through a shell, so no
// part of an address or path is read as a command.

// Starts the program in the background and reaps it; false when it could not be started.
bool launchProcess(const std::vector<std::string>& arguments);

// (Programs whose output is needed run through runProgram of Subprocess.h.)

} // namespace platform
