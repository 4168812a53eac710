/*
 * Plays audio through a PulseAudio server with the blocking simple API and reads the default
 * output's volume. ServerQuery drives its own private main loop with a one-second deadline per
 * wait, both to probe whether a server answers and to fetch the default sink's volume.
 * PulseAudioSink keeps one playback stream, reopened only when the format changes, and makes a
 * fresh ServerQuery for each volume request. makePulseAudioSink returns a sink only when the probe
 * connects.
 */
#include "platform/media/AudioSink.h"

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace platform::media {

namespace {

constexpr const char* kClientName = "Lexafy";

// One blocking round with the sound server: connects, optionally asks for the default sink's
// volume, and gives up after a second so a server that does not answer never hangs the caller.
class ServerQuery {
public:
    ServerQuery()
        : m_loop(pa_mainloop_new())
    {
        if (!m_loop)
            return;
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), kClientName);
        // NOAUTOSPAWN means an absent server is not started on demand; a failed connect leaves
        // m_ready false.
        if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        // Waits for READY or any failed or terminated state; m_ready is true only when READY was
        // reached before the deadline.
        m_ready = iterateUntil([this] {
            auto state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }) && pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }
    ~ServerQuery()
    {
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    bool isReady() const { return m_ready; }

    std::optional<double> defaultSinkVolume()
    {
        if (!m_ready)
            return std::nullopt;
        struct Result {
            bool done = false;
            std::optional<double> volume;
        } result;
        pa_operation* op = pa_context_get_sink_info_by_name(
            m_context, "@DEFAULT_SINK@",
            [](pa_context*, const pa_sink_info* info, int eol, void* user) {
                auto* r = static_cast<Result*>(user);
                if (eol) {
                    r->done = true;
                    return;
                }
                // Muted counts as silent; otherwise the loudest channel against normal volume, so
                // a channel boosted to 150% gives 1.5, clamped to 1.0.
                if (info->mute)
                    r->volume = 0.0;
                else
                    r->volume = std::clamp(double(pa_cvolume_max(&info->volume)) / PA_VOLUME_NORM, 0.0, 1.0);
            },
            &result);
        if (!op)
            return std::nullopt;
        iterateUntil([&] { return result.done; });
        pa_operation_unref(op);
        // Nothing when no info arrived, for example when no default sink exists or the deadline
        // passed.
        return result.volume;
    }

private:
    template<class Done>
    bool iterateUntil(Done done)
    {
        // One deadline covers the whole wait rather than each pass, so many short wakeups still
        // end after a second.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!done()) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            // The remaining time, in microseconds, is the poll timeout; any loop error ends the
            // wait as a failure.
            if (pa_mainloop_prepare(m_loop, int(left.count())) < 0 || pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
                return false;
        }
        return true;
    }

    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_ready = false;
};

class PulseAudioSink final : public AudioSink {
public:
    ~PulseAudioSink() override { close(); }

    bool open(const AudioFormat& format, std::string* error) override
    {
        // The same format with an open stream reuses it; any other request closes the old stream
        // first.
        if (m_stream && format == m_format)
            return true;
        close();
        pa_sample_spec sampleFormat {};
        sampleFormat.format = PA_SAMPLE_S16LE;
        sampleFormat.rate = uint32_t(format.sampleRate);
        sampleFormat.channels = uint8_t(format.channels);
        // A short target queue keeps stop quick: whatever the server holds is heard before silence.
        pa_buffer_attr attr {};
        attr.maxlength = uint32_t(-1);
        // The target queue in bytes: kMaxQueuedMillis converted through the sample spec. The -1
        // fields leave their sizes to the server.
        attr.tlength = uint32_t(pa_usec_to_bytes(kMaxQueuedMillis * 1000, &sampleFormat));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        int code = 0;
        m_stream = pa_simple_new(nullptr, kClientName, PA_STREAM_PLAYBACK, nullptr, "speech and pronunciation", &sampleFormat, nullptr, &attr, &code);
        if (!m_stream) {
            if (error)
                *error = pa_strerror(code);
            return false;
        }
        m_format = format;
        return true;
    }
    AudioFormat format() const override { return m_format; }

    bool write(const int16_t* samples, size_t frames) override
    {
        int code = 0;
        // The byte count is frames × channels × 2, so 441 stereo frames are 1764 bytes; with no
        // stream it returns false.
        return m_stream && pa_simple_write(m_stream, samples, frames * size_t(m_format.channels) * sizeof(int16_t), &code) == 0;
    }
    void drain() override
    {
        int code = 0;
        if (m_stream)
            pa_simple_drain(m_stream, &code);
    }
    void flush() override
    {
        int code = 0;
        if (m_stream)
            pa_simple_flush(m_stream, &code);
    }
    void close() override
    {
        if (m_stream)
            pa_simple_free(m_stream);
        // Nulling after freeing makes close() repeatable, since open() and the destructor both
        // call it.
        m_stream = nullptr;
    }
    double volume() override
    {
        ServerQuery query;
        // Each call connects anew; an unreachable server or unknown volume reads as full volume,
        // 1.0.
        return query.defaultSinkVolume().value_or(1.0);
    }
    std::string name() const override { return "pulse"; }

private:
    pa_simple* m_stream = nullptr;
    AudioFormat m_format;
};

} // namespace

std::unique_ptr<AudioSink> makePulseAudioSink()
{
    // The probe connection closes on return; only a reachable server yields a sink, so a caller
    // can fall back to another kind.
    ServerQuery query;
    if (!query.isReady())
        return nullptr;
    return std::make_unique<PulseAudioSink>();
}

} // namespace platform::media
