/*
 * Out-of-line Transform work and text output for geometry values: the transformed bounding box of
 * a rect, splitting a transform into scale, rotation and translation and rebuilding it, and
 * printing points, sizes and rects with %g.
 */
#include "platform/kit/Geometry.h"

#include <cstdio>

namespace platform::kit {

Rect Transform::apply(const Rect& r) const
{
    // With b and c zero each axis maps on its own, so two edges suffice; for a = -2, x 1..3 maps
    // to -2 and -6, giving x -6, width 4.
    if (b == 0 && c == 0) {
        // Axis-aligned: no need for four corners.
        double x0 = a * r.minX() + tx, x1 = a * r.maxX() + tx;
        double y0 = d * r.minY() + ty, y1 = d * r.maxY() + ty;
        return { std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0) };
    }
    Point p[4] = { apply(Point { r.minX(), r.minY() }), apply(Point { r.maxX(), r.minY() }),
        apply(Point { r.minX(), r.maxY() }), apply(Point { r.maxX(), r.maxY() }) };
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

Transform::Parts Transform::decompose() const
{
    Parts p;
    p.translateX = tx;
    p.translateY = ty;
    p.scaleX = std::hypot(a, b);
    p.rotation = std::atan2(b, a);
    double det = determinant();
    // Dividing the determinant by scaleX makes a reflection show as a negative scaleY; when scaleX
    // is zero the second column's length stands in.
    p.scaleY = p.scaleX == 0 ? std::hypot(c, d) : det / p.scaleX;
    return p;
}

Transform Transform::compose(const Parts& p)
{
    return Transform::scale(p.scaleX, p.scaleY).then(Transform::rotation(p.rotation)).thenTranslate(p.translateX, p.translateY);
}

std::string toString(Point p)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g, %g)", p.x, p.y);
    return buf;
}

std::string toString(Size s)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%gx%g", s.width, s.height);
    return buf;
}

std::string toString(const Rect& r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", r.x(), r.y(), r.width(), r.height());
    return buf;
}

} // namespace platform::kit
