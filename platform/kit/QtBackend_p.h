#pragma once

// The kit's Qt backend, shared by the kit's .cpp files that draw (QtPainter.cpp, ImagePainter.cpp,
// PdfDocument.cpp), lay out text (Font.cpp, TextLayout.cpp), decode images (Image.cpp) and host the
// desktop window (WindowHost.cpp); Application.cpp and TextInput.cpp use Qt directly for the
// application object and the clipboard. This header is private to those files: the kit's public
// headers stay plain C++, so code above the kit never sees a Qt type.

#include "platform/kit/Color.h"
#include "platform/kit/Font.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Image.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"
#include "platform/kit/TextLayout.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QTransform>

#include <cstdint>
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

// How many backdrops have been blurred since the start (tests: a blur is reused while what lies
// under it stays the same).
uint64_t backdropBlurCount();

class QtPainter final : public Painter {
public:
    // `image` (optional) is the device when it is a bitmap: backdrop blur reads it back.
    QtPainter(QPainter& painter, QImage* image);

    void save() override;
    void restore() override;
    void concat(const Transform& t) override;
    Transform transform() const override;
    void multiplyOpacity(double alpha) override;
    double opacity() const override;
    void clipToRect(const Rect& r) override;
    void clipToPath(const Path& p) override;
    void fillPath(const Path& p, const Color& c, BlendMode mode) override;
    void fillPath(const Path& p, const LinearGradient& g) override;
    void strokePath(const Path& p, const Color& c, const StrokeStyle& style) override;
    void drawImage(const Image& image, const Rect& dest, const Color* tint) override;
    void drawText(const TextLayout& layout, Point origin) override;
    void drawShadow(const Path& shape, const Color& c, double blurRadius, Point offset) override;
    void blurBackdrop(const Rect& rect, double radius) override;

    QPainter& qpainter() { return m_painter; }

private:
    QPainter& m_painter;
    QImage* m_image;
};

} // namespace platform::kit
