#include "platform/kit/TimePicker.h"
#include "platform/kit/Label.h"
#include "platform/kit/Painter.h"

#include <cmath>
#include <cstdio>

namespace platform::kit {

TimePicker::TimePicker()
{
    setFrame({ 0, 0, 240, kRowHeight * 5 });
    m_hours = makeWheel(24);
    m_minutes = makeWheel(60);
}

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
    ScrollView* raw = addSubview(std::move(s));
    // The wheels are subviews of this picker, which is their delegate.
    raw->setDelegate(this);
    return raw;
}

void TimePicker::layoutSubviews()
{
    Rect b = bounds();
    double w = 80;
    m_hours->setFrame({ b.midX() - w - 8, 0, w, b.height() });
    m_minutes->setFrame({ b.midX() + 8, 0, w, b.height() });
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

} // namespace platform::kit
