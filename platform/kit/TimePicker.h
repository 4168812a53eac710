#pragma once

#include "platform/kit/Control.h"
#include "platform/kit/ScrollView.h"

namespace platform::kit {

// Hours and minutes on two wheels that snap to a row; sends ValueChanged when a wheel comes to rest
// (dragged, flung, turned with the mouse wheel, moved by a key or from code) on another row. A tap
// on a row a wheel shows takes that row at once and turns the wheel to it. Each wheel is a Tab stop
// of its own: Up and Down turn it a row, Page Up and Page Down a few, Home and End to its first and
// last row.
class TimePicker : public Control, private ScrollViewDelegate {
public:
    TimePicker();
    const char* className() const override { return "TimePicker"; }
    bool acceptsKeyboardPress() const override { return false; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    void setTime(int hour, int minute, bool animated = false);
    static constexpr double kRowHeight = 36;
    Size sizeThatFits(Size) const override { return { 240, kRowHeight * 5 }; }
    void layoutSubviews() override;
    void draw(Painter& painter) override;
    void stateDidChange() override;
    ScrollView& hourWheel() const { return *m_hours; }
    ScrollView& minuteWheel() const { return *m_minutes; }
    // The Tab stop around a wheel: what has the keyboard focus while the wheel takes the keys.
    View& keyStop(const ScrollView& wheel) const;

private:
    class WheelStop;
    // A key on the stop around `wheel`; true when it is one a wheel takes.
    bool turnWheel(ScrollView& wheel, const std::string& key);
    // A tap at `at` (the wheel's content coordinates) on one of its rows.
    void pickRow(ScrollView& wheel, Point at);
    void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& target) override;
    // Drag, fling, wheel and moves from code all come to rest here.
    void scrollViewDidEndScrolling(ScrollView& s) override { settle(s); }
    // Takes the row under the selection band as the value and snaps the wheel onto it.
    void settle(ScrollView& s);
    ScrollView* makeWheel(int count);
    ScrollView* m_hours = nullptr;
    ScrollView* m_minutes = nullptr;
    View* m_hourStop = nullptr;
    View* m_minuteStop = nullptr;
    int m_hour = 0;
    int m_minute = 0;
};

} // namespace platform::kit
