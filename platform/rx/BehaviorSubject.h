#pragma once

#include "platform/rx/PublishSubject.h"

namespace rx {

// A hot stream with a current value: a new subscriber first gets the latest value, then every later
// one. After onError / onCompleted a new subscriber gets only that terminal event. Copies share one
// subject. Emissions are serialised; subjects are meant for the main thread.
template <class T>
class BehaviorSubject {
public:
    explicit BehaviorSubject(T initial)
        : m_state(std::make_shared<detail::SubjectState<T>>())
    {
        m_state->value = std::move(initial);
    }

    // Each emission keeps the subject's state alive: a handler may destroy this handle.
    void onNext(const T& value) const
    {
        const auto state = m_state;
        std::lock_guard lock(state->emitMutex);
        if (state->stopped)
            return;
        state->value = value;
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

    // The latest value (still readable after a terminal event).
    T value() const
    {
        std::lock_guard lock(m_state->emitMutex);
        return *m_state->value;
    }

    bool hasObservers() const { return !m_state->isEmpty(); }

    Observable<T> asObservable() const
    {
        auto state = m_state;
        return Observable<T>(detail::makeSource<T>([state](const ObserverPtr<T>& o) { return state->subscribe(o, true); }));
    }
    ObserverPtr<T> asObserver() const { return std::make_shared<detail::SubjectObserver<T, BehaviorSubject>>(*this); }

    Disposable subscribe(std::function<void(const T&)> onNext, std::function<void(const Error&)> onError = {},
        std::function<void()> onCompleted = {}) const
    {
        return asObservable().subscribe(std::move(onNext), std::move(onError), std::move(onCompleted));
    }

private:
    std::shared_ptr<detail::SubjectState<T>> m_state;
};

} // namespace rx
