/*
 * Keeps observers as shared entries in the center's Impl and delivers posts by name. post takes a
 * snapshot of matching entries under the lock, then calls handlers outside it, either directly on
 * the posting thread or through the entry's executor. An ObserverToken owns its entry; resetting
 * it clears the active flag and removes the entry from the center if the center still exists.
 * Handlers check that flag again when a queued task runs, so a reset before the task runs
 * suppresses the delivery.
 */
#include "platform/base/NotificationCenter.h"

#include "platform/base/RunLoop.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

struct ObserverToken::Entry {
    std::string name;
    std::function<void(const Notification&)> handler;
    Executor* executor = nullptr;
    std::atomic<bool> active { true };
    // Weak so that a token may outlive its center; reset() then just drops the entry.
    std::weak_ptr<NotificationCenter::Impl> center;
};

struct NotificationCenter::Impl {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<ObserverToken::Entry>> entries;

    void remove(const ObserverToken::Entry* entry)
    {
        std::lock_guard lock(mutex);
        std::erase_if(entries, [entry](const auto& e) { return e.get() == entry; });
    }
};

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        reset();
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

ObserverToken::~ObserverToken()
{
    reset();
}

void ObserverToken::reset()
{
    if (!m_entry)
        return;
    // Cleared before removal so that tasks already queued by post skip the handler.
    m_entry->active.store(false, std::memory_order_release);
    if (auto center = m_entry->center.lock())
        center->remove(m_entry.get());
    m_entry.reset();
}

NotificationCenter::NotificationCenter()
    : m(std::make_shared<Impl>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter(); // lives until exit
    return *center;
}

ObserverToken NotificationCenter::observe(std::string_view name, std::function<void(const Notification&)> handler, Executor* executor)
{
    auto entry = std::make_shared<ObserverToken::Entry>();
    entry->name = std::string(name);
    entry->handler = std::move(handler);
    entry->executor = executor;
    entry->center = m;
    {
        std::lock_guard lock(m->mutex);
        m->entries.push_back(entry);
    }
    return ObserverToken(std::move(entry));
}

void NotificationCenter::post(std::string_view name, std::any payload, const void* sender)
{
    // Matches are copied out so handlers can observe, reset or post without holding the mutex.
    std::vector<std::shared_ptr<ObserverToken::Entry>> targets;
    {
        std::lock_guard lock(m->mutex);
        for (const auto& e : m->entries)
            if (e->name == name)
                targets.push_back(e);
    }
    if (targets.empty())
        return;
    // One shared notification serves every target, so the payload is moved once rather than copied
    // per observer.
    auto notification = std::make_shared<const Notification>(Notification { std::string(name), std::move(payload), sender });
    for (const auto& e : targets) {
        if (!e->active.load(std::memory_order_acquire))
            continue;
        if (e->executor) {
            // The task holds the entry itself, which keeps the handler alive until the task runs.
            e->executor->post([e, notification] {
                if (e->active.load(std::memory_order_acquire))
                    e->handler(*notification);
            });
        } else {
            // Without an executor, the handler runs synchronously on the posting thread before
            // post returns.
            e->handler(*notification);
        }
    }
}

size_t NotificationCenter::observerCount(std::string_view name) const
{
    std::lock_guard lock(m->mutex);
    size_t n = 0;
    for (const auto& e : m->entries)
        if (e->name == name)
            ++n;
    return n;
}

} // namespace platform
