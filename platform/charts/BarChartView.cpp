/*
 * Draws a bar chart and makes it interactive. The view owns the data, three axes with their
 * renderers, a left and a right value transform, and the viewport. Each path that reads geometry
 * (layout, drawing, hit tests, visible-range queries) first calls prepare(). prepare() sets the
 * size, axis ranges, offsets and transforms in that order, then applies a pending move. A sideways
 * pan scrolls the viewport, and a fast release continues as a flick that a frame ticker slows each
 * frame. A tap sets or clears a single highlighted bar.
 */
#include "platform/charts/BarChartView.h"

#include "platform/charts/ChartText.h"
#include "platform/kit/Animation.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Painter.h"

#include <cmath>

using namespace platform::kit;

namespace platform::charts {

namespace {

// Slower than this (points per second) a flick stops.
constexpr double kStopVelocity = 10;

} // namespace

BarChartView::BarChartView()
{
    // The renderers keep references to this chart's members (phases, viewport, axes, transforms)
    // rather than copies.
    m_renderer = std::make_unique<BarRenderer>(this, m_phases, m_viewport);
    // The x axis uses the left transform for positions; both transforms get the same x range in
    // prepareTransforms, so either would place x labels alike.
    m_xAxisRenderer = std::make_unique<XAxisRenderer>(m_viewport, m_xAxis, &m_leftTransform);
    m_leftRenderer = std::make_unique<ValueAxisRenderer>(m_viewport, m_leftAxis, &m_leftTransform);
    m_rightRenderer = std::make_unique<ValueAxisRenderer>(m_viewport, m_rightAxis, &m_rightTransform);
    // The ticker stops when the chart goes, so its callback may use the chart.
    m_deceleration = std::make_unique<FrameTicker>([this](double now) { decelerationTick(now); });

    auto pan = std::make_unique<PanGestureRecognizer>([this](GestureRecognizer& g) { panned(static_cast<PanGestureRecognizer&>(g)); });
    // Only a drag the chart can follow begins: sideways while it scrolls sideways.
    pan->shouldBegin = [this](GestureRecognizer& g) {
        Point t = static_cast<PanGestureRecognizer&>(g).translation(this);
        // Ties count as sideways; a vertical drag may begin whenever dragYEnabled is set, whatever
        // the zoom.
        bool sideways = std::abs(t.x) >= std::abs(t.y);
        return sideways ? dragXEnabled && !m_viewport.isFullyZoomedOutX() : dragYEnabled;
    };
    addGesture(std::move(pan));
    auto tap = std::make_unique<TapGestureRecognizer>([this](GestureRecognizer& g) { tapped(static_cast<TapGestureRecognizer&>(g)); });
    tap->cancelsTouchesInView = false;
    addGesture(std::move(tap));
}

BarChartView::~BarChartView() = default;

void BarChartView::setData(std::optional<BarData> data)
{
    m_data = std::move(data);
    // Highlights hold data set indices into the old data, so they cannot survive a data change.
    m_highlights.clear();
    notifyDataSetChanged();
}

void BarChartView::notifyDataSetChanged()
{
    m_renderer->setUpBuffers();
    prepare();
    setNeedsDisplay();
}

void BarChartView::setRenderer(std::unique_ptr<BarRenderer> renderer)
{
    if (!renderer)
        return;
    m_renderer = std::move(renderer);
    m_renderer->setUpBuffers();
    setNeedsDisplay();
}

void BarChartView::setXAxisRenderer(std::unique_ptr<XAxisRenderer> renderer)
{
    if (!renderer)
        return;
    m_xAxisRenderer = std::move(renderer);
    setNeedsDisplay();
}

bool BarChartView::isInverted(AxisDependency side) const
{
    return side == AxisDependency::Left ? m_leftAxis.isInverted : m_rightAxis.isInverted;
}

const ValueTransform& BarChartView::transform(AxisDependency side) const
{
    return side == AxisDependency::Left ? m_leftTransform : m_rightTransform;
}

bool BarChartView::allowsDrawingValues() const
{
    if (!m_data)
        return false;
    // With 100 entries and maxVisibleCount 60, values appear only once scaleX exceeds 100/60; at
    // scale 2, 100 < 120 passes.
    return double(m_data->entryCount()) < double(maxVisibleCount) * m_viewport.scaleX();
}

void BarChartView::setVisibleXRangeMinimum(double range)
{
    double full = m_xAxis.axisRange();
    // The smallest visible range sets the largest zoom: a full range of 10 shown 2 at a time
    // allows scale 5. Non-positive input changes nothing but still asks for a redraw.
    if (range > 0 && full > 0)
        m_viewport.setMaximumScaleX(full / range);
    setNeedsDisplay();
}

void BarChartView::setVisibleXRangeMaximum(double range)
{
    double full = m_xAxis.axisRange();
    // The largest visible range sets the smallest zoom in the same way.
    if (range > 0 && full > 0)
        m_viewport.setMinimumScaleX(full / range);
    setNeedsDisplay();
}

void BarChartView::moveViewToX(double x)
{
    // The move waits for prepare(), which applies it only once the content area has a width; until
    // then it stays pending.
    m_pendingMoveX = x;
    prepare();
    setNeedsDisplay();
}

double BarChartView::lowestVisibleX()
{
    prepare();
    // Maps the content area's left edge back to a value, clamped so it never falls below the axis
    // minimum.
    return std::max(m_xAxis.axisMinimum, m_leftTransform.valuesForPixel({ m_viewport.contentLeft(), m_viewport.contentBottom() }).x);
}

double BarChartView::highestVisibleX()
{
    prepare();
    return std::min(m_xAxis.axisMaximum, m_leftTransform.valuesForPixel({ m_viewport.contentRight(), m_viewport.contentBottom() }).x);
}

// Geometry ---------------------------------------------------------------------------------------------

void BarChartView::prepare()
{
    m_viewport.setChartDimensions(bounds().width(), bounds().height());
    calculateRanges();
    // Label sizes decide the offsets, and the offsets decide which labels are visible: measure with
    // the full range first, then place the labels for the final content area.
    m_leftRenderer->computeAxis(m_leftAxis.axisMinimum, m_leftAxis.axisMaximum, m_leftAxis.isInverted);
    m_rightRenderer->computeAxis(m_rightAxis.axisMinimum, m_rightAxis.axisMaximum, m_rightAxis.isInverted);
    m_xAxisRenderer->computeAxis(m_xAxis.axisMinimum, m_xAxis.axisMaximum, false);
    calculateOffsets();
    prepareTransforms();
    if (m_pendingMoveX && m_viewport.contentWidth() > 0) {
        double x = *m_pendingMoveX;
        m_pendingMoveX.reset();
        // Distance from the axis minimum in pixels: with minimum -0.5, x 9.5 and 20 pixels per
        // unit, the shift is 200 and the translation becomes -200.
        double shift = (x - m_xAxis.axisMinimum) * m_leftTransform.scaleX();
        m_viewport.setTranslationX(-shift);
    }
    // Places the x labels again now that the content area and translation are final.
    computeAxes();
}

void BarChartView::calculateRanges()
{
    double xMin = 0, xMax = 0;
    if (m_data && !m_data->isEmpty()) {
        xMin = m_data->xMin();
        xMax = m_data->xMax();
    }
    // Each bar stands in a slot one unit wide, centred on its x.
    m_xAxis.calculate(xMin - 0.5, xMax + 0.5);
    const BarData* data = barData();
    // When barData() returns null, both value axes are computed from 0 and 0.
    m_leftAxis.calculate(data ? data->yMin(AxisDependency::Left) : 0, data ? data->yMax(AxisDependency::Left) : 0);
    m_rightAxis.calculate(data ? data->yMin(AxisDependency::Right) : 0, data ? data->yMax(AxisDependency::Right) : 0);
}

double BarChartView::legendHeight() const
{
    if (!m_legend.isEnabled || !m_data || m_data->dataSets.empty())
        return 0;
    // The taller of the colour swatch and a text line, plus yOffset above and below.
    return std::max(m_legend.formSize, m_legend.font.lineHeight()) + m_legend.yOffset * 2;
}

void BarChartView::calculateOffsets()
{
    // Each side reserves its extra offset plus room for labels; minOffset is a floor for all four
    // sides.
    double left = extraLeftOffset + m_leftAxis.requiredWidth();
    double right = extraRightOffset + m_rightAxis.requiredWidth();
    double top = extraTopOffset;
    double bottom = extraBottomOffset + legendHeight();
    if (m_xAxis.isEnabled && m_xAxis.drawsLabels) {
        double h = m_xAxis.labelRotatedHeight + m_xAxis.yOffset;
        switch (m_xAxis.labelPosition) {
        case XAxisLabelPosition::Bottom:
            bottom += h;
            break;
        case XAxisLabelPosition::Top:
            top += h;
            break;
        case XAxisLabelPosition::BothSided:
            bottom += h;
            top += h;
            break;
        // Any other label position reserves no room.
        default:
            break;
        }
    }
    m_viewport.restrainViewport(std::max(minOffset, left), std::max(minOffset, top), std::max(minOffset, right),
        std::max(minOffset, bottom));
}

void BarChartView::prepareTransforms()
{
    // Both transforms share the x mapping; only the y range and inversion differ per axis.
    m_leftTransform.prepare(m_xAxis.axisMinimum, m_xAxis.axisRange(), m_leftAxis.axisMinimum, m_leftAxis.axisRange(), m_leftAxis.isInverted);
    m_rightTransform.prepare(m_xAxis.axisMinimum, m_xAxis.axisRange(), m_rightAxis.axisMinimum, m_rightAxis.axisRange(), m_rightAxis.isInverted);
}

void BarChartView::computeAxes()
{
    // Only the x axis is recomputed here, since scrolling changes only the horizontal translation.
    m_xAxisRenderer->computeAxis(m_xAxis.axisMinimum, m_xAxis.axisMaximum, false);
}

void BarChartView::layoutSubviews()
{
    prepare();
}

// Drawing ----------------------------------------------------------------------------------------------

void BarChartView::draw(Painter& painter)
{
    // Geometry is refreshed on every draw so it matches the current bounds even without a layout
    // pass.
    prepare();
    if (!m_data) {
        drawChartText(painter, noDataText, bounds().center(), { 0.5, 0.5 }, Font::system(12), noDataTextColor);
        return;
    }
    // Grid lines go under the bars; axis lines, labels, values, legend and description go over
    // them.
    m_xAxisRenderer->renderGridLines(painter);
    m_leftRenderer->renderGridLines(painter);
    m_rightRenderer->renderGridLines(painter);

    // Bars stay inside the content area; a bar may reach a point below its base line.
    Rect content = m_viewport.contentRect();
    painter.save();
    painter.clipToRect({ content.x(), content.y(), content.width(), content.height() + 1 });
    m_renderer->drawData(painter);
    if (!m_highlights.empty())
        m_renderer->drawHighlighted(painter, m_highlights);
    painter.restore();
    // Extras are drawn after restore, so they are not clipped to the content area.
    m_renderer->drawExtras(painter);

    m_xAxisRenderer->renderAxisLine(painter);
    m_leftRenderer->renderAxisLine(painter);
    m_rightRenderer->renderAxisLine(painter);
    m_xAxisRenderer->renderLimitLines(painter);
    m_xAxisRenderer->renderAxisLabels(painter);
    m_leftRenderer->renderAxisLabels(painter);
    m_rightRenderer->renderAxisLabels(painter);
    m_renderer->drawValues(painter);
    drawLegend(painter);
    drawDescription(painter);
}

void BarChartView::drawLegend(Painter& painter)
{
    if (legendHeight() <= 0)
        return;
    double x = m_viewport.contentLeft();
    // The legend row is centred vertically in the strip reserved at the bottom of the bounds.
    double y = bounds().height() - legendHeight() / 2;
    for (const auto& set : m_data->dataSets) {
        // Sets without a label get neither a swatch nor an entry.
        if (set.label.empty())
            continue;
        // The swatch uses the set's first colour.
        painter.fillRect({ x, y - m_legend.formSize / 2, m_legend.formSize, m_legend.formSize }, set.color(0));
        x += m_legend.formSize + m_legend.spacing / 2;
        drawChartText(painter, set.label, { x, y }, { 0, 0.5 }, m_legend.font, m_legend.textColor);
        x += chartTextSize(set.label, m_legend.font).width + m_legend.spacing;
    }
}

void BarChartView::drawDescription(Painter& painter)
{
    if (!m_description.isEnabled || m_description.text.empty())
        return;
    Point at { bounds().width() - m_description.xOffset, bounds().height() - m_description.yOffset };
    drawChartText(painter, m_description.text, at, { 1, 1 }, m_description.font, m_description.textColor);
}

// Touches ----------------------------------------------------------------------------------------------

void BarChartView::scrollBy(double dx)
{
    double before = m_viewport.translationX();
    m_viewport.setTranslationX(before + dx);
    // The viewport may not accept the whole change; labels and redraw follow only when the
    // translation actually moved.
    if (m_viewport.translationX() != before) {
        computeAxes();
        setNeedsDisplay();
    }
}

void BarChartView::panned(PanGestureRecognizer& pan)
{
    switch (pan.state()) {
    case GestureState::Began:
        stopDeceleration();
        // A new drag stops any running flick, then its first movement is handled like a change.
        [[fallthrough]];
    case GestureState::Changed: {
        Point t = pan.translation(this);
        // Resetting the translation makes each callback's value the movement since the previous
        // one.
        pan.setTranslation({}, this);
        if (dragXEnabled)
            scrollBy(t.x);
        break;
    }
    case GestureState::Ended: {
        double v = dragXEnabled ? pan.velocity(this).x : 0;
        // A release slower than the stop velocity ends without a flick.
        if (std::abs(v) > kStopVelocity) {
            m_velocityX = v;
            m_lastTick = -1; // the first frame starts the clock
            m_deceleration->start();
        }
        break;
    }
    default:
        break;
    }
}

bool BarChartView::isDecelerating() const
{
    return m_deceleration->isRunning();
}

void BarChartView::stopDeceleration()
{
    m_deceleration->stop();
    m_velocityX = 0;
}

void BarChartView::decelerationTick(double now)
{
    // The first frame assumes 1/60 s, since no earlier tick exists to measure from.
    double dt = m_lastTick < 0 ? 1.0 / 60 : std::max(0.0, now - m_lastTick);
    m_lastTick = now;
    // Decay is per millisecond: a rate of 0.998 over 1/60 s leaves about 0.967 of the velocity.
    m_velocityX *= std::pow(decelerationRate, dt * 1000);
    scrollBy(m_velocityX * dt);
    // Both ends stop the flick, as does a crawl.
    bool atEnd = (m_velocityX > 0 && m_viewport.isAtLeftEnd()) || (m_velocityX < 0 && m_viewport.isAtRightEnd());
    if (atEnd || std::abs(m_velocityX) < kStopVelocity)
        stopDeceleration();
}

std::optional<BarHighlight> BarChartView::highlightAt(Point p)
{
    if (!m_data)
        return std::nullopt;
    prepare();
    // Touches outside the content area never highlight anything.
    if (!m_viewport.contentRect().contains(p))
        return std::nullopt;
    for (size_t s = 0; s < m_data->dataSets.size(); ++s) {
        const BarDataSet& set = m_data->dataSets[s];
        // Each set reads the touch through its own axis's transform, so y is in that axis's units.
        Point v = transform(set.axisDependency).valuesForPixel(p);
        for (const BarEntry& e : set.entries) {
            // The first entry within half a bar width of the touch's x wins; sets are searched in
            // order.
            if (std::abs(e.x - v.x) > m_data->barWidth / 2)
                continue;
            int stack = -1;
            if (e.isStacked()) {
                double up = 0;
                // Stack segments are summed upward with negatives counted as 0: for yValues {2, 3}
                // and y 4, the sum passes 4 at k = 1, so segment 1 is chosen.
                for (size_t k = 0; k < e.yValues.size(); ++k) {
                    up += std::max(0.0, e.yValues[k]);
                    if (v.y <= up) {
                        stack = int(k);
                        break;
                    }
                }
                if (stack < 0)
                    stack = int(e.yValues.size()) - 1;
            }
            // Unstacked bars report stack -1.
            return BarHighlight { int(s), e.x, v.y, stack, {} };
        }
    }
    return std::nullopt;
}

void BarChartView::highlightValue(std::optional<BarHighlight> highlight)
{
    m_highlights.clear();
    // At most one bar is highlighted at a time.
    if (highlight)
        m_highlights.push_back(*highlight);
    setNeedsDisplay();
}

void BarChartView::tapped(TapGestureRecognizer& tap)
{
    if (!highlightPerTap || tap.state() != GestureState::Ended)
        return;
    auto h = highlightAt(tap.location(this));
    // The index is valid here because highlightAt has just produced it from the current data.
    if (h && !m_data->dataSets[size_t(h->dataSetIndex)].isHighlightEnabled)
        h.reset();
    // A second tap on the same bar clears it.
    if (h && !m_highlights.empty() && m_highlights.front() == *h)
        h.reset();
    highlightValue(h);
}

} // namespace platform::charts
