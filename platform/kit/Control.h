#pragma once

#include "platform/kit/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::kit {

enum class ControlEvent {
    TouchDown,
    TouchDragInside,
    TouchDragOutside,
    TouchUpInside,
    TouchUpOutside,
    TouchCancel,
    ValueChanged,
};

// A view that tracks a touch and sends events: highlighted while the finger is over it, enabled or
// not, selected. Handlers are owned by the control; they must not outlive what they capture.
class Control : public View {
public:
    using Handler = std::function<void(Control&)>;

    const char* className() const override { return "Control"; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool h);
    bool isSelected() const { return m_selected; }
    void setSelected(bool s);
    bool isTracking() const { return m_tracking; }

    // Returns an id for removeHandler.
    int addHandler(ControlEvent event, Handler handler);
    void removeHandler(int id);
    // Calls the handlers of `event`. Re-entrant: a handler may remove handlers, or remove and
    // destroy the control itself (the remaining handlers are then skipped).
    void sendEvent(ControlEvent event);
    // Shorthand for TouchUpInside.
    int onTap(std::function<void()> fn)
    {
        return addHandler(ControlEvent::TouchUpInside, [fn = std::move(fn)](Control&) { fn(); });
    }

    View* hitTest(Point p) override;
    bool acceptsKeyboardPress() const override { return m_enabled; }
    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;

protected:
    virtual void stateDidChange() { setNeedsDisplay(); }
    // How far outside the bounds a touch still counts as inside.
    double m_touchSlop = 30;

private:
    struct Entry {
        int id;
        ControlEvent event;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> m_handlers;
    int m_nextId = 1;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
};

} // namespace platform::kit
