#pragma once

#include "platform/rx/Observer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace rx::detail {

// The observer list of subjects and shared streams. Emissions are serialised by a recursive lock
// (a handler may emit again or subscribe from inside a delivery); the list itself is copied on
// write, so a delivery walks a snapshot and unsubscribing never waits for one in progress (the
// subscriber's own sink drops what arrives after its disposal).
template <class T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    using List = std::vector<std::pair<uint64_t, ObserverPtr<T>>>;

    std::recursive_mutex emitMutex;

    // Adds `observer`; the caller holds emitMutex.
    uint64_t add(ObserverPtr<T> observer)
    {
        std::lock_guard lock(m_listMutex);
        auto list = std::make_shared<List>(*m_list);
        const uint64_t id = m_nextId++;
        list->emplace_back(id, std::move(observer));
        m_list = std::move(list);
        return id;
    }

    void remove(uint64_t id)
    {
        std::shared_ptr<const List> old;
        std::lock_guard lock(m_listMutex);
        auto list = std::make_shared<List>();
        list->reserve(m_list->size());
        for (const auto& entry : *m_list)
            if (entry.first != id)
                list->push_back(entry);
        old = std::move(m_list); // released after the lock: an observer's destructor may re-enter
        m_list = std::move(list);
    }

    std::shared_ptr<const List> snapshot() const
    {
        std::lock_guard lock(m_listMutex);
        return m_list;
    }

    // Empties the list and hands back what it held (a terminal event goes to those).
    std::shared_ptr<const List> takeAll()
    {
        std::lock_guard lock(m_listMutex);
        auto list = std::move(m_list);
        m_list = std::make_shared<const List>();
        return list;
    }

    bool isEmpty() const
    {
        std::lock_guard lock(m_listMutex);
        return m_list->empty();
    }

    void emitNext(const T& value) const
    {
        const auto list = snapshot();
        for (const auto& entry : *list)
            entry.second->onNext(value);
    }

    // The disposable of one subscription: removes its observer.
    Disposable subscription(uint64_t id) { return Disposable(std::make_shared<Subscription>(this->weak_from_this(), id)); }

    virtual ~SubjectCore() = default;

protected:
    virtual void onRemoved(uint64_t id) { remove(id); }

private:
    class Subscription final : public DisposableBase {
    public:
        Subscription(std::weak_ptr<SubjectCore> core, uint64_t id)
            : m_core(std::move(core))
            , m_id(id)
        {
        }
        void dispose() override
        {
            if (m_disposed.exchange(true, std::memory_order_acq_rel))
                return;
            if (auto core = m_core.lock())
                core->onRemoved(m_id);
        }
        bool isDisposed() const override { return m_disposed.load(std::memory_order_acquire); }

    private:
        std::weak_ptr<SubjectCore> m_core;
        uint64_t m_id;
        std::atomic<bool> m_disposed { false };
    };

private:
    mutable std::mutex m_listMutex;
    std::shared_ptr<const List> m_list = std::make_shared<const List>();
    uint64_t m_nextId = 1;
};

// State of a subject: the list plus its terminal event.
template <class T>
class SubjectState final : public SubjectCore<T> {
public:
    bool stopped = false;
    std::optional<Error> error;
    std::optional<T> value; // the current value: a BehaviorSubject's only, replayed to new subscribers

    void next(const T& v)
    {
        std::lock_guard lock(this->emitMutex);
        if (stopped)
            return;
        if (value)
            *value = v;
        this->emitNext(v);
    }

    void terminate(std::optional<Error> e)
    {
        std::shared_ptr<const typename SubjectCore<T>::List> list;
        {
            std::lock_guard lock(this->emitMutex);
            if (stopped)
                return;
            stopped = true;
            error = e;
            list = this->takeAll();
            for (const auto& entry : *list) {
                if (e)
                    entry.second->onError(*e);
                else
                    entry.second->onCompleted();
            }
        }
    }

    Disposable subscribe(const ObserverPtr<T>& observer)
    {
        std::lock_guard lock(this->emitMutex);
        if (stopped) {
            if (error)
                observer->onError(*error);
            else
                observer->onCompleted();
            return Disposable();
        }
        const uint64_t id = this->add(observer);
        if (value)
            observer->onNext(*value);
        return this->subscription(id);
    }
};

} // namespace rx::detail
