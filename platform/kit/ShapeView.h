#pragma once

#include "platform/kit/Painter.h"
#include "platform/kit/View.h"

namespace platform::kit {

// Draws a path: fill, stroke (width, caps, joins, dash) and the stroked part between stroke start
// and end (0…1, animatable). The path is in bounds coordinates.
class ShapeView : public View {
public:
    ShapeView() { setUserInteractionEnabled(false); }
    const char* className() const override { return "ShapeView"; }

    const Path& path() const { return m_path; }
    void setPath(Path p);
    Color fillColor() const { return m_fill; }
    void setFillColor(const Color& c);
    Color strokeColor() const { return m_stroke; }
    void setStrokeColor(const Color& c);
    const StrokeStyle& strokeStyle() const { return m_style; }
    void setStrokeStyle(StrokeStyle s);
    void setLineWidth(double w);
    void setLineCap(LineCap c);
    double strokeStart() const { return m_strokeStart; }
    void setStrokeStart(double v);
    double strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(double v);

    double modelValue(AnimatableProperty p) const override;
    void draw(Painter& painter) override;

private:
    Path m_path;
    Color m_fill;
    Color m_stroke;
    StrokeStyle m_style;
    double m_strokeStart = 0;
    double m_strokeEnd = 1;
};

// Fills its bounds with a linear gradient; start and end are unit points of the bounds.
class GradientView : public View {
public:
    GradientView() { setUserInteractionEnabled(false); }
    const char* className() const override { return "GradientView"; }
    void setColors(std::vector<Color> colors, std::vector<double> locations = {});
    void setStartPoint(Point p);
    void setEndPoint(Point p);
    void draw(Painter& painter) override;

private:
    std::vector<Color> m_colors;
    std::vector<double> m_locations;
    Point m_start { 0.5, 0 };
    Point m_end { 0.5, 1 };
};

// A frosted panel: blurs what lies behind it, then lays its tint over the blur.
class BlurView : public View {
public:
    explicit BlurView(double radius = 20, Color tint = Color::dynamic(Color::white().withAlpha(0.6), Color::hex(0x1C1C1E, 0.6)))
        : m_radius(radius)
        , m_tint(tint)
    {
    }
    const char* className() const override { return "BlurView"; }
    void setRadius(double r);
    void setTint(const Color& c);
    void draw(Painter& painter) override;

private:
    double m_radius;
    Color m_tint;
};

} // namespace platform::kit
