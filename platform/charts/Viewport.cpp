/*
 * Keeps the content rectangle, horizontal zoom and scroll consistent. Each zoom, scroll and resize
 * setter ends in clamp, which holds the scale within its limits and the translation between
 * minTranslationX and 0. Resizing keeps the current offsets and rebuilds the content rectangle
 * from them.
 */
#include "platform/charts/Viewport.h"

#include <algorithm>
#include <cmath>

namespace platform::charts {

void Viewport::setChartDimensions(double width, double height)
{
    // The offsets are read before the size changes, because they are derived from the old size and
    // the old content rectangle.
    double left = offsetLeft(), top = offsetTop(), right = offsetRight(), bottom = offsetBottom();
    m_chartWidth = std::max(0.0, width);
    m_chartHeight = std::max(0.0, height);
    restrainViewport(left, top, right, bottom);
}

void Viewport::restrainViewport(double offsetLeft, double offsetTop, double offsetRight, double offsetBottom)
{
    // Offsets larger than the chart leave an empty content area, never a negative one.
    double w = std::max(0.0, m_chartWidth - offsetLeft - offsetRight);
    double h = std::max(0.0, m_chartHeight - offsetTop - offsetBottom);
    m_content = { offsetLeft, offsetTop, w, h };
    clamp();
}

void Viewport::setMinimumScaleX(double s)
{
    // The minimum stays at least 1, so zoom never goes below showing the whole range; the maximum
    // is raised to match when needed.
    m_minScaleX = std::max(1.0, std::isfinite(s) ? s : 1.0);
    m_maxScaleX = std::max(m_maxScaleX, m_minScaleX);
    clamp();
}

void Viewport::setMaximumScaleX(double s)
{
    m_maxScaleX = std::max(m_minScaleX, std::isfinite(s) ? s : m_minScaleX);
    clamp();
}

void Viewport::setMinMaxScaleX(double minimum, double maximum)
{
    m_minScaleX = std::max(1.0, std::isfinite(minimum) ? minimum : 1.0);
    m_maxScaleX = std::max(m_minScaleX, std::isfinite(maximum) ? maximum : m_minScaleX);
    clamp();
}

void Viewport::zoomX(double scale)
{
    if (!std::isfinite(scale))
        return;
    // Zoom around the content's left edge.
    double before = m_scaleX;
    m_scaleX = scale;
    clamp();
    // The first clamp makes the ratio use the allowed scale. Scaling the translation keeps the
    // value at the left edge fixed: scrolled to −100 at scale 2, zooming to 4 gives −200. The
    // second clamp bounds the new translation.
    if (before > 0)
        m_transX *= m_scaleX / before;
    clamp();
}

double Viewport::minTranslationX() const
{
    // At scale 3 over 200 points the content is 600 points wide, so it can scroll as far as −400.
    return -m_content.width() * (m_scaleX - 1);
}

void Viewport::setTranslationX(double t)
{
    if (!std::isfinite(t))
        return;
    m_transX = t;
    clamp();
}

void Viewport::clamp()
{
    m_scaleX = std::clamp(m_scaleX, m_minScaleX, m_maxScaleX);
    m_transX = std::clamp(m_transX, std::min(0.0, minTranslationX()), 0.0);
}

} // namespace platform::charts
