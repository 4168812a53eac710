/*
 * Lays out and draws the horizontal axis. It computes entries for the visible x range, measures
 * the longest label, and draws labels, the axis line and vertical grid lines. In drawLabels the
 * labels pass several placement steps before any is drawn: a bounds check, nudging the first and
 * last labels, keeping labels inside the chart, then dropping crowded labels from the right. The
 * rotated label height measured by computeSize places TopInside and BottomInside labels.
 */
#include "platform/charts/XAxisRenderer.h"

#include "platform/charts/ChartText.h"
#include "platform/charts/ValueTransform.h"
#include "platform/charts/Viewport.h"
#include "platform/charts/XAxis.h"
#include "platform/kit/Painter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include <numbers>

using namespace platform::kit;

namespace platform::charts {

XAxisRenderer::XAxisRenderer(const Viewport& viewport, XAxis& axis, const ValueTransform* transform)
    : AxisRenderer(viewport, axis, transform)
{
}

XAxis& XAxisRenderer::xAxis() const
{
    return static_cast<XAxis&>(axis());
}

void XAxisRenderer::computeAxis(double min, double max, bool inverted)
{
    // Labels for the visible range only, once the chart is zoomed in.
    if (transform() && viewport().contentWidth() > 10 && !viewport().isFullyZoomedOutX()) {
        Point left = transform()->valuesForPixel({ viewport().contentLeft(), viewport().contentTop() });
        Point right = transform()->valuesForPixel({ viewport().contentRight(), viewport().contentTop() });
        // An inverted transform swaps which edge gives the minimum.
        min = inverted ? right.x : left.x;
        max = inverted ? left.x : right.x;
    }
    computeAxisValues(min, max);
}

void XAxisRenderer::computeAxisValues(double min, double max)
{
    AxisRenderer::computeAxisValues(min, max);
    // Label sizes are measured again after every entry change, because the longest label depends
    // on the new entries and decimals.
    computeSize();
}

void XAxisRenderer::computeSize()
{
    XAxis& x = xAxis();
    Size size = chartTextSize(x.longestLabel(), x.labelFont);
    double a = x.labelRotationAngle * std::numbers::pi / 180;
    x.labelWidth = size.width;
    x.labelHeight = size.height;
    // This is the bounding box of the turned longest label: a 30×10 label at 90° needs about 10
    // points wide and 30 high.
    x.labelRotatedWidth = std::abs(size.width * std::cos(a)) + std::abs(size.height * std::sin(a));
    x.labelRotatedHeight = std::abs(size.width * std::sin(a)) + std::abs(size.height * std::cos(a));
}

void XAxisRenderer::renderAxisLabels(Painter& painter)
{
    XAxis& x = xAxis();
    if (!x.isEnabled || !x.drawsLabels)
        return;
    const Viewport& vp = viewport();
    double o = x.yOffset;
    // The inside positions move by the rotated label height as well. The box then hangs from its
    // bottom or top anchor inside the content area and ends yOffset from the edge.
    double r = x.labelRotatedHeight;
    switch (x.labelPosition) {
    case XAxisLabelPosition::Top:
        drawLabels(painter, vp.contentTop() - o, { 0.5, 1 });
        break;
    case XAxisLabelPosition::TopInside:
        drawLabels(painter, vp.contentTop() + o + r, { 0.5, 1 });
        break;
    case XAxisLabelPosition::Bottom:
        drawLabels(painter, vp.contentBottom() + o, { 0.5, 0 });
        break;
    case XAxisLabelPosition::BottomInside:
        drawLabels(painter, vp.contentBottom() - o - r, { 0.5, 0 });
        break;
    case XAxisLabelPosition::BothSided:
        drawLabels(painter, vp.contentTop() - o, { 0.5, 1 });
        drawLabels(painter, vp.contentBottom() + o, { 0.5, 0 });
        break;
    }
}

void XAxisRenderer::drawLabels(Painter& painter, double y, Point anchor)
{
    if (!transform())
        return;
    XAxis& x = xAxis();
    const Viewport& vp = viewport();
    // The wrap width is a share of one x unit in points, so 1.0 at 20 points per unit wraps at 20
    // points; 0 means no wrapping.
    double maxWidth = x.wordWrapEnabled ? x.wordWrapWidthPercent * transform()->scaleX() : 0;
    const auto& positions = x.centersLabels ? x.centeredEntries : x.entries;
    struct Placed {
        std::string text;
        double px;
        bool shown = true;
    };
    std::vector<Placed> placed;
    // Every visible label is placed first, so the crowding pass can compare each label with its
    // kept right neighbour before anything is drawn.
    for (size_t i = 0; i < positions.size(); ++i) {
        double px = transform()->pixelX(positions[i]);
        // Positions outside the content area, allowing for the bounds tests' small tolerances, get
        // no label.
        if (!vp.isInBoundsX(px))
            continue;
        std::string text = x.labelText(x.entries[i]);
        if (x.avoidFirstLastClipping) {
            double width = chartTextSize(text, x.labelFont).width;
            // The last label moves left by half its width only when it is wider than twice the
            // right offset and would pass the chart's right edge. The first label always moves
            // right by half its width, so its left end starts at its position.
            if (i + 1 == x.entries.size() && x.entries.size() > 1) {
                if (width > vp.offsetRight() * 2 && px + width > vp.chartWidth())
                    px -= width / 2;
            } else if (i == 0) {
                px += width / 2;
            }
        }
        if (x.keepsLabelsInsideChart && x.labelRotationAngle == 0) {
            const double width = chartTextSize(text, x.labelFont).width;
            // This clamps the anchor point so the box stays within the chart. A centred 40-point
            // label at px 10 moves to 20. A label wider than the chart ends at its right edge.
            px = std::min(std::max(px, width * anchor.x), vp.chartWidth() - width * (1 - anchor.x));
        }
        placed.push_back({ std::move(text), px, true });
    }
    if (x.skipsCrowdedLabels && x.labelRotationAngle == 0) {
        // From the right: each label keeps its gap to the nearest one kept on its right, or goes.
        double limit = std::numeric_limits<double>::infinity();
        for (auto label = placed.rbegin(); label != placed.rend(); ++label) {
            // Empty labels draw nothing and do not move the limit.
            if (label->text.empty())
                continue;
            // Labels are measured with the wrap width, so wrapped labels count at their wrapped
            // width.
            const double width = chartTextSize(label->text, x.labelFont, maxWidth).width;
            const double left = label->px - width * anchor.x;
            // With a gap of 3 and a kept label starting at 200, a centred 40-point label at 185
            // ends at 205 and is dropped. At 170 it ends at 190, stays, and makes 150 the new
            // limit.
            if (label->px + width * (1 - anchor.x) + x.labelGap > limit) {
                label->shown = false;
                continue;
            }
            limit = left;
        }
    }
    for (const auto& label : placed)
        if (label.shown)
            drawLabel(painter, label.text, { label.px, y }, x.labelFont, x.labelTextColor, maxWidth, anchor, x.labelRotationAngle);
}

void XAxisRenderer::drawLabel(Painter& painter, const std::string& text, Point at, const Font& font, const Color& color,
    double maxWidth, Point anchor, double angleDegrees)
{
    // maxWidth passes through here, so labels are laid out at the same width the crowding pass
    // measured them with.
    drawChartText(painter, text, at, anchor, font, color, angleDegrees, maxWidth);
}

void XAxisRenderer::renderAxisLine(Painter& painter)
{
    XAxis& x = xAxis();
    if (!x.isEnabled || !x.drawsAxisLine)
        return;
    const Viewport& vp = viewport();
    StrokeStyle style;
    style.width = x.axisLineWidth;
    style.dash = x.axisLineDashLengths;
    style.dashPhase = x.axisLineDashPhase;
    painter.save();
    auto pos = x.labelPosition;
    // The line follows the label position: top for Top and TopInside, bottom for Bottom and
    // BottomInside, and both for BothSided.
    if (pos == XAxisLabelPosition::Top || pos == XAxisLabelPosition::TopInside || pos == XAxisLabelPosition::BothSided)
        painter.drawLine({ vp.contentLeft(), vp.contentTop() }, { vp.contentRight(), vp.contentTop() }, x.axisLineColor, style);
    if (pos == XAxisLabelPosition::Bottom || pos == XAxisLabelPosition::BottomInside || pos == XAxisLabelPosition::BothSided)
        painter.drawLine({ vp.contentLeft(), vp.contentBottom() }, { vp.contentRight(), vp.contentBottom() }, x.axisLineColor, style);
    painter.restore();
}

void XAxisRenderer::renderGridLines(Painter& painter)
{
    XAxis& x = xAxis();
    if (!transform() || !x.drawsGridLines || !x.isEnabled)
        return;
    painter.save();
    // The clip is the content area widened by half a line width on each side, so lines on the left
    // and right edges show at full width.
    painter.clipToRect(gridClippingRect());
    for (double p : x.entries)
        drawGridLine(painter, transform()->pixelX(p), 0);
    painter.restore();
}

Rect XAxisRenderer::gridClippingRect() const
{
    Rect r = viewport().contentRect();
    double w = axis().gridLineWidth;
    return { r.x() - w / 2, r.y(), r.width() + w, r.height() };
}

void XAxisRenderer::drawGridLine(Painter& painter, double x, double)
{
    const Viewport& vp = viewport();
    // Lines left of the content's left edge or past the chart's right edge are skipped. Because
    // the test is negated, a NaN position is skipped as well.
    if (!(x >= vp.offsetLeft() && x <= vp.chartWidth()))
        return;
    const ChartAxis& a = axis();
    StrokeStyle style;
    style.width = a.gridLineWidth;
    style.cap = a.gridLineCap;
    style.dash = a.gridDashLengths;
    style.dashPhase = a.gridDashPhase;
    painter.drawLine({ x, vp.contentTop() }, { x, vp.contentBottom() }, a.gridColor, style);
}

} // namespace platform::charts
