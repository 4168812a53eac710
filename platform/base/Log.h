#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system log: one line per call, written to stderr. Thread-safe.
void log(std::string_view line);

// Console output the Parts print to standard output ("caught: …").
void printLine(std::string_view line);

// Captures log lines for the lifetime of the object instead of writing them (tests). Nested
// captures stack: the innermost receives the lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    void clear();

    struct State;

private:
    State* m_state;
    State* m_previous;
};

} // namespace platform
