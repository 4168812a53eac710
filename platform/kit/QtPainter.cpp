// The Painter over a QPainter: what every view draws goes through it, into a bitmap or a PDF page.

#include "platform/kit/Color.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Image.h"
#include "platform/kit/Path.h"
#include "platform/kit/QtBackend_p.h"
#include "platform/kit/TextLayout.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace platform::kit {

QPainterPath toQt(const Path& p)
{
    QPainterPath q;
    for (const Path::Element& e : p.elements()) {
        switch (e.op) {
        case Path::Op::Move:
            q.moveTo(toQt(e.p[0]));
            break;
        case Path::Op::Line:
            q.lineTo(toQt(e.p[0]));
            break;
        case Path::Op::Quad:
            q.quadTo(toQt(e.p[0]), toQt(e.p[1]));
            break;
        case Path::Op::Cubic:
            q.cubicTo(toQt(e.p[0]), toQt(e.p[1]), toQt(e.p[2]));
            break;
        case Path::Op::Close:
            q.closeSubpath();
            break;
        }
    }
    q.setFillRule(p.fillRule() == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return q;
}

QtPainter::QtPainter(QPainter& painter, QImage* image)
    : m_painter(painter)
    , m_image(image)
{
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

void QtPainter::save() { m_painter.save(); }
void QtPainter::restore() { m_painter.restore(); }

void QtPainter::concat(const Transform& t)
{
    m_painter.setWorldTransform(toQt(t), true);
}

Transform QtPainter::transform() const { return fromQt(m_painter.worldTransform()); }

void QtPainter::multiplyOpacity(double alpha) { m_painter.setOpacity(m_painter.opacity() * alpha); }
double QtPainter::opacity() const { return m_painter.opacity(); }

void QtPainter::clipToRect(const Rect& r) { m_painter.setClipRect(toQt(r), Qt::IntersectClip); }
void QtPainter::clipToPath(const Path& p) { m_painter.setClipPath(toQt(p), Qt::IntersectClip); }

void QtPainter::fillPath(const Path& p, const Color& c, BlendMode mode)
{
    if (mode == BlendMode::Clear) {
        auto old = m_painter.compositionMode();
        m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
        m_painter.fillPath(toQt(p), Qt::black);
        m_painter.setCompositionMode(old);
        return;
    }
    Rgba rgba = resolve(c);
    if (rgba.a <= 0)
        return;
    if (mode == BlendMode::Normal) {
        // Plain rectangles on an unrotated device skip the general path filler.
        QTransform t = m_painter.worldTransform();
        const auto& e = p.elements();
        if (t.m12() == 0 && t.m21() == 0 && e.size() == 5 && e[0].op == Path::Op::Move && e[4].op == Path::Op::Close
            && e[1].op == Path::Op::Line && e[2].op == Path::Op::Line && e[3].op == Path::Op::Line
            && e[0].p[0].y == e[1].p[0].y && e[1].p[0].x == e[2].p[0].x && e[2].p[0].y == e[3].p[0].y
            && e[3].p[0].x == e[0].p[0].x) {
            m_painter.fillRect(QRectF(toQt(e[0].p[0]), toQt(e[2].p[0])).normalized(), toQt(rgba));
            return;
        }
    }
    auto old = m_painter.compositionMode();
    if (mode == BlendMode::Multiply)
        m_painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    m_painter.fillPath(toQt(p), toQt(rgba));
    m_painter.setCompositionMode(old);
}

void QtPainter::fillPath(const Path& p, const LinearGradient& g)
{
    QLinearGradient q(toQt(g.start), toQt(g.end));
    for (const GradientStop& s : g.stops)
        q.setColorAt(std::clamp(s.location, 0.0, 1.0), toQt(resolve(s.color)));
    m_painter.fillPath(toQt(p), QBrush(q));
}

void QtPainter::strokePath(const Path& p, const Color& c, const StrokeStyle& style)
{
    Rgba rgba = resolve(c);
    if (rgba.a <= 0 || style.width <= 0)
        return;
    QPen pen(toQt(rgba), style.width);
    pen.setCapStyle(style.cap == LineCap::Round ? Qt::RoundCap : style.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(style.join == LineJoin::Round ? Qt::RoundJoin : style.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    if (!style.dash.empty()) {
        // Qt measures dashes in pen widths.
        QList<qreal> pattern;
        for (double d : style.dash)
            pattern << std::max(d, 0.001) / style.width;
        if (pattern.size() % 2)
            pattern << pattern.back();
        pen.setDashPattern(pattern);
        pen.setDashOffset(style.dashPhase / style.width);
    }
    m_painter.strokePath(toQt(p), pen);
}

void QtPainter::drawImage(const Image& image, const Rect& dest, const Color* tint)
{
    if (image.isNull() || dest.isEmpty())
        return;
    const QImage& src = image.impl()->image;
    if (tint || image.renderingMode() == RenderingMode::Template) {
        Color c = tint ? *tint : Color::primaryText();
        Image tinted = image.tinted(c, style());
        m_painter.drawImage(toQt(dest), tinted.impl()->image);
        return;
    }
    m_painter.drawImage(toQt(dest), src);
}

void QtPainter::drawText(const TextLayout& layout, Point origin)
{
    if (!layout.impl())
        return;
    layout.impl()->layoutFor(style()).draw(&m_painter, toQt(origin));
}

namespace {

// A box blur run three times approximates a Gaussian. Works on premultiplied ARGB in place.
void blurImage(QImage& img, int radius)
{
    if (radius < 1 || img.isNull())
        return;
    int w = img.width(), h = img.height();
    uchar* bits = img.bits(); // detaches once, not per pixel
    const qsizetype bytesPerLine = img.bytesPerLine();
    const int window = 2 * radius + 1;
    // Division by the window as a fixed-point multiply.
    const uint32_t scale = (1u << 16) / uint32_t(window);
    std::vector<uchar> line(size_t(w) * 4);
    // Along a row: a running sum per channel, the row read from a copy as it is written in place.
    auto rowPass = [&](uchar* __restrict first) {
        const uchar* __restrict in = line.data();
        std::memcpy(line.data(), first, line.size());
        uint32_t sum[4] = { 0, 0, 0, 0 };
        for (int k = -radius; k <= radius; ++k) {
            const size_t at = size_t(std::clamp(k, 0, w - 1)) * 4;
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += in[at + size_t(ch)];
        }
        auto step = [&](int i, size_t add, size_t sub) {
            for (int ch = 0; ch < 4; ++ch)
                first[size_t(i) * 4 + size_t(ch)] = uchar(std::min<uint32_t>(255, (sum[ch] * scale) >> 16));
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += uint32_t(in[add + size_t(ch)]) - uint32_t(in[sub + size_t(ch)]);
        };
        // The window clamped at the ends, and without a bound to check in between.
        const int middleFrom = std::min(radius, w);
        const int middleTo = std::max(middleFrom, w - radius - 1);
        int i = 0;
        for (; i < middleFrom; ++i)
            step(i, size_t(std::min(i + radius + 1, w - 1)) * 4, 0);
        for (; i < middleTo; ++i)
            step(i, size_t(i + radius + 1) * 4, size_t(i - radius) * 4);
        for (; i < w; ++i)
            step(i, size_t(std::min(i + radius + 1, w - 1)) * 4, size_t(std::max(i - radius, 0)) * 4);
    };
    // Down the columns: the same running sums for every byte of a row at once, row after row, read
    // from a copy of the image. Each byte is one channel of one pixel, so this equals a pass per
    // column, while it reads the rows in order.
    const size_t rowBytes = size_t(w) * 4;
    std::vector<uchar> copy(rowBytes * size_t(h));
    std::vector<uint32_t> sums(rowBytes);
    auto rowOf = [&](int y) { return copy.data() + size_t(std::clamp(y, 0, h - 1)) * rowBytes; };
    auto columnPass = [&] {
        for (int y = 0; y < h; ++y)
            std::memcpy(copy.data() + size_t(y) * rowBytes, bits + y * bytesPerLine, rowBytes);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int k = -radius; k <= radius; ++k) {
            const uchar* row = rowOf(k);
            for (size_t j = 0; j < rowBytes; ++j)
                sums[j] += row[j];
        }
        uint32_t* __restrict sum = sums.data();
        for (int y = 0; y < h; ++y) {
            uchar* __restrict out = bits + y * bytesPerLine;
            for (size_t j = 0; j < rowBytes; ++j)
                out[j] = uchar(std::min<uint32_t>(255, (sum[j] * scale) >> 16));
            const uchar* __restrict add = rowOf(y + radius + 1);
            const uchar* __restrict sub = rowOf(y - radius);
            for (size_t j = 0; j < rowBytes; ++j)
                sum[j] += uint32_t(add[j]) - uint32_t(sub[j]);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            rowPass(bits + y * bytesPerLine);
        columnPass();
    }
}

// Recently drawn shadows: a view's shadow is the same from frame to frame unless its shape,
// size, colour or on-screen scale changes.
struct ShadowKey {
    QRectF shape;
    qreal m11, m12, m21, m22;
    qreal fracX, fracY;
    QRgb color;
    double radius;
    size_t pathHash;
    bool operator==(const ShadowKey&) const = default;
};

struct CachedShadow {
    ShadowKey key;
    QImage image;
    QPoint offset; // of the image from the path's device bounding box origin (whole pixels)
};

std::vector<CachedShadow>& shadowCache()
{
    static std::vector<CachedShadow> cache;
    return cache;
}

size_t hashPath(const QPainterPath& p)
{
    size_t h = size_t(p.elementCount());
    for (int i = 0; i < p.elementCount(); ++i) {
        auto e = p.elementAt(i);
        h = h * 1000003u ^ std::hash<double>()(e.x) ^ (std::hash<double>()(e.y) << 1) ^ size_t(e.type);
    }
    return h;
}

} // namespace

void QtPainter::drawShadow(const Path& shape, const Color& c, double blurRadius, Point offset)
{
    Rgba rgba = resolve(c);
    if (rgba.a <= 0)
        return;
    // Rasterise the shape in device pixels with a margin, blur it, and draw it back. The result
    // is kept for the next frames: only the position on the device may differ.
    QTransform device = m_painter.worldTransform();
    QPainterPath path = toQt(shape).translated(toQt(offset));
    double devScale = std::sqrt(std::abs(device.determinant()));
    int margin = int(std::ceil(blurRadius * devScale)) + 2;
    QRectF mapped = device.map(path).boundingRect();
    QPointF whole(std::floor(mapped.x()), std::floor(mapped.y()));
    // Sub-pixel positions in quarter pixels: a moving view reuses its shadow within an eighth of a
    // pixel of where it was drawn, which a blur hides.
    auto quarter = [](double f) { return std::round(f * 4) / 4; };
    ShadowKey key { path.boundingRect(), device.m11(), device.m12(), device.m21(), device.m22(), quarter(mapped.x() - whole.x()),
        quarter(mapped.y() - whole.y()), toQt(rgba).rgba(), blurRadius, hashPath(path) };
    auto& cache = shadowCache();
    auto it = std::find_if(cache.begin(), cache.end(), [&](const CachedShadow& s) { return s.key == key; });
    if (it == cache.end()) {
        QRect pixels = mapped.adjusted(-margin, -margin, margin, margin).toAlignedRect();
        if (pixels.width() <= 0 || pixels.height() <= 0 || pixels.width() > 8192 || pixels.height() > 8192)
            return;
        QImage mask(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-pixels.topLeft());
            p.setTransform(device, true);
            p.fillPath(path, toQt(rgba));
        }
        // Three box passes of radius r/2 come close to a Gaussian of radius r.
        blurImage(mask, std::max(1, int(std::lround(blurRadius * devScale / 2))));
        if (cache.size() >= 32)
            cache.erase(cache.begin());
        cache.push_back({ key, std::move(mask), pixels.topLeft() - whole.toPoint() });
        it = cache.end() - 1;
    }
    m_painter.save();
    m_painter.resetTransform();
    m_painter.drawImage(whole.toPoint() + it->offset, it->image);
    m_painter.restore();
}

namespace {

// The last blurred backdrops: the pixels each was blurred from and the blur. A backdrop is blurred
// again only when what lies under it changes, not on every frame that draws it.
struct CachedBackdrop {
    QSize device; // of the image read back
    QRect outer;  // the device pixels read
    int radius = 0;
    QImage source; // what lay under it when last blurred
    QImage blurred;
};

std::vector<CachedBackdrop>& backdropCache()
{
    static std::vector<CachedBackdrop> cache;
    return cache;
}

uint64_t backdropBlurs = 0;

QImage blurredCopy(const QImage& region, int r)
{
    ++backdropBlurs;
    // Downsample for speed: the result is soft anyway.
    const int factor = r >= 8 ? 4 : r >= 4 ? 2 : 1;
    QImage small = factor > 1 ? region.scaled(region.width() / factor, region.height() / factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : region;
    blurImage(small, std::max(1, r / factor));
    return factor > 1 ? small.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : small;
}

// Copies `part` (inside `outer`) of `image` into `source`, which holds `outer`; true when anything
// differed.
bool refreshSource(QImage& source, const QImage& image, const QRect& outer, const QRect& part)
{
    const int bytesPerPixel = image.depth() / 8;
    const qsizetype length = qsizetype(part.width()) * bytesPerPixel;
    bool changed = false;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const uchar* now = image.constScanLine(y) + qsizetype(part.left()) * bytesPerPixel;
        const uchar* before = source.constScanLine(y - outer.top()) + qsizetype(part.left() - outer.left()) * bytesPerPixel;
        if (std::memcmp(now, before, size_t(length)) == 0)
            continue;
        std::memcpy(source.scanLine(y - outer.top()) + qsizetype(part.left() - outer.left()) * bytesPerPixel, now, size_t(length));
        changed = true;
    }
    return changed;
}

} // namespace

uint64_t backdropBlurCount() { return backdropBlurs; }

void QtPainter::blurBackdrop(const Rect& rect, double radius)
{
    if (!m_image)
        return;
    QTransform device = m_painter.worldTransform();
    QRect pixels = device.mapRect(toQt(rect)).toAlignedRect().intersected(m_image->rect());
    if (pixels.isEmpty())
        return;
    double devScale = std::sqrt(std::abs(device.determinant()));
    int r = std::max(1, int(std::lround(radius * devScale / 2)));
    // Blur a slightly larger area so the edges take in their surroundings, then cut it back.
    QRect outer = pixels.adjusted(-r * 3, -r * 3, r * 3, r * 3).intersected(m_image->rect());
    // Only the clipped part was drawn anew this frame; outside it lies the last frame's result, not
    // the backdrop, so the pixels kept from before stand for it there.
    QRect fresh = outer;
    if (m_painter.hasClipping())
        fresh = device.mapRect(m_painter.clipBoundingRect()).toAlignedRect().intersected(outer);
    auto& cache = backdropCache();
    auto it = std::find_if(cache.begin(), cache.end(),
        [&](const CachedBackdrop& c) { return c.device == m_image->size() && c.outer == outer && c.radius == r && c.source.format() == m_image->format(); });
    if (it == cache.end()) {
        if (cache.size() >= 2)
            cache.erase(cache.begin());
        QImage source = m_image->copy(outer);
        QImage blurred = blurredCopy(source, r);
        cache.push_back({ m_image->size(), outer, r, std::move(source), std::move(blurred) });
        it = cache.end() - 1;
    } else if (!fresh.isEmpty() && refreshSource(it->source, *m_image, outer, fresh)) {
        it->blurred = blurredCopy(it->source, r);
    }
    m_painter.save();
    m_painter.resetTransform();
    m_painter.setClipPath(device.map(toQt(Path::rect(rect))), Qt::IntersectClip);
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.setOpacity(1);
    m_painter.drawImage(outer.topLeft(), it->blurred);
    m_painter.restore();
}

} // namespace platform::kit
