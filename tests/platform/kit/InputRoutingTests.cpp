// Where a learner's drags, wheel turns and keys end up: controls inside scrolling lists, wheels that
// settle whatever turned them, characters outside the basic plane, and screens uncovered by a pop.
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TimePicker.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

class InputRoutingTest : public ::testing::Test {
protected:
    InputRoutingTest() { Application::ensure(); }

    // A list taller than the window with a slider in its first row.
    ScrollView& list()
    {
        auto* scroll = window.addSubview(std::make_unique<ScrollView>(window.bounds()));
        scroll->setContentSize({ window.bounds().width(), 3000 });
        slider = scroll->addSubview(std::make_unique<Slider>());
        slider->setFrame({ 20, 200, 228, 31 });
        window.layoutIfNeeded();
        return *scroll;
    }
    Point onSlider(double fraction) const
    {
        return slider->convertTo(Point { 14 + fraction * (slider->bounds().width() - 28), slider->bounds().midY() }, nullptr);
    }

    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-small") };
    TestDriver driver { window };
    Slider* slider = nullptr;
};

TEST_F(InputRoutingTest, ASliderInAScrollingListKeepsTheDragsThatStartOnIt)
{
    ScrollView& scroll = list();
    const Point rest = scroll.contentOffset();
    int ends = 0;
    slider->addHandler(ControlEvent::TouchUpInside, [&](Control&) { ++ends; });
    slider->addHandler(ControlEvent::TouchCancel, [&](Control&) { ends += 100; });

    // Sideways from the knob at the start to three quarters of the track.
    driver.drag(onSlider(0), onSlider(0.75), 12, 0.4);
    driver.advance(1);
    EXPECT_NEAR(slider->value(), 0.75, 1e-9);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(scroll.contentOffset(), rest);

    // A slanting drag that starts on the slider still moves the knob, not the list.
    driver.drag(onSlider(0.75), onSlider(0.25) + Point { 0, -60 }, 12, 0.4);
    driver.advance(1);
    EXPECT_NEAR(slider->value(), 0.25, 1e-9);
    EXPECT_EQ(scroll.contentOffset(), rest);

    // Beside the slider the list scrolls as before.
    driver.drag({ 290, 400 }, { 290, 200 }, 12, 0.4);
    driver.advance(3);
    EXPECT_GT(scroll.contentOffset().y, rest.y + 100);
    EXPECT_NEAR(slider->value(), 0.25, 1e-9);
}

class PickerTest : public InputRoutingTest {
protected:
    PickerTest()
    {
        picker = window.addSubview(std::make_unique<TimePicker>());
        picker->setFrame({ 20, 100, 240, 180 });
        window.layoutIfNeeded();
        picker->setTime(8, 0);
        picker->addHandler(ControlEvent::ValueChanged, [this](Control&) { ++changes; });
    }
    // The row under the selection band, from where the wheel shows it.
    static int shownRow(ScrollView& wheel)
    {
        return int(std::lround((wheel.contentOffset().y + wheel.contentInset().top) / TimePicker::kRowHeight));
    }
    static bool atRest(ScrollView& wheel)
    {
        const double exact = shownRow(wheel) * TimePicker::kRowHeight - wheel.contentInset().top;
        return std::abs(wheel.contentOffset().y - exact) < 1e-9;
    }
    Point centreOf(ScrollView& wheel) const { return wheel.convertTo(wheel.bounds().center(), nullptr); }
    // The picker shows `hour`:`minute` with both wheels at rest on those rows, after `expectedChanges`.
    void expectShows(int hour, int minute, int expectedChanges) const
    {
        EXPECT_EQ(picker->hour(), hour);
        EXPECT_EQ(picker->minute(), minute);
        EXPECT_EQ(changes, expectedChanges);
        EXPECT_TRUE(atRest(picker->hourWheel()));
        EXPECT_TRUE(atRest(picker->minuteWheel()));
        EXPECT_EQ(shownRow(picker->hourWheel()), picker->hour());
        EXPECT_EQ(shownRow(picker->minuteWheel()), picker->minute());
    }

    TimePicker* picker = nullptr;
    int changes = 0;
};

TEST_F(PickerTest, EveryWayOfTurningAWheelEndsOnTheRowItShows)
{
    // The mouse wheel: a burst of turns, the last one between two rows.
    for (int i = 0; i < 3; ++i) {
        window.sendScroll(centreOf(picker->hourWheel()), { 0, 20 });
        driver.advance(0.05);
    }
    driver.advance(1);
    EXPECT_TRUE(atRest(picker->hourWheel()));
    EXPECT_EQ(picker->hour(), shownRow(picker->hourWheel()));
    EXPECT_EQ(picker->hour(), 10); // 60 points: nearer the second row down
    EXPECT_EQ(changes, 1);

    // The wheel turned back: the value follows at once when the wheel snaps, before it has landed.
    window.sendScroll(centreOf(picker->hourWheel()), { 0, -50 });
    driver.advance(ScrollView::kWheelRestDelay + 0.02);
    EXPECT_EQ(picker->hour(), 9);
    driver.advance(1);
    EXPECT_TRUE(atRest(picker->hourWheel()));

    // Moved from code, outside any drag.
    ScrollView& minutes = picker->minuteWheel();
    minutes.setContentOffset({ 0, minutes.contentOffset().y + 7 * TimePicker::kRowHeight + 10 });
    driver.advance(1);
    EXPECT_TRUE(atRest(minutes));
    EXPECT_EQ(picker->minute(), 7);

    // A drag, as before.
    const Point centre = centreOf(minutes);
    driver.drag({ centre, centre - Point { 0, 80 }, centre - Point { 0, 80 } }, 10, 1.0);
    driver.advance(3);
    EXPECT_TRUE(atRest(minutes));
    EXPECT_EQ(picker->minute(), shownRow(minutes));
    EXPECT_GT(picker->minute(), 7);
    EXPECT_EQ(picker->hour(), 9);
}

// A click on a row a wheel shows takes it, as a tap on a list row picks that row; rows the wheel
// has not got, and a disabled picker, take nothing.
TEST_F(PickerTest, AClickOnAShownRowTakesIt)
{
    struct Case {
        const char* name;
        bool hours;
        int rowsFromBand;
        bool enabled;
        int hour;
        int minute;
        int changes; // ValueChanged sent in all so far
    };
    const std::vector<Case> cases {
        { "two hours below the band", true, 2, true, 10, 0, 1 },
        { "one hour above", true, -1, true, 9, 0, 2 },
        { "the band itself", true, 0, true, 9, 0, 2 },
        { "a minute below", false, 1, true, 9, 1, 3 },
        { "above the first minute", false, -2, true, 9, 1, 3 },
        { "a disabled picker", true, 1, false, 9, 1, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->setEnabled(c.enabled);
        ScrollView& wheel = c.hours ? picker->hourWheel() : picker->minuteWheel();
        driver.tap(centreOf(wheel) + Point { 0, c.rowsFromBand * TimePicker::kRowHeight });
        EXPECT_EQ(changes, c.changes) << "taken at once";
        driver.advance(1);
        expectShows(c.hour, c.minute, c.changes);
    }
}

// What a turn of the mouse wheel reaches, the keyboard reaches: Tab stops at each wheel in turn,
// ringed, and its keys (as the desktop sends them) turn it and settle it as the mouse wheel does.
TEST_F(PickerTest, TabStopsAtEachWheelAndItsKeysTurnIt)
{
    WindowHost host(window, "wheel keys");
    QWindow* desktop = nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->title() == "wheel keys")
            desktop = w;
    ASSERT_NE(desktop, nullptr);
    auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(desktop, &e);
        driver.advance(1);
    };
    auto* done = window.addSubview(std::make_unique<Button>("Done"));
    done->setFrame({ 20, 320, 100, 40 });

    press(Qt::Key_Tab);
    ASSERT_EQ(window.keyFocus(), &picker->keyStop(picker->hourWheel()));
    const View& stop = *window.keyFocus();
    const Point ringLeft = stop.convertTo(Point { -3, stop.bounds().midY() }, nullptr);
    EXPECT_EQ(window.snapshot(1).pixel(int(ringLeft.x), int(ringLeft.y)).argb32(), Color::hex(0x0060DF).resolved(UserInterfaceStyle::Light).argb32());

    struct Case {
        int key;
        int hour;
        int minute;
        int changes; // ValueChanged sent in all so far
    };
    const std::vector<Case> hours {
        { Qt::Key_Down, 9, 0, 1 },
        { Qt::Key_Down, 10, 0, 2 },
        { Qt::Key_Up, 9, 0, 3 },
        { Qt::Key_PageDown, 14, 0, 4 },
        { Qt::Key_End, 23, 0, 5 },
        { Qt::Key_Down, 23, 0, 5 }, // at the last row
        { Qt::Key_Home, 0, 0, 6 },
        { Qt::Key_PageUp, 0, 0, 6 },
        { Qt::Key_Tab, 0, 0, 6 }, // on to the minutes
        { Qt::Key_Up, 0, 0, 6 },
        { Qt::Key_PageDown, 0, 5, 7 },
        { Qt::Key_End, 0, 59, 8 },
        { Qt::Key_PageUp, 0, 54, 9 },
    };
    for (const Case& c : hours) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " to " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
        press(c.key);
        expectShows(c.hour, c.minute, c.changes);
    }
    EXPECT_EQ(window.keyFocus(), &picker->keyStop(picker->minuteWheel()));

    // Greyed out, the picker takes neither taps nor keys.
    picker->setEnabled(false);
    press(Qt::Key_Down);
    EXPECT_EQ(picker->minute(), 54);
    for (int i = 0; i < 2; ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(window.keyFocus(), done);
    }
}

// A slider is a Tab stop as well: the arrow keys move it a step, Home and End to its ends, each key
// a whole drag as far as its handlers can tell. Space and Return leave it where it is.
TEST_F(InputRoutingTest, TabStopsAtASliderAndItsKeysMoveItAStep)
{
    list();
    std::vector<std::string> events;
    slider->addHandler(ControlEvent::ValueChanged, [&](Control& c) { events.push_back("value " + std::to_string(std::lround(static_cast<Slider&>(c).value() * 100))); });
    slider->addHandler(ControlEvent::TouchUpInside, [&](Control&) { events.push_back("up"); });
    window.sendKey("Tab");
    ASSERT_EQ(window.keyFocus(), slider);

    struct Case {
        const char* key;
        std::vector<std::string> events;
    };
    // A tenth of the range without a step of its own.
    const std::vector<Case> tenths {
        { "Right", { "value 10", "up" } },
        { "Up", { "value 20", "up" } },
        { "Left", { "value 10", "up" } },
        { "Down", { "value 0", "up" } },
        { "Left", {} },
        { "End", { "value 100", "up" } },
        { "Right", {} },
        { "Space", {} },
        { "Return", {} },
        { "Home", { "value 0", "up" } },
    };
    for (const Case& c : tenths) {
        SCOPED_TRACE(c.key);
        events.clear();
        if (std::string(c.key) == "Space")
            window.sendText(" ");
        else
            window.sendKey(c.key);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(window.keyFocus(), slider);
    }

    // A value a drag left between two steps goes on to the next step either way.
    slider->keyboardStep = 0.25;
    driver.drag(onSlider(0), onSlider(0.6), 12, 0.4);
    driver.advance(1);
    window.sendKey("Tab"); // the mouse took the focus away
    ASSERT_EQ(window.keyFocus(), slider);
    events.clear();
    window.sendKey("Right");
    window.sendKey("Left");
    window.sendKey("Left");
    EXPECT_EQ(events, (std::vector<std::string> { "value 75", "up", "value 50", "up", "value 25", "up" }));

    slider->setEnabled(false);
    events.clear();
    window.sendKey("Right");
    EXPECT_TRUE(events.empty());
}

// A screen that shows the navigation bar, or hides it, when it is about to appear.
class BarScreen : public ViewController {
public:
    explicit BarScreen(bool barHidden) : m_barHidden(barHidden) { }
    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        if (auto* navigation = navigationController())
            navigation->setNavigationBarHidden(m_barHidden, { .animated = animated });
    }

private:
    bool m_barHidden;
};

TEST_F(InputRoutingTest, AScreenThatHidesTheBarFillsTheWindowAfterAPopBackToIt)
{
    Window notch { *DeviceProfile::named("phone-notch") };
    TestDriver notchDriver { notch };
    auto navigation = std::make_unique<NavigationController>(std::make_unique<BarScreen>(true));
    auto* stack = navigation.get();
    setRootViewController(notch, std::move(navigation));
    notchDriver.advance(1);
    View& main = stack->viewControllers().front()->view();
    const double full = notch.bounds().height();
    EXPECT_DOUBLE_EQ(main.frame().height(), full);
    for (bool animated : { true, false }) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        stack->pushViewController(std::make_unique<BarScreen>(false), animated);
        notchDriver.advance(1);
        EXPECT_LT(stack->topViewController()->view().frame().height(), full);
        ASSERT_TRUE(stack->popViewController(animated));
        // Frames are drawn, and so laid out, while the views slide.
        for (int frame = 0; frame < 30; ++frame) {
            notchDriver.advance(1.0 / 60);
            notch.layoutIfNeeded();
        }
        notchDriver.advance(1);
        EXPECT_DOUBLE_EQ(main.frame().height(), full);
        EXPECT_DOUBLE_EQ(main.convertTo(main.bounds(), nullptr).maxY(), full);
    }
}

// Keys from the desktop: one key press's text reaches the focused field whole.
TEST_F(InputRoutingTest, CharactersOutsideTheBasicPlaneTypedAsKeysArrive)
{
    auto* field = window.addSubview(std::make_unique<TextField>());
    field->setFrame({ 20, 100, 300, 40 });
    WindowHost host(window, "plane keys");
    QWindow* desktop = nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->title() == "plane keys")
            desktop = w;
    ASSERT_NE(desktop, nullptr);
    field->becomeFirstResponder();
    auto key = [&](const QString& text) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(desktop, &e);
    };
    key(QString::fromUtf8("\xF0\x9F\x98\x80")); // 😀, a surrogate pair
    key(QString::fromUtf8("\xF0\x9D\x84\x9E")); // 𝄞
    key(QStringLiteral("a"));
    key(QString(QChar(0x7F))); // a control character types nothing
    EXPECT_EQ(field->text(), "\xF0\x9F\x98\x80\xF0\x9D\x84\x9E" "a");
}

} // namespace
