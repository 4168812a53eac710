#pragma once

#include "platform/rx/Observable.h"

namespace rx {

// The handle a Completable::create body finishes through.
class CompletableEmitter {
public:
    explicit CompletableEmitter(std::shared_ptr<detail::CreateSink<Unit>> sink)
        : m_sink(std::move(sink))
    {
    }
    void onCompleted() const { m_sink->onCompleted(); }
    void onError(const Error& error) const { m_sink->onError(error); }
    bool isDisposed() const { return m_sink->isDisposed(); }

private:
    std::shared_ptr<detail::CreateSink<Unit>> m_sink;
};

namespace detail {

// Subscribes `next` to the downstream once the first stream completes.
template <class U>
class AndThenObserver final : public Observer<Unit> {
public:
    AndThenObserver(ObserverPtr<U> down, Observable<U> next, std::shared_ptr<SerialDisposable> serial)
        : m_down(std::move(down))
        , m_next(std::move(next))
        , m_serial(std::move(serial))
    {
    }
    void onNext(const Unit&) override { }
    void onError(const Error& e) override { m_down->onError(e); }
    void onCompleted() override
    {
        auto slot = std::make_shared<SingleAssignmentDisposable>();
        m_serial->set(Disposable(slot));
        slot->set(m_next.subscribe(m_down));
    }

private:
    ObserverPtr<U> m_down;
    Observable<U> m_next;
    std::shared_ptr<SerialDisposable> m_serial;
};

template <class U>
Observable<U> andThen(const Observable<Unit>& first, Observable<U> next)
{
    auto source = first.source();
    return Observable<U>(makeSource<U>([source, next = std::move(next)](const ObserverPtr<U>& o) {
        auto serial = std::make_shared<SerialDisposable>();
        auto slot = std::make_shared<SingleAssignmentDisposable>();
        serial->set(Disposable(slot));
        slot->set(source ? source->subscribe(std::make_shared<AndThenObserver<U>>(o, next, serial)) : Disposable());
        return Disposable(serial);
    }));
}

} // namespace detail

// Completion or an error, no value. Underneath an Observable<Unit> that never emits a value.
class Completable {
public:
    using Element = Unit;

    // Never completes.
    Completable() = default;
    // Values of `observable` are dropped.
    explicit Completable(Observable<Unit> observable)
        : m_observable(std::move(observable))
    {
    }

    // `body(CompletableEmitter)` runs once per subscription and returns a Disposable (or nothing).
    template <class Body>
    static Completable create(Body body)
    {
        return Completable(Observable<Unit>(detail::makeSource<Unit>([body = std::move(body)](const ObserverPtr<Unit>& o) {
            return detail::runCreate<Unit, CompletableEmitter>(body, o);
        })));
    }
    // Runs `action()` per subscription; completes after it, fails with what it throws.
    template <class F>
    static Completable fromAction(F action)
    {
        return create([action = std::move(action)](CompletableEmitter e) {
            action();
            e.onCompleted();
        });
    }
    static Completable complete() { return Completable(Observable<Unit>::empty()); }
    static Completable empty() { return complete(); }
    static Completable error(Error e) { return Completable(Observable<Unit>::error(std::move(e))); }
    static Completable never() { return Completable(); }
    template <class Factory>
    static Completable deferred(Factory factory)
    {
        return Completable(Observable<Unit>::deferred([factory = std::move(factory)] { return factory().asObservable(); }));
    }
    // Completes when all complete; fails with the first error (and ends the others).
    static Completable zip(std::vector<Completable> all);
    static Completable merge(std::vector<Completable> all) { return zip(std::move(all)); }
    // Both complete.
    Completable andAlso(const Completable& other) const { return zip({ *this, other }); }

    // Runs `next` after this completes.
    Completable andThen(const Completable& next) const { return Completable(detail::andThen(m_observable, next.m_observable)); }
    template <class T>
    Observable<T> andThen(const Observable<T>& next) const
    {
        return detail::andThen(m_observable, next);
    }
    template <class T>
    Single<T> andThen(const Single<T>& next) const;
    template <class T>
    Maybe<T> andThen(const Maybe<T>& next) const;

    Completable doOnCompleted(std::function<void()> f) const { return Completable(m_observable.doOnCompleted(std::move(f))); }
    Completable doOnError(std::function<void(const Error&)> f) const { return Completable(m_observable.doOnError(std::move(f))); }
    Completable doOnSubscribe(std::function<void()> f) const { return Completable(m_observable.doOnSubscribe(std::move(f))); }
    Completable doOnDispose(std::function<void()> f) const { return Completable(m_observable.doOnDispose(std::move(f))); }

    // On error, continues with the Completable `handler(error)` returns.
    template <class F>
    Completable catchError(F handler) const
    {
        return Completable(m_observable.catchError([handler = std::move(handler)](const Error& e) { return handler(e).asObservable(); }));
    }
    Completable onErrorComplete() const { return Completable(m_observable.onErrorComplete()); }
    Completable retry(size_t times) const { return Completable(m_observable.retry(times)); }
    Completable timeout(Duration interval, SchedulerPtr scheduler = schedulers::main(), std::string message = "timeout") const
    {
        return Completable(m_observable.timeout(interval, std::move(scheduler), std::move(message)));
    }
    Completable subscribeOn(SchedulerPtr scheduler) const { return Completable(m_observable.subscribeOn(std::move(scheduler))); }
    Completable observeOn(SchedulerPtr scheduler) const { return Completable(m_observable.observeOn(std::move(scheduler))); }

    Observable<Unit> asObservable() const { return m_observable; }
    // An Observable of any element type that completes (or fails) with this.
    template <class T>
    Observable<T> asObservableOf() const
    {
        return detail::andThen(m_observable, Observable<T>::empty());
    }

    Disposable subscribe(std::function<void()> onCompleted = {}, std::function<void(const Error&)> onError = {}) const
    {
        return m_observable.subscribe(nullptr, std::move(onError), std::move(onCompleted));
    }
    Disposable subscribe(const ObserverPtr<Unit>& observer) const { return m_observable.subscribe(observer); }

private:
    Observable<Unit> m_observable;
};

template <class T>
Completable Observable<T>::ignoreElements() const
{
    return Completable(lift<Unit>([](Observer<Unit>&, const T&) { return true; }));
}

template <class T>
Completable Observable<T>::asCompletable() const
{
    return ignoreElements();
}

} // namespace rx
