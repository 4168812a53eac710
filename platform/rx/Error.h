#pragma once

#include <string>
#include <utility>

namespace rx {

// The error event of every stream: a plain message text. Bodies and operator functions may throw
// an Error (or any std::exception, whose what() becomes the message); the stream turns the throw
// into its error event.
class Error {
public:
    Error() = default;
    explicit Error(std::string message)
        : m_message(std::move(message))
    {
    }
    explicit Error(const char* message)
        : m_message(message)
    {
    }

    const std::string& message() const { return m_message; }
    const char* what() const noexcept { return m_message.c_str(); }

    bool operator==(const Error&) const = default;

private:
    std::string m_message;
};

// The value of streams that carry no data (a Completable seen as an Observable, a tick).
struct Unit {
    bool operator==(const Unit&) const = default;
};

} // namespace rx
