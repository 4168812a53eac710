/*
 * Plays 16-bit interleaved samples through ALSA's default PCM device and reads the volume from the
 * default card's Master mixer. makeAlsaAudioSink opens the device and hands it to an
 * AlsaAudioSink, which closes it on destruction. open sets the hardware parameters with a latency
 * of kMaxQueuedMillis. write blocks inside ALSA and recovers from xruns. drain and flush each
 * leave the device prepared for the next write.
 */
#include "platform/media/AudioSink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace platform::media {

namespace {

// Has the signature of ALSA's error handler and discards every message.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) { }

// Volume of the default card's "Master" control, 0 when switched off; 1 when there is none.
double defaultMixerVolume()
{
    snd_mixer_t* mixer = nullptr;
    // Each failure leaves the volume at 1, so a missing mixer never mutes the output.
    if (snd_mixer_open(&mixer, 0) < 0)
        return 1.0;
    double volume = 1.0;
    if (snd_mixer_attach(mixer, "default") == 0 && snd_mixer_selem_register(mixer, nullptr, nullptr) == 0 && snd_mixer_load(mixer) == 0) {
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, "Master");
        if (snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer, id)) {
            int on = 1;
            if (snd_mixer_selem_has_playback_switch(elem))
                snd_mixer_selem_get_playback_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &on);
            long min = 0, max = 0, value = 0;
            if (!on) {
                volume = 0.0;
            } else if (snd_mixer_selem_has_playback_volume(elem) && snd_mixer_selem_get_playback_volume_range(elem, &min, &max) == 0 && max > min
                && snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &value) == 0) {
                // Maps the raw range to 0…1: with min 0, max 65536 and value 16384, the result is
                // 0.25.
                volume = std::clamp(double(value - min) / double(max - min), 0.0, 1.0);
            }
        }
    }
    // Closes the mixer on every path after a successful open, including when attach, register or
    // load failed.
    snd_mixer_close(mixer);
    return volume;
}

class AlsaAudioSink final : public AudioSink {
public:
    explicit AlsaAudioSink(snd_pcm_t* pcm)
        : m_pcm(pcm)
    {
    }
    ~AlsaAudioSink() override
    {
        if (m_pcm)
            snd_pcm_close(m_pcm);
    }

    bool open(const AudioFormat& format, std::string* error) override
    {
        // Opening again with the same format is skipped, so writers may call open before every
        // block.
        if (m_isConfigured && format == m_format)
            return true;
        // The 1 lets ALSA resample; the latency is given in microseconds, so 50 ms becomes 50000.
        int code = snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(format.channels),
            unsigned(format.sampleRate), 1, kMaxQueuedMillis * 1000);
        if (code < 0) {
            if (error)
                *error = snd_strerror(code);
            return false;
        }
        m_format = format;
        m_isConfigured = true;
        return true;
    }
    AudioFormat format() const override { return m_format; }

    bool write(const int16_t* samples, size_t frames) override
    {
        while (frames > 0) {
            // writei counts frames, not samples, and may write fewer frames than asked.
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, samples, frames);
            if (written < 0) {
                // An underrun between two utterances is normal; recover and go on.
                if (snd_pcm_recover(m_pcm, int(written), 1) < 0)
                    return false;
                // After a successful recovery the same frames are tried again.
                continue;
            }
            // The pointer advances in samples: 100 frames of stereo move it by 200 int16 values.
            samples += size_t(written) * size_t(m_format.channels);
            frames -= size_t(written);
        }
        return true;
    }
    void drain() override
    {
        // drain stops the stream after the last queued frame has played; prepare makes the device
        // accept writes again.
        snd_pcm_drain(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
    void flush() override
    {
        // drop discards the pending frames at once instead of waiting for them to play.
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }
    // The device stays open until the sink is destroyed.
    void close() override { }
    // Read from the mixer afresh on every call, so a change made on the desktop shows at once.
    double volume() override { return defaultMixerVolume(); }
    std::string name() const override { return "alsa"; }

private:
    snd_pcm_t* m_pcm;
    AudioFormat m_format;
    bool m_isConfigured = false;
};

} // namespace

std::unique_ptr<AudioSink> makeAlsaAudioSink()
{
    // Without a device ALSA writes its complaints to stderr; they say nothing the fallback does not.
    snd_lib_error_set_handler(ignoreAlsaMessage);
    snd_pcm_t* pcm = nullptr;
    // Mode 0 opens the device in blocking mode, so write waits while the buffer is full.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return nullptr;
    return std::make_unique<AlsaAudioSink>(pcm);
}

} // namespace platform::media
