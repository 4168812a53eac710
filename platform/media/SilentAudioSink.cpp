#include "platform/media/AudioSink.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace platform::media {

namespace {

// Nothing is heard, but audio takes as long as it would on a device: the queue empties at the
// sample rate on the process's clock, so callers see the same timing as with a sound card (and
// tests move it with virtual time).
class SilentAudioSink final : public AudioSink {
public:
    SilentAudioSink()
    {
        m_state = std::make_shared<WakeState>();
        std::weak_ptr<WakeState> weak = m_state;
        m_listener = addTimeListener([weak] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->wake.notify_all();
            }
        });
    }
    ~SilentAudioSink() override { removeTimeListener(m_listener); }

    bool open(const AudioFormat& format, std::string* error) override
    {
        if (format.sampleRate <= 0 || format.channels <= 0) {
            if (error)
                *error = "unsupported audio format";
            return false;
        }
        m_format = format;
        m_queuedEnd = currentClock().monotonic();
        return true;
    }
    AudioFormat format() const override { return m_format; }

    bool write(const int16_t*, size_t frames) override
    {
        Clock& clock = currentClock();
        TimePoint now = clock.monotonic();
        m_queuedEnd = std::max(m_queuedEnd, now) + Duration(static_cast<int64_t>(double(frames) * 1e9 / m_format.sampleRate));
        waitUntil(m_queuedEnd - milliseconds(kMaxQueuedMillis));
        return true;
    }
    void drain() override { waitUntil(m_queuedEnd); }
    void flush() override { m_queuedEnd = currentClock().monotonic(); }
    void close() override { }
    double volume() override { return 1.0; }
    std::string name() const override { return "silent"; }

private:
    struct WakeState {
        std::mutex mutex;
        std::condition_variable wake;
    };

    void waitUntil(TimePoint due)
    {
        std::unique_lock lock(m_state->mutex);
        for (;;) {
            TimePoint now = currentClock().monotonic();
            if (now >= due)
                return;
            // A virtual clock wakes us through the listener; the real one by the timeout.
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(due - now);
            m_state->wake.wait_for(lock, std::min<std::chrono::microseconds>(left, std::chrono::milliseconds(20)));
        }
    }

    AudioFormat m_format;
    TimePoint m_queuedEnd {};
    std::shared_ptr<WakeState> m_state;
    TimeListenerId m_listener = 0;
};

} // namespace

std::unique_ptr<AudioSink> makeSilentAudioSink()
{
    return std::make_unique<SilentAudioSink>();
}

std::unique_ptr<AudioSink> makeDesktopAudioSink()
{
    if (auto sink = makePulseAudioSink())
        return sink;
    if (auto sink = makeAlsaAudioSink())
        return sink;
    return makeSilentAudioSink();
}

} // namespace platform::media
