/*
 * Runs audio jobs one after another on a single worker thread. play appends a job to the queue
 * under the mutex and wakes the worker. run takes jobs in order and gives each producer a Writer,
 * which opens the lazily created sink and feeds it in 10 ms chunks. The job is then drained and
 * its completion is called. Cancellation is checked between chunks and around the drain; a
 * cancelled job's sink is flushed and its completion skipped. The idle condition lets
 * waitUntilIdle block until the queue is empty and no job is running.
 */
#include "platform/media/AudioOutput.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::media {

namespace {

// At 22050 Hz, 10 ms is 220 frames, so a cancel is seen within one chunk plus what the sink holds.
constexpr int kChunkMillis = 10;

struct QueuedJob {
    std::shared_ptr<AudioJob> job;
    AudioOutput::Producer producer;
    AudioOutput::Completion completion;
};

} // namespace

struct AudioOutput::Impl {
    SinkFactory makeSink;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<QueuedJob> queue;
    bool running = false; // a job is on the worker
    bool stopping = false;
    std::unique_ptr<AudioSink> sink;
    // A lock apart from mutex, since ensureSink is called both by the worker and by volume and
    // sinkName without holding the queue lock.
    std::mutex sinkMutex; // guards creating the sink
    std::thread worker;

    AudioSink& ensureSink()
    {
        std::lock_guard lock(sinkMutex);
        if (!sink) {
            // Falls back to the silent sink when no factory is set or the factory returns nullptr.
            sink = makeSink ? makeSink() : nullptr;
            if (!sink)
                sink = makeSilentAudioSink();
        }
        return *sink;
    }

    class Writer final : public AudioWriter {
    public:
        Writer(Impl& impl, AudioJob& job)
            : m_impl(impl)
            , m_job(job)
        {
        }
        bool write(const AudioFormat& format, const int16_t* samples, size_t frames) override
        {
            if (m_failed || m_job.isCancelled())
                return false;
            AudioSink& sink = m_impl.ensureSink();
            // Opens the sink on first use or when the format changes; earlier samples are drained
            // first so they finish in their own format.
            if (!m_opened || !(sink.format() == format)) {
                if (m_opened)
                    sink.drain();
                std::string error;
                if (!sink.open(format, &error)) {
                    log("Audio output: " + error);
                    m_failed = true;
                    return false;
                }
                m_opened = true;
            }
            // At least one frame, so a very low rate still makes progress; 8000 Hz gives 80
            // frames.
            const size_t chunk = std::max<size_t>(1, size_t(format.sampleRate) * kChunkMillis / 1000);
            while (frames > 0) {
                if (m_job.isCancelled()) {
                    sink.flush();
                    return false;
                }
                size_t n = std::min(chunk, frames);
                if (!sink.write(samples, n)) {
                    m_failed = true;
                    return false;
                }
                samples += n * size_t(format.channels);
                frames -= n;
            }
            m_wrote = true;
            // A cancel during the last chunk still makes the result false.
            return !m_job.isCancelled();
        }
        bool isCancelled() const override { return m_job.isCancelled(); }

        bool failed() const { return m_failed; }
        // There is nothing to drain or flush unless this writer both opened the sink and finished
        // a write.
        bool wrote() const { return m_wrote && m_opened; }

    private:
        Impl& m_impl;
        AudioJob& m_job;
        bool m_opened = false;
        bool m_failed = false;
        bool m_wrote = false;
    };

    void run()
    {
        for (;;) {
            QueuedJob next;
            {
                std::unique_lock lock(mutex);
                // When stopping, jobs still queued are taken one by one; the destructor has
                // cancelled them, so each is skipped rather than played.
                wake.wait(lock, [&] { return stopping || !queue.empty(); });
                if (stopping && queue.empty())
                    return;
                next = std::move(queue.front());
                queue.pop_front();
                // Set under the same lock as the pop, so waitUntilIdle never sees an empty queue
                // and no running job while a job is in hand.
                running = true;
            }
            if (!next.job->isCancelled())
                runJob(next);
            {
                std::lock_guard lock(mutex);
                running = false;
            }
            // Notified after the lock is released; waiters check their predicate again.
            idle.notify_all();
        }
    }

    void runJob(QueuedJob& next)
    {
        Writer writer(*this, *next.job);
        bool produced = next.producer(writer);
        if (next.job->isCancelled()) {
            if (writer.wrote())
                ensureSink().flush();
            return;
        }
        if (writer.wrote())
            ensureSink().drain();
        // A cancel during the drain also suppresses the completion.
        if (next.job->isCancelled())
            return;
        if (next.completion)
            next.completion(produced && !writer.failed());
    }
};

AudioOutput::AudioOutput(SinkFactory makeSink)
    : m(std::make_shared<Impl>())
{
    m->makeSink = std::move(makeSink);
    // The worker holds a raw pointer, which stays valid because the destructor joins the thread
    // before m is released.
    m->worker = std::thread([impl = m.get()] { impl->run(); });
}

AudioOutput::~AudioOutput()
{
    {
        std::lock_guard lock(m->mutex);
        // Only queued jobs are cancelled; a job already on the worker plays to its end before join
        // returns.
        for (auto& queued : m->queue)
            queued.job->cancel();
        m->stopping = true;
    }
    m->wake.notify_all();
    if (m->worker.joinable())
        m->worker.join();
}

std::shared_ptr<AudioJob> AudioOutput::play(Producer producer, Completion completion)
{
    auto job = std::make_shared<AudioJob>();
    {
        std::lock_guard lock(m->mutex);
        m->queue.push_back({ job, std::move(producer), std::move(completion) });
    }
    m->wake.notify_all();
    return job;
}

double AudioOutput::volume()
{
    return std::clamp(m->ensureSink().volume(), 0.0, 1.0);
}

std::string AudioOutput::sinkName()
{
    return m->ensureSink().name();
}

void AudioOutput::waitUntilIdle()
{
    std::unique_lock lock(m->mutex);
    m->idle.wait(lock, [&] { return m->queue.empty() && !m->running; });
}

AudioOutput& AudioOutput::shared()
{
    // Never deleted, so its destructor and join never run at process exit.
    static AudioOutput* output = new AudioOutput();
    return *output;
}

} // namespace platform::media
