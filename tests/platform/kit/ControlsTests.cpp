/*
 * Exercises the kit's switches, check boxes, steppers, segmented controls, slider, time picker,
 * stack view, progress overlay and alerts in a window built from a named device profile. Each test
 * adds controls through the fixture, drives them with TestDriver taps and drags in window
 * coordinates, lets virtual time run where animations or delays are involved, and then checks the
 * control's state, the events it sent, or the frames the layout produced.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/ProgressOverlay.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/Slider.h"
#include "platform/kit/StackView.h"
#include "platform/kit/Switch.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextLayout.h"
#include "platform/kit/TimePicker.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() { Application::ensure(); }
    // Adds the view to the window and only then sets its frame; the returned pointer stays owned
    // by the window and is valid while the window is.
    template<typename T>
    T* put(std::unique_ptr<T> v, Rect frame)
    {
        T* raw = window.addSubview(std::move(v));
        raw->setFrame(frame);
        return raw;
    }
    // Declared first so the virtual clock exists before the window and driver are built and
    // outlives both; the driver's advance calls move this time.
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

TEST_F(ControlsTest, SwitchCheckBoxStepperAndSegmentsSendValueChanged)
{
    int changes = 0;
    // Every ValueChanged from any of the four controls bumps one counter, so the final count of 4
    // comes from the switch, the check box leaving Mixed, the stepper's first tap, and the segment
    // tap, while the stepper's second tap adds none.
    auto count = [&](Control& c) { c.addHandler(ControlEvent::ValueChanged, [&](Control&) { ++changes; }); };
    auto* sw = put(std::make_unique<Switch>(), { 20, 100, 51, 31 });
    auto* box = put(std::make_unique<CheckBox>(), { 100, 100, 24, 24 });
    auto* stepper = put(std::make_unique<Stepper>(), { 150, 100, 94, 32 });
    auto* seg = put(std::make_unique<SegmentedControl>(std::vector<std::string> { "A", "B", "C" }), { 20, 200, 300, 32 });
    for (Control* c : std::initializer_list<Control*> { sw, box, stepper, seg })
        count(*c);

    driver.tap(*sw);
    EXPECT_TRUE(sw->isOn());
    box->setState(CheckState::Mixed);
    driver.tap(*box);
    EXPECT_EQ(box->state(), CheckState::On);
    stepper->maximumValue = 1;
    // convertTo with no target turns a point in the stepper into window coordinates; x 80 of 94
    // lies in the right part, which the expected value shows raises the value from 0 to its
    // maximum of 1.
    driver.tap(stepper->convertTo(Point { 80, 16 }, nullptr));
    driver.tap(stepper->convertTo(Point { 80, 16 }, nullptr)); // at the maximum: no change
    EXPECT_EQ(stepper->value(), 1);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // With three equal segments over 300 points the edges are 0, 100, 200 and 300, so x 250 falls
    // in the third segment, index 2.
    driver.tap(seg->convertTo(Point { 250, 16 }, nullptr));
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    EXPECT_EQ(changes, 4);
    seg->setSelectedSegmentIndex(SegmentedControl::kNoSegment);
    EXPECT_EQ(seg->accessibilityText(), "");
}

// A title longer than an equal share widens its segment, and a tap lands where it is drawn.
TEST_F(ControlsTest, ASegmentWidensForATitleThatWouldNotFitItsShare)
{
    auto* seg = put(std::make_unique<SegmentedControl>(std::vector<std::string> { "A", "A", "A title far wider than a third" }), { 20, 200, 300, 32 });
    const auto edges = seg->segmentEdges();
    ASSERT_EQ(edges.size(), 4u);
    // The edges run from 0 to the control's full width, one more edge than there are segments.
    EXPECT_DOUBLE_EQ(edges.back(), 300);
    EXPECT_GT(edges[3] - edges[2], 150);
    EXPECT_DOUBLE_EQ(edges[1] - edges[0], edges[2] - edges[1]);
    // Because the third segment is wider than 150 and ends at 300, its left edge lies below 150,
    // so a tap at x 150 selects index 2 rather than the middle title that equal thirds would give.
    driver.tap(seg->convertTo(Point { 150, 16 }, nullptr));
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);

    auto* even = put(std::make_unique<SegmentedControl>(std::vector<std::string> { "A", "B", "C" }), { 20, 300, 300, 32 });
    EXPECT_EQ(even->segmentEdges(), (std::vector<double> { 0, 100, 200, 300 }));
}

// Titles that cannot all fit at the usual size are drawn smaller, each whole in its segment, the
// selected one in its wider weight too.
TEST_F(ControlsTest, SegmentTitlesThatCannotFitShrinkRatherThanBeCut)
{
    auto* seg = put(std::make_unique<SegmentedControl>(std::vector<std::string> { "7 gün", "30 gün", "90 gün", "Tüm zamanlar" }),
        { 20, 200, 250, 32 });
    // At 250 points the four titles cannot fit at size 13, so the control picks a smaller size of
    // at least 9.
    const double size = seg->titleFontSize();
    EXPECT_LT(size, 13);
    EXPECT_GE(size, 9);
    const auto edges = seg->segmentEdges();
    ASSERT_EQ(edges.size(), 5u);
    EXPECT_NEAR(edges.back(), 250, 0.01);
    const std::vector<std::string> titles { "7 gün", "30 gün", "90 gün", "Tüm zamanlar" };
    for (size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        // Measured in the semibold weight, which is the wider one used for the selected title, so
        // every title fits in its segment with 8 points to spare whichever segment is selected.
        const double drawn = measureText(AttributedText(titles[i]), Font::system(size, FontWeight::Semibold), 0).width;
        EXPECT_LE(drawn, edges[i + 1] - edges[i] - 8);
    }

    auto* roomy = put(std::make_unique<SegmentedControl>(std::vector<std::string> { "7 gün", "30 gün", "90 gün", "Tüm zamanlar" }),
        { 20, 300, 340, 32 });
    // At 340 points the same titles fit at the usual size 13, so no shrinking takes place.
    EXPECT_EQ(roomy->titleFontSize(), 13);
}

TEST_F(ControlsTest, SliderReportsTouchPhasesAndValues)
{
    auto* slider = put(std::make_unique<Slider>(), { 20, 100, 228, 31 });
    std::vector<std::string> events;
    slider->addHandler(ControlEvent::TouchDown, [&](Control&) { events.push_back("down"); });
    // The value is scaled by 100 and truncated to an int, so 0.5 is logged as "value 50".
    slider->addHandler(ControlEvent::ValueChanged, [&](Control& c) { events.push_back("value " + std::to_string(int(static_cast<Slider&>(c).value() * 100))); });
    slider->addHandler(ControlEvent::TouchUpInside, [&](Control&) { events.push_back("up"); });
    // The drag runs from x 34 to x 134, and the expected value of 0.5 matches a track that spans
    // the 200 points from 34 to 234.
    driver.drag({ 20 + 14, 115 }, { 20 + 114, 115 }, 2, 0.1);
    EXPECT_EQ(events.front(), "down");
    EXPECT_EQ(events.back(), "up");
    EXPECT_DOUBLE_EQ(slider->value(), 0.5);
    events.clear();
    slider->isContinuous = false;
    // With isContinuous false, a drag across the whole track reports a single value change, after
    // the drag ends, even though there are four steps in between.
    driver.drag({ 34, 115 }, { 234, 115 }, 4, 0.1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("value"); }), 1);
    EXPECT_DOUBLE_EQ(slider->value(), 1);
}

TEST_F(ControlsTest, TimePickerSnapsToARow)
{
    auto* picker = put(std::make_unique<TimePicker>(), { 20, 100, 240, 180 });
    // Lays out first so that the wheels have frames before setTime scrolls them to 7:30.
    window.layoutIfNeeded();
    picker->setTime(7, 30);
    int changes = 0;
    picker->addHandler(ControlEvent::ValueChanged, [&](Control&) { ++changes; });
    Point wheel = picker->minuteWheel().convertTo(picker->minuteWheel().bounds().center(), nullptr);
    // The last point is repeated, so the pointer rests in place before lifting; three seconds of
    // virtual time then let the wheel settle on a row.
    driver.drag({ wheel, wheel - Point { 0, 100 }, wheel - Point { 0, 100 } }, 10, 1.0);
    driver.advance(3);
    EXPECT_EQ(picker->hour(), 7);
    EXPECT_GT(picker->minute(), 31);
    double top = picker->minuteWheel().contentInset().top;
    // Snapped means the offset is a whole number of rows minus the top inset, for example minute
    // 40 gives 40 times the row height, less the inset.
    EXPECT_DOUBLE_EQ(picker->minuteWheel().contentOffset().y, picker->minute() * TimePicker::kRowHeight - top);
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, StackViewFillsEquallyWithCustomSpacing)
{
    auto* stack = put(std::make_unique<StackView>(), { 0, 0, 320, 40 });
    // FillEqually over 320 points with two gaps of 40 (custom, after a) and 10 leaves 270, or 90
    // per view: a at 0, b at 130 and c at 230.
    stack->distribution = StackDistribution::FillEqually;
    stack->spacing = 10;
    View* a = stack->addArrangedSubview(std::make_unique<View>());
    View* b = stack->addArrangedSubview(std::make_unique<View>());
    View* c = stack->addArrangedSubview(std::make_unique<View>());
    stack->setCustomSpacing(40, a);
    stack->layoutIfNeeded();
    EXPECT_EQ(a->frame(), (Rect { 0, 0, 90, 40 }));
    EXPECT_EQ(b->frame(), (Rect { 130, 0, 90, 40 }));
    EXPECT_EQ(c->frame(), (Rect { 230, 0, 90, 40 }));
    b->setHidden(true);
    stack->setNeedsLayout();
    stack->layoutIfNeeded();
    // With b hidden its gap also goes: 320 minus 40 leaves 280, or 140 per view, and c starts at
    // 140 plus 40, which is 180.
    EXPECT_EQ(c->frame(), (Rect { 180, 0, 140, 40 }));
}

TEST_F(ControlsTest, ProgressOverlayBlocksThenShowsAndFlashes)
{
    int taps = 0;
    auto* sw = put(std::make_unique<Switch>(), { 20, 100, 51, 31 });
    sw->onTap([&] { ++taps; });
    // The overlay blocks taps at once, but its box appears only after the 0.3-second delay, which
    // the 0.5-second advance passes.
    ProgressOverlay& overlay = ProgressOverlay::show(window, 0.3);
    EXPECT_FALSE(overlay.isBoxShown());
    driver.tap(*sw);
    EXPECT_EQ(taps, 0); // blocked
    driver.advance(0.5);
    EXPECT_TRUE(overlay.isBoxShown());
    bool done = false;
    // The completion runs once the 0.3-second flash is over, between 0.2 and 0.4 seconds later,
    // and only then is the overlay removed from the window.
    overlay.flash(ProgressOverlay::Mode::Success, 0.3, [&] { done = true; });
    driver.advance(0.2);
    EXPECT_FALSE(done);
    driver.advance(0.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(ProgressOverlay::find(window), nullptr);
    driver.tap(*sw);
    EXPECT_EQ(taps, 1);
}

TEST_F(ControlsTest, AlertRunsTheTappedActionAfterDismissal)
{
    setRootViewController(window, std::make_unique<ViewController>());
    std::vector<std::string> ran;
    auto alert = std::make_unique<AlertController>("Delete?", "This cannot be undone.");
    alert->addAction({ "Cancel", AlertActionStyle::Cancel, [&] { ran.push_back("cancel"); } });
    alert->addAction({ "Delete", AlertActionStyle::Destructive, [&] { ran.push_back("delete"); } });
    alert->overrideUserInterfaceStyle = UserInterfaceStyle::Dark;
    AlertController* a = alert.get();
    bool shown = false;
    // The present call animates, so the completion and the alert's text are only checked after
    // half a second of virtual time.
    rootViewController(window)->present(std::move(alert), true, [&] { shown = true; });
    driver.advance(0.5);
    EXPECT_TRUE(shown);
    EXPECT_NE(driver.findText("This cannot be undone."), nullptr);
    EXPECT_EQ(a->view().effectiveUserInterfaceStyle(), UserInterfaceStyle::Dark);
    // Cancel sits on the left of a two-button alert.
    View* cancel = driver.find("alert.action.0");
    View* del = driver.find("alert.action.1");
    ASSERT_TRUE(cancel && del);
    EXPECT_LT(cancel->convertTo(Point {}, nullptr).x, del->convertTo(Point {}, nullptr).x);
    // An action's handler runs only after the dismissal animation has finished, so ran stays empty
    // until time advances.
    driver.tap(*del);
    EXPECT_TRUE(ran.empty()); // not before the alert is gone
    driver.advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string> { "delete" }));
    EXPECT_EQ(rootViewController(window)->presentedViewController(), nullptr);
}

TEST_F(ControlsTest, AlertStacksTwoButtonsWhoseTitlesDoNotFitSideBySide)
{
    setRootViewController(window, std::make_unique<ViewController>());
    auto alert = std::make_unique<AlertController>("Continue browsing?", "");
    alert->addAction({ "Yes", AlertActionStyle::Default, {} });
    alert->addAction({ "Start a new session", AlertActionStyle::Default, {} });
    rootViewController(window)->present(std::move(alert), false);
    window.layoutIfNeeded();
    // Action identifiers follow the order in which the actions were added, so index 0 is "Yes".
    Rect yes = driver.find("alert.action.0")->convertTo(driver.find("alert.action.0")->bounds(), nullptr);
    Rect fresh = driver.find("alert.action.1")->convertTo(driver.find("alert.action.1")->bounds(), nullptr);
    EXPECT_EQ(yes.x(), fresh.x());
    // Stacked buttons share an x and the second starts below the first, and at that width the
    // longer title fits without being cut.
    EXPECT_GE(fresh.y(), yes.maxY());
    EXPECT_GE(fresh.width(), driver.find("alert.action.1")->sizeThatFits({}).width);
}

TEST_F(ControlsTest, ActionSheetKeepsCancelApartAtTheBottom)
{
    setRootViewController(window, std::make_unique<ViewController>());
    auto sheet = std::make_unique<AlertController>("", "Account", AlertControllerStyle::ActionSheet);
    sheet->addAction({ "Cancel", AlertActionStyle::Cancel, {} });
    sheet->addAction({ "Sign out", AlertActionStyle::Default, {} });
    sheet->addAction({ "Delete account", AlertActionStyle::Destructive, {} });
    rootViewController(window)->present(std::move(sheet), false);
    window.layoutIfNeeded();
    // Cancel was added first, yet in an action sheet it lies below the destructive action and
    // above the window's bottom safe-area inset.
    Rect cancel = driver.find("alert.action.0")->convertTo(driver.find("alert.action.0")->bounds(), nullptr);
    Rect del = driver.find("alert.action.2")->convertTo(driver.find("alert.action.2")->bounds(), nullptr);
    EXPECT_GT(cancel.y(), del.maxY());
    EXPECT_LE(cancel.maxY(), window.bounds().height() - window.windowSafeAreaInsets().bottom);
    driver.tap(cancel.center());
    driver.advance(0.5);
    EXPECT_EQ(rootViewController(window)->presentedViewController(), nullptr);
}

} // namespace
