#pragma once

#include "platform/kit/Geometry.h"

#include <cstdint>
#include <vector>

namespace platform::kit {

enum class FillRule { NonZero, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Which corners a rounded rect rounds.
enum Corner : uint8_t {
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 4,
    BottomRight = 8,
    AllCorners = 15,
};

// A vector outline in points. A value type; cheap to copy for the small shapes views use.
class Path {
public:
    enum class Op : uint8_t { Move, Line, Quad, Cubic, Close };
    struct Element {
        Op op;
        Point p[3];
    };

    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point control, Point end);
    void cubicTo(Point c1, Point c2, Point end);
    // A circular arc around `center` from `startAngle` to `endAngle` (radians, clockwise on screen
    // when `clockwise`); joins the current point with a line first, as drawing APIs do.
    void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);
    void close();

    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius, uint8_t corners = AllCorners);
    void addEllipse(const Rect& r);
    void addPath(const Path& other, const Transform& t = {});

    static Path rect(const Rect& r) { Path p; p.addRect(r); return p; }
    static Path roundedRect(const Rect& r, double radius, uint8_t corners = AllCorners)
    {
        Path p;
        p.addRoundedRect(r, radius, corners);
        return p;
    }
    static Path ellipse(const Rect& r) { Path p; p.addEllipse(r); return p; }

    FillRule fillRule() const { return m_fillRule; }
    void setFillRule(FillRule rule) { m_fillRule = rule; }

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    Point currentPoint() const { return m_current; }
    // The bounding box of all points, control points included.
    Rect boundingBox() const;
    // Whether `p` lies inside the filled path (curves are flattened).
    bool contains(Point p) const;
    Path transformed(const Transform& t) const;
    // The path's contours as polylines (curves flattened to about `tolerance` points).
    std::vector<std::vector<Point>> flattened(double tolerance = 0.25) const;
    // Total length of the flattened outline.
    double length() const;
    // The portion of the outline between fractions `from` and `to` of its length (0…1), as
    // stroke start and end select it.
    Path trimmed(double from, double to) const;

    bool operator==(const Path& o) const;

private:
    std::vector<Element> m_elements;
    Point m_current;
    Point m_start;
    bool m_hasCurrent = false;
    FillRule m_fillRule = FillRule::NonZero;
};

struct StrokeStyle {
    double width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    std::vector<double> dash; // lengths in points; empty for a solid line
    double dashPhase = 0;
};

} // namespace platform::kit
