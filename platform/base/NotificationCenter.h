#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Executor;

struct Notification {
    std::string name;
    std::any payload; // what the poster attached (a struct of its own, a text, …); may be empty
    const void* sender = nullptr;

    template<class T>
    const T* payloadAs() const { return std::any_cast<T>(&payload); }
};

// Keeps an observation alive: destroying (or reset()) ends it. Move-only.
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&&) noexcept = default;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ~ObserverToken();
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void reset();
    bool isActive() const { return static_cast<bool>(m_entry); }

    struct Entry;
    explicit ObserverToken(std::shared_ptr<Entry> entry)
        : m_entry(std::move(entry))
    {
    }

private:
    std::shared_ptr<Entry> m_entry;
};

// Named broadcasts inside the process (memory warnings, keyboard frames, became-active, …).
//
// post() calls the observers of the name synchronously on the posting thread, in the order they
// started observing, unless an observer asked for an executor; then it runs there later. Handlers
// may post, observe and end observations (their own or others') while being called: an observation
// ended during a post is not called afterwards, one started during a post first hears the next post.
// Thread-safe.
class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] ObserverToken observe(std::string_view name, std::function<void(const Notification&)> handler,
        Executor* executor = nullptr);
    void post(std::string_view name, std::any payload = {}, const void* sender = nullptr);
    size_t observerCount(std::string_view name) const;

    struct Impl;

private:
    std::shared_ptr<Impl> m;
};

} // namespace platform
