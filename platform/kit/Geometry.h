/*
 * Value types for layout and drawing in points: vectors, sizes, insets, rects that tolerate
 * negative sizes, and an affine Transform. Rect's min and max accessors normalise negative widths
 * and heights, and contains, intersects, intersection and united read edges through them, so a
 * flipped rect behaves like its normalised one there. Transforms chain left to right with then,
 * invert, apply to points or rect bounds, and split into Parts for interpolation.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::kit {

// Plain geometry values in points. The y axis points down, angles are in radians and positive
// angles turn clockwise on screen.

struct Point {
    double x = 0;
    double y = 0;

    constexpr Point operator+(Point o) const { return { x + o.x, y + o.y }; }
    constexpr Point operator-(Point o) const { return { x - o.x, y - o.y }; }
    constexpr Point operator*(double s) const { return { x * s, y * s }; }
    constexpr Point& operator+=(Point o) { x += o.x; y += o.y; return *this; }
    constexpr Point& operator-=(Point o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Point&) const = default;
    double length() const { return std::hypot(x, y); }
};

struct Size {
    double width = 0;
    double height = 0;

    constexpr bool operator==(const Size&) const = default;
    // Zero or negative extent on either axis counts as empty, so a 10x0 rect neither intersects
    // nor adds to a union.
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr Size operator*(double s) const { return { width * s, height * s }; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr bool operator==(const EdgeInsets&) const = default;
    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
    static constexpr EdgeInsets all(double v) { return { v, v, v, v }; }
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) { }
    constexpr Rect(double x, double y, double w, double h) : origin { x, y }, size { w, h } { }

    constexpr bool operator==(const Rect&) const = default;

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }
    // Both ends are compared, so a rect at x 10 with width -4 spans 6 to 10.
    constexpr double minX() const { return std::min(origin.x, origin.x + size.width); }
    constexpr double minY() const { return std::min(origin.y, origin.y + size.height); }
    constexpr double maxX() const { return std::max(origin.x, origin.x + size.width); }
    constexpr double maxY() const { return std::max(origin.y, origin.y + size.height); }
    // Midpoints need no normalising: origin plus half a negative width still lands in the middle.
    constexpr double midX() const { return origin.x + size.width / 2; }
    constexpr double midY() const { return origin.y + size.height / 2; }
    constexpr Point center() const { return { midX(), midY() }; }
    constexpr bool isEmpty() const { return size.isEmpty(); }

    // Half-open on the far edges, as pixels are.
    constexpr bool contains(Point p) const
    {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    constexpr bool intersects(const Rect& r) const
    {
        // Strict comparisons: rects that only share an edge, such as 0..10 and 10..20, do not
        // intersect.
        return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY()
            && r.minY() < maxY();
    }
    constexpr Rect intersection(const Rect& r) const
    {
        double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        // No overlap, or only a shared edge, gives the default zero rect at the origin rather than
        // a negative size.
        if (x1 <= x0 || y1 <= y0)
            return {};
        return { x0, y0, x1 - x0, y1 - y0 };
    }
    // The union; an empty rect adds nothing.
    constexpr Rect united(const Rect& r) const
    {
        if (isEmpty())
            return r;
        if (r.isEmpty())
            return *this;
        double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
        return { x0, y0, x1 - x0, y1 - y0 };
    }
    constexpr Rect insetBy(double dx, double dy) const
    {
        // dx and dy come off both sides, so width shrinks by twice dx; a negative value grows the
        // rect, and a large one leaves a negative size.
        return { origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy };
    }
    constexpr Rect inset(const EdgeInsets& e) const
    {
        return { origin.x + e.left, origin.y + e.top, size.width - e.horizontal(), size.height - e.vertical() };
    }
    constexpr Rect offsetBy(double dx, double dy) const
    {
        return { origin.x + dx, origin.y + dy, size.width, size.height };
    }
    static constexpr Rect centeredAt(Point c, Size s) { return { c.x - s.width / 2, c.y - s.height / 2, s.width, s.height }; }
};

// A 2-D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
// `then(t)` composes: the result applies this transform first, then `t`.
struct Transform {
    // The defaults form the identity; a and d scale, b and c mix the axes, tx and ty translate.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr bool operator==(const Transform&) const = default;

    static constexpr Transform identity() { return {}; }
    static constexpr Transform translation(double x, double y) { return { 1, 0, 0, 1, x, y }; }
    static constexpr Transform scale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    static constexpr Transform scale(double s) { return scale(s, s); }
    static Transform rotation(double radians)
    {
        double cs = std::cos(radians), sn = std::sin(radians);
        // With y down, (1, 0) turned a quarter turn maps to (0, 1), pointing down the screen,
        // hence clockwise.
        return { cs, sn, -sn, cs, 0, 0 };
    }

    constexpr bool isIdentity() const { return *this == Transform {}; }

    constexpr Transform then(const Transform& t) const
    {
        // The matrix product with this transform on the left: a point goes through this linear
        // part and shift, then through t's, so translation(5, 0).then(scale(2)) sends the origin
        // to (10, 0).
        return { a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty };
    }
    Transform thenTranslate(double x, double y) const { return then(translation(x, y)); }
    Transform thenScale(double sx, double sy) const { return then(scale(sx, sy)); }
    Transform thenRotate(double radians) const { return then(rotation(radians)); }

    constexpr double determinant() const { return a * d - b * c; }
    constexpr bool isInvertible() const { return determinant() != 0; }
    // The inverse; a singular transform gives the identity.
    constexpr Transform inverted() const
    {
        double det = determinant();
        // A singular transform has no inverse and yields the identity, so isInvertible tells the
        // two cases apart.
        if (det == 0)
            return {};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The inverse shift is minus the original shift run through the inverted linear part, so
        // inverted().apply(apply(p)) gives p back.
        return { ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id) };
    }

    constexpr Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The bounding box of the transformed rect.
    Rect apply(const Rect& r) const;

    // Decomposition into scale, rotation and translation (no skew), as animations interpolate it.
    struct Parts {
        // The defaults describe the identity transform.
        double translateX = 0, translateY = 0, scaleX = 1, scaleY = 1, rotation = 0;
        constexpr bool operator==(const Parts&) const = default;
    };
    Parts decompose() const;
    static Transform compose(const Parts& p);
};

std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);

} // namespace platform::kit
