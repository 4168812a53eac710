#pragma once

#include "platform/rx/Forward.h"
#include "platform/rx/Observer.h"
#include "platform/rx/Scheduler.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace rx {

namespace detail {

// Shared by the emitters of create(): forwards to the subscriber until a terminal event or disposal.
template <class T>
class CreateSink final : public DisposableBase {
public:
    explicit CreateSink(ObserverPtr<T> down)
        : m_down(std::move(down))
    {
    }
    void onNext(const T& value)
    {
        if (!m_stopped.load(std::memory_order_acquire))
            m_down->onNext(value);
    }
    void onError(const Error& error)
    {
        if (m_stopped.exchange(true, std::memory_order_acq_rel))
            return;
        m_down->onError(error);
        m_body.dispose();
    }
    void onCompleted()
    {
        if (m_stopped.exchange(true, std::memory_order_acq_rel))
            return;
        m_down->onCompleted();
        m_body.dispose();
    }
    void setBody(Disposable d) { m_body.set(std::move(d)); }
    void dispose() override
    {
        m_stopped.store(true, std::memory_order_release);
        m_body.dispose();
    }
    bool isDisposed() const override { return m_stopped.load(std::memory_order_acquire); }

private:
    ObserverPtr<T> m_down;
    std::atomic<bool> m_stopped { false };
    SingleAssignmentDisposable m_body;
};

// Runs `body(emitter)` for one subscription; the body returns a Disposable or nothing. A throw
// becomes the error event.
template <class T, class Emitter, class Body>
Disposable runCreate(const Body& body, const ObserverPtr<T>& observer)
{
    auto sink = std::make_shared<CreateSink<T>>(observer);
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<const Body&, Emitter>>)
            body(Emitter(sink));
        else
            sink->setBody(body(Emitter(sink)));
    } catch (...) {
        sink->onError(currentError());
    }
    return Disposable(sink);
}

template <class T, class F>
Disposable subscribeWithUpstream(const SourcePtr<T>& source, std::shared_ptr<UpstreamDisposable> upstream, F makeObserver)
{
    upstream->set(source ? source->subscribe(makeObserver()) : Disposable());
    return Disposable(std::move(upstream));
}

} // namespace detail

// The handle a create() body emits through. Copyable; may be kept and used later, from any thread,
// but one emission at a time.
template <class T>
class ObservableEmitter {
public:
    explicit ObservableEmitter(std::shared_ptr<detail::CreateSink<T>> sink)
        : m_sink(std::move(sink))
    {
    }
    void onNext(const T& value) const { m_sink->onNext(value); }
    void onError(const Error& error) const { m_sink->onError(error); }
    void onCompleted() const { m_sink->onCompleted(); }
    bool isDisposed() const { return m_sink->isDisposed(); }

private:
    std::shared_ptr<detail::CreateSink<T>> m_sink;
};

template <class T>
class Observable;

namespace detail {
template <class X>
struct IsObservable : std::false_type { };
template <class X>
struct IsObservable<Observable<X>> : std::true_type { };
// The element type of whatever a flatMap function returns (Observable, Single or Maybe).
template <class R>
using ElementOf = typename std::decay_t<R>::Element;
} // namespace detail

// A stream of any number of values, then completion or an error. Cold unless made otherwise (subjects,
// share): each subscription runs the source anew. The type carries no operator chain: every operator
// returns a plain Observable<U>.
template <class T>
class Observable {
public:
    using Element = T;

    // An observable that never emits.
    Observable() = default;
    explicit Observable(detail::SourcePtr<T> source)
        : m_source(std::move(source))
    {
    }

    // ---- creation ----------------------------------------------------------------------------

    // `body(ObservableEmitter<T>)` runs once per subscription and returns a Disposable (or nothing)
    // that ends its work.
    template <class Body>
    static Observable create(Body body)
    {
        return Observable(detail::makeSource<T>([body = std::move(body)](const ObserverPtr<T>& o) {
            return detail::runCreate<T, ObservableEmitter<T>>(body, o);
        }));
    }
    // Runs `f()` per subscription and emits its result; what it throws is the error.
    template <class F>
    static Observable fromCallable(F f)
    {
        return create([f = std::move(f)](ObservableEmitter<T> e) {
            e.onNext(f());
            e.onCompleted();
        });
    }
    static Observable just(T value)
    {
        return Observable(detail::makeSource<T>([value = std::move(value)](const ObserverPtr<T>& o) {
            o->onNext(value);
            o->onCompleted();
            return Disposable();
        }));
    }
    static Observable from(std::vector<T> values)
    {
        return Observable(detail::makeSource<T>([values = std::move(values)](const ObserverPtr<T>& o) {
            for (const auto& v : values)
                o->onNext(v);
            o->onCompleted();
            return Disposable();
        }));
    }
    static Observable error(Error e)
    {
        return Observable(detail::makeSource<T>([e = std::move(e)](const ObserverPtr<T>& o) {
            o->onError(e);
            return Disposable();
        }));
    }
    static Observable empty()
    {
        return Observable(detail::makeSource<T>([](const ObserverPtr<T>& o) {
            o->onCompleted();
            return Disposable();
        }));
    }
    static Observable never() { return Observable(); }
    // `factory()` makes the observable to subscribe to, anew for each subscription.
    template <class Factory>
    static Observable deferred(Factory factory)
    {
        return Observable(detail::makeSource<T>([factory = std::move(factory)](const ObserverPtr<T>& o) {
            Observable inner;
            try {
                inner = factory();
            } catch (...) {
                o->onError(detail::currentError());
                return Disposable();
            }
            return inner.subscribe(o);
        }));
    }

    // ---- subscribing ------------------------------------------------------------------------

    [[nodiscard]] Disposable subscribe(const ObserverPtr<T>& observer) const
    {
        return m_source ? m_source->subscribe(observer) : Disposable();
    }

    [[nodiscard]] Disposable subscribe(std::function<void(const T&)> onNext = {}, std::function<void(const Error&)> onError = {},
        std::function<void()> onCompleted = {}) const
    {
        auto sink = std::make_shared<detail::CallbackObserver<T>>(std::move(onNext), std::move(onError), std::move(onCompleted));
        sink->setUpstream(subscribe(ObserverPtr<T>(sink)));
        return Disposable(std::move(sink));
    }

    // ---- transforming -------------------------------------------------------------------------

    template <class F>
    auto map(F f) const -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        return lift<U>([f = std::move(f)](Observer<U>& down, const T& v) mutable {
            std::optional<U> mapped;
            try {
                mapped.emplace(f(v));
            } catch (...) {
                down.onError(detail::currentError());
                return false;
            }
            down.onNext(*mapped);
            return true;
        });
    }

    template <class P>
    Observable filter(P predicate) const
    {
        return lift<T>([p = std::move(predicate)](Observer<T>& down, const T& v) mutable {
            bool pass;
            try {
                pass = p(v);
            } catch (...) {
                down.onError(detail::currentError());
                return false;
            }
            if (pass)
                down.onNext(v);
            return true;
        });
    }

    // `f(value)` returns an Observable, Single or Maybe; every inner stream runs, values merged.
    template <class F>
    auto flatMap(F f) const -> Observable<detail::ElementOf<std::invoke_result_t<F&, const T&>>>;
    // Like flatMap, but a new value disposes the previous inner stream: only the latest one emits.
    template <class F>
    auto flatMapLatest(F f) const -> Observable<detail::ElementOf<std::invoke_result_t<F&, const T&>>>;
    // Like flatMap, one inner stream at a time, in order.
    template <class F>
    auto concatMap(F f) const -> Observable<detail::ElementOf<std::invoke_result_t<F&, const T&>>>;

    template <class R, class F>
    Observable<R> scan(R seed, F accumulate) const
    {
        return lift<R>([acc = std::move(seed), f = std::move(accumulate)](Observer<R>& down, const T& v) mutable {
            try {
                acc = f(acc, v);
            } catch (...) {
                down.onError(detail::currentError());
                return false;
            }
            down.onNext(acc);
            return true;
        });
    }

    // ---- side effects ---------------------------------------------------------------------------

    template <class F>
    Observable doOnNext(F f) const
    {
        return lift<T>([f = std::move(f)](Observer<T>& down, const T& v) mutable {
            try {
                f(v);
            } catch (...) {
                down.onError(detail::currentError());
                return false;
            }
            down.onNext(v);
            return true;
        });
    }
    Observable doOnError(std::function<void(const Error&)> f) const;
    Observable doOnCompleted(std::function<void()> f) const;
    // Runs when the subscription starts, before the source does.
    Observable doOnSubscribe(std::function<void()> f) const;
    // Runs when the subscription ends: disposed, or finished by its terminal event.
    Observable doOnDispose(std::function<void()> f) const;

    // ---- selecting ------------------------------------------------------------------------------

    Observable take(size_t count) const;
    Observable skip(size_t count) const
    {
        return lift<T>([left = count](Observer<T>& down, const T& v) mutable {
            if (left > 0)
                --left;
            else
                down.onNext(v);
            return true;
        });
    }
    // Passes values while `predicate` holds, then completes.
    template <class P>
    Observable takeWhile(P predicate) const;
    // Drops a value equal (==, or `same(a, b)`) to the one before it.
    Observable distinctUntilChanged() const
    {
        return distinctUntilChanged([](const T& a, const T& b) { return a == b; });
    }
    template <class Same>
    Observable distinctUntilChanged(Same same) const
    {
        return lift<T>([last = std::optional<T>(), same = std::move(same)](Observer<T>& down, const T& v) mutable {
            if (last && same(*last, v))
                return true;
            last = v;
            down.onNext(v);
            return true;
        });
    }
    Observable startWith(T value) const
    {
        auto source = m_source;
        return Observable(detail::makeSource<T>([source, value = std::move(value)](const ObserverPtr<T>& o) {
            o->onNext(value);
            return source ? source->subscribe(o) : Disposable();
        }));
    }
    // Values of this stream until `other` emits a value; then completes.
    template <class U>
    Observable takeUntil(const Observable<U>& other) const;

    // The first value (matching `predicate`), then completion; empty when the stream ends first.
    Maybe<T> first() const;
    template <class P>
    Maybe<T> firstWhere(P predicate) const;
    // The first value as a Single; an error when the stream completes empty.
    Single<T> firstOrError() const;
    // Exactly one value: an error when the stream completes empty or emits a second value.
    Single<T> asSingle() const;
    // Completion or error; values are dropped.
    Completable ignoreElements() const;
    Completable asCompletable() const;

    // ---- time -------------------------------------------------------------------------------------

    // Emits a value once `interval` has passed without another one; a pending value is sent before
    // completion.
    Observable debounce(Duration interval, SchedulerPtr scheduler = schedulers::main()) const;
    // The first value at once, then at most one per `interval`: the latest value of a window is sent at
    // its end. A pending value is sent before completion.
    Observable throttle(Duration interval, SchedulerPtr scheduler = schedulers::main()) const;
    // Fails with `message` when no event arrives within `interval` of the subscription or the last value.
    Observable timeout(Duration interval, SchedulerPtr scheduler = schedulers::main(), std::string message = "timeout") const;

    // ---- errors ---------------------------------------------------------------------------------

    // On error, continues with the stream `handler(error)` returns.
    template <class F>
    Observable catchError(F handler) const;
    Observable onErrorReturn(T value) const
    {
        return catchError([value = std::move(value)](const Error&) { return Observable::just(value); });
    }
    // On error, completes instead.
    Observable onErrorComplete() const
    {
        return catchError([](const Error&) { return Observable::empty(); });
    }
    // Subscribes again after an error, at most `times` more times.
    Observable retry(size_t times) const;

    // ---- threads --------------------------------------------------------------------------------

    // Starts the subscription (and so the source's work) on `scheduler`.
    Observable subscribeOn(SchedulerPtr scheduler) const;
    // Delivers every event on `scheduler`, in order, one at a time.
    Observable observeOn(SchedulerPtr scheduler) const;

    // ---- sharing ----------------------------------------------------------------------------------

    // One subscription to this stream shared by all current subscribers; it starts with the first and
    // ends with the last. With `replay` > 0 a new subscriber first gets up to that many latest values.
    Observable share(size_t replay = 0) const;
    Observable shareReplay(size_t replay = 1) const { return share(replay); }

    Observable asObservable() const { return *this; }

    // ---- building blocks ----------------------------------------------------------------------------

    const detail::SourcePtr<T>& source() const { return m_source; }

    // An operator from a per-value function `f(down, value) -> bool` (false once it sent a terminal
    // event itself); state captured in `f` is per subscription because the function is copied for each.
    template <class U, class F>
    Observable<U> lift(F f) const
    {
        auto source = m_source;
        return Observable<U>(detail::makeSource<U>([source, f = std::move(f)](const ObserverPtr<U>& o) {
            return source ? source->subscribe(detail::makeObserver<T, U>(o, f)) : Disposable();
        }));
    }

private:
    detail::SourcePtr<T> m_source;
};

// ---- free creation functions ------------------------------------------------------------------------

// One value (0) after `delay`, then completion.
Observable<int64_t> timer(Duration delay, SchedulerPtr scheduler = schedulers::main());
// 0, 1, 2, ... every `period`, the first after one period.
Observable<int64_t> interval(Duration period, SchedulerPtr scheduler = schedulers::main());

template <class T>
Observable<T> just(T value)
{
    return Observable<T>::just(std::move(value));
}

} // namespace rx

#include "platform/rx/detail/ObservableOperators.h"
