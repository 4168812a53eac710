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

    // An error a learner may read: `textKey` names an interface text (looked up when it is shown,
    // so it follows the interface language); `detail` is the technical account for the log
    // (statements, paths, library words) and is also the message. With no detail the message is
    // the key.
    static Error withTextKey(std::string textKey, std::string detail = {})
    {
        Error error(detail.empty() ? textKey : std::move(detail));
        error.m_textKey = std::move(textKey);
        return error;
    }

    const std::string& message() const { return m_message; }
    const char* what() const noexcept { return m_message.c_str(); }
    // The interface text to show for this error; empty when the error carries only a message.
    const std::string& textKey() const { return m_textKey; }
    bool hasTextKey() const { return !m_textKey.empty(); }

    bool operator==(const Error&) const = default;

private:
    std::string m_message;
    std::string m_textKey;
};

// The value of streams that carry no data (a Completable seen as an Observable, a tick).
struct Unit {
    bool operator==(const Unit&) const = default;
};

} // namespace rx
