/*
 * Three drawing-only views that redraw after every setter: a path with fill and a trimmed stroke,
 * a linear gradient placed by unit points, and a blurred, tinted backdrop. ShapeView sends stroke
 * start and end through willChange so they can animate. Its draw reads their presentation values,
 * while modelValue reports the set ones.
 */
#include "platform/kit/ShapeView.h"

namespace platform::kit {

void ShapeView::setPath(Path p)
{
    m_path = std::move(p);
    setNeedsDisplay();
}

void ShapeView::setFillColor(const Color& c)
{
    m_fill = c;
    setNeedsDisplay();
}

void ShapeView::setStrokeColor(const Color& c)
{
    m_stroke = c;
    setNeedsDisplay();
}

void ShapeView::setStrokeStyle(StrokeStyle s)
{
    m_style = std::move(s);
    setNeedsDisplay();
}

void ShapeView::setLineWidth(double w)
{
    m_style.width = w;
    setNeedsDisplay();
}

void ShapeView::setLineCap(LineCap c)
{
    m_style.cap = c;
    setNeedsDisplay();
}

void ShapeView::setStrokeStart(double v)
{
    if (v == m_strokeStart)
        return;
    // willChange gets the old and new values before the field changes, so an animation can start
    // from the old one.
    willChange(AnimatableProperty::StrokeStart, m_strokeStart, v);
    m_strokeStart = v;
    setNeedsDisplay();
}

void ShapeView::setStrokeEnd(double v)
{
    if (v == m_strokeEnd)
        return;
    willChange(AnimatableProperty::StrokeEnd, m_strokeEnd, v);
    m_strokeEnd = v;
    setNeedsDisplay();
}

double ShapeView::modelValue(AnimatableProperty p) const
{
    if (p == AnimatableProperty::StrokeStart)
        return m_strokeStart;
    if (p == AnimatableProperty::StrokeEnd)
        return m_strokeEnd;
    // Every other property is answered by View.
    return View::modelValue(p);
}

void ShapeView::draw(Painter& painter)
{
    if (m_path.isEmpty())
        return;
    if (!m_fill.isClear())
        painter.fillPath(m_path, m_fill);
    // The fill is already drawn; the stroke is skipped when its colour is clear or the width is
    // zero or less.
    if (m_stroke.isClear() || m_style.width <= 0)
        return;
    double start = presentationValue(AnimatableProperty::StrokeStart);
    double end = presentationValue(AnimatableProperty::StrokeEnd);
    // The full range strokes the untrimmed path, and end at or below start strokes nothing. Start
    // 0.25 with end 0.75 strokes the middle half.
    if (start <= 0 && end >= 1)
        painter.strokePath(m_path, m_stroke, m_style);
    else if (end > start)
        painter.strokePath(m_path.trimmed(start, end), m_stroke, m_style);
}

void GradientView::setColors(std::vector<Color> colors, std::vector<double> locations)
{
    m_colors = std::move(colors);
    m_locations = std::move(locations);
    setNeedsDisplay();
}

void GradientView::setStartPoint(Point p)
{
    m_start = p;
    setNeedsDisplay();
}

void GradientView::setEndPoint(Point p)
{
    m_end = p;
    setNeedsDisplay();
}

void GradientView::draw(Painter& painter)
{
    if (m_colors.empty())
        return;
    Rect b = bounds();
    LinearGradient g;
    // Unit points scale by the bounds: start (0.5, 0) on a 100×40 rect at the origin is (50, 0).
    g.start = { b.x() + m_start.x * b.width(), b.y() + m_start.y * b.height() };
    g.end = { b.x() + m_end.x * b.width(), b.y() + m_end.y * b.height() };
    for (size_t i = 0; i < m_colors.size(); ++i) {
        // Locations are used only when there is one per colour. Otherwise they are even: three
        // colours get 0, 0.5 and 1, and a single colour gets 0.
        double loc = m_locations.size() == m_colors.size() ? m_locations[i]
                                                           : (m_colors.size() == 1 ? 0.0 : double(i) / double(m_colors.size() - 1));
        g.stops.push_back({ loc, m_colors[i] });
    }
    // A corner radius gives a rounded shape with only the masked corners rounded.
    Path shape = cornerRadius() > 0 ? Path::roundedRect(b, cornerRadius(), maskedCorners()) : Path::rect(b);
    painter.fillPath(shape, g);
}

void BlurView::setRadius(double r)
{
    m_radius = r;
    setNeedsDisplay();
}

void BlurView::setTint(const Color& c)
{
    m_tint = c;
    setNeedsDisplay();
}

void BlurView::draw(Painter& painter)
{
    Rect b = bounds();
    Path shape = cornerRadius() > 0 ? Path::roundedRect(b, cornerRadius(), maskedCorners()) : Path::rect(b);
    // save and restore bound the clip so it does not reach later drawing; both blur and tint stay
    // inside the shape.
    painter.save();
    painter.clipToPath(shape);
    painter.blurBackdrop(b, m_radius);
    painter.fillPath(shape, m_tint);
    painter.restore();
}

} // namespace platform::kit
