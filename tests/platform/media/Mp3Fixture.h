#pragma once

#include "platform/base/PreferenceValue.h"

#include <cstddef>

namespace mediatest {

// MPEG-1 Layer III frames of silence: 44.1 kHz, 128 kbit/s, mono, no CRC. Each is 417 bytes with
// all-zero side information and main data, so it decodes to 1152 silent samples.
inline constexpr size_t kFrameBytes = 417;
inline constexpr size_t kFrameSamples = 1152;

inline platform::Bytes silentMp3(size_t frames)
{
    platform::Bytes data;
    data.reserve(frames * kFrameBytes);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t header[] = { 0xFF, 0xFB, 0x90, 0xC0 };
        data.insert(data.end(), std::begin(header), std::end(header));
        data.insert(data.end(), kFrameBytes - sizeof header, 0);
    }
    return data;
}

} // namespace mediatest
