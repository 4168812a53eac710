#pragma once

#include "platform/charts/AxisRenderer.h"
#include "platform/kit/Geometry.h"

#include <string>

namespace platform::kit {
class Color;
struct Font;
}

namespace platform::charts {

class XAxis;

// Draws the x axis: labels above or below the content area, the axis line and vertical grid lines
// at the label positions. Steps are virtual so a chart can draw them its own way.
class XAxisRenderer : public AxisRenderer {
public:
    XAxisRenderer(const Viewport& viewport, XAxis& axis, const ValueTransform* transform);

    void computeAxis(double min, double max, bool inverted) override;
    void computeAxisValues(double min, double max) override;
    // Measures the longest label, plain and rotated, into the axis.
    virtual void computeSize();

    void renderAxisLabels(platform::kit::Painter& painter) override;
    virtual void drawLabels(platform::kit::Painter& painter, double y, platform::kit::Point anchor);
    virtual void drawLabel(platform::kit::Painter& painter, const std::string& text, platform::kit::Point at,
        const platform::kit::Font& font, const platform::kit::Color& color, double maxWidth, platform::kit::Point anchor,
        double angleDegrees);
    void renderAxisLine(platform::kit::Painter& painter) override;
    void renderGridLines(platform::kit::Painter& painter) override;
    virtual platform::kit::Rect gridClippingRect() const;
    virtual void drawGridLine(platform::kit::Painter& painter, double x, double y);

    XAxis& xAxis() const;
};

} // namespace platform::charts
