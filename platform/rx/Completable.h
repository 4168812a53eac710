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
        m_serial->startNext([&] { return m_next.subscribe(m_down); });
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
        serial->startNext([&] { return source ? source->subscribe(std::make_shared<AndThenObserver<U>>(o, next, serial)) : Disposable(); });
        return Disposable(serial);
    }));
}

} // namespace detail

// Completion or an error, no value. Underneath an Observable<Unit> that never emits a value.
// Its operators are compiled once, in Completable.cpp, not in every file that includes this.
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
    static Completable complete();
    static Completable empty() { return complete(); }
    static Completable error(Error e);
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
    Completable andAlso(const Completable& other) const;

    // Runs `next` after this completes.
    Completable andThen(const Completable& next) const;
    template <class T>
    Observable<T> andThen(const Observable<T>& next) const
    {
        return detail::andThen(m_observable, next);
    }
    template <class T>
    Single<T> andThen(const Single<T>& next) const;
    template <class T>
    Maybe<T> andThen(const Maybe<T>& next) const;

    Completable doOnCompleted(std::function<void()> f) const;
    Completable doOnError(std::function<void(const Error&)> f) const;
    Completable doOnSubscribe(std::function<void()> f) const;
    Completable doOnDispose(std::function<void()> f) const;

    // On error, continues with the Completable `handler(error)` returns.
    Completable catchError(std::function<Completable(const Error&)> handler) const;
    Completable onErrorComplete() const;
    Completable retry(size_t times) const;
    Completable timeout(Duration interval, SchedulerPtr scheduler = schedulers::main(), std::string message = "timeout") const;
    Completable subscribeOn(SchedulerPtr scheduler) const;
    Completable observeOn(SchedulerPtr scheduler) const;

    Observable<Unit> asObservable() const { return m_observable; }
    // An Observable of any element type that completes (or fails) with this.
    template <class T>
    Observable<T> asObservableOf() const
    {
        return detail::andThen(m_observable, Observable<T>::empty());
    }

    [[nodiscard]] Disposable subscribe(std::function<void()> onCompleted = {}, std::function<void(const Error&)> onError = {}) const;
    [[nodiscard]] Disposable subscribe(const ObserverPtr<Unit>& observer) const { return m_observable.subscribe(observer); }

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
