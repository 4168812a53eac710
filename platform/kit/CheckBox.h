#pragma once

#include "platform/kit/Control.h"

namespace platform::kit {

enum class CheckState { Off, On, Mixed };

// A tri-state check box. A tap turns it on (from off or mixed) or off, with a small bounce, and
// sends ValueChanged.
class CheckBox : public Control {
public:
    CheckBox();
    const char* className() const override { return "CheckBox"; }
    CheckState state() const { return m_state; }
    void setState(CheckState s, bool animated = false);
    Size sizeThatFits(Size) const override { return { 24, 24 }; }
    void draw(Painter& painter) override;
    void touchesEnded(const Touch& t) override;
    std::string accessibilityText() const override;

private:
    CheckState m_state = CheckState::Off;
};

} // namespace platform::kit
