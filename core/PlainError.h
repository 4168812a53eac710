#pragma once

#include <stdexcept>
#include <string>

// A failure that carries only its message ("Network error", "Error retrieving remote config"); the
// message is what an alert shows.
class PlainError : public std::runtime_error {
public:
    explicit PlainError(const std::string& message)
        : std::runtime_error(message)
    {
    }
    std::string message() const { return what(); }
};
