#include "platform/kit/QtPainter_p.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/PdfDocument.h"
#include "platform/kit/QtBridge_p.h"

#include <QPageSize>
#include <QPdfWriter>

#include <cmath>
#include <map>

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
        Color c = tint ? *tint : Color::label();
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
    std::vector<uint32_t> tmp(size_t(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uint32_t& {
                return horizontal ? reinterpret_cast<uint32_t*>(img.scanLine(o))[i] : reinterpret_cast<uint32_t*>(img.scanLine(i))[o];
            };
            for (int i = 0; i < inner; ++i)
                tmp[size_t(i)] = at(i);
            int64_t sum[4] = { 0, 0, 0, 0 };
            int window = 2 * radius + 1;
            for (int k = -radius; k <= radius; ++k) {
                uint32_t px = tmp[size_t(std::clamp(k, 0, inner - 1))];
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += (px >> (ch * 8)) & 0xff;
            }
            for (int i = 0; i < inner; ++i) {
                uint32_t out = 0;
                for (int ch = 0; ch < 4; ++ch)
                    out |= uint32_t(sum[ch] / window) << (ch * 8);
                at(i) = out;
                uint32_t add = tmp[size_t(std::clamp(i + radius + 1, 0, inner - 1))];
                uint32_t sub = tmp[size_t(std::clamp(i - radius, 0, inner - 1))];
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += int64_t((add >> (ch * 8)) & 0xff) - int64_t((sub >> (ch * 8)) & 0xff);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

} // namespace

void QtPainter::drawShadow(const Path& shape, const Color& c, double blurRadius, Point offset)
{
    Rgba rgba = resolve(c);
    if (rgba.a <= 0)
        return;
    // Rasterise the shape in device pixels with a margin, blur it, and draw it back.
    QTransform device = m_painter.worldTransform();
    QPainterPath path = toQt(shape).translated(toQt(offset));
    double devScale = std::sqrt(std::abs(device.determinant()));
    int margin = int(std::ceil(blurRadius * devScale)) + 2;
    QRectF box = device.map(path).boundingRect().adjusted(-margin, -margin, margin, margin);
    QRect pixels = box.toAlignedRect();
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
    m_painter.save();
    m_painter.resetTransform();
    m_painter.drawImage(pixels.topLeft(), mask);
    m_painter.restore();
}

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
    QImage region = m_image->copy(outer);
    // Downsample for speed: the result is soft anyway.
    int factor = r >= 8 ? 4 : r >= 4 ? 2 : 1;
    QImage small = factor > 1 ? region.scaled(region.width() / factor, region.height() / factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : region;
    blurImage(small, std::max(1, r / factor));
    QImage blurred = factor > 1 ? small.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : small;
    m_painter.save();
    m_painter.resetTransform();
    m_painter.setClipPath(device.map(toQt(Path::rect(rect))), Qt::IntersectClip);
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.setOpacity(1);
    m_painter.drawImage(outer.topLeft(), blurred);
    m_painter.restore();
}

// Bitmap painter ------------------------------------------------------------------------------------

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
        m->kit.reset();
        m->painter->end();
        m->painter.reset();
    }
    return makeImage(m->image, m->scale);
}

// PDF ----------------------------------------------------------------------------------------------

struct PdfDocument::Impl {
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<QtPainter> kit;
    bool ok = true;
};

PdfDocument::PdfDocument(const std::string& path, Size pageSize)
    : m(std::make_unique<Impl>())
    , m_size(pageSize)
{
    Application::ensure();
    m->writer = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    m->writer->setResolution(72); // one point per device unit
    m->writer->setPageSize(QPageSize(QSizeF(pageSize.width, pageSize.height), QPageSize::Point));
    m->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m->painter = std::make_unique<QPainter>();
    m->ok = m->painter->begin(m->writer.get());
    m->kit = std::make_unique<QtPainter>(*m->painter, nullptr);
}

PdfDocument::~PdfDocument()
{
    finish();
}

Painter& PdfDocument::painter() { return *m->kit; }

void PdfDocument::newPage()
{
    if (m->painter && m->painter->isActive()) {
        m->writer->newPage();
        m->painter->resetTransform();
    }
}

bool PdfDocument::finish()
{
    if (m->painter && m->painter->isActive()) {
        m->kit.reset();
        m->ok = m->painter->end() && m->ok;
    }
    return m->ok;
}

} // namespace platform::kit
