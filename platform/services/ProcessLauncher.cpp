/*
 * Starts a program found on PATH by posix_spawnp, with the caller's arguments and this process's
 * environment. A detached thread then reaps it, so the caller never waits and the child is not
 * left as a zombie.
 */
#include "platform/services/ProcessLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The pointers point into the strings of `arguments`, so those strings must outlive this vector.
// The trailing nullptr ends argv, as exec requires.
std::vector<char*> argumentPointers(const std::vector<std::string>& arguments)
{
    std::vector<char*> pointers;
    for (const auto& argument : arguments)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

bool launchProcess(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    auto pointers = argumentPointers(arguments);
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments.front().c_str(), nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace platform
