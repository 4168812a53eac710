/*
 * Lets callers draw with the kit Painter into a new premultiplied bitmap. The constructor sizes
 * the pixels to points × scale, fills them, opens a QPainter on them and wraps it in a QtPainter
 * scaled so that callers draw in points. finish takes the painters down in order and turns the
 * pixels into an Image.
 */
#include "platform/kit/ImagePainter.h"

#include "platform/kit/Application.h"
#include "platform/kit/Color.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Image.h"
#include "platform/kit/Painter.h"
#include "platform/kit/QtBackend_p.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform::kit {

struct ImagePainter::Impl {
    QImage image;
    double scale = 1;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<QtPainter> kit;
};

ImagePainter::ImagePainter(Size size, double scale, Color fill)
    : m(std::make_unique<Impl>())
{
    Application::ensure();
    m->scale = scale;
    m->image = QImage(std::max(1, int(std::lround(size.width * scale))), std::max(1, int(std::lround(size.height * scale))),
        QImage::Format_ARGB32_Premultiplied);
    setKitResolution(m->image);
    // The fill always uses the colour's light variant, whatever the current interface style.
    m->image.fill(toQt(fill.light()));
    m->painter = std::make_unique<QPainter>(&m->image);
    m->kit = std::make_unique<QtPainter>(*m->painter, &m->image);
    m->kit->scale(scale, scale);
}

ImagePainter::~ImagePainter() = default;

Painter& ImagePainter::painter() { return *m->kit; }

Image ImagePainter::finish()
{
    if (m->painter) {
        // The QtPainter is reset first because it refers to *painter. After finish, painter() must
        // not be called, since the wrapper is gone.
        m->kit.reset();
        m->painter->end();
        m->painter.reset();
    }
    // A repeat finish skips the teardown and makes another Image from the same pixels.
    return makeImage(m->image, m->scale);
}

} // namespace platform::kit
