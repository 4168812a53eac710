/*
 * Builds and queries vector outlines stored as a list of move, line, quadratic, cubic and close
 * elements. The drawing calls append elements while tracking the current point and the start of
 * the current contour, and a line or curve with no current point first moves to a point of its
 * own. Arcs, rounded rects and ellipses are built from cubic segments. Hit testing, length and
 * trimming all work on the polylines that flattened() produces, so their precision follows its
 * tolerance.
 */
#include "platform/kit/Path.h"

#include <numbers>

namespace platform::kit {

// Starts a new contour; close() returns to this point.
void Path::moveTo(Point p)
{
    m_elements.push_back({ Op::Move, { p } });
    m_current = m_start = p;
    m_hasCurrent = true;
}

void Path::lineTo(Point p)
{
    // Without a current point the line turns into a move to `p`, so no contour starts with a line
    // element.
    if (!m_hasCurrent) {
        moveTo(p);
        return;
    }
    m_elements.push_back({ Op::Line, { p } });
    m_current = p;
}

void Path::quadTo(Point control, Point end)
{
    // Without a current point the curve starts at its own control point.
    if (!m_hasCurrent)
        moveTo(control);
    m_elements.push_back({ Op::Quad, { control, end } });
    m_current = end;
}

void Path::cubicTo(Point c1, Point c2, Point end)
{
    if (!m_hasCurrent)
        moveTo(c1);
    m_elements.push_back({ Op::Cubic, { c1, c2, end } });
    m_current = end;
}

void Path::close()
{
    // Ignored on a path with no current point, so no Close element comes before a Move.
    if (!m_hasCurrent)
        return;
    m_elements.push_back({ Op::Close, {} });
    m_current = m_start;
}

void Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    const double twoPi = 2 * std::numbers::pi;
    double sweep = endAngle - startAngle;
    // Brings the sweep into (0, 2π] when clockwise and into [-2π, 0) otherwise, keeping a whole
    // turn as ±2π. Equal angles leave a sweep of 0, drawn as one zero-length cubic. Example:
    // clockwise from 3π/2 to 0 gives -3π/2, then π/2.
    if (clockwise) {
        while (sweep < 0)
            sweep += twoPi;
        if (sweep > twoPi)
            sweep = std::fmod(sweep, twoPi) == 0 ? twoPi : std::fmod(sweep, twoPi);
    } else {
        while (sweep > 0)
            sweep -= twoPi;
        if (sweep < -twoPi)
            sweep = std::fmod(sweep, twoPi) == 0 ? -twoPi : std::fmod(sweep, twoPi);
    }
    Point start { center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle) };
    if (m_hasCurrent)
        lineTo(start);
    else
        moveTo(start);
    // One cubic per quarter turn or part of one; the 1e-9 keeps a sweep of π/2 that rounds
    // slightly high from needing two. A full turn gives four segments.
    int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // k·radius is how far each control point sits from its end point along the tangent (-sin a,
    // cos a), the usual cubic fit to a circular arc; for a negative step k is negative and the
    // control points flip with the direction.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a0 = startAngle;
    for (int i = 0; i < segments; ++i) {
        double a1 = a0 + step;
        Point p0 { center.x + radius * std::cos(a0), center.y + radius * std::sin(a0) };
        Point p1 { center.x + radius * std::cos(a1), center.y + radius * std::sin(a1) };
        Point c1 { p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0) };
        Point c2 { p1.x + k * radius * std::sin(a1), p1.y - k * radius * std::cos(a1) };
        cubicTo(c1, c2, p1);
        a0 = a1;
    }
}

// Clockwise on screen from the top-left corner, as one closed contour.
void Path::addRect(const Rect& r)
{
    moveTo({ r.minX(), r.minY() });
    lineTo({ r.maxX(), r.minY() });
    lineTo({ r.maxX(), r.maxY() });
    lineTo({ r.minX(), r.maxY() });
    close();
}

void Path::addRoundedRect(const Rect& r, double radius, uint8_t corners)
{
    // The radius is clamped to half the shorter side, so a 40×20 rect with radius 15 gets 10; a
    // zero radius or no corners gives a plain rect.
    radius = std::max(0.0, std::min(radius, std::min(r.width(), r.height()) / 2));
    if (radius == 0 || corners == 0) {
        addRect(r);
        return;
    }
    const double pi = std::numbers::pi;
    auto rad = [&](Corner c) { return (corners & c) ? radius : 0.0; };
    double tl = rad(TopLeft), tr = rad(TopRight), br = rad(BottomRight), bl = rad(BottomLeft);
    m_hasCurrent = false;
    // Runs clockwise from the end of the top-left rounding; each arc starts where the preceding
    // line ended, and an unrounded corner is just the meeting of two lines.
    moveTo({ r.minX() + tl, r.minY() });
    lineTo({ r.maxX() - tr, r.minY() });
    if (tr > 0)
        arc({ r.maxX() - tr, r.minY() + tr }, tr, -pi / 2, 0);
    lineTo({ r.maxX(), r.maxY() - br });
    if (br > 0)
        arc({ r.maxX() - br, r.maxY() - br }, br, 0, pi / 2);
    lineTo({ r.minX() + bl, r.maxY() });
    if (bl > 0)
        arc({ r.minX() + bl, r.maxY() - bl }, bl, pi / 2, pi);
    lineTo({ r.minX(), r.minY() + tl });
    if (tl > 0)
        arc({ r.minX() + tl, r.minY() + tl }, tl, pi, 3 * pi / 2);
    close();
}

void Path::addEllipse(const Rect& r)
{
    // A unit circle arc, scaled.
    Path circle;
    // A full clockwise turn of four cubics, then mapped with x scaled by half the width and y by
    // half the height and moved to the rect's centre.
    circle.arc({ 0, 0 }, 1, 0, 2 * std::numbers::pi);
    circle.close();
    addPath(circle, Transform::scale(r.width() / 2, r.height() / 2).thenTranslate(r.midX(), r.midY()));
}

void Path::addPath(const Path& other, const Transform& t)
{
    // Replays each element through the public calls, so this path's current point and contour
    // start follow the added elements; the fill rule of `other` is not taken.
    for (const Element& e : other.m_elements) {
        switch (e.op) {
        case Op::Move:
            moveTo(t.apply(e.p[0]));
            break;
        case Op::Line:
            lineTo(t.apply(e.p[0]));
            break;
        case Op::Quad:
            quadTo(t.apply(e.p[0]), t.apply(e.p[1]));
            break;
        case Op::Cubic:
            cubicTo(t.apply(e.p[0]), t.apply(e.p[1]), t.apply(e.p[2]));
            break;
        case Op::Close:
            close();
            break;
        }
    }
}

Path Path::transformed(const Transform& t) const
{
    Path p;
    // addPath leaves the receiver's fill rule alone, so it is copied here first.
    p.m_fillRule = m_fillRule;
    p.addPath(*this, t);
    return p;
}

// Control points are counted, so a curve's box can be larger than the curve; an empty path gives a
// zero rect at the origin.
Rect Path::boundingBox() const
{
    bool first = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Element& e : m_elements) {
        // How many point slots the op uses.
        int n = e.op == Op::Cubic ? 3 : e.op == Op::Quad ? 2 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const Point& q = e.p[i];
            if (first) {
                x0 = x1 = q.x;
                y0 = y1 = q.y;
                first = false;
            }
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

std::vector<std::vector<Point>> Path::flattened(double tolerance) const
{
    std::vector<std::vector<Point>> out;
    Point cur, start;
    // Segments per curve grow with the square root of its control-polygon length over the
    // tolerance, clamped to 2…64, and a tolerance below 0.01 counts as 0.01. Example: length 100
    // at tolerance 0.25 gives sqrt(400) = 20 segments.
    auto segmentsFor = [&](double len) { return std::clamp(int(std::sqrt(len / std::max(tolerance, 0.01))), 2, 64); };
    for (const Element& e : m_elements) {
        switch (e.op) {
        case Op::Move:
            // Each move opens a new polyline; elements after a close without a move continue the
            // same polyline from the contour start.
            out.push_back({ e.p[0] });
            cur = start = e.p[0];
            break;
        case Op::Line:
            // Starts a polyline at the current point if elements come before any move.
            if (out.empty())
                out.push_back({ cur });
            out.back().push_back(e.p[0]);
            cur = e.p[0];
            break;
        case Op::Quad: {
            if (out.empty())
                out.push_back({ cur });
            int n = segmentsFor((e.p[0] - cur).length() + (e.p[1] - e.p[0]).length());
            for (int i = 1; i <= n; ++i) {
                double t = double(i) / n, u = 1 - t;
                // Quadratic Bézier at t = i/n; the start point is already in the polyline, so i
                // begins at 1.
                out.back().push_back(cur * (u * u) + e.p[0] * (2 * u * t) + e.p[1] * (t * t));
            }
            cur = e.p[1];
            break;
        }
        case Op::Cubic: {
            if (out.empty())
                out.push_back({ cur });
            int n = segmentsFor((e.p[0] - cur).length() + (e.p[1] - e.p[0]).length() + (e.p[2] - e.p[1]).length());
            for (int i = 1; i <= n; ++i) {
                double t = double(i) / n, u = 1 - t;
                out.back().push_back(cur * (u * u * u) + e.p[0] * (3 * u * u * t) + e.p[1] * (3 * u * t * t) + e.p[2] * (t * t * t));
            }
            cur = e.p[2];
            break;
        }
        case Op::Close:
            // Adds the closing point only when the contour does not already end there.
            if (!out.empty() && !out.back().empty() && !(out.back().back() == start))
                out.back().push_back(start);
            cur = start;
            break;
        }
    }
    return out;
}

bool Path::contains(Point p) const
{
    int winding = 0;
    int crossings = 0;
    // Casts a ray towards +x and counts the edges it crosses, each polyline taken as closed. The
    // half-open test counts a vertex on the ray once and skips horizontal edges, so the division
    // is never by zero; upward and downward edges add opposite winding.
    for (const auto& poly : flattened()) {
        size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            Point a = poly[i], b = poly[(i + 1) % n]; // implicitly closed for filling
            if ((a.y <= p.y) != (b.y <= p.y)) {
                double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x > p.x) {
                    ++crossings;
                    winding += (b.y > a.y) ? 1 : -1;
                }
            }
        }
    }
    // Even-odd uses the parity of the crossings, non-zero the signed sum.
    return m_fillRule == FillRule::EvenOdd ? (crossings % 2) == 1 : winding != 0;
}

double Path::length() const
{
    double total = 0;
    // Open contours add no closing edge here, unlike in contains().
    for (const auto& poly : flattened())
        for (size_t i = 1; i < poly.size(); ++i)
            total += (poly[i] - poly[i - 1]).length();
    return total;
}

Path Path::trimmed(double from, double to) const
{
    // Fractions outside 0…1 are clamped, and an empty or reversed range gives an empty path.
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    Path out;
    if (to <= from)
        return out;
    double total = length();
    // Example: a 200-point outline trimmed to 0.25…0.5 keeps the arc length from 50 to 100.
    double a = from * total, b = to * total;
    // pos runs on across contours, so the fractions apply to the outline as a whole; each contour
    // opens its own subpath in the result, which holds only lines.
    double pos = 0;
    for (const auto& poly : flattened()) {
        bool drawing = false;
        for (size_t i = 1; i < poly.size(); ++i) {
            Point p0 = poly[i - 1], p1 = poly[i];
            double seg = (p1 - p0).length();
            double s0 = pos, s1 = pos + seg;
            pos = s1;
            if (seg == 0 || s1 < a || s0 > b)
                continue;
            // Parameters of the cut points within this segment, clipped to its ends.
            double t0 = std::max(0.0, (a - s0) / seg), t1 = std::min(1.0, (b - s0) / seg);
            Point q0 = p0 + (p1 - p0) * t0, q1 = p0 + (p1 - p0) * t1;
            if (!drawing) {
                out.moveTo(q0);
                drawing = true;
            }
            out.lineTo(q1);
        }
    }
    return out;
}

bool Path::operator==(const Path& o) const
{
    // Compares the fill rule and every element, all three point slots included whatever the op
    // uses.
    if (m_fillRule != o.m_fillRule || m_elements.size() != o.m_elements.size())
        return false;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        const Element& x = m_elements[i];
        const Element& y = o.m_elements[i];
        if (x.op != y.op || !(x.p[0] == y.p[0]) || !(x.p[1] == y.p[1]) || !(x.p[2] == y.p[2]))
            return false;
    }
    return true;
}

} // namespace platform::kit
