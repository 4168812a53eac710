#pragma once

#include "platform/media/AudioOutput.h"
#include "platform/media/AudioSink.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace mediatest {

using namespace platform::media;

// What a TestSink saw; shared with the test so it outlives the output that owns the sink.
struct SinkLog {
    std::mutex mutex;
    std::condition_variable changed;
    AudioFormat format;
    size_t frames = 0;
    size_t samplesNonZero = 0;
    int flushes = 0;
    int drains = 0;
    bool holdWrites = false; // writes wait while set: a sound that is "still playing"
    double volume = 1.0;

    void release()
    {
        std::lock_guard lock(mutex);
        holdWrites = false;
        changed.notify_all();
    }
    void waitForFrames(size_t atLeast)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return frames >= atLeast; });
    }
};

// A sink that hears everything at once (or holds writes until released) and records it.
class TestSink final : public AudioSink {
public:
    explicit TestSink(std::shared_ptr<SinkLog> log)
        : m_log(std::move(log))
    {
    }
    bool open(const AudioFormat& format, std::string*) override
    {
        std::lock_guard lock(m_log->mutex);
        m_log->format = format;
        return true;
    }
    AudioFormat format() const override { return m_log->format; }
    bool write(const int16_t* samples, size_t frames) override
    {
        std::unique_lock lock(m_log->mutex);
        m_log->frames += frames;
        for (size_t i = 0; i < frames * size_t(m_log->format.channels); ++i)
            m_log->samplesNonZero += samples[i] != 0;
        m_log->changed.notify_all();
        m_log->changed.wait(lock, [&] { return !m_log->holdWrites; });
        return true;
    }
    void drain() override
    {
        std::lock_guard lock(m_log->mutex);
        ++m_log->drains;
    }
    void flush() override
    {
        std::lock_guard lock(m_log->mutex);
        ++m_log->flushes;
    }
    void close() override { }
    double volume() override { return m_log->volume; }
    std::string name() const override { return "test"; }

private:
    std::shared_ptr<SinkLog> m_log;
};

inline AudioOutput::SinkFactory testSink(const std::shared_ptr<SinkLog>& log)
{
    return [log] { return std::make_unique<TestSink>(log); };
}

} // namespace mediatest
