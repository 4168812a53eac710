/*
 * Maybe wraps an Observable<T> expected to emit at most one value, forwarding each operator to
 * that stream and wrapping the result again. Its own logic lies in two places. subscribe hides the
 * completion that follows a value. switchIfEmpty uses an IfEmpty observer and a shared
 * SerialDisposable to hand an empty finish over to a fallback Single. The definitions at the end
 * give Single, Completable and Observable their Maybe-producing operators; they are defined here
 * because they need Maybe to be complete.
 */
#pragma once

#include "platform/rx/Single.h"

namespace rx {

// The handle a Maybe::create body delivers through: a value, nothing, or an error. Only the first
// call counts.
template <class T>
class MaybeEmitter : public SingleEmitter<T> {
public:
    using SingleEmitter<T>::SingleEmitter;
    // Finishes empty through the same sink the base emitter delivers values and errors to.
    void onCompleted() const { this->m_sink->onCompleted(); }
};

// A value, completion without one, or an error. Underneath an Observable<T> of at most one value.
template <class T>
class Maybe {
public:
    using Element = T;

    // Never finishes.
    Maybe() = default;
    // `observable` must emit at most one value before it completes (see Observable::first).
    explicit Maybe(Observable<T> observable)
        : m_observable(std::move(observable))
    {
    }

    template <class Body>
    static Maybe create(Body body)
    {
        return Maybe(Observable<T>(detail::makeSource<T>([body = std::move(body)](const ObserverPtr<T>& o) {
            // The lambda runs for each subscriber, so every subscription gets its own emitter
            // built around its own observer.
            return detail::runCreate<T, MaybeEmitter<T>>(body, o);
        })));
    }
    // Runs `f()` per subscription; it returns std::optional<T>: a value, or nothing.
    template <class F>
    static Maybe fromCallable(F f)
    {
        return create([f = std::move(f)](MaybeEmitter<T> e) {
            // An engaged optional is delivered as the value. For example, an empty
            // std::optional<int>{} instead finishes the Maybe with completion and no value.
            if (auto value = f())
                e.onSuccess(*value);
            else
                e.onCompleted();
        });
    }
    static Maybe just(T value) { return Maybe(Observable<T>::just(std::move(value))); }
    static Maybe empty() { return Maybe(Observable<T>::empty()); }
    static Maybe error(Error e) { return Maybe(Observable<T>::error(std::move(e))); }
    static Maybe never() { return Maybe(); }
    template <class Factory>
    static Maybe deferred(Factory factory)
    {
        return Maybe(Observable<T>::deferred([factory = std::move(factory)] { return factory().asObservable(); }));
    }

    template <class F>
    auto map(F f) const -> Maybe<std::decay_t<std::invoke_result_t<F&, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        // A one-to-one transform keeps the stream at most one value long.
        return Maybe<U>(m_observable.map(std::move(f)));
    }
    // `f(value)` returns a Maybe or a Single.
    template <class F>
    auto flatMap(F f) const -> Maybe<detail::ElementOf<std::invoke_result_t<F&, const T&>>>
    {
        using U = detail::ElementOf<std::invoke_result_t<F&, const T&>>;
        // The outer stream yields at most one value, and each inner Maybe or Single yields at most
        // one, so the flattened stream still fits a Maybe.
        return Maybe<U>(m_observable.flatMap(std::move(f)));
    }
    template <class F>
    Completable flatMapCompletable(F f) const
    {
        return Completable(m_observable.flatMap(std::move(f)));
    }
    template <class P>
    Maybe filter(P predicate) const
    {
        // A value the predicate rejects leaves the Maybe empty.
        return Maybe(m_observable.filter(std::move(predicate)));
    }

    template <class F>
    Maybe doOnSuccess(F f) const
    {
        // The single value is the success, so running f on each emitted value runs it at most
        // once.
        return Maybe(m_observable.doOnNext(std::move(f)));
    }
    Maybe doOnError(std::function<void(const Error&)> f) const { return Maybe(m_observable.doOnError(std::move(f))); }
    // Runs on completion with or without a value.
    Maybe doOnCompleted(std::function<void()> f) const { return Maybe(m_observable.doOnCompleted(std::move(f))); }
    Maybe doOnSubscribe(std::function<void()> f) const { return Maybe(m_observable.doOnSubscribe(std::move(f))); }
    Maybe doOnDispose(std::function<void()> f) const { return Maybe(m_observable.doOnDispose(std::move(f))); }

    template <class F>
    Maybe catchError(F handler) const
    {
        // The handler's Maybe is turned back into an Observable so the underlying catchError can
        // subscribe it in place of the failed stream.
        return Maybe(m_observable.catchError([handler = std::move(handler)](const Error& e) { return handler(e).asObservable(); }));
    }
    Maybe onErrorComplete() const { return Maybe(m_observable.onErrorComplete()); }
    Maybe onErrorReturn(T value) const { return Maybe(m_observable.onErrorReturn(std::move(value))); }
    Maybe retry(size_t times) const { return Maybe(m_observable.retry(times)); }
    Maybe timeout(Duration interval, SchedulerPtr scheduler = schedulers::main(), std::string message = "timeout") const
    {
        return Maybe(m_observable.timeout(interval, std::move(scheduler), std::move(message)));
    }
    Maybe subscribeOn(SchedulerPtr scheduler) const { return Maybe(m_observable.subscribeOn(std::move(scheduler))); }
    Maybe observeOn(SchedulerPtr scheduler) const { return Maybe(m_observable.observeOn(std::move(scheduler))); }

    // The value, or `fallback` when empty.
    Single<T> defaultIfEmpty(T fallback) const { return switchIfEmpty(Single<T>::just(std::move(fallback))); }
    // The value, or the result of `other` when empty.
    Single<T> switchIfEmpty(const Single<T>& other) const
    {
        // The source is captured now so that each subscription subscribes it directly, with an
        // IfEmpty observer placed in between.
        auto source = m_observable.source();
        auto next = other.asObservable();
        return Single<T>(Observable<T>(detail::makeSource<T>([source, next](const ObserverPtr<T>& o) {
            // There is one serial slot per subscription. It first holds the upstream subscription,
            // and IfEmpty swaps it for the fallback's if the upstream finishes empty. Disposing
            // the returned handle therefore ends whichever of the two is running.
            auto upstream = std::make_shared<SerialDisposable>();
            // With no source, nothing is subscribed and the result never finishes.
            upstream->startNext([&] { return source ? source->subscribe(std::make_shared<IfEmpty>(o, next, upstream)) : Disposable(); });
            return Disposable(upstream);
        })));
    }
    // The value; an error when empty.
    Single<T> asSingle() const { return m_observable.asSingle(); }
    Observable<T> asObservable() const { return m_observable; }
    Completable asCompletable() const { return m_observable.ignoreElements(); }

    [[nodiscard]] Disposable subscribe(std::function<void(const T&)> onSuccess = {}, std::function<void(const Error&)> onError = {},
        std::function<void()> onCompleted = {}) const
    {
        // A value ends the Maybe: onCompleted runs only when it finishes empty.
        auto hadValue = std::make_shared<bool>(false);
        // Each subscribe() call makes its own flag. For example, with just(5), onNext sets the
        // flag and calls onSuccess(5); the completion that follows finds the flag set and skips
        // onCompleted.
        return m_observable.subscribe(
            [onSuccess = std::move(onSuccess), hadValue](const T& v) {
                *hadValue = true;
                if (onSuccess)
                    onSuccess(v);
            },
            std::move(onError),
            [onCompleted = std::move(onCompleted), hadValue] {
                if (!*hadValue && onCompleted)
                    onCompleted();
            });
    }
    [[nodiscard]] Disposable subscribe(const ObserverPtr<T>& observer) const { return m_observable.subscribe(observer); }

private:
    // Forwards the upstream's value and error unchanged and records whether a value arrived. At
    // completion it decides between finishing and subscribing the fallback.
    class IfEmpty final : public Observer<T> {
    public:
        IfEmpty(ObserverPtr<T> down, Observable<T> next, std::shared_ptr<SerialDisposable> serial)
            : m_down(std::move(down))
            , m_next(std::move(next))
            , m_serial(std::move(serial))
        {
        }
        void onNext(const T& v) override
        {
            m_hadValue = true;
            m_down->onNext(v);
        }
        void onError(const Error& e) override { m_down->onError(e); }
        void onCompleted() override
        {
            if (m_hadValue) {
                m_down->onCompleted();
                return;
            }
            // The fallback is subscribed straight to the downstream observer, so its value, error
            // and completion reach the subscriber as they are. startNext first disposes the
            // finished upstream's slot.
            m_serial->startNext([&] { return m_next.subscribe(m_down); });
        }

    private:
        ObserverPtr<T> m_down;
        Observable<T> m_next;
        std::shared_ptr<SerialDisposable> m_serial;
        // Set only by onNext and read only by onCompleted of the same upstream subscription.
        bool m_hadValue = false;
    };

    Observable<T> m_observable;
};

template <class T>
template <class F>
auto Single<T>::flatMapMaybe(F f) const -> Maybe<detail::ElementOf<std::invoke_result_t<F&, const T&>>>
{
    using U = detail::ElementOf<std::invoke_result_t<F&, const T&>>;
    // A Single gives one value and f's result gives at most one, so the flattened stream fits a
    // Maybe.
    return Maybe<U>(m_observable.flatMap(std::move(f)));
}

template <class T>
template <class P>
Maybe<T> Single<T>::filter(P predicate) const
{
    // A Single whose value fails the predicate finishes empty, which only a Maybe can express.
    return Maybe<T>(m_observable.filter(std::move(predicate)));
}

template <class T>
Maybe<T> Single<T>::asMaybe() const
{
    // No conversion is needed, since a Single's stream already emits at most one value.
    return Maybe<T>(m_observable);
}

template <class T>
Maybe<T> Completable::andThen(const Maybe<T>& next) const
{
    // next is subscribed only after this Completable completes; an error from this Completable
    // reaches the subscriber and next is never subscribed.
    return Maybe<T>(detail::andThen(m_observable, next.asObservable()));
}

template <class T>
Maybe<T> Observable<T>::first() const
{
    // take(1) caps the stream at one value, meeting Maybe's precondition. An empty source yields
    // an empty Maybe.
    return Maybe<T>(take(1));
}

template <class T>
template <class P>
Maybe<T> Observable<T>::firstWhere(P predicate) const
{
    // Filtering before take(1) picks the first matching value rather than the first value.
    return Maybe<T>(filter(std::move(predicate)).take(1));
}

} // namespace rx
