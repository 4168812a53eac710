#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::media {

// Interleaved signed 16-bit samples.
struct AudioFormat {
    int sampleRate = 22050;
    int channels = 1;
    bool operator==(const AudioFormat&) const = default;
};

// Where samples are heard: a sound server, a device or nothing at all. A sink keeps at most
// kMaxQueued of audio ahead of what is being heard, so dropping the queue silences it within that
// time. Used by one thread at a time (the audio output's worker).
class AudioSink {
public:
    static constexpr int kMaxQueuedMillis = 50;

    virtual ~AudioSink() = default;

    // Prepares for samples of this format; false with a reason when the output refuses it.
    virtual bool open(const AudioFormat& format, std::string* error) = 0;
    virtual AudioFormat format() const = 0;
    // Queues the frames; blocks while more than kMaxQueuedMillis are waiting. False on an output
    // error.
    virtual bool write(const int16_t* samples, size_t frames) = 0;
    // Waits until everything queued has been heard.
    virtual void drain() = 0;
    // Drops what is queued and not yet heard.
    virtual void flush() = 0;
    virtual void close() = 0;
    // The output's volume, 0 (muted or silent) to 1.
    virtual double volume() = 0;
    // "pulse", "alsa" or "silent", for logs and tests.
    virtual std::string name() const = 0;
};

// The desktop's output: the sound server when one answers, else ALSA's default device, else a
// silent sink that plays in real time on the process's clock.
std::unique_ptr<AudioSink> makeDesktopAudioSink();
std::unique_ptr<AudioSink> makePulseAudioSink(); // nullptr when no server answers
std::unique_ptr<AudioSink> makeAlsaAudioSink();  // nullptr when the default device cannot open
std::unique_ptr<AudioSink> makeSilentAudioSink();

} // namespace platform::media
