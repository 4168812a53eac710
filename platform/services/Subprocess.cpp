/*
 * Starts programs found on PATH through posix_spawnp, handing each argument vector straight to the
 * program with no shell. spawn gives the child /dev/null as standard input, and a chosen
 * descriptor or /dev/null as standard output. runProgram passes the write end of a pipe and reads
 * the other end to end of file, while runProgramToExit discards the output. Both then reap the
 * child through exitedWithZero.
 */
#include "platform/services/Subprocess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

bool isProgramOnPath(const std::string& program)
{
    const char* path = getenv("PATH");
    // A name containing '/' is refused rather than looked up. Empty PATH entries, as in "a::b" or
    // from a trailing ':', are skipped below.
    if (!path || program.empty() || program.find('/') != std::string::npos)
        return false;
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + program;
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return true;
        }
        start = end + 1;
    }
    return false;
}

namespace {

// Starts `argv` found on PATH with standard input from /dev/null and standard output on `out` (a
// descriptor, or /dev/null when negative). The child's id, or nothing when it could not start.
std::optional<pid_t> spawn(const std::vector<std::string>& argv, int out)
{
    if (argv.empty())
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    return pid;
}

// Waits for the child itself; true when it exited with 0.
bool exitedWithZero(pid_t pid)
{
    int status = 0;
    pid_t waited = 0;
    // Retried only on EINTR; any other failure leaves waited negative and the answer false.
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::optional<std::string> runProgram(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return std::nullopt;
    int out[2];
    // Close-on-exec keeps the pipe out of other children; the dup2 onto standard output gives this
    // child a copy without that flag.
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    const std::optional<pid_t> pid = spawn(argv, out[1]);
    // The parent's write end is closed before reading, so read returns 0 once the child's copy
    // closes.
    close(out[1]);
    if (!pid) {
        close(out[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            // A handler name is short; anything longer than this is not an answer we use.
            if (output.size() < 65536)
                output.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    close(out[0]);
    if (!exitedWithZero(*pid))
        return std::nullopt;
    return output;
}

bool runProgramToExit(const std::vector<std::string>& argv)
{
    const std::optional<pid_t> pid = spawn(argv, -1);
    return pid && exitedWithZero(*pid);
}

} // namespace platform
