#pragma once

#include "platform/media/AudioSink.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace platform::media {

// A sound in the output's queue. Cancelling is thread-safe and takes effect within one short
// chunk: the producer stops, what the sink holds is dropped, and the completion never runs.
class AudioJob {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_cancelled { false };
};

// What a producer writes its samples through; it lives on the output's worker thread.
class AudioWriter {
public:
    virtual ~AudioWriter() = default;
    // Queues samples, in chunks short enough that a cancel is noticed at once. False once the job
    // is cancelled or the output failed: the producer should stop then.
    virtual bool write(const AudioFormat& format, const int16_t* samples, size_t frames) = 0;
    virtual bool isCancelled() const = 0;
};

// The process's audio output: one worker thread that plays queued jobs one after another into a
// sink (chosen when first needed). Speech synthesis and decoding run as producers on that thread,
// so nothing heavy happens on the caller's. Thread-safe; the object must outlive its jobs'
// completions' owners only in that completions hold what they need themselves.
class AudioOutput {
public:
    using SinkFactory = std::function<std::unique_ptr<AudioSink>()>;
    // Writes the job's samples; true when everything was produced, false on a decode error.
    using Producer = std::function<bool(AudioWriter&)>;
    // Runs on the worker thread once everything written was heard (or the producer failed), never
    // for a cancelled job.
    using Completion = std::function<void(bool successfully)>;

    explicit AudioOutput(SinkFactory makeSink = makeDesktopAudioSink);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    std::shared_ptr<AudioJob> play(Producer producer, Completion completion);
    // The sink's volume (0…1).
    double volume();
    std::string sinkName();
    // Blocks until every job queued so far has ended (tests and benchmarks).
    void waitUntilIdle();

    // The process's output on the desktop sink.
    static AudioOutput& shared();

    struct Impl;

private:
    std::shared_ptr<Impl> m;
};

} // namespace platform::media
