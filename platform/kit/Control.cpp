/*
 * Keeps a control's enabled, highlighted, selected and tracking state and calls its event
 * handlers. Every state change that alters a flag calls stateDidChange once, which by default
 * redraws. A touch is followed from began through moved to ended or cancelled. The tracking flag,
 * set only when an enabled control is touched, gates the later calls. Handlers live in an
 * id-tagged list that sendEvent walks through a snapshot.
 */
#include "platform/kit/Control.h"
#include "platform/kit/Touch.h"

namespace platform::kit {

void Control::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Disabling also drops the highlight, with one notification for both changes.
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
}

void Control::setHighlighted(bool h)
{
    if (h == m_highlighted)
        return;
    m_highlighted = h;
    stateDidChange();
}

void Control::setSelected(bool s)
{
    if (s == m_selected)
        return;
    m_selected = s;
    stateDidChange();
}

int Control::addHandler(ControlEvent event, Handler handler)
{
    // Ids start at 1 and only increase, so a removed id is never handed out again.
    int id = m_nextId++;
    // shared_ptr lets a dispatch snapshot keep the function alive if removeHandler erases its
    // entry mid-call.
    m_handlers.push_back({ id, event, std::make_shared<Handler>(std::move(handler)) });
    return id;
}

void Control::removeHandler(int id)
{
    std::erase_if(m_handlers, [id](const Entry& e) { return e.id == id; });
}

void Control::sendEvent(ControlEvent event)
{
    // Handlers added during dispatch are not called this time, and erasing entries cannot disturb
    // this loop.
    std::vector<Entry> snapshot;
    for (const Entry& e : m_handlers)
        if (e.event == event)
            snapshot.push_back(e);
    // A weak pointer is checked before each call, since a handler may destroy the control.
    platform::WeakPtr<View> alive = weakPtr();
    for (const Entry& e : snapshot) {
        if (!alive)
            return; // a handler destroyed the control
        // A handler may have removed a later one.
        bool still = std::any_of(m_handlers.begin(), m_handlers.end(), [&](const Entry& x) { return x.id == e.id; });
        if (still)
            (*e.handler)(*this);
    }
}

View* Control::hitTest(Point p)
{
    // A disabled control reports no hit at all.
    if (!m_enabled)
        return nullptr;
    return View::hitTest(p);
}

void Control::touchesBegan(const Touch&)
{
    // A disabled control never starts tracking, so the moved, ended and cancelled calls are
    // ignored.
    if (!m_enabled)
        return;
    m_tracking = true;
    setHighlighted(true);
    sendEvent(ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touch& t)
{
    if (!m_tracking)
        return;
    // The slop widens the hit area. With a 100-wide control and slop 30, x from −30 to 130 counts
    // as inside.
    bool inside = bounds().insetBy(-m_touchSlop, -m_touchSlop).contains(t.location(this));
    setHighlighted(inside);
    sendEvent(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
}

void Control::touchesEnded(const Touch& t)
{
    if (!m_tracking)
        return;
    // Tracking is cleared before sending, so handlers see isTracking() false.
    m_tracking = false;
    bool inside = bounds().insetBy(-m_touchSlop, -m_touchSlop).contains(t.location(this));
    setHighlighted(false);
    sendEvent(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const Touch&)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendEvent(ControlEvent::TouchCancel);
}

} // namespace platform::kit
