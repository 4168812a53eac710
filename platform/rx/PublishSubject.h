#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/detail/SubjectCore.h"

namespace rx {

namespace detail {

// Lets a subject stand where an Observer is expected (source.subscribe(subject.asObserver())).
template <class T>
class SubjectObserver final : public Observer<T> {
public:
    explicit SubjectObserver(std::shared_ptr<SubjectState<T>> state)
        : m_state(std::move(state))
    {
    }
    void onNext(const T& v) override { m_state->next(v); }
    void onError(const Error& e) override { m_state->terminate(e); }
    void onCompleted() override { m_state->terminate(std::nullopt); }

private:
    std::shared_ptr<SubjectState<T>> m_state;
};

// What PublishSubject and BehaviorSubject share: a handle to one state, which copies share.
template <class T>
class SubjectBase {
public:
    // Each emission keeps the subject's state alive: a handler may destroy this handle.
    void onNext(const T& value) const
    {
        const auto state = m_state;
        state->next(value);
    }
    void onError(const Error& error) const
    {
        const auto state = m_state;
        state->terminate(error);
    }
    void onCompleted() const
    {
        const auto state = m_state;
        state->terminate(std::nullopt);
    }

    bool hasObservers() const { return !m_state->isEmpty(); }

    Observable<T> asObservable() const
    {
        auto state = m_state;
        return Observable<T>(makeSource<T>([state](const ObserverPtr<T>& o) { return state->subscribe(o); }));
    }
    ObserverPtr<T> asObserver() const { return std::make_shared<SubjectObserver<T>>(m_state); }

    [[nodiscard]] Disposable subscribe(std::function<void(const T&)> onNext, std::function<void(const Error&)> onError = {},
        std::function<void()> onCompleted = {}) const
    {
        return asObservable().subscribe(std::move(onNext), std::move(onError), std::move(onCompleted));
    }

protected:
    std::shared_ptr<SubjectState<T>> m_state = std::make_shared<SubjectState<T>>();
};

} // namespace detail

// A hot stream that passes each value to the subscribers present at that moment; a new subscriber
// gets no earlier value. After onError / onCompleted every subscriber, present or later, gets that
// terminal event and nothing more. Copies share one subject. Emissions are serialised; subjects are
// meant for the main thread.
template <class T>
class PublishSubject : public detail::SubjectBase<T> {
public:
    bool isStopped() const
    {
        std::lock_guard lock(this->m_state->emitMutex);
        return this->m_state->stopped;
    }
};

} // namespace rx
