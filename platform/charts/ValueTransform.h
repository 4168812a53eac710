#pragma once

#include "platform/kit/Geometry.h"

#include <vector>

namespace platform::charts {

class Viewport;

// Maps values (x along the data, y along one value axis) to points in the chart and back, through
// the viewport's zoom and scroll. A range of zero width or height maps as if it were one unit wide,
// so an empty chart has finite geometry. Owned by its chart; reads the viewport it was made for.
// Main thread.
class ValueTransform {
public:
    explicit ValueTransform(const Viewport& viewport) : m_viewport(viewport) { }

    // The value ranges the content area shows at zoom 1; `inverted` puts larger values lower.
    void prepare(double xMin, double xRange, double yMin, double yRange, bool inverted);

    platform::kit::Point pixelForValues(double x, double y) const;
    double pixelX(double x) const;
    double pixelY(double y) const;
    // A rectangle in value space (any orientation) as points, with positive width and height.
    platform::kit::Rect rectToPixel(const platform::kit::Rect& valueRect) const;
    void rectsToPixel(std::vector<platform::kit::Rect>& rects) const;
    platform::kit::Point valuesForPixel(platform::kit::Point p) const;
    // Points per unit of x at the current zoom.
    double scaleX() const;
    double scaleY() const;
    bool isInverted() const { return m_inverted; }

private:
    const Viewport& m_viewport;
    double m_xMin = 0;
    double m_xRange = 1;
    double m_yMin = 0;
    double m_yRange = 1;
    bool m_inverted = false;
};

} // namespace platform::charts
