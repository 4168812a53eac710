/*
 * Draws the statistics bar chart. Each data set's entries become rectangles, one per stack part,
 * painted with a diagonal gradient, with rounded top corners on the topmost non-zero part, and
 * then labelled. drawData sizes the per-set buffers and calls drawSegments, which fills them in
 * value space through fillBuffer and converts them to pixels in place. drawValues later reads
 * those pixel rectangles for its x positions, so it relies on the segments having been drawn first
 * from the same data. Each label takes the dark or light scheme colour, whichever contrasts more
 * with its segment.
 */
#include "stats/CustomRenderer.h"

#include "core/ColorScheme.h"
#include "platform/charts/BarChartView.h"
#include "platform/charts/ChartText.h"
#include "platform/kit/Painter.h"

#include <algorithm>
#include <cmath>

using namespace platform::kit;
using namespace platform::charts;

namespace {

// Entries revealed at animation phase phaseX, rounded up and never more than count: 7 entries at
// 0.5 show ceil(3.5) = 4.
size_t entriesInPhase(size_t count, double phaseX)
{
    return std::min(count, size_t(std::ceil(double(count) * phaseX)));
}

// Linear search over a buffer's per-entry top or bottom rect indexes.
bool listed(const std::vector<long>& indexes, long j)
{
    return std::find(indexes.begin(), indexes.end(), j) != indexes.end();
}

} // namespace

CustomRenderer::CustomRenderer(BarChartView* chart, const AnimationPhases& phases, const Viewport& viewport)
    : BarRenderer(chart, phases, viewport)
{
}

Rgba CustomRenderer::lighter(Rgba c, double amount)
{
    // Adds amount percent to each channel, capped at 1, with alpha unchanged: amount 10 turns 0.5
    // into 0.6 and 0.95 into 1.0.
    auto up = [&](float v) { return float(std::min(double(v) + amount / 100, 1.0)); };
    return { up(c.r), up(c.g), up(c.b), c.a };
}

double CustomRenderer::contrast(Rgba a, Rgba b)
{
    // Relative luminance with sRGB linearisation, then the ratio (lighter + 0.05) / (darker +
    // 0.05), which runs from 1 to 21. Black against white gives 1.05 / 0.05 = 21.
    auto luminance = [](Rgba c) {
        auto linear = [](float v) { return v <= 0.04045f ? double(v) / 12.92 : std::pow((double(v) + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgba CustomRenderer::valueColorOn(Rgba segment, UserInterfaceStyle style)
{
    const Rgba dark = ColorScheme::mainBlack().resolved(style);
    const Rgba light = ColorScheme::mainWhite().resolved(style);
    // A tie goes to the dark colour.
    return contrast(segment, dark) >= contrast(segment, light) ? dark : light;
}

void CustomRenderer::setUpBuffers()
{
    const BarData* data = dataProvider() ? dataProvider()->barData() : nullptr;
    if (!data) {
        // No data clears every buffer, so no old rectangles remain.
        m_buffers.clear();
        return;
    }
    m_buffers.resize(data->dataSets.size());
    for (size_t i = 0; i < data->dataSets.size(); ++i) {
        const BarDataSet& set = data->dataSets[i];
        // Room for one rect per stack part of each entry; a buffer is reset only when that count
        // changes.
        size_t size = set.entries.size() * (set.isStacked() ? set.stackSize() : 1);
        if (m_buffers[i].rects.size() != size)
            m_buffers[i].rects.assign(size, Rect {});
    }
}

void CustomRenderer::fillBuffer(const BarDataSet& set, size_t index)
{
    const BarData* data = dataProvider()->barData();
    Buffer& buffer = m_buffers[index];
    const double half = data->barWidth / 2;
    const bool inverted = dataProvider()->isInverted(set.axisDependency);
    const double phaseY = phases().phaseY;
    // Top and bottom indexes hold one value per entry and are refilled on each pass.
    buffer.topIndexes.assign(set.entries.size(), 0);
    buffer.bottomIndexes.assign(set.entries.size(), 0);
    const size_t perEntry = set.isStacked() ? set.stackSize() : 1;
    buffer.rects.resize(set.entries.size() * perEntry);

    size_t bufferIndex = 0;
    const size_t count = entriesInPhase(set.entries.size(), phases().phaseX);
    for (size_t i = 0; i < count; ++i) {
        const BarEntry& e = set.entries[i];
        const size_t start = bufferIndex;
        // An entry with no values counts as a single zero, and shorter stacks are padded with
        // zeros. So entry i's parts always start at rect i * perEntry, the index that drawSegments
        // and drawValues use for colours.
        std::vector<double> values = e.yValues.empty() ? std::vector<double> { 0.0 } : e.yValues;
        values.resize(perEntry, 0.0);
        // Positive parts stack up from 0; negative parts start at minus the negative sum and climb
        // toward 0.
        double up = 0, down = -e.negativeSum();
        long lastNonZero = -1, firstNonZero = long(values.size());
        for (size_t k = 0; k < values.size(); ++k) {
            const double v = values[k];
            double from, to;
            // A zero part where a running sum is 0 becomes an empty rect at the baseline. For {3,
            // 0, 4}: rects 0–3, 0–0 and 3–7, with part 2 as the top index and part 0 as the
            // bottom.
            if (v == 0 && (up == 0 || down == 0)) {
                from = to = 0;
            } else if (v >= 0) {
                from = up;
                to = up + v;
                up += v;
            } else {
                from = down;
                to = down + std::abs(v);
                down += std::abs(v);
            }
            if (v != 0) {
                lastNonZero = long(k);
                firstNonZero = std::min(firstNonZero, long(k));
            }
            // Upper and lower ends swap on an inverted axis. Both scale by phaseY, so at 0.5 the
            // 3–7 part spans 1.5–3.5; the rect's height is lower minus upper.
            double top = (inverted ? std::min(from, to) : std::max(from, to)) * phaseY;
            double other = (inverted ? std::max(from, to) : std::min(from, to)) * phaseY;
            buffer.rects[bufferIndex++] = { e.x - half, top, half * 2, other - top };
        }
        buffer.topIndexes[i] = long(start) + lastNonZero;
        buffer.bottomIndexes[i] = long(start) + firstNonZero;
    }
    // Only revealed entries keep rects: 4 of 7 entries with 3 parts each leave 12.
    buffer.rects.resize(bufferIndex);
}

void CustomRenderer::drawData(Painter& painter)
{
    const BarData* data = dataProvider() ? dataProvider()->barData() : nullptr;
    if (!data)
        return;
    // A change in the number of data sets rebuilds the buffers; hidden sets are neither filled nor
    // drawn.
    if (m_buffers.size() != data->dataSets.size())
        setUpBuffers();
    for (size_t i = 0; i < data->dataSets.size(); ++i)
        if (data->dataSets[i].isVisible)
            drawSegments(painter, data->dataSets[i], i);
}

void CustomRenderer::drawSegments(Painter& painter, const BarDataSet& set, size_t index)
{
    const ValueTransform& transform = dataProvider()->transform(set.axisDependency);
    fillBuffer(set, index);
    Buffer& buffer = m_buffers[index];
    // Converts in place, so from here the buffer holds pixels, which drawValues reads.
    transform.rectsToPixel(buffer.rects);
    painter.save();
    for (size_t j = 0; j < buffer.rects.size(); ++j) {
        Rect r = buffer.rects[j];
        // Every part is raised by kLift; the lowest non-zero part of a bar also gains
        // kBottomStretch of height when it has positive pixel height.
        r.origin.y -= kLift;
        if (listed(buffer.bottomIndexes, long(j)) && r.height() > 0)
            r.size.height += kBottomStretch;
        // Only the topmost non-zero part gets rounded corners, and only on top.
        const double radius = listed(buffer.topIndexes, long(j)) ? kTopCornerRadius : 0;
        // Parts left of the view are skipped. The first part past the right edge ends the loop,
        // which relies on entries coming in increasing x.
        if (!viewport().isInBoundsLeft(r.maxX()))
            continue;
        if (!viewport().isInBoundsRight(r.minX()))
            break;
        const Rgba c1 = painter.resolve(set.color(j));
        const Rgba c2 = lighter(c1, 10);
        Path shape = Path::roundedRect(r, radius, TopLeft | TopRight);
        // The gradient runs from the part's colour at the top left to 10% lighter at the bottom
        // right.
        LinearGradient gradient { { r.minX(), r.minY() }, { r.maxX(), r.maxY() }, { { 0, Color(c1) }, { 1, Color(c2) } } };
        // Filling the rounded shape with the gradient paints exactly what clipping to it would.
        painter.fillPath(shape, gradient);
        if (set.barBorderWidth > 0) {
            StrokeStyle style;
            style.width = set.barBorderWidth;
            // The border follows the plain rect, not the rounded shape.
            painter.strokePath(Path::rect(r), set.barBorderColor, style);
        }
    }
    painter.restore();
}

void CustomRenderer::drawValues(Painter& painter)
{
    const BarData* data = dataProvider() ? dataProvider()->barData() : nullptr;
    if (!data || !isDrawingValuesAllowed())
        return;
    const bool above = dataProvider()->drawsValueAboveBar();
    static const DefaultBarLabelFormatter fallback;
    for (size_t s = 0; s < data->dataSets.size(); ++s) {
        const BarDataSet& set = data->dataSets[s];
        // A set whose buffer does not exist yet has no positions to read, so it is skipped.
        if (!set.isVisible || !set.drawsValues || s >= m_buffers.size())
            continue;
        const BarLabelFormatter& formatter = set.valueFormatter ? *set.valueFormatter : fallback;
        const ValueTransform& transform = dataProvider()->transform(set.axisDependency);
        const bool inverted = dataProvider()->isInverted(set.axisDependency);
        const double h = set.valueFont.lineHeight();
        // Offsets for positive (P) and negative (N) labels: outside the bar end when drawn above
        // it, inside it otherwise. On an inverted axis both use the same offset.
        double P = above ? -(h + kValueOffset) : kValueOffset;
        double N = above ? kValueOffset : -(h + kValueOffset);
        if (inverted)
            P = N = -kValueOffset - h;
        const Buffer& buffer = m_buffers[s];
        const size_t count = entriesInPhase(set.entries.size(), phases().phaseX);
        const size_t perEntry = set.isStacked() ? set.stackSize() : 1;
        // k walks the buffer's rects alongside the entries to give each label its x.
        size_t k = 0;
        for (size_t i = 0; i < count && k < buffer.rects.size(); ++i) {
            const BarEntry& e = set.entries[i];
            const double x = buffer.rects[k].midX();
            if (!e.isStacked()) {
                const double value = e.y();
                const Rect& r = buffer.rects[k];
                // An unstacked bar is labelled at its upper pixel edge when non-negative, and at
                // its lower edge when negative.
                const double y = value >= 0 ? r.minY() + P : r.maxY() + N;
                if (!viewport().isInBoundsRight(x))
                    break;
                if (viewport().isInBoundsY(y) && viewport().isInBoundsLeft(x))
                    drawValue(painter, formatter.labelText(value, e, int(s), viewport()), { x, y }, set.valueFont, set.valueTextColor(i));
                k += 1;
                continue;
            }
            double up = 0, down = -e.negativeSum();
            // The down sum climbs back to 0 by the end of the stack, so a zero part of a bar with
            // anything above 0 counts as below.
            const bool zeroIsBelow = e.positiveSum() > 0;
            // segment advances for each value before any skip below, so the colour index i *
            // perEntry + segment stays matched to v.
            size_t segment = 0;
            for (double v : e.yValues) {
                // Written on its segment, in the colour that segment is painted in.
                const Color textColor(valueColorOn(painter.resolve(set.color(i * perEntry + segment++)), painter.style()));
                double at;
                // Labels sit at the far end of each part: the new upper sum for positive parts,
                // the lower start for negative ones. For {3, 0, 4} they sit at 3, at 0 (placed
                // below, since the bar has a positive sum) and at 7.
                if (v == 0 && (up == 0 || down == 0)) {
                    at = 0;
                } else if (v >= 0) {
                    up += v;
                    at = up;
                } else {
                    at = down;
                    down += std::abs(v);
                }
                const double py = transform.pixelY(at * phases().phaseY);
                const bool below = v < 0 || (v == 0 && zeroIsBelow);
                const double y = py + (below ? N : P);
                if (!viewport().isInBoundsRight(x))
                    break;
                if (!viewport().isInBoundsY(y) || !viewport().isInBoundsLeft(x))
                    continue;
                // The text is raised a further 4 pixels.
                drawValue(painter, formatter.labelText(v, e, int(s), viewport()), { x, y - 4 }, set.valueFont, textColor);
            }
            // Stops after the bar whose x lies past the right edge.
            if (!viewport().isInBoundsRight(x))
                break;
            // A stacked entry used perEntry rects in the buffer.
            k += perEntry;
        }
    }
}

// Draws nothing beyond bars and values.
void CustomRenderer::drawExtras(Painter&) { }
