#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/TestScheduler.h"

#include <optional>
#include <vector>

namespace rx {

// Records what a stream emits, and when on the test scheduler's clock (time since it was made).
// For tests; lives on the test's thread. Subscribes at construction, disposes at destruction.
template <class T>
class TestObserver {
public:
    template <class Stream>
    explicit TestObserver(const Stream& stream, const TestScheduler* clock = nullptr)
        : m_clock(clock)
    {
        m_subscription = stream.asObservable().subscribe(
            [this](const T& v) {
                values.push_back(v);
                times.push_back(now());
            },
            [this](const Error& e) {
                error = e;
                endedAt = now();
            },
            [this] {
                completed = true;
                endedAt = now();
            });
    }
    ~TestObserver() { m_subscription.dispose(); }
    TestObserver(const TestObserver&) = delete;
    TestObserver& operator=(const TestObserver&) = delete;

    void dispose() { m_subscription.dispose(); }
    bool isTerminated() const { return completed || error.has_value(); }
    std::string errorMessage() const { return error ? error->message() : std::string(); }
    // Emission times in whole milliseconds since the scheduler was made.
    std::vector<int64_t> timesMs() const
    {
        std::vector<int64_t> out;
        for (auto t : times)
            out.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
        return out;
    }

    std::vector<T> values;
    std::vector<Duration> times;
    std::optional<Error> error;
    bool completed = false;
    std::optional<Duration> endedAt;

private:
    Duration now() const { return m_clock ? m_clock->elapsed() : Duration::zero(); }

    const TestScheduler* m_clock;
    Disposable m_subscription;
};

} // namespace rx
