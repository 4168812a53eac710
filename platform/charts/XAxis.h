#pragma once

#include "platform/charts/ChartAxis.h"

namespace platform::charts {

enum class XAxisLabelPosition { Top, Bottom, BothSided, TopInside, BottomInside };

// The horizontal axis. Granularity 1 by default, so labels fall on whole bar positions.
class XAxis final : public ChartAxis {
public:
    XAxis()
    {
        granularityEnabled = true;
        granularity = 1;
        yOffset = 4;
    }

    XAxisLabelPosition labelPosition = XAxisLabelPosition::Top;
    double labelRotationAngle = 0; // degrees
    bool wordWrapEnabled = false;
    double wordWrapWidthPercent = 1;
    bool avoidFirstLastClipping = false;
    // An unrotated label that would reach past the chart's left or right edge moves in just far
    // enough to be read whole; the others stay centred on their positions.
    bool keepsLabelsInsideChart = false;
    // An unrotated label that would come nearer than `labelGap` to the next one drawn on its right is
    // left out, so that no two labels run together: measured from the right, the newest end of a
    // time axis, whose label always stays.
    bool skipsCrowdedLabels = false;
    double labelGap = 3; // about a space of the label font

    // Measured by the renderer: the longest label, unrotated and rotated.
    double labelWidth = 1;
    double labelHeight = 1;
    double labelRotatedWidth = 1;
    double labelRotatedHeight = 1;
};

} // namespace platform::charts
