#pragma once

#include "platform/rx/PublishSubject.h"

namespace rx {

// A hot stream with a current value: a new subscriber first gets the latest value, then every later
// one. After onError / onCompleted a new subscriber gets only that terminal event. Copies share one
// subject. Emissions are serialised; subjects are meant for the main thread.
template <class T>
class BehaviorSubject : public detail::SubjectBase<T> {
public:
    explicit BehaviorSubject(T initial) { this->m_state->value = std::move(initial); }

    // The latest value (still readable after a terminal event).
    T value() const
    {
        std::lock_guard lock(this->m_state->emitMutex);
        return *this->m_state->value;
    }
};

} // namespace rx
