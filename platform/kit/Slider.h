#pragma once

#include "platform/kit/Control.h"

namespace platform::kit {

// A value between minimum and maximum picked along a track. Touches send TouchDown, ValueChanged
// while moving (only at the end when not continuous) and TouchUpInside / TouchUpOutside. Tab stops at
// it; the arrow keys move it by `keyboardStep` (Home and End to its ends), each press a whole drag:
// ValueChanged, then TouchUpInside.
class Slider : public Control {
public:
    Slider();
    const char* className() const override { return "Slider"; }
    // Space and Return do nothing: a press in its middle would move the value there.
    bool keyCommand(const std::string& key) override;
    double value() const { return m_value; }
    void setValue(double v, bool animated = false);
    double minimumValue = 0;
    double maximumValue = 1;
    bool isContinuous = true;
    // How far an arrow key moves the value; 0 or less: a tenth of the range.
    double keyboardStep = 0;
    Color minimumTrackTintColor = Color::defaultTint();
    Color maximumTrackTintColor = Color::dynamic(Color::hex(0xE5E5EA), Color::hex(0x39393D));
    Size sizeThatFits(Size size) const override { return { size.width > 0 ? size.width : 200, 31 }; }
    void draw(Painter& painter) override;
    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;

private:
    double valueAt(double x) const;
    double m_value = 0;
};

// Minus and plus buttons that step a value within bounds; sends ValueChanged.
class Stepper : public Control {
public:
    Stepper();
    const char* className() const override { return "Stepper"; }
    // Its middle is neither of its two halves.
    bool acceptsKeyboardPress() const override { return false; }
    double value() const { return m_value; }
    void setValue(double v);
    double minimumValue = 0;
    double maximumValue = 100;
    double stepValue = 1;
    Size sizeThatFits(Size) const override { return { 94, 32 }; }
    void draw(Painter& painter) override;
    void touchesEnded(const Touch& t) override;

private:
    double m_value = 0;
};

} // namespace platform::kit
