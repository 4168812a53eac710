#include "platform/kit/TimePicker.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace platform::kit {

namespace {

// Page Up and Page Down turn a wheel by about what it shows.
constexpr int kPageRows = 5;

} // namespace

// The view a wheel fills. The keyboard focus stops here rather than on the wheel itself, so that
// the stop reads where the wheel stands, whatever row it has turned to; the keys go on to the picker.
class TimePicker::WheelStop final : public View {
public:
    explicit WheelStop(TimePicker& picker)
        : m_picker(picker)
    {
    }
    const char* className() const override { return "TimePickerWheel"; }
    bool acceptsKeyboardPress() const override { return m_picker.isEnabled() && wheel().isScrollEnabled(); }
    bool keyCommand(const std::string& key) override { return m_picker.turnWheel(wheel(), key); }

private:
    ScrollView& wheel() const { return static_cast<ScrollView&>(*subviews().front()); }
    // The picker owns this stop.
    TimePicker& m_picker;
};

TimePicker::TimePicker()
{
    setFrame({ 0, 0, 240, kRowHeight * 5 });
    m_hours = makeWheel(24);
    m_hourStop = m_hours->superview();
    m_minutes = makeWheel(60);
    m_minuteStop = m_minutes->superview();
}

View& TimePicker::keyStop(const ScrollView& wheel) const { return &wheel == m_hours ? *m_hourStop : *m_minuteStop; }

ScrollView* TimePicker::makeWheel(int count)
{
    auto s = std::make_unique<ScrollView>();
    s->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
    s->showsVerticalScrollIndicator = false;
    s->setContentSize({ 80, kRowHeight * count });
    s->setContentInset({ kRowHeight * 2, 0, kRowHeight * 2, 0 });
    for (int i = 0; i < count; ++i) {
        char text[12];
        std::snprintf(text, sizeof text, "%02d", i);
        auto l = std::make_unique<Label>(text);
        l->setFont(Font::system(21));
        l->setTextAlignment(TextAlignment::Center);
        l->setFrame({ 0, kRowHeight * i, 80, kRowHeight });
        l->setUserInteractionEnabled(false);
        s->addSubview(std::move(l));
    }
    auto* stop = addSubview(std::make_unique<WheelStop>(*this));
    ScrollView* raw = stop->addSubview(std::move(s));
    // The wheels are inside this picker, which is their delegate and owns the recognisers.
    raw->setDelegate(this);
    // On the stop rather than the wheel, so that a wheel stays one Tab stop.
    stop->addGesture(std::make_unique<TapGestureRecognizer>([this, raw](GestureRecognizer& tap) { pickRow(*raw, tap.location(raw)); }));
    return raw;
}

void TimePicker::stateDidChange()
{
    Control::stateDidChange();
    // A disabled picker takes no taps, and so has no Tab stops either.
    for (View* stop : { m_hourStop, m_minuteStop })
        for (const auto& recognizer : stop->gestureRecognizers())
            recognizer->setEnabled(isEnabled());
}

void TimePicker::layoutSubviews()
{
    Rect b = bounds();
    double w = 80;
    m_hourStop->setFrame({ b.midX() - w - 8, 0, w, b.height() });
    m_minuteStop->setFrame({ b.midX() + 8, 0, w, b.height() });
    m_hours->setFrame(m_hourStop->bounds());
    m_minutes->setFrame(m_minuteStop->bounds());
    for (ScrollView* s : { m_hours, m_minutes })
        s->setContentInset({ (b.height() - kRowHeight) / 2, 0, (b.height() - kRowHeight) / 2, 0 });
    m_hours->setContentOffset({ 0, kRowHeight * m_hour - m_hours->contentInset().top });
    m_minutes->setContentOffset({ 0, kRowHeight * m_minute - m_minutes->contentInset().top });
}

void TimePicker::draw(Painter& p)
{
    Rect b = bounds();
    p.fillRoundedRect({ 8, b.midY() - kRowHeight / 2, b.width() - 16, kRowHeight }, 8,
        Color::dynamic(Color::hex(0x767680, 0.12), Color::hex(0x767680, 0.24)));
    TextLayoutOptions o;
    o.font = Font::system(21, FontWeight::Semibold);
    TextLayout colon(AttributedText(":"), o);
    p.drawText(colon, { b.midX() - colon.size().width / 2, b.midY() - colon.size().height / 2 });
}

void TimePicker::setTime(int hour, int minute, bool animated)
{
    m_hour = std::clamp(hour, 0, 23);
    m_minute = std::clamp(minute, 0, 59);
    m_hours->setContentOffset({ 0, kRowHeight * m_hour - m_hours->contentInset().top }, animated);
    m_minutes->setContentOffset({ 0, kRowHeight * m_minute - m_minutes->contentInset().top }, animated);
}

void TimePicker::scrollViewWillEndDragging(ScrollView& s, Point, Point& target)
{
    // Snap to the row nearest to where the wheel would stop.
    double top = s.contentInset().top;
    double row = std::round((target.y + top) / kRowHeight);
    target.y = row * kRowHeight - top;
}

void TimePicker::settle(ScrollView& s)
{
    double top = s.contentInset().top;
    int count = &s == m_hours ? 24 : 60;
    int row = std::clamp(int(std::lround((s.contentOffset().y + top) / kRowHeight)), 0, count - 1);
    double exact = row * kRowHeight - top;
    // The value is the row the band shows from now on, also while the wheel snaps onto it.
    int& value = &s == m_hours ? m_hour : m_minute;
    const bool changed = value != row;
    value = row;
    if (std::abs(s.contentOffset().y - exact) > 0.5)
        s.setContentOffset({ 0, exact }, true);
    if (changed)
        sendEvent(ControlEvent::ValueChanged);
}

void TimePicker::pickRow(ScrollView& wheel, Point at)
{
    if (!isEnabled() || !wheel.isScrollEnabled() || wheel.isDragging())
        return;
    const int count = &wheel == m_hours ? 24 : 60;
    const int row = int(std::floor(at.y / kRowHeight));
    if (row < 0 || row >= count)
        return;
    // As setTime does: the value is the row at once, while the wheel turns to bring it under the band.
    int& value = &wheel == m_hours ? m_hour : m_minute;
    const bool changed = value != row;
    value = row;
    wheel.setContentOffset({ 0, row * kRowHeight - wheel.contentInset().top }, true);
    if (changed)
        sendEvent(ControlEvent::ValueChanged);
}

bool TimePicker::turnWheel(ScrollView& wheel, const std::string& key)
{
    const int count = &wheel == m_hours ? 24 : 60;
    int& value = &wheel == m_hours ? m_hour : m_minute;
    int row = value;
    if (key == "Up")
        row = value - 1;
    else if (key == "Down")
        row = value + 1;
    else if (key == "PageUp")
        row = value - kPageRows;
    else if (key == "PageDown")
        row = value + kPageRows;
    else if (key == "Home")
        row = 0;
    else if (key == "End")
        row = count - 1;
    else
        return false;
    // A finger on the wheel has it.
    if (!isEnabled() || wheel.isDragging())
        return true;
    row = std::clamp(row, 0, count - 1);
    // As a wheel turn does: the wheel moves and settles, which takes the row it shows as the value.
    wheel.setContentOffset({ 0, row * kRowHeight - wheel.contentInset().top });
    if (value != row)
        settle(wheel);
    return true;
}

} // namespace platform::kit
