/*
 * Defines the Observable operators declared in Observable.h. Most operators return an Observable
 * whose source builds, per subscription, a state object that observes the upstream, owns the
 * downstream and holds the Disposables to tear down. SharedSink underlies the operators that feed
 * one downstream from several subscriptions (flatMap, flatMapLatest, concatMap, takeUntil); it
 * serialises calls under one recursive mutex and a done flag. TimedState underlies debounce,
 * throttle and timeout, and guards their timers with generation numbers. ObserveOnState queues
 * events and drains them on a scheduler, and ShareState multicasts one upstream connection through
 * SubjectCore.
 */
#pragma once

// Out-of-class definitions of Observable's operators, included at the end of Observable.h.

#include "platform/rx/Observable.h"
#include "platform/rx/detail/SubjectCore.h"


namespace rx {

namespace detail {

// Lets user functions return any stream type with asObservable, such as Observable or Single, and
// get back an Observable.
template <class X>
Observable<ElementOf<X>> toObservable(const X& stream)
{
    return stream.asObservable();
}

// ---- several subscriptions into one downstream ------------------------------------------------

// The part shared by operators that feed one downstream from several subscriptions (flatMap,
// flatMapLatest, concatMap, merge, takeUntil, combineLatest, zip): the downstream, the lock that
// serialises calls to it, the subscriptions, and whether the downstream has had its terminal event.
template <class Out>
class SharedSink {
public:
    explicit SharedSink(ObserverPtr<Out> down)
        : down(std::move(down))
    {
    }

    // Holding the lock means two inner streams on different threads never call down->onNext at the
    // same time; after the terminal event, values are dropped.
    void emit(const Out& v)
    {
        std::lock_guard lock(mutex);
        if (!done)
            down->onNext(v);
    }
    // The first error ends the downstream and every subscription.
    void error(const Error& e)
    {
        {
            std::lock_guard lock(mutex);
            if (done)
                return;
            done = true;
            down->onError(e);
        }
        // The subscriptions are disposed after the lock is released, so teardown of other
        // subscriptions does not run while this mutex is held.
        all->dispose();
    }
    // Completes the downstream, and ends every subscription, when `shouldComplete()` (run under the
    // lock) says so.
    template <class F>
    void completeIf(F shouldComplete)
    {
        {
            std::lock_guard lock(mutex);
            if (done || !shouldComplete() || done)
                return;
            completeLocked();
        }
        all->dispose();
    }
    void complete()
    {
        // Unconditional completion, used by takeUntil when its source completes or the trigger
        // fires.
        completeIf([] { return true; });
    }
    // Called with the lock held.
    void completeLocked()
    {
        done = true;
        down->onCompleted();
    }

    // Recursive, so a thread that already holds it can lock it again instead of deadlocking, as
    // when a call made under it leads back into the same state.
    std::recursive_mutex mutex;
    ObserverPtr<Out> down;
    // Every subscription the operator makes is added here, and the operator's Disposable is this
    // composite.
    std::shared_ptr<CompositeDisposable> all = std::make_shared<CompositeDisposable>();
    bool done = false;
};

// Subscribes an operator's `outer` observer to `source` as one of the state's subscriptions; the
// operator's subscription is all of them.
template <class State, class T>
Disposable subscribeOuter(const std::shared_ptr<State>& state, const SourcePtr<T>& source, const ObserverPtr<T>& outer)
{
    // The slot joins the composite before subscribe runs, so an error raised synchronously during
    // subscription, which disposes `all`, already covers this subscription.
    auto slot = std::make_shared<SingleAssignmentDisposable>();
    state->all->add(Disposable(slot));
    // A null source subscribes nothing and leaves the slot with an empty Disposable.
    slot->set(source ? source->subscribe(outer) : Disposable());
    return Disposable(state->all);
}

// The outer observer of flatMap and flatMapLatest: turns each value into an inner stream and hands
// it to the state, which merges it with the others or switches to it.
template <class T, class U, class F, class State>
class InnerStarter final : public Observer<T> {
public:
    InnerStarter(std::shared_ptr<State> state, F f)
        : m_state(std::move(state))
        , m_f(std::move(f))
    {
    }
    // If f throws, the state's error path ends the downstream and every subscription, and the
    // value starts no inner stream.
    void onNext(const T& v) override
    {
        Observable<U> inner;
        try {
            inner = toObservable(m_f(v));
        } catch (...) {
            m_state->error(currentError());
            return;
        }
        // The state is passed as `self` so that inner observers can share ownership of it.
        m_state->startInner(inner, m_state);
    }
    void onError(const Error& e) override { m_state->error(e); }
    void onCompleted() override { m_state->outerCompleted(); }

private:
    std::shared_ptr<State> m_state;
    F m_f;
};

template <class T, class U, class State, class F>
Observable<U> mapToInner(const SourcePtr<T>& source, F f)
{
    // Creates a fresh State per subscription; f is copied into each subscription's InnerStarter.
    return Observable<U>(makeSource<U>([source, f = std::move(f)](const ObserverPtr<U>& o) {
        auto state = std::make_shared<State>(o);
        return subscribeOuter(state, source, ObserverPtr<T>(std::make_shared<InnerStarter<T, U, F, State>>(state, f)));
    }));
}

// ---- flatMap / merge ---------------------------------------------------------------------------------

// `active` counts the streams not yet completed: the outer one (flatMap) or the sources (merge).
template <class U>
class MergeState : public SharedSink<U> {
public:
    explicit MergeState(ObserverPtr<U> down, size_t active = 1)
        : SharedSink<U>(std::move(down))
        , active(active)
    {
    }

    // Example for flatMap: active starts at 1 for the outer, and two values raise it to 3. The
    // outer completing gives 2, and only the second inner completion reaches 0 and completes the
    // downstream.
    void completeOne()
    {
        std::lock_guard lock(this->mutex);
        if (this->done || --active > 0)
            return;
        this->completeLocked();
    }
    void outerCompleted() { completeOne(); }
    void startInner(const Observable<U>& inner, const std::shared_ptr<MergeState>& self)
    {
        {
            std::lock_guard lock(this->mutex);
            if (this->done)
                return;
            // Counted under the lock before subscribing, so an inner that completes synchronously
            // inside subscribe cannot bring the count to zero while the outer is still running.
            ++active;
        }
        subscribeInner(inner, self);
    }
    void subscribeInner(const Observable<U>& inner, const std::shared_ptr<MergeState>& self);

    size_t active;
};

template <class U>
class MergeInner final : public Observer<U> {
public:
    MergeInner(std::shared_ptr<MergeState<U>> state, std::shared_ptr<SingleAssignmentDisposable> self)
        : m_state(std::move(state))
        , m_self(std::move(self))
    {
    }
    void onNext(const U& v) override { m_state->emit(v); }
    void onError(const Error& e) override { m_state->error(e); }
    void onCompleted() override
    {
        // Releases this inner's subscription before counting down, so a finished inner holds
        // nothing while the others run.
        m_self->dispose();
        m_state->completeOne();
    }

private:
    std::shared_ptr<MergeState<U>> m_state;
    std::shared_ptr<SingleAssignmentDisposable> m_self;
};

template <class U>
void MergeState<U>::subscribeInner(const Observable<U>& inner, const std::shared_ptr<MergeState>& self)
{
    auto slot = std::make_shared<SingleAssignmentDisposable>();
    this->all->add(Disposable(slot));
    slot->set(inner.subscribe(std::make_shared<MergeInner<U>>(self, slot)));
}

// ---- flatMapLatest -------------------------------------------------------------------------------

template <class U>
class SwitchState : public SharedSink<U> {
public:
    explicit SwitchState(ObserverPtr<U> down)
        : SharedSink<U>(std::move(down))
    {
        // The current inner subscription is part of `all`, so an error, or disposing the
        // operator's subscription, also cancels it.
        this->all->add(Disposable(inner));
    }

    void startInner(const Observable<U>& next, const std::shared_ptr<SwitchState>& self);
    void outerCompleted()
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        // While an inner is still running, completion waits for it; SwitchInner::onCompleted
        // completes the downstream once outerDone is set.
        outerDone = true;
        if (!innerActive)
            this->completeLocked();
    }

    std::shared_ptr<SerialDisposable> inner = std::make_shared<SerialDisposable>();
    // Raised for each new inner stream; an inner observer whose generation no longer matches
    // belongs to a replaced stream.
    uint64_t generation = 0;
    bool outerDone = false;
    bool innerActive = false;
};

template <class U>
class SwitchInner final : public Observer<U> {
public:
    SwitchInner(std::shared_ptr<SwitchState<U>> state, uint64_t generation)
        : m_state(std::move(state))
        , m_generation(generation)
    {
    }
    void onNext(const U& v) override
    {
        std::lock_guard lock(m_state->mutex);
        // Example: inner 1 runs with generation 1. A new outer value sets generation 2, so a late
        // value from inner 1 compares 1 with 2 and is dropped.
        if (!m_state->done && m_state->generation == m_generation)
            m_state->down->onNext(v);
    }
    void onError(const Error& e) override
    {
        {
            std::lock_guard lock(m_state->mutex);
            // A replaced inner's error is ignored; only the current inner can fail the stream.
            if (m_state->generation != m_generation)
                return;
        }
        m_state->error(e);
    }
    void onCompleted() override
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->done || m_state->generation != m_generation)
            return;
        m_state->innerActive = false;
        if (m_state->outerDone)
            m_state->completeLocked();
    }

private:
    std::shared_ptr<SwitchState<U>> m_state;
    uint64_t m_generation;
};

template <class U>
void SwitchState<U>::startInner(const Observable<U>& next, const std::shared_ptr<SwitchState>& self)
{
    uint64_t current;
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        // The generation is raised and innerActive set under the lock, before the new subscription
        // exists, so events from the old inner that arrive meanwhile are already stale.
        current = ++generation;
        innerActive = true;
    }
    // The previous inner stream is disposed before the new one starts.
    inner->startNext([&] { return next.subscribe(std::make_shared<SwitchInner<U>>(self, current)); });
}

// ---- concatMap -----------------------------------------------------------------------------------

template <class T, class U, class F>
class ConcatState : public std::enable_shared_from_this<ConcatState<T, U, F>>, public SharedSink<U>, public Observer<T> {
public:
    // ConcatState is itself the outer observer (concatMap subscribes it directly), and its one
    // inner subscription sits in `all`.
    ConcatState(ObserverPtr<U> down, F f)
        : SharedSink<U>(std::move(down))
        , f(std::move(f))
    {
        this->all->add(Disposable(inner));
    }

    void onNext(const T& v) override
    {
        {
            std::lock_guard lock(this->mutex);
            if (this->done)
                return;
            // While an inner runs, values wait in order: for a, b and c arriving during a's inner,
            // b and c are queued, and each inner completion starts the next.
            if (innerActive) {
                queue.push_back(v);
                return;
            }
            // Marked active under the lock before start runs, so a value arriving concurrently is
            // queued instead of starting a second inner.
            innerActive = true;
        }
        start(v);
    }
    void onError(const Error& e) override { this->error(e); }
    void onCompleted() override
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        outerDone = true;
        if (!innerActive)
            this->completeLocked();
    }

    void innerCompleted()
    {
        std::optional<T> nextValue;
        {
            std::lock_guard lock(this->mutex);
            if (this->done)
                return;
            // The next value is taken under the lock but started after releasing it, since start
            // subscribes to a new inner stream that may emit at once.
            if (!queue.empty()) {
                nextValue.emplace(std::move(queue.front()));
                queue.pop_front();
            } else {
                // With the queue empty, the downstream completes only if the outer has already
                // completed; otherwise the next outer value starts a new inner.
                innerActive = false;
                if (outerDone)
                    this->completeLocked();
                return;
            }
        }
        start(*nextValue);
    }

    void start(const T& v);

    F f;
    std::deque<T> queue;
    std::shared_ptr<SerialDisposable> inner = std::make_shared<SerialDisposable>();
    bool innerActive = false;
    bool outerDone = false;
};

template <class T, class U, class F>
class ConcatInner final : public Observer<U> {
public:
    explicit ConcatInner(std::shared_ptr<ConcatState<T, U, F>> state)
        : m_state(std::move(state))
    {
    }
    void onNext(const U& v) override { m_state->emit(v); }
    void onError(const Error& e) override { m_state->error(e); }
    void onCompleted() override { m_state->innerCompleted(); }

private:
    std::shared_ptr<ConcatState<T, U, F>> m_state;
};

template <class T, class U, class F>
void ConcatState<T, U, F>::start(const T& v)
{
    Observable<U> next;
    try {
        // A throwing f fails the whole stream instead of skipping the value.
        next = toObservable(f(v));
    } catch (...) {
        this->error(currentError());
        return;
    }
    // shared_from_this gives the inner observer ownership of the state, which must therefore
    // already be held by a shared_ptr, as concatMap does.
    inner->startNext([&] { return next.subscribe(std::make_shared<ConcatInner<T, U, F>>(this->shared_from_this())); });
}

// ---- side-effect taps ----------------------------------------------------------------------------

template <class T>
class TapObserver final : public Observer<T> {
public:
    TapObserver(ObserverPtr<T> down, std::function<void(const Error&)> onError, std::function<void()> onCompleted)
        : m_down(std::move(down))
        , m_onError(std::move(onError))
        , m_onCompleted(std::move(onCompleted))
    {
    }
    void onNext(const T& v) override { m_down->onNext(v); }
    void onError(const Error& e) override
    {
        // If a callback throws, its error replaces the original event: the downstream gets the
        // callback's error and not e or the completion.
        if (m_onError) {
            try {
                m_onError(e);
            } catch (...) {
                m_down->onError(currentError());
                return;
            }
        }
        m_down->onError(e);
    }
    void onCompleted() override
    {
        if (m_onCompleted) {
            try {
                m_onCompleted();
            } catch (...) {
                m_down->onError(currentError());
                return;
            }
        }
        m_down->onCompleted();
    }

private:
    ObserverPtr<T> m_down;
    std::function<void(const Error&)> m_onError;
    std::function<void()> m_onCompleted;
};

// ---- retry / catch -------------------------------------------------------------------------------

template <class T>
class RetryState : public std::enable_shared_from_this<RetryState<T>>, public Observer<T> {
public:
    RetryState(SourcePtr<T> source, ObserverPtr<T> down, size_t times)
        : m_source(std::move(source))
        , m_down(std::move(down))
        , m_left(times)
    {
    }
    // Each run replaces the previous subscription in `serial`, and the source receives the state
    // itself as its observer through shared_from_this.
    void subscribeOnce()
    {
        serial->startNext([this] { return m_source ? m_source->subscribe(this->shared_from_this()) : Disposable(); });
    }
    void onNext(const T& v) override { m_down->onNext(v); }
    void onError(const Error& e) override
    {
        // Gives up when no retries are left or the subscription has been disposed, so disposal
        // stops the resubscribe loop.
        if (m_left == 0 || serial->isDisposed()) {
            m_down->onError(e);
            return;
        }
        --m_left;
        subscribeOnce();
    }
    void onCompleted() override { m_down->onCompleted(); }

    std::shared_ptr<SerialDisposable> serial = std::make_shared<SerialDisposable>();

private:
    SourcePtr<T> m_source;
    ObserverPtr<T> m_down;
    size_t m_left;
};

template <class T, class F>
class CatchObserver final : public Observer<T> {
public:
    CatchObserver(ObserverPtr<T> down, F handler, std::shared_ptr<SerialDisposable> serial)
        : m_down(std::move(down))
        , m_handler(std::move(handler))
        , m_serial(std::move(serial))
    {
    }
    void onNext(const T& v) override { m_down->onNext(v); }
    // Only the first error is handled: the handler's stream is subscribed with the downstream
    // directly, so its own errors pass through unchanged.
    void onError(const Error& e) override
    {
        Observable<T> next;
        try {
            // A throwing handler sends its own error downstream instead.
            next = toObservable(m_handler(e));
        } catch (...) {
            m_down->onError(currentError());
            return;
        }
        // startNext replaces the failed subscription in `serial`, which is the Disposable that
        // catchError returned.
        m_serial->startNext([&] { return next.subscribe(m_down); });
    }
    void onCompleted() override { m_down->onCompleted(); }

private:
    ObserverPtr<T> m_down;
    F m_handler;
    std::shared_ptr<SerialDisposable> m_serial;
};

// ---- observeOn -------------------------------------------------------------------------------------

template <class T>
class ObserveOnState final : public std::enable_shared_from_this<ObserveOnState<T>>,
                             public Observer<T>,
                             public DisposableBase {
public:
    ObserveOnState(ObserverPtr<T> down, SchedulerPtr scheduler)
        : m_down(std::move(down))
        , m_scheduler(std::move(scheduler))
    {
    }
    void onNext(const T& v) override
    {
        // Values arriving after disposal are neither queued nor scheduled.
        if (isDisposed())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_values.push_back(v);
        }
        scheduleDrain();
    }
    void onError(const Error& e) override
    {
        {
            std::lock_guard lock(m_mutex);
            // Only recorded here; values already queued are delivered before the error.
            m_error = e;
            m_terminated = true;
        }
        scheduleDrain();
    }
    void onCompleted() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_terminated = true;
        }
        scheduleDrain();
    }

    void dispose() override
    {
        // The flag is set before taking the lock, so a drain running concurrently stops at its
        // next check.
        m_disposed.store(true, std::memory_order_release);
        {
            std::lock_guard lock(m_mutex);
            m_values.clear();
        }
        upstream.dispose();
    }
    bool isDisposed() const override { return m_disposed.load(std::memory_order_acquire); }

    SingleAssignmentDisposable upstream;

private:
    // m_scheduled keeps at most one drain queued or running. A producer that finds it set only
    // enqueues, and the running drain picks the value up.
    void scheduleDrain()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_scheduled || isDisposed())
                return;
            m_scheduled = true;
        }
        // The task holds a shared pointer, so the state lives until the drain has run.
        m_scheduler->schedule([self = this->shared_from_this()] { self->drain(); });
    }

    // Delivers the queued values, then the terminal event, in order; one drain runs at a time even on
    // a thread pool.
    void drain()
    {
        for (;;) {
            std::optional<T> value;
            bool terminate = false;
            std::optional<Error> error;
            {
                std::lock_guard lock(m_mutex);
                if (isDisposed()) {
                    m_values.clear();
                    m_scheduled = false;
                    return;
                }
                if (!m_values.empty()) {
                    value.emplace(std::move(m_values.front()));
                    m_values.pop_front();
                } else if (m_terminated) {
                    terminate = true;
                    error = m_error;
                    // Marked disposed before the terminal event is delivered, so later events are
                    // dropped by onNext and scheduleDrain.
                    m_disposed.store(true, std::memory_order_release);
                } else {
                    // Cleared under the same lock the producers use, so a value pushed after this
                    // check finds m_scheduled false and schedules a new drain.
                    m_scheduled = false;
                    return;
                }
            }
            if (value) {
                // Delivery happens outside m_mutex, which is not recursive, so a downstream that
                // disposes this state from inside onNext does not deadlock.
                m_down->onNext(*value);
            } else if (terminate) {
                if (error)
                    m_down->onError(*error);
                else
                    m_down->onCompleted();
                return;
            }
        }
    }

    ObserverPtr<T> m_down;
    SchedulerPtr m_scheduler;
    std::mutex m_mutex;
    std::deque<T> m_values;
    std::optional<Error> m_error;
    bool m_terminated = false;
    bool m_scheduled = false;
    std::atomic<bool> m_disposed { false };
};

// ---- timed operators -------------------------------------------------------------------------------

// Shared by debounce, throttle and timeout: the downstream, a lock that serialises the timer thread
// with the source, and the current timer.
template <class T>
class TimedState : public std::enable_shared_from_this<TimedState<T>>, public Observer<T>, public DisposableBase {
public:
    TimedState(ObserverPtr<T> down, SchedulerPtr scheduler, Duration interval)
        : down(std::move(down))
        , scheduler(std::move(scheduler))
        , interval(interval)
    {
    }
    // done is set under the lock, so a timer callback that is already firing sees it and does
    // nothing.
    void dispose() override
    {
        {
            std::lock_guard lock(mutex);
            done = true;
            pending.reset();
        }
        timer.dispose();
        upstream.dispose();
    }
    bool isDisposed() const override { return timer.isDisposed(); }

    // Runs once the state is subscribed to its source; timeout starts its clock here.
    void start() { }

    // Arms the timer to call `fire(generation)` after `delay`; a newer arm replaces it.
    template <class Fire>
    void arm(Duration delay, Fire fire)
    {
        // Example: debounce arms id 1 at 0 ms and id 2 at 100 ms. timer.set replaces the first
        // timer, and if id 1's callback runs anyway, it finds generation 2 and does nothing. The
        // callback holds only a weak pointer, so a pending timer does not keep the state alive.
        const uint64_t id = ++generation;
        std::weak_ptr<TimedState> weak = this->shared_from_this();
        timer.set(scheduler->scheduleAfter(delay, [weak, id, fire] {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->mutex);
                if (!self->done && self->generation == id)
                    fire(*self);
            }
        }));
    }
    void finish()
    {
        // Called with the lock held; after it, every later event and timer callback is ignored.
        done = true;
        pending.reset();
    }
    // Sends the pending value. Called with the lock held.
    void emitPending()
    {
        // Requires a pending value.
        auto value = std::move(*pending);
        pending.reset();
        down->onNext(value);
    }
    // Ends the stream with `deliver()` (a terminal event), unless it has ended already.
    template <class Deliver>
    void end(Deliver deliver)
    {
        {
            std::lock_guard lock(mutex);
            if (done)
                return;
            finish();
            deliver();
        }
        timer.dispose();
    }
    // An error ends the stream at once; a pending value is dropped.
    void onError(const Error& e) override
    {
        end([&] { down->onError(e); });
    }

    std::recursive_mutex mutex;
    ObserverPtr<T> down;
    SchedulerPtr scheduler;
    Duration interval;
    SerialDisposable timer;
    SingleAssignmentDisposable upstream;
    // The latest value waiting for a timer; debounce and throttle fill it.
    std::optional<T> pending;
    uint64_t generation = 0;
    // Used only by throttle: when the last value went out, and whether completion waits for the
    // pending value's flush.
    std::optional<TimePoint> lastEmit;
    bool completeAfterPending = false;
    bool done = false;
};

template <class T>
class DebounceState final : public TimedState<T> {
public:
    using TimedState<T>::TimedState;
    void onNext(const T& v) override
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        this->pending = v;
        // Each value replaces the pending one and rearms the timer, so a value goes out only after
        // `interval` of silence. With 300 ms and values at 0, 100 and 200 ms, only the 200 ms
        // value is sent, at 500 ms.
        this->arm(this->interval, [](TimedState<T>& s) {
            if (s.pending)
                s.emitPending();
        });
    }
    void onCompleted() override
    {
        {
            std::lock_guard lock(this->mutex);
            if (this->done)
                return;
            // On completion, the pending value is sent at once instead of waiting for its timer.
            auto pending = std::move(this->pending);
            this->finish();
            if (pending)
                this->down->onNext(*pending);
            this->down->onCompleted();
        }
        this->timer.dispose();
    }
};

template <class T>
class ThrottleState final : public TimedState<T> {
public:
    using TimedState<T>::TimedState;
    void onNext(const T& v) override
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        const TimePoint now = this->scheduler->now();
        // Example with 1000 ms: a value at 0 ms goes out. One at 300 ms becomes pending and arms a
        // flush 700 ms later, at 1000 ms. One at 600 ms only replaces the pending value, which the
        // flush then sends.
        const bool windowOpen = !this->lastEmit || now - *this->lastEmit >= this->interval;
        // While a flush is pending, even an open window does not emit at once; the new value
        // replaces the pending one and goes out at the flush.
        if (windowOpen && !this->pending) {
            this->lastEmit = now;
            this->down->onNext(v);
            return;
        }
        const bool armed = this->pending.has_value();
        this->pending = v;
        // lastEmit is set whenever this line is reached: a closed window implies an earlier
        // emission, and with a pending value the flush is already armed.
        if (!armed)
            armFlush(*this->lastEmit + this->interval - now);
    }
    void onCompleted() override
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        if (this->pending) {
            this->completeAfterPending = true; // the window's latest value goes out at its end first
            return;
        }
        this->finish();
        this->down->onCompleted();
    }

private:
    void armFlush(Duration delay)
    {
        this->arm(delay, [](TimedState<T>& s) {
            if (!s.pending)
                return;
            // The flush counts as an emission, so the next window starts at the flush time.
            s.lastEmit = s.scheduler->now();
            s.emitPending();
            if (s.completeAfterPending) {
                s.finish();
                s.down->onCompleted();
            }
        });
    }
};

template <class T>
class TimeoutState final : public TimedState<T> {
public:
    TimeoutState(ObserverPtr<T> down, SchedulerPtr scheduler, Duration interval, std::string message)
        : TimedState<T>(std::move(down), std::move(scheduler), interval)
        , m_message(std::move(message))
    {
    }
    void start()
    {
        // Armed before subscribing (subscribeTimed calls start first), so a source that never
        // emits still times out `interval` after subscription.
        std::lock_guard lock(this->mutex);
        armTimeout();
    }
    void onNext(const T& v) override
    {
        std::lock_guard lock(this->mutex);
        if (this->done)
            return;
        this->down->onNext(v);
        // The downstream may dispose the subscription from inside onNext, which sets done; only a
        // live stream is rearmed.
        if (!this->done)
            armTimeout();
    }
    void onCompleted() override
    {
        this->end([this] { this->down->onCompleted(); });
    }

private:
    void armTimeout()
    {
        // Each value restarts the timer: with 5 s and values at 2 s and 6 s, the error goes out at
        // 11 s if nothing else arrives. This callback runs under the state's lock.
        this->arm(this->interval, [message = m_message](TimedState<T>& s) {
            s.finish();
            s.down->onError(Error(message));
            s.upstream.dispose();
        });
    }

    std::string m_message;
};

template <class State, class T, class... Args>
Disposable subscribeTimed(const SourcePtr<T>& source, const ObserverPtr<T>& o, Args&&... args)
{
    // start runs before the upstream subscription exists; the returned Disposable is the state,
    // whose dispose ends the timer and the upstream.
    auto state = std::make_shared<State>(o, std::forward<Args>(args)...);
    state->start();
    state->upstream.set(source ? source->subscribe(state) : Disposable());
    return Disposable(state);
}

// ---- take / takeUntil ----------------------------------------------------------------------------

template <class T>
class TakeUntilState final : public SharedSink<T>, public Observer<T> {
public:
    using SharedSink<T>::SharedSink;
    // Source values and terminal events go through SharedSink, so the trigger's completion and the
    // source's events are serialised and only the first terminal event reaches the downstream.
    void onNext(const T& v) override { this->emit(v); }
    void onError(const Error& e) override { this->error(e); }
    void onCompleted() override { this->complete(); }
};

// ---- share -----------------------------------------------------------------------------------------

template <class T>
class ShareState final : public SubjectCore<T> {
public:
    ShareState(SourcePtr<T> source, size_t replay)
        : m_source(std::move(source))
        , m_replay(replay)
    {
    }

    Disposable subscribe(const ObserverPtr<T>& observer)
    {
        Disposable subscription;
        std::optional<uint64_t> connection;
        {
            // Registration and replay happen under emitMutex, so no live value can slip in between
            // the replayed buffer and the new subscriber's first live value.
            std::lock_guard lock(this->emitMutex);
            const uint64_t id = this->add(observer);
            for (const auto& v : m_buffer)
                observer->onNext(v);
            subscription = this->subscription(id);
            // The first subscriber, or the first after a disconnect, opens a new connection with a
            // fresh id.
            if (!m_connected) {
                m_connected = true;
                connection = ++m_connectionId;
            }
        }
        // The source is subscribed outside the lock: holding it while taking the source's own lock
        // would invert the order the source's emissions take.
        if (connection) {
            auto connector = std::make_shared<Connector>(std::static_pointer_cast<ShareState>(this->shared_from_this()), *connection);
            Disposable d = m_source ? m_source->subscribe(connector) : Disposable();
            {
                std::lock_guard lock(this->emitMutex);
                // If the connection ended while subscribing, for example because the source
                // completed synchronously, the new subscription is disposed instead of stored.
                if (isCurrent(*connection)) {
                    m_connection = std::move(d);
                    d = {};
                }
            }
            d.dispose();
        }
        return subscription;
    }

protected:
    void onRemoved(uint64_t id) override
    {
        Disposable connection;
        {
            std::lock_guard lock(this->emitMutex);
            this->remove(id);
            // Only the last subscriber leaving ends the connection; the upstream is disposed after
            // the lock is released.
            if (!this->isEmpty() || !m_connected)
                return;
            disconnect();
            connection = std::move(m_connection);
            m_connection = {};
        }
        connection.dispose();
    }

private:
    class Connector final : public Observer<T> {
    public:
        Connector(std::shared_ptr<ShareState> state, uint64_t connection)
            : m_state(std::move(state))
            , m_connection(connection)
        {
        }
        void onNext(const T& v) override
        {
            std::lock_guard lock(m_state->emitMutex);
            if (!m_state->isCurrent(m_connection))
                return;
            // The buffer keeps the latest `m_replay` values: with replay 2 and values a, b and c,
            // it holds b and c.
            if (m_state->m_replay > 0) {
                m_state->m_buffer.push_back(v);
                if (m_state->m_buffer.size() > m_state->m_replay)
                    m_state->m_buffer.pop_front();
            }
            m_state->emitNext(v);
        }
        void onError(const Error& e) override
        {
            terminate([&](Observer<T>& o) { o.onError(e); });
        }
        void onCompleted() override
        {
            terminate([](Observer<T>& o) { o.onCompleted(); });
        }

    private:
        template <class F>
        void terminate(F deliver)
        {
            std::lock_guard lock(m_state->emitMutex);
            if (!m_state->isCurrent(m_connection))
                return;
            // Disconnecting first means a subscriber arriving later starts the source again.
            m_state->disconnect();
            m_state->m_connection = {};
            const auto list = m_state->takeAll();
            for (const auto& entry : *list)
                deliver(*entry.second);
        }

        std::shared_ptr<ShareState> m_state;
        uint64_t m_connection;
    };

    // A Connector from an ended connection is ignored. After connection 1 ends and a new
    // subscriber opens connection 2, events from connection 1's Connector compare 1 with 2 and are
    // dropped.
    bool isCurrent(uint64_t connection) const { return m_connected && m_connectionId == connection; }
    // Ends the current connection: the next subscriber starts the source anew.
    void disconnect()
    {
        m_connected = false;
        m_buffer.clear();
    }

    SourcePtr<T> m_source;
    size_t m_replay;
    std::deque<T> m_buffer;
    Disposable m_connection;
    uint64_t m_connectionId = 0;
    bool m_connected = false;
};

// Like Observable::lift, for an operator that ends the stream itself (take, takeWhile): once `f`
// returns false, having sent the terminal event, the upstream subscription is disposed.
template <class T, class F>
Observable<T> liftEndingEarly(const SourcePtr<T>& source, F f)
{
    return Observable<T>(makeSource<T>([source, f = std::move(f)](const ObserverPtr<T>& o) {
        auto upstream = std::make_shared<UpstreamDisposable>();
        return subscribeWithUpstream<T>(source, upstream, [&] {
            return makeObserver<T, T>(o, [f = f, upstream](Observer<T>& down, const T& v) mutable {
                if (f(down, v))
                    return true;
                upstream->dispose();
                return false;
            });
        });
    }));
}

} // namespace detail

// ---- member definitions ----------------------------------------------------------------------------

template <class T>
template <class F>
auto Observable<T>::flatMap(F f) const -> Observable<detail::ElementOf<std::invoke_result_t<F&, const T&>>>
{
    using U = detail::ElementOf<std::invoke_result_t<F&, const T&>>;
    return detail::mapToInner<T, U, detail::MergeState<U>>(m_source, std::move(f));
}

template <class T>
template <class F>
auto Observable<T>::flatMapLatest(F f) const -> Observable<detail::ElementOf<std::invoke_result_t<F&, const T&>>>
{
    using U = detail::ElementOf<std::invoke_result_t<F&, const T&>>;
    return detail::mapToInner<T, U, detail::SwitchState<U>>(m_source, std::move(f));
}

template <class T>
template <class F>
auto Observable<T>::concatMap(F f) const -> Observable<detail::ElementOf<std::invoke_result_t<F&, const T&>>>
{
    using U = detail::ElementOf<std::invoke_result_t<F&, const T&>>;
    auto source = m_source;
    return Observable<U>(detail::makeSource<U>([source, f = std::move(f)](const ObserverPtr<U>& o) {
        auto state = std::make_shared<detail::ConcatState<T, U, F>>(o, f);
        return detail::subscribeOuter(state, source, ObserverPtr<T>(state));
    }));
}

template <class T>
Observable<T> Observable<T>::doOnError(std::function<void(const Error&)> f) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, f = std::move(f)](const ObserverPtr<T>& o) {
        return source ? source->subscribe(std::make_shared<detail::TapObserver<T>>(o, f, nullptr)) : Disposable();
    }));
}

template <class T>
Observable<T> Observable<T>::doOnCompleted(std::function<void()> f) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, f = std::move(f)](const ObserverPtr<T>& o) {
        return source ? source->subscribe(std::make_shared<detail::TapObserver<T>>(o, nullptr, f)) : Disposable();
    }));
}

template <class T>
Observable<T> Observable<T>::doOnSubscribe(std::function<void()> f) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, f = std::move(f)](const ObserverPtr<T>& o) {
        // If f throws, the subscriber gets the error and the source is never subscribed.
        try {
            f();
        } catch (...) {
            o->onError(detail::currentError());
            return Disposable();
        }
        return source ? source->subscribe(o) : Disposable();
    }));
}

template <class T>
Observable<T> Observable<T>::doOnDispose(std::function<void()> f) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, f](const ObserverPtr<T>& o) {
        Disposable upstream = source ? source->subscribe(o) : Disposable();
        // f runs after the upstream subscription has been disposed.
        return Disposable::create([upstream, f] {
            upstream.dispose();
            f();
        });
    }));
}

template <class T>
Observable<T> Observable<T>::take(size_t count) const
{
    // take(0) returns empty() without subscribing to the source.
    if (count == 0)
        return empty();
    return detail::liftEndingEarly(m_source, [left = count](Observer<T>& down, const T& v) mutable {
        down.onNext(v);
        // Example take(2): the first value leaves `left` at 1 and continues. The second brings it
        // to 0, completes the downstream and returns false, which disposes the upstream.
        if (--left > 0)
            return true;
        down.onCompleted();
        return false;
    });
}

template <class T>
template <class P>
Observable<T> Observable<T>::takeWhile(P predicate) const
{
    return detail::liftEndingEarly(m_source, [p = std::move(predicate)](Observer<T>& down, const T& v) mutable {
        bool pass;
        try {
            pass = p(v);
        } catch (...) {
            down.onError(detail::currentError());
            return false;
        }
        if (pass) {
            down.onNext(v);
            return true;
        }
        // The first value that fails the predicate is not emitted; it completes the stream.
        down.onCompleted();
        return false;
    });
}

template <class T>
template <class U>
Observable<T> Observable<T>::takeUntil(const Observable<U>& other) const
{
    auto source = m_source;
    auto trigger = other.source();
    return Observable(detail::makeSource<T>([source, trigger](const ObserverPtr<T>& o) {
        auto state = std::make_shared<detail::TakeUntilState<T>>(o);
        auto all = state->all;
        if (trigger) {
            // The trigger observer holds a weak pointer, so it does not keep the state alive; its
            // first value completes the stream.
            std::weak_ptr<detail::TakeUntilState<T>> weak = state;
            auto stop = std::make_shared<detail::CallbackObserver<U>>(
                [weak](const U&) {
                    if (auto s = weak.lock())
                        s->onCompleted();
                },
                nullptr, nullptr);
            // The trigger is subscribed before the source, so a trigger that fires during its own
            // subscription completes the stream before the source runs.
            stop->setUpstream(trigger->subscribe(stop));
            all->add(Disposable(stop));
        }
        if (source)
            all->add(source->subscribe(state));
        return Disposable(all);
    }));
}

template <class T>
Observable<T> Observable<T>::debounce(Duration interval, SchedulerPtr scheduler) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, interval, scheduler](const ObserverPtr<T>& o) {
        return detail::subscribeTimed<detail::DebounceState<T>>(source, o, scheduler, interval);
    }));
}

template <class T>
Observable<T> Observable<T>::throttle(Duration interval, SchedulerPtr scheduler) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, interval, scheduler](const ObserverPtr<T>& o) {
        return detail::subscribeTimed<detail::ThrottleState<T>>(source, o, scheduler, interval);
    }));
}

template <class T>
Observable<T> Observable<T>::timeout(Duration interval, SchedulerPtr scheduler, std::string message) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, interval, scheduler, message](const ObserverPtr<T>& o) {
        return detail::subscribeTimed<detail::TimeoutState<T>>(source, o, scheduler, interval, message);
    }));
}

template <class T>
template <class F>
Observable<T> Observable<T>::catchError(F handler) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, handler = std::move(handler)](const ObserverPtr<T>& o) {
        auto serial = std::make_shared<SerialDisposable>();
        // The first subscription goes into `serial`, where CatchObserver later swaps in the
        // handler's stream.
        serial->startNext([&] { return source ? source->subscribe(std::make_shared<detail::CatchObserver<T, F>>(o, handler, serial)) : Disposable(); });
        return Disposable(serial);
    }));
}

template <class T>
Observable<T> Observable<T>::retry(size_t times) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, times](const ObserverPtr<T>& o) {
        auto state = std::make_shared<detail::RetryState<T>>(source, o, times);
        state->subscribeOnce();
        return Disposable(state->serial);
    }));
}

template <class T>
Observable<T> Observable<T>::subscribeOn(SchedulerPtr scheduler) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, scheduler](const ObserverPtr<T>& o) {
        auto slot = std::make_shared<SingleAssignmentDisposable>();
        // Subscribing happens inside the scheduled task, so the source's subscription side effects
        // run where the scheduler runs them. A dispose before the task runs leaves the slot
        // disposed and the source unsubscribed.
        Disposable task = scheduler->schedule([source, o, slot] {
            if (!slot->isDisposed() && source)
                slot->set(source->subscribe(o));
        });
        return Disposable::create([task, slot] {
            task.dispose();
            slot->dispose();
        });
    }));
}

template <class T>
Observable<T> Observable<T>::observeOn(SchedulerPtr scheduler) const
{
    auto source = m_source;
    return Observable(detail::makeSource<T>([source, scheduler](const ObserverPtr<T>& o) {
        auto state = std::make_shared<detail::ObserveOnState<T>>(o, scheduler);
        // The state is subscribed as the upstream's observer; its dispose clears the queue and
        // ends the upstream.
        state->upstream.set(source ? source->subscribe(state) : Disposable());
        return Disposable(state);
    }));
}

template <class T>
Observable<T> Observable<T>::share(size_t replay) const
{
    // One ShareState is made per share() call and shared by every subscription to the returned
    // Observable, which is what makes them share one run of the source.
    auto state = std::make_shared<detail::ShareState<T>>(m_source, replay);
    return Observable(detail::makeSource<T>([state](const ObserverPtr<T>& o) { return state->subscribe(o); }));
}

} // namespace rx
