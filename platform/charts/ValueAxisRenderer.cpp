/*
 * Draws a vertical value axis from the entries its renderer computed, placing each entry at a y
 * position through the transform. Labels sit beside the left or right content edge, outside or
 * inside. The axis line runs along that edge, and grid lines cross the content area at the
 * entries. Each step returns early when the axis or that part of it is off.
 */
#include "platform/charts/ValueAxisRenderer.h"

#include "platform/charts/ChartText.h"
#include "platform/charts/ValueAxis.h"
#include "platform/charts/ValueTransform.h"
#include "platform/charts/Viewport.h"
#include "platform/kit/Painter.h"

using namespace platform::kit;

namespace platform::charts {

ValueAxisRenderer::ValueAxisRenderer(const Viewport& viewport, ValueAxis& axis, const ValueTransform* transform)
    : AxisRenderer(viewport, axis, transform)
{
}

ValueAxis& ValueAxisRenderer::valueAxis() const
{
    // The axis passed in at construction is a ValueAxis, and this cast relies on that.
    return static_cast<ValueAxis&>(axis());
}

void ValueAxisRenderer::renderAxisLabels(Painter& painter)
{
    ValueAxis& a = valueAxis();
    if (!a.isEnabled || !a.drawsLabels || !transform())
        return;
    const Viewport& vp = viewport();
    bool left = a.side == AxisDependency::Left;
    bool outside = a.labelPosition == ValueAxisLabelPosition::OutsideChart;
    double x;
    Point anchor;
    // Outside labels end xOffset short of the content edge, and inside labels start xOffset past
    // it. The anchor chooses which end of the text touches x, and vertically the text is centred
    // on its entry. For example, with contentLeft 40 and xOffset 5, a left outside label ends at
    // 35.
    if (left) {
        x = outside ? vp.contentLeft() - a.xOffset : vp.contentLeft() + a.xOffset;
        anchor = { outside ? 1.0 : 0.0, 0.5 };
    } else {
        x = outside ? vp.contentRight() + a.xOffset : vp.contentRight() - a.xOffset;
        anchor = { outside ? 0.0 : 1.0, 0.5 };
    }
    for (double v : a.entries) {
        double y = transform()->pixelY(v);
        // A label may stand half its height past the content's ends, not further.
        if (y < vp.contentTop() - 0.5 || y > vp.contentBottom() + 0.5)
            continue;
        // The text comes from the axis formatter, so a custom formatter changes what a label says
        // but not where it goes.
        drawChartText(painter, a.labelText(v), { x, y }, anchor, a.labelFont, a.labelTextColor);
    }
}

void ValueAxisRenderer::renderAxisLine(Painter& painter)
{
    ValueAxis& a = valueAxis();
    // Unlike labels and grid lines, the axis line needs no transform, so it is drawn even while
    // none exists.
    if (!a.isEnabled || !a.drawsAxisLine)
        return;
    const Viewport& vp = viewport();
    StrokeStyle style;
    style.width = a.axisLineWidth;
    style.dash = a.axisLineDashLengths;
    style.dashPhase = a.axisLineDashPhase;
    // The line follows the axis's side, whether its labels are inside or outside.
    double x = a.side == AxisDependency::Left ? vp.contentLeft() : vp.contentRight();
    painter.drawLine({ x, vp.contentTop() }, { x, vp.contentBottom() }, a.axisLineColor, style);
}

void ValueAxisRenderer::renderGridLines(Painter& painter)
{
    ValueAxis& a = valueAxis();
    if (!a.isEnabled || !a.drawsGridLines || !transform())
        return;
    const Viewport& vp = viewport();
    StrokeStyle style;
    style.width = a.gridLineWidth;
    style.cap = a.gridLineCap;
    style.dash = a.gridDashLengths;
    style.dashPhase = a.gridDashPhase;
    for (double v : a.entries) {
        double y = transform()->pixelY(v);
        // A 0.01-point tolerance keeps lines at the very top or bottom of the content, where
        // rounding may put them just outside.
        if (y < vp.contentTop() - 0.01 || y > vp.contentBottom() + 0.01)
            continue;
        painter.drawLine({ vp.contentLeft(), y }, { vp.contentRight(), y }, a.gridColor, style);
    }
}

} // namespace platform::charts
