#pragma once

#include "platform/kit/Geometry.h"

namespace platform::charts {

// The chart's visible window onto its data: the content rectangle inside the offsets, and the
// horizontal zoom and scroll that map the whole x range onto it. The translation is in points
// (0: the first bar at the left edge; negative: scrolled to later bars) and always stays within
// the data. Only horizontal zoom and scroll exist; vertically the content shows the whole range.
// Owned by its chart. Main thread.
class Viewport {
public:
    // The chart's size; keeps the offsets.
    void setChartDimensions(double width, double height);
    void restrainViewport(double offsetLeft, double offsetTop, double offsetRight, double offsetBottom);

    const platform::kit::Rect& contentRect() const { return m_content; }
    double chartWidth() const { return m_chartWidth; }
    double chartHeight() const { return m_chartHeight; }
    double offsetLeft() const { return m_content.x(); }
    double offsetRight() const { return m_chartWidth - m_content.maxX(); }
    double offsetTop() const { return m_content.y(); }
    double offsetBottom() const { return m_chartHeight - m_content.maxY(); }
    double contentLeft() const { return m_content.x(); }
    double contentRight() const { return m_content.maxX(); }
    double contentTop() const { return m_content.y(); }
    double contentBottom() const { return m_content.maxY(); }
    double contentWidth() const { return m_content.width(); }
    double contentHeight() const { return m_content.height(); }

    // Horizontal zoom: 1 shows the whole range; kept within [minimum, maximum] (minimum ≥ 1).
    double scaleX() const { return m_scaleX; }
    double minScaleX() const { return m_minScaleX; }
    double maxScaleX() const { return m_maxScaleX; }
    void setMinimumScaleX(double s);
    void setMaximumScaleX(double s);
    void setMinMaxScaleX(double minimum, double maximum);
    void zoomX(double scale);
    bool isFullyZoomedOutX() const { return m_scaleX <= m_minScaleX && m_minScaleX <= 1; }
    bool canZoomOutMoreX() const { return m_scaleX > m_minScaleX; }
    bool canZoomInMoreX() const { return m_scaleX < m_maxScaleX; }

    // Horizontal scroll in points, clamped to [-(content width × (scale − 1)), 0].
    double translationX() const { return m_transX; }
    void setTranslationX(double t);
    double minTranslationX() const;
    bool isAtLeftEnd() const { return m_transX >= 0; }
    bool isAtRightEnd() const { return m_transX <= minTranslationX(); }

    // Bounds tests in points.
    bool isInBoundsLeft(double x) const { return m_content.x() <= x + 1; }
    bool isInBoundsRight(double x) const { return x <= m_content.maxX() + 0.01; }
    bool isInBoundsX(double x) const { return isInBoundsLeft(x) && isInBoundsRight(x); }
    bool isInBoundsTop(double y) const { return m_content.y() <= y; }
    bool isInBoundsBottom(double y) const { return y <= m_content.maxY() + 0.01; }
    bool isInBoundsY(double y) const { return isInBoundsTop(y) && isInBoundsBottom(y); }

private:
    void clamp();

    platform::kit::Rect m_content;
    double m_chartWidth = 0;
    double m_chartHeight = 0;
    double m_scaleX = 1;
    double m_minScaleX = 1;
    double m_maxScaleX = 1e6;
    double m_transX = 0;
};

} // namespace platform::charts
