/*
 * Draws bars, value labels and highlight fills for the data a BarDataProvider hands out, using
 * animation phases and a viewport it reads but does not own. valueRects builds one value-space
 * rectangle per bar segment, scaled by the vertical phase and cut to the entries the horizontal
 * phase lets through. drawDataSet and drawValues turn those rectangles into pixels through the
 * transform of the set's axis and clip them to the viewport. drawHighlighted builds one rectangle
 * per highlight and records where it drew it. drawData, drawValues and drawHighlighted paint
 * nothing without a provider or data.
 */
#include "platform/charts/BarRenderer.h"

#include "platform/charts/BarData.h"
#include "platform/charts/BarDataProvider.h"
#include "platform/charts/ChartText.h"
#include "platform/charts/ValueTransform.h"
#include "platform/charts/Viewport.h"
#include "platform/kit/Painter.h"

#include <cmath>

using namespace platform::kit;

namespace platform::charts {

namespace {

constexpr double kValueOffset = 4.5;

// How many entries the horizontal phase lets through.
size_t entriesInPhase(size_t count, double phaseX)
{
    // Rounds up: 10 entries at phaseX 0.25 give ceil(2.5) = 3. The min keeps a phase above 1 from
    // exceeding the count.
    return std::min(count, size_t(std::ceil(double(count) * phaseX)));
}

} // namespace

BarRenderer::BarRenderer(BarDataProvider* provider, const AnimationPhases& phases, const Viewport& viewport)
    : m_provider(provider)
    , m_phases(phases)
    , m_viewport(viewport)
{
}

void BarRenderer::setUpBuffers() { }

bool BarRenderer::isDrawingValuesAllowed() const
{
    return m_provider && m_provider->allowsDrawingValues();
}

std::vector<Rect> BarRenderer::valueRects(const BarDataSet& set) const
{
    std::vector<Rect> rects;
    const BarData* data = m_provider ? m_provider->barData() : nullptr;
    if (!data)
        return rects;
    double half = data->barWidth / 2;
    bool inverted = m_provider->isInverted(set.axisDependency);
    double phaseY = m_phases.phaseY;
    size_t count = entriesInPhase(set.entries.size(), m_phases.phaseX);
    auto push = [&](double x, double from, double to) {
        // When the axis is not inverted, the larger value becomes the top. A bar from 0 to 5 at
        // phaseY 1 gets top 5, bottom 0 and height -5 before the pixel transform; an inverted axis
        // swaps top and bottom.
        double top = (inverted ? std::min(from, to) : std::max(from, to)) * phaseY;
        double bottom = (inverted ? std::max(from, to) : std::min(from, to)) * phaseY;
        rects.push_back({ x - half, top, half * 2, bottom - top });
    };
    for (size_t i = 0; i < count; ++i) {
        const BarEntry& e = set.entries[i];
        // A plain bar yields exactly one rect, and an entry with no values yields an empty rect at
        // 0. drawValues walks the rects on the assumption of one rect per value.
        if (e.yValues.size() <= 1) {
            double y = e.yValues.empty() ? 0 : e.yValues[0];
            push(e.x, 0, y);
            continue;
        }
        // Positive segments stack up from 0. Negative segments stack upward from the lowest point,
        // -negativeSum. For example, {2, -1, 3, -2} yields 0..2, -3..-2, 2..5 and -2..0.
        double up = 0, down = -e.negativeSum();
        for (double v : e.yValues) {
            // While either running sum is still 0, a zero value adds an empty rect at 0. Later
            // zeros take the v >= 0 branch, so every value keeps its own rect.
            if (v == 0 && (up == 0 || down == 0)) {
                push(e.x, 0, 0);
            } else if (v >= 0) {
                push(e.x, up, up + v);
                up += v;
            } else {
                push(e.x, down, down - v);
                down -= v;
            }
        }
    }
    return rects;
}

void BarRenderer::drawData(Painter& painter)
{
    const BarData* data = m_provider ? m_provider->barData() : nullptr;
    if (!data)
        return;
    for (size_t i = 0; i < data->dataSets.size(); ++i)
        if (data->dataSets[i].isVisible)
            drawDataSet(painter, data->dataSets[i], int(i));
}

void BarRenderer::drawDataSet(Painter& painter, const BarDataSet& set, int)
{
    std::vector<Rect> rects = valueRects(set);
    m_provider->transform(set.axisDependency).rectsToPixel(rects);
    for (size_t j = 0; j < rects.size(); ++j) {
        const Rect& r = rects[j];
        // Rects follow entry order. Those ending left of the viewport are skipped, and the first
        // rect starting right of it ends the loop, so entries are expected in ascending x.
        if (!m_viewport.isInBoundsLeft(r.maxX()))
            continue;
        if (!m_viewport.isInBoundsRight(r.minX()))
            break;
        // The colour index counts rects, not entries. If every bar has n segments and there are n
        // colours, segment p of each bar gets colour p.
        painter.fillRect(r, set.color(j));
        if (set.barBorderWidth > 0) {
            StrokeStyle style;
            style.width = set.barBorderWidth;
            painter.strokePath(Path::rect(r), set.barBorderColor, style);
        }
    }
}

void BarRenderer::drawValue(Painter& painter, const std::string& text, Point topCenter, const Font& font, const Color& color) const
{
    drawChartText(painter, text, topCenter, { 0.5, 0 }, font, color);
}

void BarRenderer::drawValues(Painter& painter)
{
    const BarData* data = m_provider ? m_provider->barData() : nullptr;
    if (!data || !isDrawingValuesAllowed())
        return;
    bool above = m_provider->drawsValueAboveBar();
    // Sets without their own formatter share this one default, built on first use.
    static const DefaultBarLabelFormatter fallback;
    for (size_t s = 0; s < data->dataSets.size(); ++s) {
        const BarDataSet& set = data->dataSets[s];
        if (!set.isVisible || !set.drawsValues)
            continue;
        const BarLabelFormatter& formatter = set.valueFormatter ? *set.valueFormatter : fallback;
        double h = set.valueFont.lineHeight();
        // Above the bar, the label is lifted by its line height plus 4.5 so that it ends 4.5 above
        // the rect's top. Otherwise it starts 4.5 below that top.
        double offset = above ? -(h + kValueOffset) : kValueOffset;
        std::vector<Rect> rects = valueRects(set);
        m_provider->transform(set.axisDependency).rectsToPixel(rects);
        size_t k = 0;
        size_t count = entriesInPhase(set.entries.size(), m_phases.phaseX);
        // k is the index of the entry's first rect, and it advances by the same n that valueRects
        // used. Entries with 1, 3 and 1 values therefore start at rects 0, 1 and 4.
        for (size_t i = 0; i < count && k < rects.size(); ++i) {
            const BarEntry& e = set.entries[i];
            size_t n = std::max<size_t>(1, e.yValues.size());
            for (size_t v = 0; v < n && k + v < rects.size(); ++v) {
                double value = e.yValues.empty() ? 0 : e.yValues[v];
                const Rect& r = rects[k + v];
                double y = r.minY() + offset;
                // This break leaves only the current entry's remaining segments. The outer loop
                // still advances k and goes on to the next entry.
                if (!m_viewport.isInBoundsRight(r.midX()))
                    break;
                if (!m_viewport.isInBoundsLeft(r.midX()) || !m_viewport.isInBoundsY(y))
                    continue;
                drawValue(painter, formatter.labelText(value, e, int(s), m_viewport), { r.midX(), y }, set.valueFont,
                    set.valueTextColor(i));
            }
            k += n;
        }
    }
}

void BarRenderer::drawExtras(Painter&) { }

void BarRenderer::drawHighlighted(Painter& painter, std::vector<BarHighlight>& highlights)
{
    const BarData* data = m_provider ? m_provider->barData() : nullptr;
    if (!data)
        return;
    double half = data->barWidth / 2;
    for (auto& h : highlights) {
        // A highlight whose data set index is out of range is ignored.
        if (h.dataSetIndex < 0 || size_t(h.dataSetIndex) >= data->dataSets.size())
            continue;
        const BarDataSet& set = data->dataSets[size_t(h.dataSetIndex)];
        if (!set.isHighlightEnabled)
            continue;
        size_t count = entriesInPhase(set.entries.size(), m_phases.phaseX);
        const BarEntry* entry = nullptr;
        // Only entries inside the horizontal phase are searched. If several entries share the x,
        // the last one wins.
        for (size_t i = 0; i < count; ++i)
            if (set.entries[i].x == h.x)
                entry = &set.entries[i];
        if (!entry)
            continue;
        // By default the fill spans from 0 to the bar's total sum. A valid stack index on a
        // stacked entry narrows it to the whole stack extent or to a single segment.
        double from = 0, to = entry->y();
        if (entry->isStacked() && h.stackIndex >= 0 && size_t(h.stackIndex) < entry->yValues.size()) {
            if (m_provider->highlightsFullBar()) {
                from = -entry->negativeSum();
                to = entry->positiveSum();
            } else {
                // The segment starts above the positive values below it. For {2, -1, 3} with
                // stackIndex 2, that gives from 2 and to 5.
                double up = 0;
                for (int k = 0; k < h.stackIndex; ++k)
                    up += std::max(0.0, entry->yValues[size_t(k)]);
                from = up;
                to = up + entry->yValues[size_t(h.stackIndex)];
            }
        }
        // Here the smaller value is the rect's y and its height is positive, so a negative
        // segment, where to < from, still gets a proper rect.
        Rect valueRect { entry->x - half, std::min(from, to) * m_phases.phaseY, half * 2, std::abs(to - from) * m_phases.phaseY };
        Rect r = m_provider->transform(set.axisDependency).rectToPixel(valueRect);
        // Records the pixel rect's mid x and min y, so the highlight keeps the point where it was
        // drawn.
        h.drawPosition = { r.midX(), r.minY() };
        painter.fillRect(r, set.highlightColor.withAlpha(set.highlightAlpha));
    }
}

} // namespace platform::charts
