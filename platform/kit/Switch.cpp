/*
 * Implements the switch as a rounded track view with one thumb subview. setOn stores the flag,
 * then place() sets the thumb frame, the thumb radius and the track colour from m_on and the
 * current bounds, either at once or inside a 0.25-second animation. Layout and taps both end in
 * place, so the thumb follows the flag.
 */
#include "platform/kit/Switch.h"

#include "platform/kit/Animation.h"
#include "platform/kit/ControlDrawing_p.h"
#include "platform/kit/Touch.h"

#include <memory>

namespace platform::kit {

Switch::Switch()
{
    setFrame({ 0, 0, 51, 31 });
    setCornerRadius(15.5);
    setBackgroundColor(kOffTrack);
    auto thumb = std::make_unique<View>(Rect { 2, 2, 27, 27 });
    thumb->setBackgroundColor(Color::white());
    thumb->setCornerRadius(13.5);
    Shadow s;
    s.opacity = 0.2;
    s.radius = 2;
    s.offset = { 0, 2 };
    thumb->setShadow(s);
    thumb->setUserInteractionEnabled(false);
    m_thumb = addSubview(std::move(thumb));
}

void Switch::setOn(bool on, Transition transition)
{
    if (on == m_on)
        return;
    m_on = on;
    if (transition.animated)
        animate(0.25, [this] { place(); });
    else
        place();
}

void Switch::place()
{
    Rect b = bounds();
    double d = b.height() - 4;
    // With the default 51×31 bounds, d is 27, so the thumb's x is 22 when on and 2 when off.
    m_thumb->setFrame({ m_on ? b.width() - d - 2 : 2, 2, d, d });
    m_thumb->setCornerRadius(d / 2);
    setBackgroundColor(m_on ? onTintColor : kOffTrack);
}

void Switch::layoutSubviews() { place(); }

void Switch::touchesEnded(const Touch& t)
{
    // The highlight is read before the base handler runs, so whether the switch flips depends on
    // the state the touch had while it was down.
    bool inside = isHighlighted();
    Control::touchesEnded(t);
    if (inside && isEnabled()) {
        setOn(!m_on, { .animated = true });
        sendEvent(ControlEvent::ValueChanged);
    }
}

} // namespace platform::kit
