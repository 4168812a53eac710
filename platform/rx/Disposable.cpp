/*
 * Implements the disposable kinds: a one-shot action, a slot that swaps one subscription for the
 * next, a composite, and the bag that owns an object's subscriptions. The locking kinds hold their
 * mutex only while moving items out, and dispose those items after unlocking. A disposed item's
 * teardown can then call back into the same holder without blocking on its non-recursive mutex.
 * DisposableList is the storage shared by the composite and the bag, and it compacts itself as it
 * grows.
 */
#include "platform/rx/Disposable.h"

#include <algorithm>
#include <utility>

namespace rx {

namespace {

class ActionDisposable final : public DisposableBase {
public:
    explicit ActionDisposable(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    void dispose() override
    {
        // The exchange lets exactly one caller past, even under concurrent calls; every later call
        // returns here.
        if (m_disposed.exchange(true, std::memory_order_acq_rel))
            return;
        // The action is moved out before it runs so its captures are released afterwards.
        // Assigning nullptr makes the moved-from function certainly empty, since a moved-from
        // std::function is left in an unspecified state.
        auto action = std::move(m_action);
        m_action = nullptr;
        if (action)
            action();
    }
    bool isDisposed() const override { return m_disposed.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_disposed { false };
    std::function<void()> m_action;
};

} // namespace

Disposable Disposable::create(std::function<void()> action)
{
    return Disposable(std::make_shared<ActionDisposable>(std::move(action)));
}

void Disposable::disposedBy(DisposeBag& bag) const
{
    bag.insert(*this);
}

void SerialDisposable::set(Disposable d)
{
    Disposable previous;
    {
        std::lock_guard lock(m_mutex);
        // After disposal, the incoming disposable is routed into previous, so it is disposed below
        // instead of being stored.
        if (m_disposed.load(std::memory_order_acquire)) {
            previous = std::move(d);
        } else {
            previous = std::move(m_current);
            m_current = std::move(d);
        }
    }
    // Disposing outside the lock lets the old item call set() or dispose() on this slot without
    // deadlocking.
    previous.dispose();
}

void SerialDisposable::dispose()
{
    Disposable current;
    {
        std::lock_guard lock(m_mutex);
        if (m_disposed.exchange(true, std::memory_order_acq_rel))
            return;
        current = std::move(m_current);
        m_current = {};
    }
    current.dispose();
}

namespace detail {

void DisposableList::add(Disposable d)
{
    // Example: at the threshold of 16, an add that finds 16 items with 10 finished compacts to 6,
    // and the next threshold is max(16, 12) = 16. If none had finished, the threshold would become
    // 32.
    if (m_items.size() >= m_compactAt) {
        std::erase_if(m_items, [](const Disposable& item) { return item.isDisposed(); });
        m_compactAt = std::max<size_t>(16, m_items.size() * 2);
    }
    m_items.push_back(std::move(d));
}

std::vector<Disposable> DisposableList::take()
{
    // The list is empty again, so compaction goes back to its starting threshold.
    m_compactAt = 16;
    return std::exchange(m_items, {});
}

} // namespace detail

void CompositeDisposable::add(Disposable d)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_disposed.load(std::memory_order_acquire)) {
            m_items.add(std::move(d));
            return;
        }
    }
    // A late arrival to a disposed composite is ended at once, outside the lock.
    d.dispose();
}

void CompositeDisposable::dispose()
{
    std::vector<Disposable> items;
    {
        std::lock_guard lock(m_mutex);
        if (m_disposed.exchange(true, std::memory_order_acq_rel))
            return;
        items = m_items.take();
    }
    for (auto& item : items)
        item.dispose();
}

DisposeBag::DisposeBag(DisposeBag&& other) noexcept
{
    // Only the source bag is locked; this bag is still being constructed, so no other thread can
    // reach it.
    std::lock_guard lock(other.m_mutex);
    m_items = std::exchange(other.m_items, {});
}

DisposeBag& DisposeBag::operator=(DisposeBag&& other) noexcept
{
    if (this == &other)
        return *this;
    detail::DisposableList taken;
    {
        std::lock_guard lock(other.m_mutex);
        // The two locks are never held together: the source's items are taken first, then this
        // bag's.
        taken = std::exchange(other.m_items, {});
    }
    std::vector<Disposable> old;
    {
        std::lock_guard lock(m_mutex);
        old = m_items.take();
        m_items = std::move(taken);
    }
    // The items this bag held before are disposed only after both locks are released.
    for (auto& item : old)
        item.dispose();
    return *this;
}

void DisposeBag::insert(Disposable d)
{
    // An empty handle has nothing to end and is not stored.
    if (!d)
        return;
    std::lock_guard lock(m_mutex);
    m_items.add(std::move(d));
}

void DisposeBag::dispose()
{
    std::vector<Disposable> items;
    {
        std::lock_guard lock(m_mutex);
        // No disposed flag is set here, which is why later insert() calls are stored rather than
        // ended.
        items = m_items.take();
    }
    for (auto& item : items)
        item.dispose();
}

bool DisposeBag::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_items.isEmpty();
}

} // namespace rx
