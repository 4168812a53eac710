/*
 * Tests for a custom segmented control, two list rows that wrap segmented choices, a selectable
 * button and the rate page. Each fixture builds a key window on a named device profile with
 * virtual time, so animations finish only when the test advances the clock. Listener subclasses
 * append every callback to a vector, so one vector comparison checks the order, count and
 * arguments of the reports. Some tests call a cell's handler directly and others tap through the
 * driver, which exercises hit testing and layout as well.
 */
#include "core/ColorScheme.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Label.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "ui/ActionFab.h"
#include "ui/RateAppController.h"
#include "ui/SegmentedControls.h"
#include "ui/SelectableButtons.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

class ControlsFixture : public ::testing::Test {
protected:
    ControlsFixture()
    {
        Application::ensure();
        window.makeKey();
    }
    // Members are built in declaration order, so virtual time exists before the window and driver
    // are created and is destroyed after them.
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

// Segmented controls ----------------------------------------------------------------------------------------

class Selections : public CustomSegmentedControlDelegate {
public:
    void onSegmentSelected(int index) override { indices.push_back(index); }
    std::vector<int> indices;
};

class SegmentedTest : public ControlsFixture {
protected:
    SegmentedTest()
    {
        // The third argument selects segment 0 at construction, so segment 0 is the selected one
        // in every test below.
        control = window.addSubview(std::make_unique<CustomSegmentedControl>(Rect { 0, 0, 390, 44 },
            std::vector<std::string> { "Learn", "Review" }, 0));
        control->setFrame({ 16, 100, 300, 44 });
        control->delegate = &selections;
        window.layoutIfNeeded();
    }
    // Indexes the control's buttons without a bounds check, so only 0 and 1 are valid for this
    // two-segment control.
    Label* badge(int i) { return control->buttons()[size_t(i)]->badgeLabel(); }
    Selections selections;
    CustomSegmentedControl* control = nullptr;
};

TEST_F(SegmentedTest, BadgesShowOnlyOnUnselectedSegments)
{
    control->setBadge(0, 5); // the selected one keeps it hidden
    EXPECT_TRUE(badge(0)->isHidden());
    control->setBadge(1, 3);
    // 0.35 seconds lets the badge's show animation finish before its hidden flag and alpha are
    // read.
    time.advanceSeconds(0.35);
    EXPECT_FALSE(badge(1)->isHidden());
    EXPECT_DOUBLE_EQ(badge(1)->alpha(), 1);
    EXPECT_EQ(badge(1)->text(), "3");

    // Changing the selection in code is expected to reach the delegate, and exactly once. Segment
    // 0's count of 5 is kept while hidden and shows once that segment is deselected.
    control->setSelectedIndex(1);
    time.advanceSeconds(0.35);
    EXPECT_TRUE(badge(1)->isHidden());
    EXPECT_FALSE(badge(0)->isHidden());
    EXPECT_EQ(badge(0)->text(), "5");
    EXPECT_EQ(selections.indices, std::vector<int> { 1 });
    // An x equal to the selector's own width means the selector moved one width to the right,
    // where the second of two equal segments begins.
    EXPECT_DOUBLE_EQ(control->selectorView()->frame().x(), control->selectorView()->frame().width());
}

TEST_F(SegmentedTest, ZeroOrNegativeBadgesHideAndRepeatsDoNotAnimate)
{
    control->setBadge(1, 7);
    time.advanceSeconds(0.35);
    // Setting the count that is already shown must not restart the badge animation.
    control->setBadge(1, 7);
    EXPECT_FALSE(badge(1)->isAnimating());
    control->setBadge(1, 123);
    EXPECT_EQ(badge(1)->text(), "123");
    window.layoutIfNeeded();
    // Three digits are expected to widen the badge past 22 points once layout has run.
    EXPECT_GT(badge(1)->bounds().width(), 22);
    for (int hidden : { 0, -2 }) {
        // Each pass first shows a count of 4, so both 0 and a negative count are checked against a
        // visible badge.
        control->setBadge(1, 4);
        time.advanceSeconds(0.35);
        control->setBadge(1, hidden);
        time.advanceSeconds(0.35);
        EXPECT_TRUE(badge(1)->isHidden()) << hidden;
    }
}

TEST_F(SegmentedTest, TappingTheSelectedSegmentReportsItAgain)
{
    // Segment 0 is already selected, yet tapping it still reports 0 before the 1 from the second
    // tap.
    driver.tap(*control->buttons()[0]);
    driver.tap(*control->buttons()[1]);
    EXPECT_EQ(selections.indices, (std::vector<int> { 0, 1 }));
}

// Implements both listener interfaces through overloads: the two-argument form comes from the
// small row and the one-argument form from the large row.
class RowSelections : public SegmentedControlAdapterDelegateListener, public LargeSegmentedControlAdapterDelegateListener {
public:
    void onSegmentSelected(const std::string& rowId, int index) override { rows.push_back(rowId + ":" + std::to_string(index)); }
    void onSegmentSelected(const std::string& optionId) override { options.push_back(optionId); }
    std::vector<std::string> rows, options;
};

TEST_F(ControlsFixture, SegmentedRowsReportAndLeaveTheChoiceToTheOwner)
{
    RowSelections listener;
    SegmentedControlAdapterDelegate small(&listener);
    auto* cell = static_cast<SegmentedControlAdapterDelegateCell*>(window.addSubview(small.makeCell()));
    cell->setFrame({ 0, 100, 390, 52 });
    small.bind(*cell, SegmentedControlAdapterDelegate::Item("stats_period", { "W", "M", "Y" }, 0), false);
    // The selection is cleared and the change handler is called by hand. The report still names
    // the row id, with index 0.
    cell->segmentedControl->setSelectedSegmentIndex(SegmentedControl::kNoSegment);
    cell->selectedIndexChanged();
    EXPECT_EQ(listener.rows, std::vector<std::string> { "stats_period:0" });

    LargeSegmentedControlAdapterDelegate large(&listener);
    auto* big = static_cast<LargeSegmentedControlAdapterDelegateCell*>(window.addSubview(large.makeCell()));
    big->setFrame({ 0, 200, 390, 90 });
    // The last argument equals the left option's id, so the left button starts selected.
    large.bind(*big, LargeSegmentedControlAdapterDelegate::Item("import", "new_category", "New", "merge_with_existing", "Merge", "new_category"),
        false);
    window.layoutIfNeeded();
    EXPECT_TRUE(big->leftButton->selected);
    // The tap reports the right option's id but does not move the selection. Both flags stay as
    // bound until the owner binds a new item.
    driver.tap(*big->rightButton);
    EXPECT_EQ(listener.options, std::vector<std::string> { "merge_with_existing" });
    EXPECT_TRUE(big->leftButton->selected);
    EXPECT_FALSE(big->rightButton->selected);
}

// Selectable button ----------------------------------------------------------------------------------------

TEST_F(ControlsFixture, SelectableButtonPressesAndReleases)
{
    auto* button = window.addSubview(std::make_unique<SelectableButton>(Rect { 40, 300, 200, 60 }));
    button->titleView().setText("Option");
    int taps = 0;
    button->listener = [&] { ++taps; };
    Point centre = button->convertTo(button->bounds().center(), nullptr);
    window.sendTouch(TouchPhase::Began, centre);
    EXPECT_TRUE(button->pressed());
    EXPECT_FALSE(button->transform().isIdentity());
    // Moving 200 points off the button before lifting cancels the tap. After 0.4 seconds the press
    // transform is back to identity.
    window.sendTouch(TouchPhase::Moved, centre + Point { 0, 200 });
    window.sendTouch(TouchPhase::Ended, centre + Point { 0, 200 });
    time.advanceSeconds(0.4);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(button->transform().isIdentity());
    driver.tap(*button);
    EXPECT_EQ(taps, 1);

    // Once disabled, the button ignores the tap and the count stays at 1.
    button->enabled = false;
    driver.tap(*button);
    EXPECT_EQ(taps, 1);

    button->selected = true;
    EXPECT_EQ(button->borderColor(), ColorScheme::divider()); // nothing until updateColors
    button->updateColors();
    EXPECT_EQ(button->borderColor(), ColorScheme::mainAccent());
    EXPECT_EQ(button->titleView().textColor(), ColorScheme::mainAccent());
}

// Rate page -------------------------------------------------------------------------------------------------

class RateRecorder : public RateAppListener {
public:
    void rateClicked() override { calls.push_back("rate"); }
    void laterClicked() override { calls.push_back("later"); }
    void dontLikeClicked() override { calls.push_back("dont_like"); }
    std::vector<std::string> calls;
};

TEST_F(ControlsFixture, RatePageReportsEachButtonWhileItsListenerLives)
{
    // The page gets its listener from a shared pointer. The last tap, made after the recorder is
    // released, is expected to record nothing and not crash.
    auto recorder = std::make_shared<RateRecorder>();
    auto page = std::make_unique<RateAppController>();
    page->listener = recorder;
    // The raw pointer is kept because the window takes ownership of the page on the next line.
    RateAppController* raw = page.get();
    setRootViewController(window, std::move(page));
    driver.advance(1);
    EXPECT_EQ(raw->btnLater->appearance(), ActionFab::Appearance::ClearAccent);
    EXPECT_EQ(raw->btnDontLike->appearance(), ActionFab::Appearance::ClearNegative);
    EXPECT_FALSE(raw->btnLater->showShadow());
    driver.tap(*raw->btnRate);
    driver.tap(*raw->btnLater);
    driver.tap(*raw->btnDontLike);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "rate", "later", "dont_like" }));
    recorder.reset();
    driver.tap(*raw->btnRate); // no listener any more: nothing happens
}

} // namespace
