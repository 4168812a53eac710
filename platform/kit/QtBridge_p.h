#pragma once

// Internal to the kit's Qt backend: conversions between the kit's value types and Qt's. Included
// only by the kit's own source files, never by a public header.

#include "platform/kit/Color.h"
#include "platform/kit/Font.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Image.h"
#include "platform/kit/Path.h"
#include "platform/kit/TextLayout.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>
#include <QTransform>

#include <memory>
#include <vector>

namespace platform::kit {

inline QPointF toQt(Point p) { return { p.x, p.y }; }
inline QRectF toQt(const Rect& r) { return { r.x(), r.y(), r.width(), r.height() }; }
inline Rect fromQt(const QRectF& r) { return { r.x(), r.y(), r.width(), r.height() }; }
inline QTransform toQt(const Transform& t) { return { t.a, t.b, t.c, t.d, t.tx, t.ty }; }
inline Transform fromQt(const QTransform& t) { return { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() }; }
inline QColor toQt(Rgba c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }
QPainterPath toQt(const Path& p);
// The Qt font for a kit font (families with fallbacks), cached.
const QFont& toQt(const Font& f);

struct Image::Impl {
    QImage image; // premultiplied ARGB32
    double scale = 1;
    RenderingMode mode = RenderingMode::Automatic;
};

Image makeImage(QImage image, double scale, RenderingMode mode = RenderingMode::Automatic);

// The paint device whose resolution makes one font point one device unit (72 dpi). Text is laid
// out against it, and every image the kit paints into has the same resolution.
QPaintDevice* textDevice();
void setKitResolution(QImage& image);

struct TextRange {
    int start = 0;  // UTF-16 units
    int length = 0;
    TextAttributes attributes;
};

struct TextLayout::Impl {
    TextLayoutOptions options;
    QString text; // as shown
    std::vector<TextRange> ranges;
    Size size;
    int lines = 0;
    bool truncated = false;
    // Laid out with the colours of one style, made when first drawn in it.
    mutable std::unique_ptr<QTextLayout> layouts[2];
    const QTextLayout& layoutFor(UserInterfaceStyle style) const;
};

} // namespace platform::kit
