/*
 * Draws a 24-point check box in one of three looks: an outlined rounded square when off, or a
 * filled tinted square with a white tick when on and a white dash when mixed. A tap that ends
 * inside toggles between on and off with a spring scale animation, then sends ValueChanged. Mixed
 * taps to on.
 */
#include "platform/kit/CheckBox.h"

#include "platform/kit/Animation.h"
#include "platform/kit/ControlDrawing_p.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"
#include "platform/kit/Touch.h"

#include <string>

namespace platform::kit {

CheckBox::CheckBox() { setFrame({ 0, 0, 24, 24 }); }

void CheckBox::setState(CheckState s, bool animated)
{
    // Setting the current state again neither redraws nor animates.
    if (s == m_state)
        return;
    m_state = s;
    setNeedsDisplay();
    if (animated)
        addAnimation("check", PropertyAnimation::spring(AnimatableProperty::Scale, 0.8, 1, 10, 20));
}

void CheckBox::draw(Painter& p)
{
    Rect b = bounds().insetBy(1, 1);
    if (m_state == CheckState::Off) {
        StrokeStyle s;
        s.width = 1.5;
        p.strokePath(Path::roundedRect(b.insetBy(0.75, 0.75), 5), Color::gray(), s);
        return;
    }
    p.fillRoundedRect(b, 5, isEnabled() ? tintColor() : Color::gray());
    Point c = b.center();
    // u scales the glyph to the box. With the default 24-point frame inset by 1, the box is 22
    // wide, so u is 1.
    double u = b.width() / 22;
    if (m_state == CheckState::On)
        strokePolyline(p, { { c.x - 6 * u, c.y }, { c.x - 2 * u, c.y + 4 * u }, { c.x + 6 * u, c.y - 5 * u } }, Color::white(), 2.2 * u);
    else
        strokePolyline(p, { { c.x - 6 * u, c.y }, { c.x + 6 * u, c.y } }, Color::white(), 2.2 * u);
}

void CheckBox::touchesEnded(const Touch& t)
{
    // The highlight is read before Control::touchesEnded runs and serves as the sign that the
    // touch ended inside.
    bool inside = isHighlighted();
    Control::touchesEnded(t);
    if (!inside || !isEnabled())
        return;
    // Anything other than On, including Mixed, becomes On.
    setState(m_state == CheckState::On ? CheckState::Off : CheckState::On, true);
    sendEvent(ControlEvent::ValueChanged);
}

std::string CheckBox::accessibilityText() const
{
    return m_state == CheckState::On ? "on" : m_state == CheckState::Mixed ? "mixed" : "off";
}

} // namespace platform::kit
