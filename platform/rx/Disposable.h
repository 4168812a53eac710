#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace rx {

// What a subscription (or a scheduled task) hands back to end it. Disposing is thread-safe and
// idempotent.
class DisposableBase {
public:
    virtual ~DisposableBase() = default;
    virtual void dispose() = 0;
    virtual bool isDisposed() const = 0;
};

class DisposeBag;

// A shared handle to a DisposableBase. The empty handle stands for "nothing to end".
class Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::shared_ptr<DisposableBase> impl)
        : m_impl(std::move(impl))
    {
    }

    // Runs `action` once, on the first dispose().
    [[nodiscard]] static Disposable create(std::function<void()> action);
    static Disposable empty() { return {}; }

    void dispose() const
    {
        if (m_impl)
            m_impl->dispose();
    }
    // The empty handle counts as disposed: there is nothing left to end.
    bool isDisposed() const { return !m_impl || m_impl->isDisposed(); }
    explicit operator bool() const { return m_impl != nullptr; }

    // Hands the subscription to `bag`, which ends it when the bag is disposed or destroyed.
    void disposedBy(DisposeBag& bag) const;

private:
    std::shared_ptr<DisposableBase> m_impl;
};

// Holds one disposable at a time: set() disposes the previous one. Once disposed, every later
// set() disposes its argument at once.
class SerialDisposable final : public DisposableBase {
public:
    void set(Disposable d);
    void dispose() override;
    bool isDisposed() const override { return m_disposed.load(std::memory_order_acquire); }

    // Ends the current subscription and starts the next one with `start()`, whose result becomes
    // current. A slot of its own is current before `start()` runs, so a stream that finishes (and
    // starts another) while it is being subscribed replaces that slot, not its successor. Once this
    // is disposed, `start()` is not called.
    template <class Start>
    void startNext(Start start);

private:
    std::mutex m_mutex;
    std::atomic<bool> m_disposed { false };
    Disposable m_current;
};

// A disposable that is known only after the operation that produces it has started (a subscription
// whose source may emit synchronously): set once. Disposing before set() disposes the value on
// arrival.
using SingleAssignmentDisposable = SerialDisposable;

template <class Start>
void SerialDisposable::startNext(Start start)
{
    auto slot = std::make_shared<SingleAssignmentDisposable>();
    set(Disposable(slot));
    if (!slot->isDisposed())
        slot->set(start());
}

namespace detail {

// The disposables a CompositeDisposable or a DisposeBag holds. Finished ones are dropped now and
// then, so a long-lived holder does not grow without end. Not thread-safe: the holder locks.
class DisposableList {
public:
    void add(Disposable d);
    // Hands over every held disposable and starts empty.
    std::vector<Disposable> take();
    bool isEmpty() const { return m_items.empty(); }

private:
    std::vector<Disposable> m_items;
    size_t m_compactAt = 16;
};

} // namespace detail

// Holds many; disposing ends them all and every one added later at once.
class CompositeDisposable final : public DisposableBase {
public:
    void add(Disposable d);
    void dispose() override;
    bool isDisposed() const override { return m_disposed.load(std::memory_order_acquire); }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_disposed { false };
    detail::DisposableList m_items;
};

// The owner of an object's subscriptions.
//
// Lifetime rule: an object that subscribes (a presenter, a service, a view) keeps a DisposeBag as its
// LAST member, so the bag is destroyed first and every subscription ends before the rest of the object
// goes. Callbacks capture a weak reference to their target (std::weak_ptr, or a weak guard) and do
// nothing once it is gone; a raw `this` capture is fine only where `this` owns the bag that holds the
// subscription. A disposed subscription never calls back, not even when the disposal races with a
// delivery on another thread: dispose() waits for a callback that is already running elsewhere.
//
// dispose() ends every subscription held now; the bag stays usable for new ones. The destructor
// disposes too. Thread-safe.
class DisposeBag {
public:
    DisposeBag() = default;
    ~DisposeBag() { dispose(); }
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    DisposeBag(DisposeBag&& other) noexcept;
    // Disposes what this bag held, then takes over the other's subscriptions.
    DisposeBag& operator=(DisposeBag&& other) noexcept;

    void insert(Disposable d);
    DisposeBag& operator+=(Disposable d)
    {
        insert(std::move(d));
        return *this;
    }
    void dispose();
    bool isEmpty() const;

private:
    mutable std::mutex m_mutex;
    detail::DisposableList m_items;
};

} // namespace rx
