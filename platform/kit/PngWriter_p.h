#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace platform::kit {

// PNG bytes of `image` (any format), empty on failure. Opaque images are written as RGB, others
// as RGBA with straight alpha; the pixels read back are those of the image either way. Tuned for
// speed over the last bytes of size: one fixed row filter and run-length deflate, which on photos
// is about ten times faster than adaptive filtering with full deflate for a few percent more
// bytes. Any thread.
std::vector<uint8_t> writePng(const QImage& image);

} // namespace platform::kit
