#pragma once

#include <vector>

namespace platform::kit {
class Painter;
}

namespace platform::charts {

class ChartAxis;
class ValueTransform;
class Viewport;

// What axis renderers share: the label positions. The chart owns its axis renderers; they hold
// references to the chart's viewport, axis and transform. Main thread.
class AxisRenderer {
public:
    AxisRenderer(const Viewport& viewport, ChartAxis& axis, const ValueTransform* transform);
    virtual ~AxisRenderer() = default;
    AxisRenderer(const AxisRenderer&) = delete;
    AxisRenderer& operator=(const AxisRenderer&) = delete;

    // Fits the axis to the visible part of [min, max] and computes its label positions.
    virtual void computeAxis(double min, double max, bool inverted);
    // About labelCount() evenly spaced positions in round steps over [min, max], never closer
    // than the granularity when that is on.
    virtual void computeAxisValues(double min, double max);

    virtual void renderAxisLabels(platform::kit::Painter& painter) = 0;
    virtual void renderAxisLine(platform::kit::Painter& painter) = 0;
    virtual void renderGridLines(platform::kit::Painter& painter) = 0;
    // The chart defines no limit lines; subclasses may draw their own.
    virtual void renderLimitLines(platform::kit::Painter&) { }

    const Viewport& viewport() const { return m_viewport; }
    ChartAxis& axis() const { return m_axis; }
    const ValueTransform* transform() const { return m_transform; }

private:
    const Viewport& m_viewport;
    ChartAxis& m_axis;
    const ValueTransform* m_transform;
};

// The step between about `count` labels over `range`: a round number (1, 2, 2.5, 5 times a power of
// ten), never below `minimumStep` when that is > 0. 0 for an empty or non-finite range.
double roundLabelStep(double range, int count, double minimumStep);

} // namespace platform::charts
