/*
 * Turns attributed text into Qt text layouts and answers geometry queries on them in UTF-8 byte
 * offsets, converting to and from UTF-16 positions inside. The constructor joins the runs into one
 * UTF-16 string with format ranges and lays it out. When the text needs more than maxLines lines,
 * it drops trailing blank lines or cuts the text (tail truncation appends "…") and lays out the
 * cut text. The result lives in a shared Impl whose layoutFor builds and caches one layout per
 * light or dark style, since colours resolve per style.
 */
#include "platform/kit/TextLayout.h"

#include "platform/kit/Font.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/QtBackend_p.h"

#include <QFontMetricsF>
#include <QPointF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::kit {

namespace {

// The line width used when no wrap width is given, and the room an ellipsis may fill on an
// unbounded line.
constexpr double kUnbounded = 1e7;

// Attributes a run sets override the options' font and colour; a background is set only when the
// run has one, and colours are resolved against `style`.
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

// Index of the first hard break at or after `from`, or -1 when the rest has none.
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

// `lines` counts every line created, including the one past maxLines at which layOut stops, so a
// count above maxLines means more text follows.
struct LaidOut {
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    Size size;
};

// Lays out all of `text`; lines beyond `maxLines` (when > 0) are not positioned.
LaidOut layOut(const QString& text, const std::vector<TextRange>& ranges, const TextLayoutOptions& o,
    UserInterfaceStyle style, int maxLines)
{
    // Lines stack with lineSpacing between them but none above the first; with maxLines 0 every
    // line is positioned.
    LaidOut out;
    out.layout = std::make_unique<QTextLayout>(withHardBreaks(text), toQt(o.font), textDevice());
    out.layout->setCacheEnabled(true);
    out.layout->setFormats(formatsFor(ranges, o, style));
    QTextOption option(qtAlignment(o.alignment));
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
        if (maxLines > 0 && out.lines >= maxLines) {
            ++out.lines; // counted, not shown: placed far outside anything drawn
            line.setPosition(QPointF(0, -1e6));
            break;
        }
        if (out.lines > 0)
            y += o.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++out.lines;
    }
    out.layout->endLayout();
    // Width is the widest natural line, capped at a positive wrap width; 1e-6 is taken off before
    // rounding up so float noise such as 40.0000001 gives 40, while 40.3 gives 41.
    out.size = { std::ceil(std::min(widest, o.width > 0 ? o.width : widest) - 1e-6), std::ceil(y - 1e-6) };
    return out;
}

// Ranges restricted to [0, length), with `extra` units appended to the last range.
std::vector<TextRange> clippedRanges(const std::vector<TextRange>& ranges, int length, int extra)
{
    // Ranges are taken as ordered by start, so the first one starting at or past `length` ends the
    // scan. Example: [0,5) and [5,10) with length 7 and extra 1 give [0,5) and [5,8): the second
    // is cut to 2 units, then the extra unit (the appended ellipsis) takes its attributes.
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
    // Slot 0 holds the light layout, 1 the dark; a missing one is built on first use with all
    // lines positioned and kept for later queries.
    int i = style == UserInterfaceStyle::Dark ? 1 : 0;
    if (!layouts[i])
        layouts[i] = layOut(text, ranges, options, style, 0).layout;
    return *layouts[i];
}

TextLayout::TextLayout(const AttributedText& text, const TextLayoutOptions& options)
{
    auto impl = std::make_shared<Impl>();
    impl->options = options;
    QString full;
    std::vector<TextRange> ranges;
    for (const auto& run : text.runs()) {
        QString piece = QString::fromUtf8(run.text.data(), qsizetype(run.text.size()));
        // Ranges record UTF-16 starts and lengths because Qt's format ranges index UTF-16 units.
        ranges.push_back({ int(full.size()), int(piece.size()), run.attributes });
        full += piece;
    }

    LaidOut all = layOut(full, ranges, options, UserInterfaceStyle::Light, 0);
    int maxLines = options.maxLines;
    if (maxLines > 0 && all.lines > maxLines) {
        // Only empty lines beyond the limit (trailing breaks): nothing is cut, they are dropped.
        QTextLine last = all.layout->lineAt(maxLines - 1);
        int end = last.textStart() + last.textLength();
        bool blankRest = std::all_of(full.begin() + end, full.end(), [](QChar c) { return isHardBreak(c) || c.isSpace(); });
        if (blankRest) {
            while (!full.isEmpty() && (isHardBreak(full.back()) || full.back().isSpace()))
                full.chop(1);
            ranges = clippedRanges(ranges, int(full.size()), 0);
            all = layOut(full, ranges, options, UserInterfaceStyle::Light, 0);
        }
    }
    // The text fits: the full text and its light layout are stored as slot 0, so light queries
    // reuse this layout.
    if (maxLines <= 0 || all.lines <= maxLines) {
        impl->text = full;
        impl->ranges = std::move(ranges);
        impl->lines = all.lines;
        impl->size = all.size;
        impl->layouts[0] = std::move(all.layout);
        m = std::move(impl);
        return;
    }

    // The cut layout built below is not stored; slot 0 is rebuilt from the shown text on first
    // query.
    impl->truncated = true;
    QTextLine last = all.layout->lineAt(maxLines - 1);
    int lastStart = last.textStart();
    QString shown;
    // WordWrap and Clip keep the first maxLines lines whole, minus trailing breaks and spaces,
    // with no ellipsis.
    if (options.lineBreak != LineBreakMode::TruncateTail) {
        shown = full.left(last.textStart() + last.textLength());
        while (!shown.isEmpty() && (isHardBreak(shown.back()) || shown.back() == ' '))
            shown.chop(1);
    } else {
        // The last line: the rest of its paragraph on one line, cut where "…" still fits.
        int paragraphEnd = nextHardBreak(full, lastStart);
        if (paragraphEnd < 0)
            paragraphEnd = int(full.size());
        // The rest of the last line's paragraph is laid out unwrapped (width 0) with its ranges
        // rebased to lastStart, so cursorToX gives each boundary's x on a single line.
        TextLayoutOptions oneLine = options;
        oneLine.width = 0;
        std::vector<TextRange> rest;
        for (TextRange r : ranges) {
            // Each range is intersected with [lastStart, paragraphEnd); ranges outside it are left
            // out.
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
        // Walks grapheme boundaries; `cut` ends at the last one whose x plus the ellipsis width
        // still fits. The font for the ellipsis is that of the run covering the unit before the
        // boundary, else the options' font. If not even the first grapheme fits, `cut` stays 0 and
        // the last line shows only "…".
        for (int pos = graphemes.toNextBoundary(); pos > 0; pos = graphemes.toNextBoundary()) {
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
        // Trailing spaces are removed only within the last line, never before lastStart.
        while (shown.size() > lastStart && shown.back() == ' ')
            shown.chop(1);
        shown += ellipsis;
    }
    bool appendedEllipsis = options.lineBreak == LineBreakMode::TruncateTail;
    // Ranges are clipped to the shown text without the ellipsis, and the ellipsis unit is added to
    // the last range.
    impl->ranges = clippedRanges(ranges, int(shown.size()) - (appendedEllipsis ? 1 : 0), appendedEllipsis ? 1 : 0);
    impl->text = shown;
    // Laid out with maxLines, so any line the cut text still spills onto is counted but moved out
    // of sight, and the count is capped at maxLines.
    LaidOut cutLayout = layOut(shown, impl->ranges, options, UserInterfaceStyle::Light, maxLines);
    impl->lines = std::min(cutLayout.lines, maxLines);
    impl->size = cutLayout.size;
    m = std::move(impl);
}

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

long TextLayout::indexAt(Point p) const
{
    if (!m)
        return -1;
    const QTextLayout& layout = m->layoutFor(UserInterfaceStyle::Light);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        // A line holds `p` from its top inclusive to its bottom exclusive; an x outside the line's
        // drawn text gives -1.
        if (p.y >= line.y() && p.y < line.y() + line.height()) {
            if (p.x < line.x() || p.x > line.x() + line.naturalTextWidth())
                return -1;
            int pos = line.xToCursor(p.x, QTextLine::CursorOnCharacter);
            // The UTF-16 position becomes a byte offset by measuring its prefix in UTF-8.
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
    // The byte offset is clamped to the text's UTF-8 length, and its prefix decoded to count
    // UTF-16 units.
    int pos = int(QString::fromUtf8(utf8.left(qsizetype(std::min<size_t>(offset, size_t(utf8.size()))))).size());
    const QTextLayout& layout = m->layoutFor(UserInterfaceStyle::Light);
    if (layout.lineCount() == 0)
        return { 0, 0, 0, m->options.font.lineHeight() };
    QTextLine line = layout.lineForTextPosition(pos);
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
    int index = layout.lineCount() - 1;
    // Picks the first line whose bottom is below p.y: points above all lines map to the first
    // line, points below all lines to the last.
    for (int i = 0; i < layout.lineCount(); ++i)
        if (p.y < layout.lineAt(i).y() + layout.lineAt(i).height()) {
            index = i;
            break;
        }
    QTextLine line = layout.lineAt(index);
    int pos = line.xToCursor(p.x, QTextLine::CursorBetweenCharacters);
    // Past the end of a line that ends in a hard break: before the break, not on the next line.
    int end = line.textStart() + line.textLength();
    // Example: a first line "ab" plus a break has start 0 and length 3; a tap to its right gives
    // position 3, the start of the next line, so the caret goes to 2, before the break.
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
    // The byte index is mapped back to UTF-16, and the first range covering that unit supplies the
    // link.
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
    // The first line's top plus its ascent.
    return layout.lineAt(0).y() + layout.lineAt(0).ascent();
}

Size measureText(const AttributedText& text, const Font& font, double width, int maxLines)
{
    // Only font, width and maxLines are set; the rest keep their defaults, so over-long text is
    // measured as tail-truncated.
    TextLayoutOptions o;
    o.font = font;
    o.width = width;
    o.maxLines = maxLines;
    return TextLayout(text, o).size();
}

} // namespace platform::kit
