/*
 * Tests how gesture recognisers on views share touches with those views: when taps, pans and long
 * presses recognise or fail, which states their actions report, and how a recogniser that fires
 * cancels the touch of its view or of a control under it. The fixture builds a phone window, a
 * TestDriver that synthesises taps and drags, and a TouchRecorder covering window y 100 to 500
 * that logs each touch callback. VirtualTime lets long-press timing be stepped by hand.
 * addRecorded attaches a recogniser whose action appends every state it reports.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Button.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

using States = std::vector<GestureState>;

template<typename T>
T* addRecorded(View& v, States& states)
{
    // The window hierarchy takes ownership, and the raw pointer returned lets the test change the
    // recogniser's settings afterwards.
    auto* g = v.addGesture(std::make_unique<T>());
    // states is captured by reference, so the vector must outlive every touch that can still reach
    // this recogniser.
    g->setAction([&states](GestureRecognizer& r) { states.push_back(r.state()); });
    return g;
}

class TouchRecorder : public View {
public:
    using View::View;
    // Callbacks are kept in arrival order, so tests can check both the phases seen and whether the
    // touch ended or was cancelled.
    std::vector<std::string> events;
    void touchesBegan(const Touch&) override { events.push_back("began"); }
    void touchesMoved(const Touch&) override { events.push_back("moved"); }
    void touchesEnded(const Touch&) override { events.push_back("ended"); }
    void touchesCancelled(const Touch&) override { events.push_back("cancelled"); }
};

class GestureTest : public ::testing::Test {
protected:
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    // The frame spans y 100 to 500 in window coordinates, so a touch at y 600 misses the area.
    TouchRecorder* area = window.addSubview(std::make_unique<TouchRecorder>(Rect { 0, 100, 390, 400 }));
};

TEST_F(GestureTest, TapRecognisesOnLift)
{
    States states;
    addRecorded<TapGestureRecognizer>(*area, states);
    driver.tap({ 100, 200 });
    EXPECT_EQ(states, (States { GestureState::Ended }));
    // A tap recogniser with cancelsTouchesInView cancels the view's touch when it fires.
    EXPECT_EQ(area->events, (std::vector<std::string> { "began", "cancelled" }));
    // (100,600) lies below the area, so no recogniser is reached and the count stays at one.
    driver.tap({ 100, 600 }); // outside the view
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(GestureTest, TapFailsWhenTheFingerMoves)
{
    States states;
    addRecorded<TapGestureRecognizer>(*area, states);
    // A 40-point move over 4 steps makes the tap fail without reporting anything, and the view's
    // touch ends normally.
    driver.drag({ 100, 200 }, { 100, 240 }, 4);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(area->events.back(), "ended");
}

TEST_F(GestureTest, PanReportsStatesTranslationAndVelocity)
{
    States states;
    std::vector<Point> translations;
    auto* pan = area->addGesture(std::make_unique<PanGestureRecognizer>());
    pan->setAction([&](GestureRecognizer& g) {
        states.push_back(g.state());
        translations.push_back(static_cast<PanGestureRecognizer&>(g).translation(area));
    });
    // 100 points in 10 steps is 10 points per step, and 100 points over 0.5 s is 200 points per
    // second. The first action already reports a translation of 10, so Began comes with the first
    // move.
    driver.drag({ 100, 200 }, { 200, 200 }, 10, 0.5); // 200 points per second
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), GestureState::Began);
    EXPECT_EQ(states[1], GestureState::Changed);
    EXPECT_EQ(states.back(), GestureState::Ended);
    EXPECT_EQ(translations.front(), (Point { 10, 0 }));
    EXPECT_EQ(translations.back(), (Point { 100, 0 }));
    // Once the pan begins it cancels the view's touch, so the view never sees moves or an end.
    EXPECT_EQ(area->events, (std::vector<std::string> { "began", "cancelled" }));
}

TEST_F(GestureTest, PanTranslationCanBeReset)
{
    auto* pan = area->addGesture(std::make_unique<PanGestureRecognizer>());
    std::vector<double> deltas;
    pan->setAction([&](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        deltas.push_back(p.translation(nullptr).x);
        // Zeroing the translation in each action makes every report a delta since the last. Over
        // 60 points in 6 steps that gives 10 each time instead of 10, 20, 30.
        p.setTranslation({}, nullptr);
    });
    driver.drag({ 100, 200 }, { 160, 200 }, 6);
    ASSERT_GE(deltas.size(), 6u);
    EXPECT_EQ(deltas[0], 10);
    EXPECT_EQ(deltas[1], 10);
}

TEST_F(GestureTest, PanVelocityFromRecentMovement)
{
    auto* pan = area->addGesture(std::make_unique<PanGestureRecognizer>());
    Point velocity;
    pan->setAction([&](GestureRecognizer& g) {
        if (g.state() == GestureState::Changed)
            velocity = static_cast<PanGestureRecognizer&>(g).velocity();
    });
    // 200 points straight down over 0.5 s is 400 points per second, with no sideways movement.
    driver.drag({ { 100, 200 }, { 100, 400 } }, 20, 0.5);
    EXPECT_NEAR(velocity.y, 400, 1);
    EXPECT_NEAR(velocity.x, 0, 1e-9);
}

TEST_F(GestureTest, PanVetoedBeforeItBeginsFails)
{
    States states;
    auto* pan = addRecorded<PanGestureRecognizer>(*area, states);
    int asked = 0;
    // shouldBegin is asked once, as the pan would begin. Returning false makes the pan fail, so no
    // state is reported and the view's touch is left alone.
    pan->shouldBegin = [&](GestureRecognizer&) {
        ++asked;
        return false;
    };
    driver.drag({ 100, 200 }, { 200, 200 }, 10);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(states.empty());
    // The view saw the whole touch: nothing cancelled it.
    EXPECT_EQ(area->events.front(), "began");
    EXPECT_EQ(area->events.back(), "ended");
}

TEST_F(GestureTest, PanCancelsATapAndTheButtonUnderIt)
{
    States tapStates, panStates;
    auto* button = area->addSubview(std::make_unique<Button>("Weiter"));
    button->setFrame({ 50, 50, 200, 60 });
    std::vector<ControlEvent> events;
    for (auto e : { ControlEvent::TouchDown, ControlEvent::TouchUpInside, ControlEvent::TouchCancel })
        button->addHandler(e, [&events, e](Control&) { events.push_back(e); });
    // With cancelsTouchesInView off, the tap cannot cancel the button's touch, so the cancel
    // checked below must come from the pan.
    addRecorded<TapGestureRecognizer>(*button, tapStates)->cancelsTouchesInView = false;
    addRecorded<PanGestureRecognizer>(*area, panStates);
    // The button sits at window x 50..250, y 150..210. The drag starts inside it at (100,180) and
    // moves 80 points down, which is enough for the area's pan to win.
    driver.drag({ 100, 180 }, { 100, 260 }, 8);
    EXPECT_TRUE(tapStates.empty());
    EXPECT_EQ(panStates.front(), GestureState::Began);
    // The button saw TouchDown, then TouchCancel when the pan began. It never saw TouchUpInside,
    // and its highlight is cleared.
    EXPECT_EQ(events, (std::vector<ControlEvent> { ControlEvent::TouchDown, ControlEvent::TouchCancel }));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(GestureTest, SimultaneousRecognisersBothRun)
{
    States inner, outer;
    // The child covers the area's top 200 points (window y 100..300), so a drag from y 150 starts
    // inside both views.
    auto* child = area->addSubview(std::make_unique<View>(Rect { 0, 0, 390, 200 }));
    auto* a = addRecorded<PanGestureRecognizer>(*child, inner);
    addRecorded<PanGestureRecognizer>(*area, outer);
    driver.drag({ 100, 150 }, { 100, 250 }, 5);
    EXPECT_FALSE(inner.empty());
    EXPECT_TRUE(outer.empty()); // the innermost wins
    inner.clear();
    // Setting the simultaneity rule on the inner pan alone is enough for both pans to run.
    a->shouldRecognizeSimultaneously = [](GestureRecognizer&, GestureRecognizer&) { return true; };
    driver.drag({ 100, 150 }, { 100, 250 }, 5);
    EXPECT_FALSE(inner.empty());
    EXPECT_FALSE(outer.empty());
}

TEST_F(GestureTest, LongPressBeginsAfterItsDuration)
{
    States states;
    auto* press = addRecorded<LongPressGestureRecognizer>(*area, states);
    // With a 1.0 s minimum, nothing fires at 0.9 s. At 1.0 s the press begins from time passing
    // alone, with no touch event.
    press->minimumDuration = 1.0;
    window.sendTouch(TouchPhase::Began, { 100, 200 });
    time.advanceSeconds(0.9);
    EXPECT_TRUE(states.empty());
    time.advanceSeconds(0.1);
    EXPECT_EQ(states, (States { GestureState::Began }));
    // After the press has begun, a move reports Changed and the lift reports Ended.
    window.sendTouch(TouchPhase::Moved, { 105, 200 });
    window.sendTouch(TouchPhase::Ended, { 105, 200 });
    EXPECT_EQ(states, (States { GestureState::Began, GestureState::Changed, GestureState::Ended }));
}

TEST_F(GestureTest, LongPressFailsOnEarlyLiftOrMovement)
{
    States states, taps;
    addRecorded<LongPressGestureRecognizer>(*area, states);
    addRecorded<TapGestureRecognizer>(*area, taps);
    driver.tap({ 100, 200 });
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(taps.size(), 1u);
    // The finger stays down (the lift is sent by hand below) and moves 60 points, which fails the
    // long press before its duration is up. The later lift therefore reports nothing.
    driver.drag({ { 100, 200 }, { 100, 260 } }, 3, 0.1, false);
    time.advanceSeconds(1);
    window.sendTouch(TouchPhase::Ended, { 100, 260 });
    EXPECT_TRUE(states.empty());
    // A long press that wins makes the tap fail.
    driver.press({ 100, 200 }, 0.8);
    EXPECT_EQ(states, (States { GestureState::Began, GestureState::Ended }));
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(GestureTest, DisablingARunningPanCancelsIt)
{
    States states;
    auto* pan = addRecorded<PanGestureRecognizer>(*area, states);
    driver.drag({ { 100, 200 }, { 100, 260 } }, 3, 0.1, false);
    // Disabling the pan mid-gesture reports Cancelled to its action, and the later lift adds no
    // Ended.
    pan->setEnabled(false);
    window.sendTouch(TouchPhase::Ended, { 100, 260 });
    EXPECT_EQ(states.back(), GestureState::Cancelled);
}

TEST_F(GestureTest, RemovingTheTouchedViewMidTouchIsSafe)
{
    States states;
    auto* child = area->addSubview(std::make_unique<TouchRecorder>(Rect { 0, 0, 100, 100 }));
    addRecorded<PanGestureRecognizer>(*child, states);
    window.sendTouch(TouchPhase::Began, { 50, 150 });
    window.sendTouch(TouchPhase::Moved, { 50, 180 });
    // removeFromSuperview hands back ownership, and reset destroys the child and its recogniser
    // while the touch is still down. The remaining events of that touch then arrive with both
    // gone.
    auto gone = child->removeFromSuperview();
    gone.reset();
    window.sendTouch(TouchPhase::Moved, { 50, 200 });
    window.sendTouch(TouchPhase::Ended, { 50, 200 });
    EXPECT_EQ(states.front(), GestureState::Began);
}

} // namespace
