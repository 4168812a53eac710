#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/detail/SubjectCore.h"

namespace rx {

namespace detail {

// Lets a subject stand where an Observer is expected (source.subscribe(subject.asObserver())).
template <class T, class Subject>
class SubjectObserver final : public Observer<T> {
public:
    explicit SubjectObserver(Subject subject)
        : m_subject(std::move(subject))
    {
    }
    void onNext(const T& v) override { m_subject.onNext(v); }
    void onError(const Error& e) override { m_subject.onError(e); }
    void onCompleted() override { m_subject.onCompleted(); }

private:
    Subject m_subject;
};

} // namespace detail

// A hot stream that passes each value to the subscribers present at that moment; a new subscriber
// gets no earlier value. After onError / onCompleted every subscriber, present or later, gets that
// terminal event and nothing more. Copies share one subject. Emissions are serialised; subjects are
// meant for the main thread.
template <class T>
class PublishSubject {
public:
    PublishSubject()
        : m_state(std::make_shared<detail::SubjectState<T>>())
    {
    }

    // Each emission keeps the subject's state alive: a handler may destroy this handle.
    void onNext(const T& value) const
    {
        const auto state = m_state;
        std::lock_guard lock(state->emitMutex);
        if (!state->stopped)
            state->emitNext(value);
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
    bool isStopped() const
    {
        std::lock_guard lock(m_state->emitMutex);
        return m_state->stopped;
    }

    Observable<T> asObservable() const
    {
        auto state = m_state;
        return Observable<T>(detail::makeSource<T>([state](const ObserverPtr<T>& o) { return state->subscribe(o, false); }));
    }
    ObserverPtr<T> asObserver() const { return std::make_shared<detail::SubjectObserver<T, PublishSubject>>(*this); }

    Disposable subscribe(std::function<void(const T&)> onNext, std::function<void(const Error&)> onError = {},
        std::function<void()> onCompleted = {}) const
    {
        return asObservable().subscribe(std::move(onNext), std::move(onError), std::move(onCompleted));
    }

private:
    std::shared_ptr<detail::SubjectState<T>> m_state;
};

} // namespace rx
