#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Image.h"
#include "platform/kit/Path.h"
#include "platform/kit/TextLayout.h"

#include <vector>

namespace platform::kit {

enum class BlendMode { Normal, Clear, Multiply };

struct GradientStop {
    double location = 0; // 0…1
    Color color;
};

// A linear gradient between two points, in the painter's current coordinates.
struct LinearGradient {
    Point start;
    Point end;
    std::vector<GradientStop> stops;
};

// Where views draw. Coordinates are points; the current transform, clip and opacity form a state
// that save() pushes and restore() pops. Colours are resolved with the painter's style.
// Implementations: the Qt backend (window, offscreen image, PDF page) and test doubles.
class Painter {
public:
    virtual ~Painter() = default;

    virtual void save() = 0;
    virtual void restore() = 0;

    virtual void concat(const Transform& t) = 0; // t applies before the current transform
    virtual Transform transform() const = 0;
    void translate(double dx, double dy) { concat(Transform::translation(dx, dy)); }
    void scale(double sx, double sy) { concat(Transform::scale(sx, sy)); }
    void rotate(double radians) { concat(Transform::rotation(radians)); }

    // Multiplies the current opacity.
    virtual void multiplyOpacity(double alpha) = 0;
    virtual double opacity() const = 0;

    virtual void clipToRect(const Rect& r) = 0;
    virtual void clipToPath(const Path& p) = 0;

    virtual void fillPath(const Path& p, const Color& c, BlendMode mode = BlendMode::Normal) = 0;
    virtual void fillPath(const Path& p, const LinearGradient& g) = 0;
    virtual void strokePath(const Path& p, const Color& c, const StrokeStyle& style) = 0;
    void fillRect(const Rect& r, const Color& c) { fillPath(Path::rect(r), c); }
    void fillRoundedRect(const Rect& r, double radius, const Color& c) { fillPath(Path::roundedRect(r, radius), c); }
    // A straight stroke from `a` to `b`; the style's cap decides how far it reaches past them.
    void drawLine(Point a, Point b, const Color& c, const StrokeStyle& style)
    {
        Path line;
        line.moveTo(a);
        line.lineTo(b);
        strokePath(line, c, style);
    }

    // Draws `image` scaled into `dest`; a template image (or any image with `tint`) is filled
    // with the tint where it is opaque.
    virtual void drawImage(const Image& image, const Rect& dest, const Color* tint = nullptr) = 0;
    // Draws laid-out text with its top-left corner at `origin`.
    virtual void drawText(const TextLayout& layout, Point origin) = 0;
    // A soft shadow of `shape`: a blurred copy offset by `offset`, drawn below what follows.
    virtual void drawShadow(const Path& shape, const Color& c, double blurRadius, Point offset) = 0;
    // Blurs what is already drawn inside `rect` (a frosted backdrop). Devices that cannot read
    // back (PDF) leave it as is.
    virtual void blurBackdrop(const Rect& rect, double radius) = 0;

    UserInterfaceStyle style() const { return m_style; }
    void setStyle(UserInterfaceStyle s) { m_style = s; }
    Rgba resolve(const Color& c) const { return c.resolved(m_style); }

private:
    UserInterfaceStyle m_style = UserInterfaceStyle::Light;
};

} // namespace platform::kit
