/*
 * log and printLine share one mutex and one capture pointer; while a capture is active, lines go
 * into its list instead of to stderr or stdout. Each LogCapture makes itself the active capture
 * and restores the one it replaced when destroyed. Captures therefore form a stack and need
 * destroying in reverse order of creation.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {

struct LogCapture::State {
    std::vector<std::string> lines;
};

namespace {
std::mutex g_mutex;
LogCapture::State* g_capture = nullptr;
}

void log(std::string_view line)
{
    std::lock_guard lock(g_mutex);
    if (g_capture) {
        g_capture->lines.emplace_back(line);
        return;
    }
    // %.*s writes exactly size bytes, since a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void printLine(std::string_view line)
{
    std::lock_guard lock(g_mutex);
    if (g_capture) {
        g_capture->lines.emplace_back(line);
        return;
    }
    std::fprintf(stdout, "%.*s\n", static_cast<int>(line.size()), line.data());
    // Flushed per line so console output appears immediately.
    std::fflush(stdout);
}

LogCapture::LogCapture()
    : m_state(new State)
{
    std::lock_guard lock(g_mutex);
    m_previous = g_capture;
    g_capture = m_state;
}

LogCapture::~LogCapture()
{
    {
        std::lock_guard lock(g_mutex);
        g_capture = m_previous;
    }
    // Freed only after the capture pointer is restored under the lock, so no thread can still
    // append to it.
    delete m_state;
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(g_mutex);
    return m_state->lines;
}

bool LogCapture::contains(std::string_view fragment) const
{
    std::lock_guard lock(g_mutex);
    for (const auto& l : m_state->lines)
        if (l.find(fragment) != std::string::npos)
            return true;
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(g_mutex);
    m_state->lines.clear();
}

} // namespace platform
