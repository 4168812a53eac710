#pragma once

#include "platform/base/PreferenceValue.h"
#include "platform/media/AudioSink.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::media {

// Decodes MP3 data held in memory to 16-bit samples. One thread at a time.
class Mp3Decoder {
public:
    enum class Status { Samples, End, Error };

    // Nothing when no frame of `data` decodes.
    static std::unique_ptr<Mp3Decoder> open(Bytes data);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    AudioFormat format() const { return m_format; }
    // Replaces `samples` with the next decoded block (Samples), or reports the clean end of the
    // data or a decode error.
    Status read(std::vector<int16_t>& samples);
    // Decodes everything; nothing on a decode error.
    std::optional<std::vector<int16_t>> readAll();

    struct Impl;

private:
    explicit Mp3Decoder(std::unique_ptr<Impl> impl, AudioFormat format);
    std::unique_ptr<Impl> m;
    AudioFormat m_format;
};

} // namespace platform::media
