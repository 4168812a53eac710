#pragma once

#include "platform/charts/AxisRenderer.h"

namespace platform::charts {

class ValueAxis;

// Draws a vertical value axis: labels beside the content area (outside or inside), the axis line
// along the content's edge and horizontal grid lines at the label positions.
class ValueAxisRenderer : public AxisRenderer {
public:
    ValueAxisRenderer(const Viewport& viewport, ValueAxis& axis, const ValueTransform* transform);

    void renderAxisLabels(platform::kit::Painter& painter) override;
    void renderAxisLine(platform::kit::Painter& painter) override;
    void renderGridLines(platform::kit::Painter& painter) override;

    ValueAxis& valueAxis() const;
};

} // namespace platform::charts
