/*
 * Converts between values and chart points for one axis pair, using the ranges given to prepare.
 * On every call it reads the viewport's content rectangle, zoom and scroll. Only x is zoomed and
 * scrolled; y always spans the whole content height. The stored ranges change only through
 * prepare.
 */
#include "platform/charts/ValueTransform.h"

#include "platform/charts/Viewport.h"

#include <algorithm>
#include <cmath>

using platform::kit::Point;
using platform::kit::Rect;

namespace platform::charts {

namespace {

// A span that a division can use: zero, negative or non-finite spans count as one unit.
double usableSpan(double span) { return std::isfinite(span) && span > 0 ? span : 1; }
// Non-finite minima become 0, so a missing data extent still maps to finite points.
double usableValue(double v) { return std::isfinite(v) ? v : 0; }

} // namespace

void ValueTransform::prepare(double xMin, double xRange, double yMin, double yRange, bool inverted)
{
    m_xMin = usableValue(xMin);
    m_xRange = usableSpan(xRange);
    m_yMin = usableValue(yMin);
    m_yRange = usableSpan(yRange);
    m_inverted = inverted;
}

double ValueTransform::scaleX() const
{
    // Zoom multiplies the points per unit. For example, 300 points over a range of 10 at scale 2
    // gives 60 points per unit.
    return m_viewport.contentWidth() / m_xRange * m_viewport.scaleX();
}

double ValueTransform::scaleY() const
{
    return m_viewport.contentHeight() / m_yRange;
}

double ValueTransform::pixelX(double x) const
{
    return m_viewport.contentLeft() + m_viewport.translationX() + (x - m_xMin) * scaleX();
}

double ValueTransform::pixelY(double y) const
{
    double d = (y - m_yMin) * scaleY();
    // When not inverted, the minimum sits at the bottom. With content from 20 to 220 and a range
    // of 0 to 100, y = 25 gives d = 50, so the point is 170.
    return m_inverted ? m_viewport.contentTop() + d : m_viewport.contentBottom() - d;
}

Point ValueTransform::pixelForValues(double x, double y) const
{
    return { pixelX(x), pixelY(y) };
}

Rect ValueTransform::rectToPixel(const Rect& r) const
{
    double x0 = pixelX(r.minX()), x1 = pixelX(r.maxX());
    double y0 = pixelY(r.minY()), y1 = pixelY(r.maxY());
    // Pixel y runs opposite to value y unless the transform is inverted, and a value rectangle may
    // have any orientation, so min and abs give a rectangle with positive sides.
    return { std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0) };
}

void ValueTransform::rectsToPixel(std::vector<Rect>& rects) const
{
    for (auto& r : rects)
        r = rectToPixel(r);
}

Point ValueTransform::valuesForPixel(Point p) const
{
    // A content area without width or height has no inverse; it maps back one unit per point.
    double sx = scaleX() > 0 ? scaleX() : 1;
    double sy = scaleY() > 0 ? scaleY() : 1;
    // This is the inverse of pixelX: it removes the content edge and the scroll, then divides by
    // the points per unit.
    double x = m_xMin + (p.x - m_viewport.contentLeft() - m_viewport.translationX()) / sx;
    double d = m_inverted ? p.y - m_viewport.contentTop() : m_viewport.contentBottom() - p.y;
    double y = m_yMin + d / sy;
    return { x, y };
}

} // namespace platform::charts
