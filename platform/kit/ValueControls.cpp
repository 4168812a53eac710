/*
 * Implements five small value controls: a switch, a slider, a stepper, a segmented control and a
 * check box. Each one turns touches into a new value. Each stores its value through its own
 * setter, which returns early when the value is equal to the current one and otherwise redraws or
 * places its parts again. ValueChanged is sent only from the touch handlers. The switch, stepper,
 * segmented control and check box act in touchesEnded, and only when the touch ended highlighted
 * and the control is enabled. The slider updates throughout the drag.
 */
#include "platform/kit/Animation.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/Painter.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/Slider.h"
#include "platform/kit/Switch.h"
#include "platform/kit/Touch.h"

#include <cmath>

namespace platform::kit {

namespace {
// Shared colours, each given as a pair to Color::dynamic: kOffTrack is the switch track when off,
// and kGroupFill is the background of the stepper and the segmented control.
const Color kOffTrack = Color::dynamic(Color::hex(0xE9E9EA), Color::hex(0x39393D));
const Color kGroupFill = Color::dynamic(Color::hex(0x767680, 0.12), Color::hex(0x767680, 0.24));

// Strokes an open polyline with round caps and joins. The first point starts the path and each
// later point adds a segment. An empty list strokes an empty path.
void stroke(Painter& p, std::initializer_list<Point> points, const Color& c, double width)
{
    Path path;
    bool first = true;
    for (Point pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    StrokeStyle s;
    s.width = width;
    s.cap = LineCap::Round;
    s.join = LineJoin::Round;
    p.strokePath(path, c, s);
}
} // namespace

// Switch -----------------------------------------------------------------------------------------------------------------

Switch::Switch()
{
    // The default size is 51x31. A corner radius of half the height turns the track into a
    // capsule.
    setFrame({ 0, 0, 51, 31 });
    setCornerRadius(15.5);
    setBackgroundColor(kOffTrack);
    // The thumb sits 2 points in from each edge, so 27 = 31 - 4.
    auto thumb = std::make_unique<View>(Rect { 2, 2, 27, 27 });
    thumb->setBackgroundColor(Color::white());
    thumb->setCornerRadius(13.5);
    Shadow s;
    s.opacity = 0.2;
    s.radius = 2;
    s.offset = { 0, 2 };
    thumb->setShadow(s);
    // The thumb ignores touches, so a touch on it lands on the switch itself.
    thumb->setUserInteractionEnabled(false);
    m_thumb = addSubview(std::move(thumb));
}

void Switch::setOn(bool on, bool animated)
{
    // Returning early on no change means neither an animation nor a redraw is started.
    if (on == m_on)
        return;
    m_on = on;
    // When animated, the frame and colour changes that place makes happen inside animate, so they
    // run over 0.25 seconds.
    if (animated)
        animate(0.25, [this] { place(); });
    else
        place();
}

void Switch::place()
{
    Rect b = bounds();
    // The thumb is a circle d = height - 4 across. It sits 2 points from the left edge when off
    // and 2 points from the right edge when on. For 51x31, d = 27 and the on position is x = 51 -
    // 27 - 2 = 22.
    double d = b.height() - 4;
    m_thumb->setFrame({ m_on ? b.width() - d - 2 : 2, 2, d, d });
    m_thumb->setCornerRadius(d / 2);
    setBackgroundColor(m_on ? onTintColor : kOffTrack);
}

// Placing the thumb again on every layout keeps it sized and positioned after the bounds change.
void Switch::layoutSubviews() { place(); }

void Switch::touchesEnded(const Touch& t)
{
    // The highlight is read before Control::touchesEnded runs, so the check below uses the state
    // the touch ended with.
    bool inside = isHighlighted();
    Control::touchesEnded(t);
    if (inside && isEnabled()) {
        // This always flips the value, so setOn never returns early here and the event always
        // reports a real change.
        setOn(!m_on, true);
        sendEvent(ControlEvent::ValueChanged);
    }
}

// Slider ------------------------------------------------------------------------------------------------------------------

Slider::Slider() { setFrame({ 0, 0, 200, 31 }); }

void Slider::setValue(double v, bool)
{
    // An out-of-range value is stored as the nearer end of the range. An equal value skips the
    // redraw.
    v = std::clamp(v, minimumValue, maximumValue);
    if (v == m_value)
        return;
    m_value = v;
    setNeedsDisplay();
}

double Slider::valueAt(double x) const
{
    // Maps an x in the slider's coordinates to a value. The track runs from 14 to width - 14, half
    // of the 28-point thumb in from each end. At width 200 the track is 172 wide, so x = 100 gives
    // f = 86 / 172 = 0.5, the middle of the range. A slider 28 points wide or less always gives
    // minimumValue.
    double w = bounds().width() - 28;
    double f = w > 0 ? std::clamp((x - 14) / w, 0.0, 1.0) : 0;
    return minimumValue + f * (maximumValue - minimumValue);
}

void Slider::draw(Painter& p)
{
    Rect b = bounds();
    double w = b.width() - 28;
    // This is the fraction of the range the value covers. A range with maximum not above minimum
    // puts the thumb at the left end instead of dividing by zero.
    double f = maximumValue > minimumValue ? (m_value - minimumValue) / (maximumValue - minimumValue) : 0;
    double x = 14 + f * w;
    double y = b.midY();
    // The whole track is drawn in the maximum colour first. The filled part, from the left end to
    // the thumb centre, is drawn over it.
    p.fillRoundedRect({ 14, y - 2, w, 4 }, 2, maximumTrackTintColor);
    p.fillRoundedRect({ 14, y - 2, x - 14, 4 }, 2, minimumTrackTintColor);
    Rect thumb = Rect::centeredAt({ x, y }, { 28, 28 });
    p.drawShadow(Path::ellipse(thumb), Color::black().withAlpha(0.15), 4, { 0, 2 });
    p.fillPath(Path::ellipse(thumb), Color::white());
}

void Slider::touchesBegan(const Touch& t)
{
    Control::touchesBegan(t);
    // A touch-down moves the value under the finger at once, and a continuous slider reports that
    // straight away.
    setValue(valueAt(t.location(this).x));
    if (isContinuous)
        sendEvent(ControlEvent::ValueChanged);
}

void Slider::touchesMoved(const Touch& t)
{
    Control::touchesMoved(t);
    // Comparing with the earlier value means a continuous slider reports a move only when the
    // clamped value changed. Dragging past an end sends nothing.
    double before = m_value;
    setValue(valueAt(t.location(this).x));
    if (isContinuous && m_value != before)
        sendEvent(ControlEvent::ValueChanged);
}

void Slider::touchesEnded(const Touch& t)
{
    // The final position is applied before the base handler runs. A non-continuous slider reports
    // once per touch, here.
    setValue(valueAt(t.location(this).x));
    if (!isContinuous)
        sendEvent(ControlEvent::ValueChanged);
    Control::touchesEnded(t);
}

// Stepper -------------------------------------------------------------------------------------------------------------------

Stepper::Stepper() { setFrame({ 0, 0, 94, 32 }); }

void Stepper::setValue(double v)
{
    // A press at a limit is clamped back to that limit, so it changes nothing.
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
    // Each half's symbol turns grey once the value reaches the limit that half moves toward.
    Color minus = m_value > minimumValue ? Color::primaryText() : Color::gray().withAlpha(0.5);
    Color plus = m_value < maximumValue ? Color::primaryText() : Color::gray().withAlpha(0.5);
    // q is a quarter of the width, so the minus is centred at q and the plus at 3q, the middles of
    // the two halves. At 94 wide, q = 23.5 and the plus is at 70.5. Each stroke is 12 points long.
    double q = b.width() / 4;
    stroke(p, { { q - 6, b.midY() }, { q + 6, b.midY() } }, minus, 2);
    stroke(p, { { 3 * q - 6, b.midY() }, { 3 * q + 6, b.midY() } }, plus, 2);
    stroke(p, { { 3 * q, b.midY() - 6 }, { 3 * q, b.midY() + 6 } }, plus, 2);
}

void Stepper::touchesEnded(const Touch& t)
{
    bool inside = isHighlighted();
    Control::touchesEnded(t);
    if (!inside || !isEnabled())
        return;
    double before = m_value;
    // The half of the control where the touch ended picks the direction: left of midX subtracts
    // stepValue, anywhere else adds it.
    setValue(m_value + (t.location(this).x < bounds().midX() ? -stepValue : stepValue));
    // No event is sent when the clamp kept the value at a limit.
    if (m_value != before)
        sendEvent(ControlEvent::ValueChanged);
}

// Segmented control ---------------------------------------------------------------------------------------------------------

SegmentedControl::SegmentedControl(std::vector<std::string> titles)
    : m_titles(std::move(titles))
{
    setFrame({ 0, 0, 200, 32 });
}

void SegmentedControl::setTitles(std::vector<std::string> titles)
{
    m_titles = std::move(titles);
    // A selection that no longer names a title falls back to kNoSegment.
    if (m_selected >= int(m_titles.size()))
        m_selected = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // Any index below kNoSegment or past the last title becomes kNoSegment.
    if (index < kNoSegment || index >= int(m_titles.size()))
        index = kNoSegment;
    m_selected = index;
    setNeedsDisplay();
}

Size SegmentedControl::sizeThatFits(Size size) const
{
    double widest = 0;
    for (auto& t : m_titles)
        widest = std::max(widest, measureText(AttributedText(t), Font::system(13, FontWeight::Medium), 0).width);
    // Every segment is as wide as the widest title plus 24 points. With no titles, the width of
    // one empty segment is used. A positive proposed width caps the result, and zero or less
    // leaves it unconstrained. The height is always 32.
    double w = (widest + 24) * double(std::max<size_t>(1, m_titles.size()));
    return { size.width > 0 ? std::min(size.width, w) : w, 32 };
}

void SegmentedControl::draw(Painter& p)
{
    Rect b = bounds();
    p.fillRoundedRect(b, 8, kGroupFill);
    if (m_titles.empty())
        return;
    // The segments share the width equally, whatever their titles.
    double w = b.width() / double(m_titles.size());
    for (size_t i = 0; i < m_titles.size(); ++i) {
        Rect seg { w * double(i), 0, w, b.height() };
        bool sel = int(i) == m_selected;
        if (sel) {
            Rect pill = seg.insetBy(2, 2);
            p.drawShadow(Path::roundedRect(pill, 7), Color::black().withAlpha(0.12), 4, { 0, 2 });
            p.fillRoundedRect(pill, 7, Color::dynamic(Color::white(), Color::hex(0x636366)));
        } else if (i > 0 && int(i) != m_selected + 1) {
            p.fillRect({ seg.x() - 0.5, 8, 1, b.height() - 16 }, Color::gray().withAlpha(0.3));
        }
        TextLayoutOptions o;
        // Each title is laid out on one line, centred, 4 points in from each side of its segment.
        // It is semibold only when selected.
        o.width = w - 8;
        o.maxLines = 1;
        o.alignment = TextAlignment::Center;
        o.font = Font::system(13, sel ? FontWeight::Semibold : FontWeight::Regular);
        o.color = isEnabled() ? Color::primaryText() : Color::gray();
        TextLayout l(AttributedText(m_titles[i]), o);
        // The title is centred vertically in its segment.
        p.drawText(l, { seg.x() + 4, seg.midY() - l.size().height / 2 });
    }
}

void SegmentedControl::touchesEnded(const Touch& t)
{
    bool inside = isHighlighted();
    Control::touchesEnded(t);
    if (!inside || !isEnabled() || m_titles.empty())
        return;
    // The touched segment is found by dividing x by the segment width, then clamped so a touch
    // ending at or past an edge picks the first or last segment. For example, x = 150 with 4
    // titles in 200 points gives 150 / 50 = 3.
    int i = std::clamp(int(t.location(this).x / (bounds().width() / double(m_titles.size()))), 0, int(m_titles.size()) - 1);
    // Tapping the segment that is already selected sends nothing.
    if (i == m_selected)
        return;
    setSelectedSegmentIndex(i);
    sendEvent(ControlEvent::ValueChanged);
}

std::string SegmentedControl::accessibilityText() const
{
    // Returns the selected title, or empty text when nothing is selected.
    return m_selected >= 0 ? m_titles[size_t(m_selected)] : std::string();
}

// Check box -------------------------------------------------------------------------------------------------------------------

CheckBox::CheckBox() { setFrame({ 0, 0, 24, 24 }); }

void CheckBox::setState(CheckState s, bool animated)
{
    // A change redraws the box. When animated, it also adds a spring on Scale from 0.8 to 1 under
    // the key "check".
    if (s == m_state)
        return;
    m_state = s;
    setNeedsDisplay();
    if (animated)
        addAnimation("check", PropertyAnimation::spring(AnimatableProperty::Scale, 0.8, 1, 10, 20));
}

void CheckBox::draw(Painter& p)
{
    // The box is inset 1 point. The Off outline is inset a further 0.75, half of its 1.5 stroke,
    // so the whole stroke stays inside the box.
    Rect b = bounds().insetBy(1, 1);
    if (m_state == CheckState::Off) {
        StrokeStyle s;
        s.width = 1.5;
        p.strokePath(Path::roundedRect(b.insetBy(0.75, 0.75), 5), Color::gray(), s);
        return;
    }
    p.fillRoundedRect(b, 5, isEnabled() ? tintColor() : Color::gray());
    Point c = b.center();
    // u scales a mark designed for a 22-point box. At 24x24 the inset box is 22 wide, so u = 1.
    double u = b.width() / 22;
    // On draws a check mark. Mixed, the only other filled state, draws a dash.
    if (m_state == CheckState::On)
        stroke(p, { { c.x - 6 * u, c.y }, { c.x - 2 * u, c.y + 4 * u }, { c.x + 6 * u, c.y - 5 * u } }, Color::white(), 2.2 * u);
    else
        stroke(p, { { c.x - 6 * u, c.y }, { c.x + 6 * u, c.y } }, Color::white(), 2.2 * u);
}

void CheckBox::touchesEnded(const Touch& t)
{
    bool inside = isHighlighted();
    Control::touchesEnded(t);
    if (!inside || !isEnabled())
        return;
    // A tap from Mixed goes to On, just like a tap from Off. Only On goes to Off.
    setState(m_state == CheckState::On ? CheckState::Off : CheckState::On, true);
    sendEvent(ControlEvent::ValueChanged);
}

std::string CheckBox::accessibilityText() const
{
    return m_state == CheckState::On ? "on" : m_state == CheckState::Mixed ? "mixed" : "off";
}

} // namespace platform::kit
