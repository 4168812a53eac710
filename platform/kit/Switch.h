/*
 * Shows the on flag to callers, and to accessibility as "1" or "0". Callers can change it with or
 * without animation, and the colour for the on track is a public field that place reads.
 */
#pragma once

#include "platform/kit/Control.h"
#include "platform/kit/Transition.h"

namespace platform::kit {

// An on/off switch, 51×31. A tap flips it (animated) and sends ValueChanged.
class Switch : public Control {
public:
    Switch();
    const char* className() const override { return "Switch"; }
    bool isOn() const { return m_on; }
    void setOn(bool on, Transition transition = {});
    Color onTintColor = Color::hex(0x34C759);
    Size sizeThatFits(Size) const override { return { 51, 31 }; }
    void layoutSubviews() override;
    void touchesEnded(const Touch& t) override;
    std::string accessibilityText() const override { return m_on ? "1" : "0"; }

private:
    void place();
    View* m_thumb = nullptr;
    bool m_on = false;
};

} // namespace platform::kit
