#pragma once

#include "platform/rx/Disposable.h"
#include "platform/rx/Error.h"
#include "platform/rx/detail/ReentrantLock.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace rx {

// The receiving end of a stream: any number of onNext, then at most one of onError / onCompleted.
// A source calls one observer from one thread at a time.
template <class T>
class Observer {
public:
    virtual ~Observer() = default;
    virtual void onNext(const T& value) = 0;
    virtual void onError(const Error& error) = 0;
    virtual void onCompleted() = 0;
};

template <class T>
using ObserverPtr = std::shared_ptr<Observer<T>>;

namespace detail {

// The error event for the exception in flight (a body or operator function threw).
inline Error currentError()
{
    try {
        throw;
    } catch (const Error& e) {
        return e;
    } catch (const std::exception& e) {
        return Error(e.what());
    } catch (...) {
        return Error("unknown error");
    }
}

// What a stream is underneath: something that starts a subscription per observer.
template <class T>
class Source {
public:
    virtual ~Source() = default;
    virtual Disposable subscribe(const ObserverPtr<T>& observer) const = 0;
};

template <class T, class F>
class FnSource final : public Source<T> {
public:
    explicit FnSource(F f)
        : m_f(std::move(f))
    {
    }
    Disposable subscribe(const ObserverPtr<T>& observer) const override { return m_f(observer); }

private:
    F m_f;
};

template <class T>
using SourcePtr = std::shared_ptr<const Source<T>>;

template <class T, class F>
SourcePtr<T> makeSource(F f)
{
    return std::make_shared<FnSource<T, F>>(std::move(f));
}

// An operator's observer: `f(down, value)` handles a value and returns false once the operator is
// done (it has sent a terminal event itself); terminal events from upstream pass through.
template <class T, class U, class F>
class FnObserver final : public Observer<T> {
public:
    FnObserver(ObserverPtr<U> down, F f)
        : m_down(std::move(down))
        , m_f(std::move(f))
    {
    }
    void onNext(const T& value) override
    {
        if (!m_done && !m_f(*m_down, value))
            m_done = true;
    }
    void onError(const Error& error) override
    {
        if (m_done)
            return;
        m_done = true;
        m_down->onError(error);
    }
    void onCompleted() override
    {
        if (m_done)
            return;
        m_done = true;
        m_down->onCompleted();
    }

private:
    ObserverPtr<U> m_down;
    F m_f;
    bool m_done = false;
};

template <class T, class U, class F>
ObserverPtr<T> makeObserver(ObserverPtr<U> down, F f)
{
    return std::make_shared<FnObserver<T, U, F>>(std::move(down), std::move(f));
}

// The end of every subscribe(callbacks...): the subscription itself.
//
// Once disposed (or after its terminal event) it never calls back. Deliveries hold a recursive lock,
// so dispose() from another thread waits for a callback already running there, and a callback may
// dispose its own subscription. Terminal events dispose the upstream chain.
template <class T>
class CallbackObserver final : public Observer<T>, public DisposableBase {
public:
    using OnNext = std::function<void(const T&)>;
    using OnError = std::function<void(const Error&)>;
    using OnCompleted = std::function<void()>;

    CallbackObserver(OnNext onNext, OnError onError, OnCompleted onCompleted)
        : m_onNext(std::move(onNext))
    {
        if (onError || onCompleted)
            m_terminal.reset(new Terminal { std::move(onError), std::move(onCompleted) });
    }

    void setUpstream(Disposable upstream)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopped.load(std::memory_order_acquire)) {
                m_upstream = std::move(upstream);
                return;
            }
        }
        upstream.dispose();
    }

    void onNext(const T& value) override
    {
        if (m_stopped.load(std::memory_order_acquire))
            return;
        Released released; // destroyed after the lock is let go
        std::lock_guard lock(m_mutex);
        if (m_stopped.load(std::memory_order_relaxed) || !m_onNext)
            return;
        ++m_depth;
        try {
            m_onNext(value);
        } catch (...) {
            --m_depth;
            throw;
        }
        --m_depth;
        released = takeCallbacksIfStopped();
    }

    void onError(const Error& error) override
    {
        terminate([&] {
            if (m_terminal && m_terminal->onError)
                m_terminal->onError(error);
        });
    }

    void onCompleted() override
    {
        terminate([&] {
            if (m_terminal && m_terminal->onCompleted)
                m_terminal->onCompleted();
        });
    }

    void dispose() override
    {
        m_stopped.store(true, std::memory_order_release);
        Disposable upstream;
        Released released;
        {
            // Waits for a delivery running on another thread; re-entrant on the delivering thread.
            std::lock_guard lock(m_mutex);
            upstream = std::move(m_upstream);
            m_upstream = {};
            released = takeCallbacksIfStopped();
        }
        upstream.dispose();
    }

    bool isDisposed() const override { return m_stopped.load(std::memory_order_acquire); }

private:
    template <class F>
    void terminate(F&& callback)
    {
        Disposable upstream;
        Released released;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped.exchange(true, std::memory_order_acq_rel))
                return;
            ++m_depth;
            try {
                callback();
            } catch (...) {
                --m_depth;
                throw;
            }
            --m_depth;
            upstream = std::move(m_upstream);
            m_upstream = {};
            released = takeCallbacksIfStopped();
        }
        upstream.dispose();
    }

    // The terminal callbacks live apart: most subscriptions give only onNext, and every byte of a
    // subscription counts.
    struct Terminal {
        OnError onError;
        OnCompleted onCompleted;
    };

    struct Released {
        OnNext onNext;
        std::unique_ptr<Terminal> terminal;
    };

    // Hands over the callbacks (and what they captured) once stopped, never while one of them runs.
    // The caller destroys them after letting go of the lock: a captured object's destructor may
    // dispose this very subscription again.
    Released takeCallbacksIfStopped()
    {
        Released released;
        if (m_depth == 0 && m_stopped.load(std::memory_order_relaxed) && (m_onNext || m_terminal)) {
            released.onNext = std::move(m_onNext);
            m_onNext = nullptr;
            released.terminal = std::move(m_terminal);
        }
        return released;
    }

    ReentrantLock m_mutex;
    std::atomic<bool> m_stopped { false };
    int m_depth = 0;
    Disposable m_upstream;
    OnNext m_onNext;
    std::unique_ptr<Terminal> m_terminal;
};

// A disposable that is also a stop flag for an operator: several operators keep one of these for
// their upstream and end it themselves when they finish early (take, first, timeout).
using UpstreamDisposable = SingleAssignmentDisposable;

} // namespace detail

} // namespace rx
