/*
 * Defines Single, a thin wrapper around an Observable<T> that is expected to emit one value and
 * complete; every operator delegates to that Observable and rewraps the result. SingleEmitter is
 * the callback side of Single::create and writes into the CreateSink that detail::runCreate builds
 * for each subscription. detail::SingleOfObserver and singleOf turn an arbitrary Observable into a
 * Single for firstOrError and asSingle, checking the element count as events arrive.
 * Completable::andThen, which returns a Single, is also defined here.
 */
#pragma once

#include "platform/rx/Completable.h"

namespace rx {

// The handle a Single::create body delivers its one result through. Only the first call counts.
template <class T>
class SingleEmitter {
public:
    explicit SingleEmitter(std::shared_ptr<detail::CreateSink<T>> sink)
        : m_sink(std::move(sink))
    {
    }
    void onSuccess(const T& value) const
    {
        // A success after disposal is dropped. Otherwise the value and the completion are sent
        // back to back, which is what makes the underlying Observable emit one value and then
        // complete.
        if (m_sink->isDisposed())
            return;
        m_sink->onNext(value);
        m_sink->onCompleted();
    }
    void onError(const Error& error) const { m_sink->onError(error); }
    bool isDisposed() const { return m_sink->isDisposed(); }

protected:
    std::shared_ptr<detail::CreateSink<T>> m_sink;
};

// Exactly one event: a value, or an error. Underneath an Observable<T> that emits one value and
// completes. Cold: every subscription runs the source again.
template <class T>
class Single {
public:
    using Element = T;

    // Never succeeds.
    Single() = default;
    // `observable` must emit exactly one value and complete, or fail (see Observable::asSingle).
    explicit Single(Observable<T> observable)
        : m_observable(std::move(observable))
    {
    }

    // `body(SingleEmitter<T>)` runs once per subscription and returns a Disposable (or nothing).
    // Disposing the subscription does not interrupt a body that has started; its result is dropped.
    template <class Body>
    static Single create(Body body)
    {
        // Each subscription calls the source lambda, which hands the body and the new observer to
        // detail::runCreate with SingleEmitter as the emitter type; body is moved into the lambda
        // once.
        return Single(Observable<T>(detail::makeSource<T>([body = std::move(body)](const ObserverPtr<T>& o) {
            return detail::runCreate<T, SingleEmitter<T>>(body, o);
        })));
    }
    // Runs `f()` per subscription: its result is the value, what it throws the error.
    template <class F>
    static Single fromCallable(F f)
    {
        // f() runs inside the create body, so it is evaluated anew on each subscription and its
        // result goes to onSuccess.
        return create([f = std::move(f)](SingleEmitter<T> e) { e.onSuccess(f()); });
    }
    static Single just(T value) { return Single(Observable<T>::just(std::move(value))); }
    static Single error(Error e) { return Single(Observable<T>::error(std::move(e))); }
    static Single never() { return Single(); }
    template <class Factory>
    static Single deferred(Factory factory)
    {
        return Single(Observable<T>::deferred([factory = std::move(factory)] { return factory().asObservable(); }));
    }

    template <class F>
    auto map(F f) const -> Single<std::decay_t<std::invoke_result_t<F&, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        return Single<U>(m_observable.map(std::move(f)));
    }
    // `f(value)` returns a Single.
    template <class F>
    auto flatMap(F f) const -> Single<detail::ElementOf<std::invoke_result_t<F&, const T&>>>
    {
        using U = detail::ElementOf<std::invoke_result_t<F&, const T&>>;
        // Goes through Observable::flatMap: the single outer value starts one inner stream, and
        // the merge completes once both the outer and that inner have completed.
        return Single<U>(m_observable.flatMap(std::move(f)));
    }
    template <class F>
    Completable flatMapCompletable(F f) const
    {
        return Completable(m_observable.flatMap(std::move(f)));
    }
    template <class F>
    auto flatMapObservable(F f) const -> Observable<detail::ElementOf<std::invoke_result_t<F&, const T&>>>
    {
        return m_observable.flatMap(std::move(f));
    }
    template <class F>
    auto flatMapMaybe(F f) const -> Maybe<detail::ElementOf<std::invoke_result_t<F&, const T&>>>;
    template <class P>
    Maybe<T> filter(P predicate) const;

    template <class F>
    Single doOnSuccess(F f) const
    {
        return Single(m_observable.doOnNext(std::move(f)));
    }
    Single doOnError(std::function<void(const Error&)> f) const { return Single(m_observable.doOnError(std::move(f))); }
    Single doOnSubscribe(std::function<void()> f) const { return Single(m_observable.doOnSubscribe(std::move(f))); }
    Single doOnDispose(std::function<void()> f) const { return Single(m_observable.doOnDispose(std::move(f))); }

    // On error, continues with the Single `handler(error)` returns.
    template <class F>
    Single catchError(F handler) const
    {
        // The handler returns a Single, which is converted to an Observable so that
        // Observable::catchError can subscribe the downstream to it directly.
        return Single(m_observable.catchError([handler = std::move(handler)](const Error& e) { return handler(e).asObservable(); }));
    }
    Single onErrorReturn(T value) const { return Single(m_observable.onErrorReturn(std::move(value))); }
    template <class F>
    Single onErrorReturnWith(F f) const
    {
        // Builds on catchError: f(e) becomes a Single::just, so a throwing f surfaces as the error
        // of the result through catchError's own handler guard.
        return catchError([f = std::move(f)](const Error& e) { return Single::just(f(e)); });
    }
    // `times` counts resubscriptions after the first run: retry(2) runs the source up to three
    // times, and the third error reaches the subscriber.
    Single retry(size_t times) const { return Single(m_observable.retry(times)); }
    Single timeout(Duration interval, SchedulerPtr scheduler = schedulers::main(), std::string message = "timeout") const
    {
        // The timer starts at subscription and restarts on the value; if it fires first, the
        // subscriber gets Error(message).
        return Single(m_observable.timeout(interval, std::move(scheduler), std::move(message)));
    }
    Single subscribeOn(SchedulerPtr scheduler) const { return Single(m_observable.subscribeOn(std::move(scheduler))); }
    Single observeOn(SchedulerPtr scheduler) const { return Single(m_observable.observeOn(std::move(scheduler))); }
    // One run of the source shared by the subscribers that overlap it; a later one runs it again.
    Single share() const { return Single(m_observable.share(1)); }

    Observable<T> asObservable() const { return m_observable; }
    Completable asCompletable() const { return m_observable.ignoreElements(); }
    Maybe<T> asMaybe() const;

    [[nodiscard]] Disposable subscribe(std::function<void(const T&)> onSuccess = {}, std::function<void(const Error&)> onError = {}) const
    {
        return m_observable.subscribe(std::move(onSuccess), std::move(onError));
    }
    [[nodiscard]] Disposable subscribe(const ObserverPtr<T>& observer) const { return m_observable.subscribe(observer); }

private:
    Observable<T> m_observable;
};

template <class T>
Single<T> Completable::andThen(const Single<T>& next) const
{
    return Single<T>(detail::andThen(m_observable, next.asObservable()));
}

namespace detail {

// Exactly one value (asSingle) or the first value (firstOrError).
template <class T>
class SingleOfObserver final : public Observer<T> {
public:
    // `firstOnly` selects firstOrError (take the first value, then stop the source) over asSingle
    // (require exactly one value); `upstream` is the subscription this observer cancels when it
    // decides early.
    SingleOfObserver(ObserverPtr<T> down, bool firstOnly, std::shared_ptr<UpstreamDisposable> upstream)
        : m_down(std::move(down))
        , m_firstOnly(firstOnly)
        , m_upstream(std::move(upstream))
    {
    }
    void onNext(const T& v) override
    {
        // m_done makes the verdict final: once a terminal event has gone down, every later event
        // from the source is ignored.
        if (m_done)
            return;
        if (m_firstOnly) {
            m_done = true;
            m_down->onNext(v);
            m_down->onCompleted();
            m_upstream->dispose();
            return;
        }
        // A second value ends the stream at once. For a source emitting 1 then 2, m_value holds 1
        // when 2 arrives, so the subscriber gets the error and never sees 1.
        if (m_value) {
            m_done = true;
            m_down->onError(Error("sequence contains more than one element"));
            m_upstream->dispose();
            return;
        }
        // The value is held back until completion, since a later value could still turn the result
        // into an error.
        m_value = v;
    }
    void onError(const Error& e) override
    {
        if (m_done)
            return;
        m_done = true;
        m_down->onError(e);
    }
    void onCompleted() override
    {
        if (m_done)
            return;
        m_done = true;
        // Completion without a value is an error in both modes; firstOrError reaches this point
        // only when the source completes empty.
        if (!m_value) {
            m_down->onError(Error("sequence contains no elements"));
            return;
        }
        m_down->onNext(*m_value);
        m_down->onCompleted();
    }

private:
    ObserverPtr<T> m_down;
    bool m_firstOnly;
    std::shared_ptr<UpstreamDisposable> m_upstream;
    std::optional<T> m_value;
    bool m_done = false;
};

template <class T>
Single<T> singleOf(const SourcePtr<T>& source, bool firstOnly)
{
    return Single<T>(Observable<T>(makeSource<T>([source, firstOnly](const ObserverPtr<T>& o) {
        auto upstream = std::make_shared<UpstreamDisposable>();
        return subscribeWithUpstream<T>(source, upstream, [&] { return std::make_shared<SingleOfObserver<T>>(o, firstOnly, upstream); });
    })));
}

} // namespace detail

template <class T>
Single<T> Observable<T>::firstOrError() const
{
    return detail::singleOf(m_source, true);
}

template <class T>
Single<T> Observable<T>::asSingle() const
{
    return detail::singleOf(m_source, false);
}

} // namespace rx
