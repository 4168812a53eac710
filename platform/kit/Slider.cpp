/*
 * Two value controls. Slider maps touch x onto a track inset 14 points on each side (half the
 * 28-point thumb) and sets the value on begin, move and end. It sends ValueChanged while moving,
 * or only at the end when not continuous, and its keys move to the next step. Stepper adds or
 * subtracts stepValue when a touch ends on its right or left half. Both clamp values into
 * minimum…maximum and redraw only on a real change.
 */
#include "platform/kit/Slider.h"

#include "platform/kit/ControlDrawing_p.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Painter.h"
#include "platform/kit/Path.h"
#include "platform/kit/Touch.h"

#include <algorithm>
#include <cmath>

namespace platform::kit {

// Slider --------------------------------------------------------------------------------------------------------------

Slider::Slider()
{
    setFrame({ 0, 0, 200, 31 });
    // A drag that starts on the slider moves the knob: this recogniser begins at the first move,
    // before the pan of a list around the slider, which then fails. The slider keeps its touches.
    auto claim = std::make_unique<PanGestureRecognizer>();
    // Zero distance lets it begin at the first move, and not cancelling touches keeps touchesMoved
    // arriving.
    claim->minimumDistance = 0;
    claim->cancelsTouchesInView = false;
    addGesture(std::move(claim));
}

void Slider::setValue(double v, bool)
{
    // Clamping comes first, so a value outside the range lands on the nearer end, and an equal
    // result is a no-op.
    v = std::clamp(v, minimumValue, maximumValue);
    if (v == m_value)
        return;
    m_value = v;
    setNeedsDisplay();
}

double Slider::valueAt(double x) const
{
    double w = bounds().width() - 28;
    // A width of 228 gives a 200 track: x 114 maps to half the range, and x below 14 maps to the
    // minimum. A track of zero or less always gives the minimum.
    double f = w > 0 ? std::clamp((x - 14) / w, 0.0, 1.0) : 0;
    return minimumValue + f * (maximumValue - minimumValue);
}

void Slider::draw(Painter& p)
{
    Rect b = bounds();
    double w = b.width() - 28;
    // An empty or reversed range puts the thumb at the left end.
    double f = maximumValue > minimumValue ? (m_value - minimumValue) / (maximumValue - minimumValue) : 0;
    double x = 14 + f * w;
    double y = b.midY();
    p.fillRoundedRect({ 14, y - 2, w, 4 }, 2, maximumTrackTintColor);
    p.fillRoundedRect({ 14, y - 2, x - 14, 4 }, 2, minimumTrackTintColor);
    Rect thumb = Rect::centeredAt({ x, y }, { 28, 28 });
    p.drawShadow(Path::ellipse(thumb), Color::black().withAlpha(0.15), 4, { 0, 2 });
    p.fillPath(Path::ellipse(thumb), Color::white());
}

void Slider::touchesBegan(const Touch& t)
{
    Control::touchesBegan(t);
    setValue(valueAt(t.location(this).x));
    if (isContinuous)
        sendEvent(ControlEvent::ValueChanged);
}

void Slider::touchesMoved(const Touch& t)
{
    Control::touchesMoved(t);
    double before = m_value;
    setValue(valueAt(t.location(this).x));
    // Only a real change is sent, so dragging past a clamped end sends nothing.
    if (isContinuous && m_value != before)
        sendEvent(ControlEvent::ValueChanged);
}

void Slider::touchesEnded(const Touch& t)
{
    // The final position is applied first. A non-continuous slider sends its only ValueChanged
    // here, before Control::touchesEnded runs.
    setValue(valueAt(t.location(this).x));
    if (!isContinuous)
        sendEvent(ControlEvent::ValueChanged);
    Control::touchesEnded(t);
}

bool Slider::keyCommand(const std::string& key)
{
    if (key == "Space" || key == "Return")
        return true;
    int steps = 0;
    if (key == "Left" || key == "Down")
        steps = -1;
    else if (key == "Right" || key == "Up")
        steps = 1;
    else if (key != "Home" && key != "End")
        return false;
    // A disabled slider still consumes the key.
    if (!isEnabled())
        return true;
    double to = key == "Home" ? minimumValue : maximumValue;
    if (steps != 0) {
        // To the next step in that direction: a value a drag left between two steps lands on one.
        const double step = keyboardStep > 0 ? keyboardStep : (maximumValue - minimumValue) / 10;
        // With no step set and an empty or reversed range, there is nothing to move.
        if (step <= 0)
            return true;
        const double at = (m_value - minimumValue) / step;
        // The epsilon keeps float error from landing on the same step. With min 0 and step 0.1,
        // value 0.35 goes to 0.4 on Right and 0.3 on Left, and 0.3 goes to 0.4 on Right.
        to = minimumValue + (steps > 0 ? std::floor(at + 1e-9) + 1 : std::ceil(at - 1e-9) - 1) * step;
    }
    const double before = m_value;
    setValue(to);
    if (m_value == before)
        return true;
    // A whole drag: handlers that act only when the finger lifts hear of it too.
    const platform::WeakPtr<View> alive = weakPtr();
    sendEvent(ControlEvent::ValueChanged);
    if (alive)
        sendEvent(ControlEvent::TouchUpInside);
    return true;
}

// Stepper --------------------------------------------------------------------------------------------------------------

Stepper::Stepper() { setFrame({ 0, 0, 94, 32 }); }

void Stepper::setValue(double v)
{
    v = std::clamp(v, minimumValue, maximumValue);
    if (v == m_value)
        return;
    m_value = v;
    setNeedsDisplay();
}

void Stepper::draw(Painter& p)
{
    Rect b = bounds();
    p.fillRoundedRect(b, 8, kGroupFill);
    p.fillRect({ b.midX() - 0.5, 8, 1, b.height() - 16 }, Color::gray().withAlpha(0.4));
    // Each sign greys out at its end of the range.
    Color minus = m_value > minimumValue ? Color::primaryText() : Color::gray().withAlpha(0.5);
    Color plus = m_value < maximumValue ? Color::primaryText() : Color::gray().withAlpha(0.5);
    // A width of 94 gives q 23.5, so the minus is centred at 23.5 and the plus at 70.5.
    double q = b.width() / 4;
    strokePolyline(p, { { q - 6, b.midY() }, { q + 6, b.midY() } }, minus, 2);
    strokePolyline(p, { { 3 * q - 6, b.midY() }, { 3 * q + 6, b.midY() } }, plus, 2);
    strokePolyline(p, { { 3 * q, b.midY() - 6 }, { 3 * q, b.midY() + 6 } }, plus, 2);
}

void Stepper::touchesEnded(const Touch& t)
{
    // The highlight is read before the base class ends the touch.
    bool inside = isHighlighted();
    Control::touchesEnded(t);
    if (!inside || !isEnabled())
        return;
    double before = m_value;
    // The left half subtracts and the right half adds; the clamp may leave the value unchanged.
    setValue(m_value + (t.location(this).x < bounds().midX() ? -stepValue : stepValue));
    if (m_value != before)
        sendEvent(ControlEvent::ValueChanged);
}

} // namespace platform::kit
