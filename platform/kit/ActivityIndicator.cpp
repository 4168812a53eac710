/*
 * Draws a ring of eight spokes whose opacity rises from 25 % at the first spoke to full at the
 * last, and turns the whole view with an endlessly repeating rotation animation keyed "spin". The
 * indicator starts hidden and ignores touches. startAnimating shows it and adds the animation.
 * stopAnimating removes the animation and hides the view again when hidesWhenStopped is set. Both
 * return early when the indicator is already in the requested state.
 */
#include "platform/kit/ActivityIndicator.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform::kit {

ActivityIndicator::ActivityIndicator(double size)
    : m_size(size)
{
    setFrame({ 0, 0, size, size });
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicator::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    auto spin = PropertyAnimation::basic(AnimatableProperty::Rotation, 0, 2 * std::numbers::pi, 1.0);
    spin.repeatCount = std::numeric_limits<double>::infinity();
    addAnimation("spin", spin);
}

void ActivityIndicator::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    removeAnimation("spin");
    if (hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicator::draw(Painter& p)
{
    Rect b = bounds();
    Point c = b.center();
    double r = std::min(b.width(), b.height()) / 2;
    StrokeStyle s;
    // The stroke scales with the radius but is at least 2: the default 20-point indicator has r =
    // 10, so 10 * 0.18 = 1.8 gives way to 2.
    s.width = std::max(2.0, r * 0.18);
    s.cap = LineCap::Round;
    for (int i = 0; i < 8; ++i) {
        double a = i * std::numbers::pi / 4;
        Path spoke;
        spoke.moveTo({ c.x + std::cos(a) * r * 0.45, c.y + std::sin(a) * r * 0.45 });
        spoke.lineTo({ c.x + std::cos(a) * r * 0.9, c.y + std::sin(a) * r * 0.9 });
        p.strokePath(spoke, color.withAlpha(0.25 + 0.75 * i / 7.0), s);
    }
}

} // namespace platform::kit
