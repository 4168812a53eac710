// The kit's Qt backend: fonts, text layout, bitmaps, the Painter over QPainter (bitmap, PDF page)
// and the desktop window. Qt appears in this file only; the kit's headers stay plain C++.

#include "platform/base/AppFolders.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Color.h"
#include "platform/kit/Font.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"
#include "platform/kit/PdfDocument.h"
#include "platform/kit/TextInput.h"
#include "platform/kit/TextLayout.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPdfWriter>
#include <QPixmap>
#include <QPointF>
#include <QRasterWindow>
#include <QRectF>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>
#include <vector>

// ================================================================================================
// Conversions between the kit's value types and Qt's
// ================================================================================================

namespace platform::kit {

// One-to-one copies: the kit's a, b, c, d, tx, ty land in Qt's m11, m12, m21, m22, dx, dy.
inline QPointF toQt(Point p) { return { p.x, p.y }; }
inline QRectF toQt(const Rect& r) { return { r.x(), r.y(), r.width(), r.height() }; }
inline Rect fromQt(const QRectF& r) { return { r.x(), r.y(), r.width(), r.height() }; }
inline QTransform toQt(const Transform& t) { return { t.a, t.b, t.c, t.d, t.tx, t.ty }; }
inline Transform fromQt(const QTransform& t) { return { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() }; }
// Components stay straight (not premultiplied) floating point.
inline QColor toQt(Rgba c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }
QPainterPath toQt(const Path& p);
// The Qt font for a kit font (families with fallbacks), cached.
const QFont& toQt(const Font& f);

// Backing store of Image. scale is pixels per point, so a 64-pixel-wide image at scale 2 reports
// 32 points.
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

// One attributed run of the laid-out text. Offsets are UTF-16 units into Impl::text, while the
// kit's public offsets are UTF-8 bytes, so each query converts by re-encoding a prefix of the
// text.
struct TextRange {
    int start = 0;  // UTF-16 units
    int length = 0;
    TextAttributes attributes;
};

// text may differ from the caller's runs: trailing blanks may be dropped or the tail cut with an
// ellipsis, and ranges are clipped to match. layouts[0] is the light layout, stored by the
// constructor; layouts[1] is the dark one, made by layoutFor when first needed.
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

// ================================================================================================
// Fonts
// ================================================================================================

namespace platform::kit {

// Created once, on first use, after Application::ensure(). The 1×1 image is never freed, so the
// returned pointer stays valid for the rest of the run.
QPaintDevice* textDevice()
{
    static QImage* device = [] {
        Application::ensure();
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        setKitResolution(*image);
        return image;
    }();
    return device;
}

void setKitResolution(QImage& image)
{
    // 72 dpi: one typographic point per device unit.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
}

// Cached forever by family, size, weight and italic. std::map never moves its elements on insert,
// so the returned reference stays valid after later lookups.
const QFont& toQt(const Font& f)
{
    using Key = std::tuple<std::string, double, int, bool>;
    static std::map<Key, QFont> cache;
    Key key { f.family, f.size, int(f.weight), f.italic };
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    Application::ensure();
    QFont q;
    // The requested family comes first, and a fixed fallback list follows for every family except
    // the icon family, which is asked for alone.
    QStringList families { QString::fromStdString(f.family) };
    if (f.family != "Material Icons") {
        families << "Inter" << "Noto Sans" << "WenQuanYi Micro Hei" << "Noto Color Emoji";
    }
    q.setFamilies(families);
    q.setPointSizeF(f.size);
    // The kit weight's integer value is passed to Qt as a weight as it stands.
    q.setWeight(QFont::Weight(int(f.weight)));
    q.setItalic(f.italic);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(true);
    return cache.emplace(key, q).first->second;
}

// Measured against textDevice(), so the result is in points. Leading is included, as layOut
// includes it in every line's height.
double Font::lineHeight() const
{
    QFontMetricsF m(toQt(*this), textDevice());
    return m.ascent() + m.descent() + m.leading();
}

double Font::ascent() const
{
    return QFontMetricsF(toQt(*this), textDevice()).ascent();
}

double Font::descent() const
{
    return QFontMetricsF(toQt(*this), textDevice()).descent();
}

} // namespace platform::kit

// ================================================================================================
// Text layout
// ================================================================================================

namespace platform::kit {

namespace {

// Line width used when the options give none: lines then end only at hard breaks.
constexpr double kUnbounded = 1e7;

// The run's own font and colour win over the options' defaults, and colours are resolved for
// `style`, so a layout is only good for the style it was built in.
QTextCharFormat formatFor(const TextAttributes& a, const TextLayoutOptions& o, UserInterfaceStyle style)
{
    QTextCharFormat f;
    f.setFont(toQt(a.font.value_or(o.font)), QTextCharFormat::FontPropertiesAll);
    f.setForeground(toQt(a.color.value_or(o.color).resolved(style)));
    if (a.background)
        f.setBackground(toQt(a.background->resolved(style)));
    f.setFontUnderline(a.underline);
    f.setFontStrikeOut(a.strikethrough);
    return f;
}

QList<QTextLayout::FormatRange> formatsFor(const std::vector<TextRange>& ranges, const TextLayoutOptions& o,
    UserInterfaceStyle style)
{
    QList<QTextLayout::FormatRange> list;
    for (const TextRange& r : ranges)
        list.push_back({ r.start, r.length, formatFor(r.attributes, o, style) });
    return list;
}

// Left, and any alignment not listed, map to Qt::AlignLeft.
Qt::Alignment qtAlignment(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    case TextAlignment::Justified:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

// Hard line breaks: a typed newline and the line separator. Both are one UTF-16 unit.
bool isHardBreak(QChar c) { return c == u'\n' || c == QChar::LineSeparator; }

// Index of the first hard break at or after `from`, or -1 when there is none.
int nextHardBreak(const QString& text, int from)
{
    for (int i = from; i < text.size(); ++i)
        if (isHardBreak(text[i]))
            return i;
    return -1;
}

// The line breaker only honours the separator: newlines become separators for layout. Positions
// stay the same, so offsets into the caller's text hold for the laid-out one.
QString withHardBreaks(const QString& text)
{
    QString out = text;
    out.replace(u'\n', QChar::LineSeparator);
    return out;
}

// Result of one layOut pass: the Qt layout, the counted lines (possibly maxLines + 1) and the size
// rounded up to whole points.
struct LaidOut {
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    Size size;
};

// Lays out all of `text`; lines beyond `maxLines` (when > 0) are not positioned.
LaidOut layOut(const QString& text, const std::vector<TextRange>& ranges, const TextLayoutOptions& o,
    UserInterfaceStyle style, int maxLines)
{
    LaidOut out;
    // The layout holds a copy with newlines turned into separators, but offsets match `text` unit
    // for unit, so `ranges` apply unchanged.
    out.layout = std::make_unique<QTextLayout>(withHardBreaks(text), toQt(o.font), textDevice());
    out.layout->setCacheEnabled(true);
    out.layout->setFormats(formatsFor(ranges, o, style));
    QTextOption option(qtAlignment(o.alignment));
    // With a width, words wrap and an over-long word breaks anywhere; without one, nothing wraps.
    option.setWrapMode(o.width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    out.layout->setTextOption(option);
    double lineWidth = o.width > 0 ? o.width : kUnbounded;
    double y = 0;
    double widest = 0;
    out.layout->beginLayout();
    while (true) {
        QTextLine line = out.layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        // Once maxLines lines are placed, one more line is created to show there is more text. It
        // is counted, making out.lines maxLines + 1, and parked far above the drawing; the loop
        // then stops, leaving the rest unlaid.
        if (maxLines > 0 && out.lines >= maxLines) {
            ++out.lines; // counted, not shown: placed far outside anything drawn
            line.setPosition(QPointF(0, -1e6));
            break;
        }
        // lineSpacing goes between lines only, not above the first.
        if (out.lines > 0)
            y += o.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++out.lines;
    }
    out.layout->endLayout();
    out.size = { std::ceil(std::min(widest, o.width > 0 ? o.width : widest) - 1e-6), std::ceil(y - 1e-6) };
    return out;
}

// Ranges restricted to [0, length), with `extra` units appended to the last range.
std::vector<TextRange> clippedRanges(const std::vector<TextRange>& ranges, int length, int extra)
{
    // Ranges must be in start order, as the constructor builds them: the loop stops at the first
    // one starting at or past `length`. Example: ranges [0,5) and [5,10) with length 7 and extra 1
    // give [0,5) and [5,8), so an ellipsis at 7 takes the last run's attributes.
    std::vector<TextRange> out;
    for (TextRange r : ranges) {
        if (r.start >= length)
            break;
        r.length = std::min(r.length, length - r.start);
        out.push_back(r);
    }
    if (extra > 0 && !out.empty())
        out.back().length += extra;
    return out;
}

} // namespace

const QTextLayout& TextLayout::Impl::layoutFor(UserInterfaceStyle style) const
{
    // Slot 1 for dark, 0 for light and any other style. A missing slot is laid out from the stored
    // text with no line limit, since that text is already cut to fit.
    int i = style == UserInterfaceStyle::Dark ? 1 : 0;
    if (!layouts[i])
        layouts[i] = layOut(text, ranges, options, style, 0).layout;
    return *layouts[i];
}

// Joins the UTF-8 runs into one UTF-16 string, recording each run's range, and lays it out in the
// light style. If it fits, it is kept. If the lines past maxLines hold only blanks, those are
// trimmed away. Otherwise the text is cut and laid out again, marked truncated.
TextLayout::TextLayout(const AttributedText& text, const TextLayoutOptions& options)
{
    auto impl = std::make_shared<Impl>();
    impl->options = options;
    QString full;
    std::vector<TextRange> ranges;
    for (const auto& run : text.runs()) {
        QString piece = QString::fromUtf8(run.text.data(), qsizetype(run.text.size()));
        ranges.push_back({ int(full.size()), int(piece.size()), run.attributes });
        full += piece;
    }

    LaidOut all = layOut(full, ranges, options, UserInterfaceStyle::Light, 0);
    int maxLines = options.maxLines;
    if (maxLines > 0 && all.lines > maxLines) {
        // Only empty lines beyond the limit (trailing breaks): nothing is cut, they are dropped.
        QTextLine last = all.layout->lineAt(maxLines - 1);
        int end = last.textStart() + last.textLength();
        // end is the UTF-16 index just past the last allowed line; only whitespace and hard breaks
        // may follow it for the trim to apply.
        bool blankRest = std::all_of(full.begin() + end, full.end(), [](QChar c) { return isHardBreak(c) || c.isSpace(); });
        if (blankRest) {
            // Every trailing blank and break is removed, including ones on the last allowed line,
            // and the ranges are clipped to the shorter text.
            while (!full.isEmpty() && (isHardBreak(full.back()) || full.back().isSpace()))
                full.chop(1);
            ranges = clippedRanges(ranges, int(full.size()), 0);
            all = layOut(full, ranges, options, UserInterfaceStyle::Light, 0);
        }
    }
    // Fits when there is no limit or the first (or trimmed) pass needs no more than maxLines
    // lines. The light Qt layout becomes layouts[0], so drawing in the light style needs no second
    // pass.
    if (maxLines <= 0 || all.lines <= maxLines) {
        impl->text = full;
        impl->ranges = std::move(ranges);
        impl->lines = all.lines;
        impl->size = all.size;
        impl->layouts[0] = std::move(all.layout);
        m = std::move(impl);
        return;
    }

    // From here on, the text has more non-blank lines than allowed.
    impl->truncated = true;
    QTextLine last = all.layout->lineAt(maxLines - 1);
    int lastStart = last.textStart();
    QString shown;
    // Any mode but TruncateTail keeps the allowed lines whole and drops the rest. Trailing breaks
    // and spaces are removed, and no ellipsis is added.
    if (options.lineBreak != LineBreakMode::TruncateTail) {
        shown = full.left(last.textStart() + last.textLength());
        while (!shown.isEmpty() && (isHardBreak(shown.back()) || shown.back() == ' '))
            shown.chop(1);
    } else {
        // The last line: the rest of its paragraph on one line, cut where "…" still fits.
        int paragraphEnd = nextHardBreak(full, lastStart);
        // A last line in the final paragraph runs to the end of the text.
        if (paragraphEnd < 0)
            paragraphEnd = int(full.size());
        // Width 0 makes layOut put the rest of the paragraph on one unwrapped line, so x positions
        // along it show how much fits.
        TextLayoutOptions oneLine = options;
        oneLine.width = 0;
        std::vector<TextRange> rest;
        for (TextRange r : ranges) {
            // Runs overlapping the paragraph rest, rebased so that offset 0 is the start of the
            // last allowed line.
            int s = std::max(r.start, lastStart), e = std::min(r.start + r.length, paragraphEnd);
            if (e > s)
                rest.push_back({ s - lastStart, e - s, r.attributes });
        }
        LaidOut restLayout = layOut(full.mid(lastStart, paragraphEnd - lastStart), rest, oneLine, UserInterfaceStyle::Light, 0);
        QTextLine line = restLayout.layout->lineAt(0);
        const QString ellipsis = QStringLiteral("\u2026");
        double available = options.width > 0 ? options.width : kUnbounded;
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, full.mid(lastStart, paragraphEnd - lastStart));
        int cut = 0;
        // The ellipsis takes the font of the grapheme before it; measured again only when that changes.
        const Font* ellipsisFont = nullptr;
        double ellipsisWidth = 0;
        // Walks grapheme boundaries, so a cut never splits a combined character. cut ends at the
        // last boundary whose x plus the ellipsis width fits. Example: available 200, ellipsis 12:
        // a boundary at x 185 fits (197), one at x 190 does not (202), so the loop stops there.
        for (int pos = graphemes.toNextBoundary(); pos > 0; pos = graphemes.toNextBoundary()) {
            // pos - 1 is the last unit of the grapheme before the boundary. The last run covering
            // it that has its own font decides; otherwise the options' font is used.
            const Font* f = &options.font;
            for (const TextRange& r : rest)
                if (pos - 1 >= r.start && pos - 1 < r.start + r.length && r.attributes.font)
                    f = &*r.attributes.font;
            if (f != ellipsisFont) {
                ellipsisFont = f;
                ellipsisWidth = QFontMetricsF(toQt(*f), textDevice()).horizontalAdvance(ellipsis);
            }
            if (line.cursorToX(pos) + ellipsisWidth > available)
                break;
            cut = pos;
        }
        shown = full.left(lastStart + cut);
        // Spaces before the ellipsis are dropped, but never back into the earlier, untouched
        // lines.
        while (shown.size() > lastStart && shown.back() == ' ')
            shown.chop(1);
        shown += ellipsis;
    }
    // Only TruncateTail appends the one-unit ellipsis: ranges are clipped to the text before it,
    // and the last kept range is stretched over it.
    bool appendedEllipsis = options.lineBreak == LineBreakMode::TruncateTail;
    impl->ranges = clippedRanges(ranges, int(shown.size()) - (appendedEllipsis ? 1 : 0), appendedEllipsis ? 1 : 0);
    impl->text = shown;
    // The final layout is limited to maxLines; should it still count an extra line, the reported
    // line count is capped at maxLines.
    LaidOut cutLayout = layOut(shown, impl->ranges, options, UserInterfaceStyle::Light, maxLines);
    impl->lines = std::min(cutLayout.lines, maxLines);
    impl->size = cutLayout.size;
    m = std::move(impl);
}

// These accessors also answer for a TextLayout with no shared state: empty size, no lines, not
// truncated.
Size TextLayout::size() const { return m ? m->size : Size {}; }
int TextLayout::lineCount() const { return m ? m->lines : 0; }
bool TextLayout::isTruncated() const { return m && m->truncated; }

std::string TextLayout::displayedText() const
{
    return m ? m->text.toStdString() : std::string();
}

const TextLayoutOptions& TextLayout::options() const
{
    static const TextLayoutOptions none;
    return m ? m->options : none;
}

// Finds the line whose vertical span holds p.y, then the character under p.x. Points left of the
// line's start or past its natural text end are misses. The UTF-16 position becomes a UTF-8 byte
// offset by encoding the prefix. Returns -1 for any miss, including points above or below every
// line.
long TextLayout::indexAt(Point p) const
{
    if (!m)
        return -1;
    const QTextLayout& layout = m->layoutFor(UserInterfaceStyle::Light);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        if (p.y >= line.y() && p.y < line.y() + line.height()) {
            if (p.x < line.x() || p.x > line.x() + line.naturalTextWidth())
                return -1;
            int pos = line.xToCursor(p.x, QTextLine::CursorOnCharacter);
            return long(m->text.left(pos).toUtf8().size());
        }
    }
    return -1;
}

Rect TextLayout::caretRect(size_t offset) const
{
    if (!m)
        return {};
    QByteArray utf8 = m->text.toUtf8();
    // offset is a UTF-8 byte count, clamped to the text's byte length; decoding that many bytes
    // and counting UTF-16 units gives the Qt position.
    int pos = int(QString::fromUtf8(utf8.left(qsizetype(std::min<size_t>(offset, size_t(utf8.size()))))).size());
    const QTextLayout& layout = m->layoutFor(UserInterfaceStyle::Light);
    // An empty layout still gets a caret: zero width at the origin, one default-font line tall.
    if (layout.lineCount() == 0)
        return { 0, 0, 0, m->options.font.lineHeight() };
    QTextLine line = layout.lineForTextPosition(pos);
    // A position that no line claims falls back to the last line.
    if (!line.isValid())
        line = layout.lineAt(layout.lineCount() - 1);
    return { line.cursorToX(pos), line.y(), 0, line.height() };
}

size_t TextLayout::caretIndexAt(Point p) const
{
    if (!m)
        return 0;
    const QTextLayout& layout = m->layoutFor(UserInterfaceStyle::Light);
    if (layout.lineCount() == 0)
        return 0;
    // The first line whose bottom lies below p.y wins. Points above every line land on the first
    // line, points below them all on the last.
    int index = layout.lineCount() - 1;
    for (int i = 0; i < layout.lineCount(); ++i)
        if (p.y < layout.lineAt(i).y() + layout.lineAt(i).height()) {
            index = i;
            break;
        }
    QTextLine line = layout.lineAt(index);
    int pos = line.xToCursor(p.x, QTextLine::CursorBetweenCharacters);
    // Past the end of a line that ends in a hard break: before the break, not on the next line.
    int end = line.textStart() + line.textLength();
    if (pos >= end && end > line.textStart() && end <= m->text.size() && isHardBreak(m->text[end - 1]))
        pos = end - 1;
    return size_t(m->text.left(pos).toUtf8().size());
}

std::string TextLayout::linkAt(Point p) const
{
    if (!m)
        return {};
    long byteIndex = indexAt(p);
    if (byteIndex < 0)
        return {};
    // The byte index from indexAt is turned back into UTF-16 to match the ranges. The first range
    // covering it supplies the link, which may be empty.
    int utf16 = int(QString::fromUtf8(m->text.toUtf8().left(byteIndex)).size());
    for (const TextRange& r : m->ranges)
        if (utf16 >= r.start && utf16 < r.start + r.length)
            return r.attributes.link;
    return {};
}

double TextLayout::firstBaseline() const
{
    if (!m)
        return 0;
    const QTextLayout& layout = m->layoutFor(UserInterfaceStyle::Light);
    if (layout.lineCount() == 0)
        return 0;
    // Top of the first line plus its ascent, in the layout's own coordinates.
    return layout.lineAt(0).y() + layout.lineAt(0).ascent();
}

// Builds a full TextLayout, with every other option at its default, and keeps only its size.
Size measureText(const AttributedText& text, const Font& font, double width, int maxLines)
{
    TextLayoutOptions o;
    o.font = font;
    o.width = width;
    o.maxLines = maxLines;
    return TextLayout(text, o).size();
}

} // namespace platform::kit

// ================================================================================================
// Images, the bundle and icons
// ================================================================================================

namespace platform::kit {

// A null input gives a null Image. Anything not already premultiplied ARGB32 is converted, the kit
// resolution is stamped on, and a scale of 0 or less becomes 1.
Image makeImage(QImage image, double scale, RenderingMode mode)
{
    if (image.isNull())
        return {};
    auto impl = std::make_shared<Image::Impl>();
    impl->image = image.format() == QImage::Format_ARGB32_Premultiplied
        ? std::move(image)
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    setKitResolution(impl->image);
    impl->scale = scale > 0 ? scale : 1;
    impl->mode = mode;
    return Image(std::move(impl));
}

// Empty data, or data Qt cannot decode, gives a null Image; the format is detected from the bytes.
Image Image::decode(std::span<const uint8_t> bytes, double scale)
{
    Application::ensure();
    QImage image;
    if (bytes.empty() || !image.loadFromData(bytes.data(), int(bytes.size())))
        return {};
    return makeImage(std::move(image), scale);
}

Image Image::load(const std::string& path, double scale)
{
    auto data = files::readBytes(path);
    // A file that cannot be read gives a null Image.
    return data ? decode(*data, scale) : Image();
}

Image Image::blank(Size size, double scale)
{
    // Pixel size is points times scale, rounded, and at least 1×1. Example: 10.3 × 0 points at
    // scale 2 give 21 × 1 pixels, filled transparent.
    QImage image(std::max(1, int(std::lround(size.width * scale))), std::max(1, int(std::lround(size.height * scale))),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return makeImage(std::move(image), scale);
}

Size Image::size() const
{
    if (!m)
        return {};
    // Point size is the pixel size divided by scale.
    return { m->image.width() / m->scale, m->image.height() / m->scale };
}

int Image::pixelWidth() const { return m ? m->image.width() : 0; }
int Image::pixelHeight() const { return m ? m->image.height() : 0; }
double Image::scale() const { return m ? m->scale : 1; }
RenderingMode Image::renderingMode() const { return m ? m->mode : RenderingMode::Automatic; }

Image Image::withRenderingMode(RenderingMode mode) const
{
    if (!m)
        return {};
    // A new Impl with the same pixels and scale, so the original Image keeps its mode.
    auto impl = std::make_shared<Impl>(*m);
    impl->mode = mode;
    return Image(std::move(impl));
}

Image Image::scaledTo(Size size, double scale) const
{
    if (!m || size.isEmpty())
        return {};
    // A scale of 0 or less keeps the image's own. The aspect ratio follows `size`, not the source.
    double s = scale > 0 ? scale : m->scale;
    QImage scaled = m->image.scaled(std::max(1, int(std::lround(size.width * s))), std::max(1, int(std::lround(size.height * s))),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return makeImage(std::move(scaled), s, m->mode);
}

Image Image::tinted(const Color& color, UserInterfaceStyle style) const
{
    if (!m)
        return {};
    // Fills the image with the colour, then DestinationIn keeps that colour only as strongly as
    // the source's alpha: the shape stays and its colours are replaced. Marked Original, so
    // drawImage draws the result as is unless it is given a tint.
    QImage out(m->image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(toQt(color.resolved(style)));
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, m->image);
    p.end();
    return makeImage(std::move(out), m->scale, RenderingMode::Original);
}

std::vector<uint8_t> Image::encodePng() const
{
    if (!m)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Empty result when the image is null or PNG encoding fails; savePng treats that as failure.
    if (!m->image.save(&buffer, "PNG"))
        return {};
    return { bytes.begin(), bytes.end() };
}

bool Image::savePng(const std::string& path) const
{
    auto bytes = encodePng();
    if (bytes.empty())
        return false;
    return files::writeBytes(path, bytes).ok();
}

Rgba Image::pixel(int x, int y) const
{
    // Coordinates are pixels; a null image or out-of-range point returns a default Rgba.
    if (!m || x < 0 || y < 0 || x >= m->image.width() || y >= m->image.height())
        return {};
    QColor c = QColor::fromRgba(m->image.pixel(x, y)); // QImage::pixel returns straight alpha
    return { float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()) };
}

// Bundle and icons ----------------------------------------------------------------------------------

bool IconMap::loadJson(std::string_view json)
{
    // Parsed without exceptions, so bad JSON comes back discarded. Every entry is checked before
    // any is merged, so one bad entry makes the call return false and changes nothing.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return false;
    std::vector<std::pair<std::string, Entry>> entries;
    for (auto& [name, value] : doc.items()) {
        if (!value.is_object())
            return false;
        Entry e;
        // An entry with both keys is a material glyph. One with neither key, or a non-string
        // value, rejects the whole document.
        if (value.contains("material") && value["material"].is_string()) {
            e.kind = Entry::Kind::Material;
            e.value = value["material"].get<std::string>();
        } else if (value.contains("emoji") && value["emoji"].is_string()) {
            e.kind = Entry::Kind::Emoji;
            e.value = value["emoji"].get<std::string>();
        } else {
            return false;
        }
        entries.emplace_back(name, std::move(e));
    }
    // A name already present gets the new entry in place; a new name is appended, so later loads
    // override earlier ones without reordering.
    for (auto& [name, e] : entries) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](auto& p) { return p.first == name; });
        if (it != m_entries.end())
            it->second = e;
        else
            m_entries.emplace_back(name, e);
    }
    return true;
}

bool IconMap::loadFile(const std::string& path)
{
    auto text = files::readText(path);
    // An unreadable or empty file is rejected without parsing.
    return text && !text->empty() && loadJson(*text);
}

const IconMap::Entry* IconMap::find(std::string_view name) const
{
    // Linear scan in load order.
    for (const auto& [n, e] : m_entries)
        if (n == name)
            return &e;
    return nullptr;
}

void IconMap::clear() { m_entries.clear(); }

IconMap& IconMap::shared()
{
    // Built once, on first use, from the bundle's icons resource; with no such resource the map
    // starts empty. The map is never freed.
    static IconMap* map = [] {
        auto* m = new IconMap;
        if (auto path = platform::Bundle::main().pathForResource("icons", "json", "icons"))
            m->loadFile(path->string());
        return m;
    }();
    return *map;
}

char32_t IconMap::materialCodepoint(std::string_view glyphName)
{
    // The icon font package ships its glyph table as a stylesheet map: "name": hex,
    static const std::map<std::string, char32_t, std::less<>> table = [] {
        // Each line is read as a quoted name, a colon after it, and the first run of hex digits
        // after the colon. Example: a line holding "name": 1f4, maps name to 0x1F4. Lines without
        // that shape, or with a run longer than six digits, are skipped; an unreadable file leaves
        // the table empty.
        std::map<std::string, char32_t, std::less<>> t;
        std::istringstream in(files::readText("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss").value_or(""));
        std::string line;
        while (std::getline(in, line)) {
            size_t q1 = line.find('"');
            size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
            size_t colon = q2 == std::string::npos ? q2 : line.find(':', q2);
            if (colon == std::string::npos)
                continue;
            std::string hex;
            for (size_t i = colon + 1; i < line.size(); ++i)
                if (std::isxdigit(static_cast<unsigned char>(line[i])))
                    hex += line[i];
                else if (!hex.empty())
                    break;
            if (!hex.empty() && hex.size() <= 6)
                t.emplace(line.substr(q1 + 1, q2 - q1 - 1), char32_t(std::stoul(hex, nullptr, 16)));
        }
        return t;
    }();
    auto it = table.find(glyphName);
    // 0 for any name the table lacks; Image::named then draws the name text itself.
    return it == table.end() ? 0 : it->second;
}

// Draws `text` centred in a square pointSize points wide, rendered at pointSize × scale pixels
// with the painter scaled so the font works in points. The pen is black; a Template image keeps
// only its alpha once drawImage tints it.
static Image glyphImage(const QString& text, const QFont& font, double pointSize, double scale, RenderingMode mode)
{
    QImage image(int(std::lround(pointSize * scale)), int(std::lround(pointSize * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    setKitResolution(image);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, pointSize, pointSize), Qt::AlignCenter, text);
    p.end();
    return makeImage(std::move(image), scale, mode);
}

Image Image::named(std::string_view name, double pointSize, double scale)
{
    Application::ensure();
    using Key = std::tuple<std::string, double, double>;
    // Cached by name, point size and scale. Null results are cached too, so an unknown name is
    // logged once per key.
    static std::map<Key, Image> cache;
    Key key { std::string(name), pointSize, scale };
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    Image result;
    // Icon map entries come first: a material glyph becomes a Template image in the icon font, an
    // emoji an Original one. Any other name is loaded as a PNG from the bundle's images.
    if (const IconMap::Entry* e = IconMap::shared().find(name)) {
        if (e->kind == IconMap::Entry::Kind::Material) {
            char32_t cp = IconMap::materialCodepoint(e->value);
            QString text = cp ? QString::fromUcs4(&cp, 1) : QString::fromStdString(e->value); // the font's ligatures
            result = glyphImage(text, toQt(Font::icons(pointSize)), pointSize, scale, RenderingMode::Template);
        } else {
            // Colour emoji fonts come in fixed bitmap sizes; draw large and let scaling smooth it.
            QFont emoji = toQt(Font { "Noto Color Emoji", pointSize * 0.82, FontWeight::Regular, false });
            result = glyphImage(QString::fromStdString(e->value), emoji, pointSize, scale, RenderingMode::Original);
        }
    } else {
        if (auto path = platform::Bundle::main().pathForResource(name, "png", "images"))
            result = Image::load(path->string(), scale);
    }
    if (result.isNull())
        platform::log("Unknown image name: " + std::string(name));
    cache.emplace(key, result);
    return result;
}

} // namespace platform::kit

// ================================================================================================
// The Painter over a QPainter
// ================================================================================================

namespace platform::kit {

// Painter backend over a QPainter it does not own. Bitmap devices pass their QImage; the PDF
// passes null, so blurBackdrop does nothing there.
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

// ================================================================================================
// Painting, bitmaps and PDF pages
// ================================================================================================

namespace platform::kit {

// Quad takes a control point then an end point; cubic takes two controls then an end point. The
// kit's even-odd rule maps to Qt's odd-even fill, any other rule to winding.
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
    // Every painter made here antialiases shapes, text and scaled images.
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

void QtPainter::save() { m_painter.save(); }
void QtPainter::restore() { m_painter.restore(); }

void QtPainter::concat(const Transform& t)
{
    // combine = true: t is applied on top of the current transform, not in place of it.
    m_painter.setWorldTransform(toQt(t), true);
}

Transform QtPainter::transform() const { return fromQt(m_painter.worldTransform()); }

// Opacity multiplies, so nested views fade together.
void QtPainter::multiplyOpacity(double alpha) { m_painter.setOpacity(m_painter.opacity() * alpha); }
double QtPainter::opacity() const { return m_painter.opacity(); }

// Both clips intersect with the clip already set, so a clip only shrinks until restore.
void QtPainter::clipToRect(const Rect& r) { m_painter.setClipRect(toQt(r), Qt::IntersectClip); }
void QtPainter::clipToPath(const Path& p) { m_painter.setClipPath(toQt(p), Qt::IntersectClip); }

void QtPainter::fillPath(const Path& p, const Color& c, BlendMode mode)
{
    // Clear erases the pixels under the path whatever the colour, then restores the previous
    // composition mode.
    if (mode == BlendMode::Clear) {
        auto old = m_painter.compositionMode();
        m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
        m_painter.fillPath(toQt(p), Qt::black);
        m_painter.setCompositionMode(old);
        return;
    }
    Rgba rgba = resolve(c);
    // A fully transparent colour draws nothing.
    if (rgba.a <= 0)
        return;
    if (mode == BlendMode::Normal) {
        // Plain rectangles on an unrotated device skip the general path filler.
        QTransform t = m_painter.worldTransform();
        const auto& e = p.elements();
        // Matches exactly a move, three lines and a close whose edges alternate horizontal and
        // vertical, under a transform with no rotation or shear. Corners 0 and 2 then span the
        // rectangle.
        if (t.m12() == 0 && t.m21() == 0 && e.size() == 5 && e[0].op == Path::Op::Move && e[4].op == Path::Op::Close
            && e[1].op == Path::Op::Line && e[2].op == Path::Op::Line && e[3].op == Path::Op::Line
            && e[0].p[0].y == e[1].p[0].y && e[1].p[0].x == e[2].p[0].x && e[2].p[0].y == e[3].p[0].y
            && e[3].p[0].x == e[0].p[0].x) {
            m_painter.fillRect(QRectF(toQt(e[0].p[0]), toQt(e[2].p[0])).normalized(), toQt(rgba));
            return;
        }
    }
    auto old = m_painter.compositionMode();
    // Multiply sets its composition mode; any other mode fills with the current one. The old mode
    // is restored either way.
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
    // An invisible colour or a zero width draws nothing, which also keeps the divisions by width
    // below from dividing by zero.
    if (rgba.a <= 0 || style.width <= 0)
        return;
    QPen pen(toQt(rgba), style.width);
    pen.setCapStyle(style.cap == LineCap::Round ? Qt::RoundCap : style.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(style.join == LineJoin::Round ? Qt::RoundJoin : style.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
    if (!style.dash.empty()) {
        // Qt measures dashes in pen widths.
        QList<qreal> pattern;
        // Each length becomes a multiple of the pen width, at least 0.001 points. Qt needs dash
        // and gap pairs, so an odd count repeats its last entry. Example: width 2 with dashes 6,
        // 3, 1 gives 3, 1.5, 0.5, 0.5.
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
    // A tint or a Template image draws a recoloured copy, made on every call, in the tint or else
    // primaryText for the painter's style. Other images are drawn as they are, scaled into dest.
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
    // The layout built for the painter's style is drawn with its top-left at origin.
    layout.impl()->layoutFor(style()).draw(&m_painter, toQt(origin));
}

namespace {

// A box blur run three times approximates a Gaussian. Works on premultiplied ARGB in place.
void blurImage(QImage& img, int radius)
{
    // Each pass first copies the row or column into line, so writes back into the image don't
    // disturb the running sums. Edge pixels are repeated past the ends. Each of the three rounds
    // blurs every row, then every column.
    if (radius < 1 || img.isNull())
        return;
    int w = img.width(), h = img.height();
    uchar* bits = img.bits(); // detaches once, not per pixel
    // Stride in pixels, four bytes each; a column is walked by stepping one stride per pixel.
    qsizetype stride = img.bytesPerLine() / 4;
    std::vector<uint32_t> line(size_t(std::max(w, h)));
    auto pass = [&](uint32_t* first, int count, qsizetype step) {
        for (int i = 0; i < count; ++i)
            line[size_t(i)] = first[i * step];
        uint32_t sum[4] = { 0, 0, 0, 0 };
        int window = 2 * radius + 1;
        for (int k = -radius; k <= radius; ++k) {
            uint32_t px = line[size_t(std::clamp(k, 0, count - 1))];
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += (px >> (ch * 8)) & 0xff;
        }
        // Division by the window as a fixed-point multiply.
        uint32_t scale = (1u << 16) / uint32_t(window);
        for (int i = 0; i < count; ++i) {
            uint32_t out = 0;
            for (int ch = 0; ch < 4; ++ch)
                out |= std::min<uint32_t>(255, (sum[ch] * scale) >> 16) << (ch * 8);
            first[i * step] = out;
            // Slides the window one pixel: the next pixel enters (clamped at the end) and the
            // leaving one goes (clamped at the start). The unsigned difference may wrap, but the
            // sum it lands in is again the true non-negative total.
            uint32_t add = line[size_t(std::min(i + radius + 1, count - 1))];
            uint32_t sub = line[size_t(std::max(i - radius, 0))];
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += ((add >> (ch * 8)) & 0xff) - ((sub >> (ch * 8)) & 0xff);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            pass(reinterpret_cast<uint32_t*>(bits) + y * stride, w, 1);
        for (int x = 0; x < w; ++x)
            pass(reinterpret_cast<uint32_t*>(bits) + x, h, stride);
    }
}

// Recently drawn shadows: a view's shadow is the same from frame to frame unless its shape,
// size, colour or on-screen scale changes.
struct ShadowKey {
    // shape is the path's bounds before the transform, and only the transform's linear part is
    // kept, so a shape that only moves on the device still matches. fracX and fracY keep its
    // sub-pixel position.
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

// Process-wide, at most 32 entries. The oldest entry is dropped first; a hit does not move an
// entry.
std::vector<CachedShadow>& shadowCache()
{
    static std::vector<CachedShadow> cache;
    return cache;
}

// Mixes the element count with each element's coordinates and type. A key also compares bounds,
// colour and radius, so two paths collide only when all of those match too.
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
    // Scale of the transform's linear part: a uniform scale of 2 has determinant 4 and gives 2.
    double devScale = std::sqrt(std::abs(device.determinant()));
    // Room for the blur to spread, in device pixels: blur 6 at scale 2 gives a margin of 14.
    int margin = int(std::ceil(blurRadius * devScale)) + 2;
    QRectF mapped = device.map(path).boundingRect();
    // The device origin splits into whole pixels, used to place the image, and a fraction, used in
    // the key. Example: x 10.37 gives whole 10 and fraction round(1.48) / 4 = 0.25.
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
        // An empty shape, or an image over 8192 pixels on a side, draws no shadow at all.
        if (pixels.width() <= 0 || pixels.height() <= 0 || pixels.width() > 8192 || pixels.height() > 8192)
            return;
        QImage mask(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            // Shifts so that the padded rectangle's top-left is mask pixel 0, then applies the
            // full device transform.
            p.translate(-pixels.topLeft());
            p.setTransform(device, true);
            p.fillPath(path, toQt(rgba));
        }
        // Three box passes of radius r/2 come close to a Gaussian of radius r.
        blurImage(mask, std::max(1, int(std::lround(blurRadius * devScale / 2))));
        if (cache.size() >= 32)
            cache.erase(cache.begin());
        // The offset is kept relative to the whole-pixel origin, so a later hit draws at its own
        // origin plus this offset.
        cache.push_back({ key, std::move(mask), pixels.topLeft() - whole.toPoint() });
        it = cache.end() - 1;
    }
    m_painter.save();
    // The transform is reset so the image lands in raw device pixels; restore puts it back.
    m_painter.resetTransform();
    m_painter.drawImage(whole.toPoint() + it->offset, it->image);
    m_painter.restore();
}

void QtPainter::blurBackdrop(const Rect& rect, double radius)
{
    if (!m_image)
        return;
    QTransform device = m_painter.worldTransform();
    // The rect's device bounding box, aligned to whole pixels and kept inside the image.
    QRect pixels = device.mapRect(toQt(rect)).toAlignedRect().intersected(m_image->rect());
    if (pixels.isEmpty())
        return;
    double devScale = std::sqrt(std::abs(device.determinant()));
    // Box radius is half the blur radius in device pixels, at least 1. The area read is widened by
    // three radii, how far three box passes reach.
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
    // Source at opacity 1 replaces pixels instead of blending over them. The clip limits that to
    // the rect's exact device outline, so the widened margin is blurred but never written.
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.setOpacity(1);
    m_painter.drawImage(outer.topLeft(), blurred);
    m_painter.restore();
}

// Bitmap painter ------------------------------------------------------------------------------------

struct ImagePainter::Impl {
    // kit is declared after painter and painter after image, so on destruction the kit goes first
    // and the QPainter ends before its image is freed.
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
    // Pixel size is points times scale, rounded, and at least 1×1. The fill uses the colour's
    // light variant, and the kit painter is scaled so callers draw in points.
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
    // The first call tears down the kit painter and ends the QPainter, completing the pixels.
    // Later calls skip that and return the same image again.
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
    // Page size in points with no margins, so the painter's origin is the page's top-left corner.
    m->writer->setPageSize(QPageSize(QSizeF(pageSize.width, pageSize.height), QPageSize::Point));
    m->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m->painter = std::make_unique<QPainter>();
    // ok records whether painting could begin; the kit painter is made either way.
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
    // Only while painting is active. The transform is reset so that each page starts from its own
    // origin.
    if (m->painter && m->painter->isActive()) {
        m->writer->newPage();
        m->painter->resetTransform();
    }
}

bool PdfDocument::finish()
{
    // Ends painting once, and ok turns false if begin or end failed. The destructor calls this
    // too, so an unfinished document is still closed.
    if (m->painter && m->painter->isActive()) {
        m->kit.reset();
        m->ok = m->painter->end() && m->ok;
    }
    return m->ok;
}

} // namespace platform::kit

// ================================================================================================
// The desktop window
// ================================================================================================

namespace platform::kit {

namespace {

// The kit's name for a key press that is a command ("Shift+Left", "Ctrl+C", ...): what
// Window::sendKey passes on to the focused view. Empty for keys that type text or do nothing.
std::string keyCommandName(const QKeyEvent& e)
{
    // The desktop's own clipboard bindings first (they follow the keyboard layout).
    if (e.matches(QKeySequence::Copy))
        return "Ctrl+C";
    if (e.matches(QKeySequence::Cut))
        return "Ctrl+X";
    if (e.matches(QKeySequence::Paste))
        return "Ctrl+V";
    if (e.matches(QKeySequence::SelectAll))
        return "Ctrl+A";
    // Keypad and group-switch flags are ignored; any Alt or Meta means the key is not a command.
    Qt::KeyboardModifiers mods = e.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    bool shift = mods & Qt::ShiftModifier;
    bool ctrl = mods & Qt::ControlModifier;
    bool other = mods & (Qt::AltModifier | Qt::MetaModifier);
    if (other)
        return {};
    // Ctrl with one of these letters, and no Shift, also names the command.
    if (ctrl && !shift) {
        switch (e.key()) {
        case Qt::Key_A:
            return "Ctrl+A";
        case Qt::Key_C:
            return "Ctrl+C";
        case Qt::Key_V:
            return "Ctrl+V";
        case Qt::Key_X:
            return "Ctrl+X";
        default:
            break;
        }
    }
    // Backspace, Return, Enter and Escape are commands whatever Shift or Ctrl does; Tab and Delete
    // count only when pressed alone.
    switch (e.key()) {
    case Qt::Key_Backspace:
        return "Backspace";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "Return";
    case Qt::Key_Escape:
        return "Escape";
    case Qt::Key_Tab:
        return ctrl || shift ? std::string() : "Tab";
    case Qt::Key_Delete:
        return ctrl || shift ? std::string() : "Delete";
    default:
        break;
    }
    // Caret movement; Shift extends the selection. Ctrl+Home and Ctrl+End go to the ends as well.
    const char* move = nullptr;
    switch (e.key()) {
    case Qt::Key_Left:
        // Ctrl with an arrow is not a command. With Home or End it still is, and Shift adds the
        // prefix: Ctrl+Shift+Home gives "Shift+Home".
        move = ctrl ? nullptr : "Left";
        break;
    case Qt::Key_Right:
        move = ctrl ? nullptr : "Right";
        break;
    case Qt::Key_Up:
        move = ctrl ? nullptr : "Up";
        break;
    case Qt::Key_Down:
        move = ctrl ? nullptr : "Down";
        break;
    case Qt::Key_Home:
        move = "Home";
        break;
    case Qt::Key_End:
        move = "End";
        break;
    default:
        break;
    }
    if (!move)
        return {};
    return shift ? std::string("Shift+") + move : std::string(move);
}

// The desktop window: draws the kit window into a bitmap (redrawing only what changed) and shows
// it scaled; turns mouse, wheel and keys into touches, scrolling and typing.
class HostWindow final : public QRasterWindow {
public:
    explicit HostWindow(platform::kit::Window& window)
        : m_window(window)
    {
    }

    double viewScale = 1; // desktop pixels (logical) per point

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The buffer keeps the last frame. It is rebuilt, cleared to black and drawn in full only
        // when the window's device-pixel size changes; otherwise `full` stays false.
        double dpr = devicePixelRatio();
        QSize pixels(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
        bool full = false;
        if (m_buffer.size() != pixels) {
            m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            setKitResolution(m_buffer);
            m_buffer.fill(Qt::black);
            full = true;
        }
        {
            QPainter p(&m_buffer);
            QtPainter kit(p, &m_buffer);
            // Kit points become device pixels: view scale times device pixel ratio.
            kit.scale(viewScale * dpr, viewScale * dpr);
            m_window.renderFrame(kit, viewScale * dpr, full);
        }
        QPainter out(this);
        // Drawn over the window's logical size, which covers the buffer's device pixels.
        out.drawImage(QRectF(0, 0, width(), height()), m_buffer);
    }

    // Mouse positions arrive in logical pixels; dividing by viewScale gives points.
    Point toPoints(QPointF p) const { return { p.x() / viewScale, p.y() / viewScale }; }

    void mousePressEvent(QMouseEvent* e) override
    {
        // Only the left button makes touches, but every mouse event still runs the main loop's due
        // tasks.
        if (e->button() == Qt::LeftButton)
            m_window.sendTouch(TouchPhase::Began, toPoints(e->position()));
        pump();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moves count only while the left button is held.
        if (e->buttons() & Qt::LeftButton)
            m_window.sendTouch(TouchPhase::Moved, toPoints(e->position()));
        pump();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_window.sendTouch(TouchPhase::Ended, toPoints(e->position()));
        pump();
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // Touchpad pixel deltas are converted to points. Otherwise the wheel's angle counts 120
        // per notch and each notch becomes 40 points. Example: one notch towards you (angle -120)
        // gives delta -40, sent as +40.
        QPointF delta = !e->pixelDelta().isNull() ? QPointF(e->pixelDelta()) / viewScale : QPointF(e->angleDelta()) / 120.0 * 40.0;
        // Turning the wheel towards you moves the content up, as a finger dragging upwards would.
        m_window.sendScroll(toPoints(e->position()), { -delta.x(), -delta.y() });
        pump();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Commands go to sendKey, printable text is typed, and any other key is dropped.
        std::string command = keyCommandName(*e);
        if (!command.empty())
            m_window.sendKey(command);
        else if (!e->text().isEmpty() && e->text().at(0).isPrint())
            m_window.sendText(e->text().toStdString());
        pump();
    }

    bool event(QEvent* e) override
    {
        // Input method events and queries are handled here and reported as handled; everything
        // else goes to the base class.
        if (e->type() == QEvent::InputMethod) {
            inputMethodEvent(static_cast<QInputMethodEvent&>(*e));
            pump();
            return true;
        }
        if (e->type() == QEvent::InputMethodQuery) {
            inputMethodQuery(static_cast<QInputMethodQueryEvent&>(*e));
            return true;
        }
        return QRasterWindow::event(e);
    }

    TextInput* focusedInput() const { return dynamic_cast<TextInput*>(m_window.firstResponder()); }

    // Composition: the preedit string shows as the input's marked text; a commit string is typed.
    void inputMethodEvent(QInputMethodEvent& e)
    {
        std::string commit = e.commitString().toStdString();
        std::string preedit = e.preeditString().toStdString();
        TextInput* input = focusedInput();
        // With no focused text input, the commit is typed like keys and the preedit is dropped.
        if (!input) {
            if (!commit.empty())
                m_window.sendText(commit);
            return;
        }
        if (!commit.empty())
            input->insertText(commit); // replaces what was marked
        if (!preedit.empty())
            input->setMarkedText(preedit);
        else if (!input->markedText().empty())
            input->setMarkedText(""); // composition cancelled
    }

    void inputMethodQuery(QInputMethodQueryEvent& e)
    {
        TextInput* input = focusedInput();
        // Only ImEnabled is answered for a missing, disabled or read-only input; everything else
        // waits for an enabled, editable one.
        bool enabled = input && input->isEnabled() && input->isEditable;
        Qt::InputMethodQueries queries = e.queries();
        if (queries & Qt::ImEnabled)
            e.setValue(Qt::ImEnabled, enabled);
        if (!enabled)
            return;
        if (queries & Qt::ImCursorRectangle) {
            // The candidate list opens by the input.
            Rect r = input->convertTo(input->bounds(), nullptr);
            e.setValue(Qt::ImCursorRectangle, QRectF(r.x() * viewScale, r.y() * viewScale, r.width() * viewScale, r.height() * viewScale));
        }
        if (queries & Qt::ImHints) {
            Qt::InputMethodHints hints = Qt::ImhNone;
            if (input->isSecureTextEntry())
                hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
            if (input->keyboardType == KeyboardType::NumberPad)
                hints |= Qt::ImhDigitsOnly;
            else if (input->keyboardType == KeyboardType::DecimalPad)
                hints |= Qt::ImhFormattedNumbersOnly;
            else if (input->keyboardType == KeyboardType::EmailAddress)
                hints |= Qt::ImhEmailCharactersOnly;
            e.setValue(Qt::ImHints, int(hints));
        }
    }

    // The input method asks again whenever the focused view changes.
    void noticeFocusChange()
    {
        View* focus = m_window.firstResponder();
        // Acts only when the first responder has changed since the last check: the input method is
        // reset and asked for everything again.
        if (focus == m_lastFocus)
            return;
        m_lastFocus = focus;
        if (QInputMethod* im = QGuiApplication::inputMethod()) {
            im->reset();
            im->update(Qt::ImQueryAll);
        }
    }

public:
    // Runs what the main loop has due and sets the timer for the next task.
    void pump()
    {
        // Runs due tasks first, then checks focus, since those tasks may move it. It then arms the
        // single-shot timer for the next due task, 0 to 1000 ms from now; with nothing pending,
        // the timer stops.
        RunLoop& loop = mainLoop();
        loop.runDue();
        noticeFocusChange();
        auto next = loop.nextDue();
        if (!next) {
            m_timer.stop();
            return;
        }
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - loop.clock().monotonic());
        m_timer.start(int(std::clamp<int64_t>(wait.count(), 0, 1000)));
    }

    void startPump()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        // Connected once; each timeout runs pump, which arms the timer again.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { pump(); });
    }

private:
    platform::kit::Window& m_window;
    View* m_lastFocus = nullptr;
    QImage m_buffer;
    QTimer m_timer;
};

} // namespace

// WindowLifecycle.cpp: reports the window's lifecycle to the handler set on WindowHost.
void watchWindowLifecycle(QWindow& window);

struct WindowHost::Impl {
    Window& window;
    std::unique_ptr<HostWindow> host;
};

WindowHost::WindowHost(Window& window, const char* title)
    : m(std::make_unique<Impl>(Impl { window, nullptr }))
{
    Application::ensure();
    // The main loop belongs to this thread from here on, and pump runs its tasks.
    mainLoop().bindToCurrentThread();
    m->host = std::make_unique<HostWindow>(window);
    HostWindow* host = m->host.get();
    host->setTitle(QString::fromUtf8(title));
    Size points = window.profile().screenSize;
    double scale = 1;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect avail = screen->availableGeometry();
        // Fits the device profile within 92% of the available screen, never enlarging it. Example:
        // 390 × 844 points on a 1366 × 728 area: 728 × 0.92 / 844 ≈ 0.794, so the window is 309 ×
        // 670.
        scale = std::min({ 1.0, avail.height() * 0.92 / points.height, avail.width() * 0.92 / points.width });
    }
    host->viewScale = scale;
    QSize size(int(std::lround(points.width * scale)), int(std::lround(points.height * scale)));
    // Equal minimum and maximum sizes keep the window from being resized.
    host->setMinimumSize(size);
    host->setMaximumSize(size);
    host->resize(size);
    host->startPump();
    watchWindowLifecycle(*host);
    // A redraw request only schedules a paint; paintEvent renders the frame.
    window.setRedrawRequest([host] { host->update(); });
    // Tasks posted from any thread wake the desktop loop, which then runs them on this thread.
    mainLoop().setWakeup([host] {
        // Queued, so pump runs on the window's thread and not on the posting thread.
        QMetaObject::invokeMethod(host, [host] { host->pump(); }, Qt::QueuedConnection);
    });
    // Marks everything dirty so that the first paint draws the whole window.
    window.invalidateAll();
}

WindowHost::~WindowHost()
{
    // Both callbacks hold the raw HostWindow pointer, which is destroyed with Impl, so they are
    // cleared first.
    mainLoop().setWakeup(nullptr);
    m->window.setRedrawRequest(nullptr);
}

void WindowHost::show()
{
    m->host->show();
    // Runs tasks that are already due instead of waiting for the first event.
    m->host->pump();
}

int WindowHost::exec()
{
    show();
    // Blocks until quit().
    return QGuiApplication::exec();
}

bool WindowHost::grabToPng(const std::string& path) const
{
    // Grabs the window's pixels from its screen; no screen, an empty grab or a failed save gives
    // false.
    QScreen* screen = m->host->screen();
    if (!screen)
        return false;
    QPixmap shot = screen->grabWindow(m->host->winId());
    if (shot.isNull())
        return false;
    return shot.save(QString::fromStdString(path), "PNG");
}

UserInterfaceStyle WindowHost::desktopStyle()
{
    Application::ensure();
    QColor window = QGuiApplication::palette().color(QPalette::Window);
    // A palette window colour with lightness under 0.5 means the dark style.
    return window.lightnessF() < 0.5 ? UserInterfaceStyle::Dark : UserInterfaceStyle::Light;
}

void WindowHost::quit()
{
    QGuiApplication::quit();
}

} // namespace platform::kit
