#pragma once

#include "platform/kit/Image.h"
#include "platform/kit/Painter.h"

#include <memory>

namespace platform::kit {

// Draws into a new bitmap of `size` points at `scale`; image() returns the result (the painter
// must be finished or destroyed first). Main thread.
class ImagePainter {
public:
    ImagePainter(Size size, double scale = 2, Color fill = Color::clear());
    ~ImagePainter();
    ImagePainter(const ImagePainter&) = delete;
    ImagePainter& operator=(const ImagePainter&) = delete;

    Painter& painter();
    // Ends painting and returns the bitmap.
    Image finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace platform::kit
