/*
 * Drives drags, flicks and timed waits through TestDriver on virtual time, then checks a
 * ScrollView's content offset, state flags and delegate callbacks. Recorder logs the callbacks in
 * order. ScrollViewTest gives each test a 300 × 500 scroll view over 300 × 2000 content with no
 * inset adjustment, so offsets run from 0 to 1500. The last test puts a list inside a card with
 * its own pan recognizer and checks that each drag goes to exactly one of them.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

// Logs each delegate callback by name in call order. Scroll callbacks come in large numbers, so
// they are only counted.
struct Recorder : ScrollViewDelegate {
    std::vector<std::string> events;
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        events.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
};

class ScrollViewTest : public ::testing::Test {
protected:
    ScrollViewTest()
    {
        // With no adjustment the insets stay zero: offset 0 is the top and the largest offset is
        // 2000 − 500 = 1500.
        scroll->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
        scroll->setContentSize({ 300, 2000 });
        scroll->setDelegate(&recorder);
        // Lays out the window before the tests drive it.
        window.layoutIfNeeded();
    }
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone") };
    TestDriver driver { window };
    // Built in declaration order after the window and driver. The recorder is attached in the
    // constructor body, once every member exists.
    ScrollView* scroll = window.addSubview(std::make_unique<ScrollView>(Rect { 0, 0, 300, 500 }));
    Recorder recorder;
};

TEST_F(ScrollViewTest, SlowDragFollowsTheFingerAndStopsWithoutDeceleration)
{
    // Slow, then held still: no flick.
    driver.drag({ { 150, 400 }, { 150, 200 }, { 150, 200 } }, 20, 1.0);
    EXPECT_NEAR(scroll->contentOffset().y, 200, 1);
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "willBeginDragging", "didEndDragging" }));
    EXPECT_GT(recorder.scrolls, 5);
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, FlickDeceleratesAndComesToRest)
{
    // 150 points in 0.1 seconds over 6 steps is a flick that keeps moving after release.
    driver.drag({ 150, 400 }, { 150, 250 }, 6, 0.1);
    double released = scroll->contentOffset().y;
    EXPECT_TRUE(scroll->isDecelerating());
    driver.advance(0.5);
    double during = scroll->contentOffset().y;
    EXPECT_GT(during, released + 50);
    driver.advance(5);
    EXPECT_FALSE(scroll->isDecelerating());
    double rest = scroll->contentOffset().y;
    driver.advance(1);
    // Once deceleration ends, the offset must stay put and lie within the content.
    EXPECT_EQ(scroll->contentOffset().y, rest);
    EXPECT_LE(rest, scroll->maximumContentOffset().y);
    EXPECT_EQ(recorder.events.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, DragPastTheTopStretchesAndBouncesBack)
{
    // The false argument leaves the finger down, so the stretched offset can be read before the
    // explicit release below.
    driver.drag({ { 150, 100 }, { 150, 300 }, { 150, 300 } }, 20, 1.0, false);
    double stretched = scroll->contentOffset().y;
    EXPECT_LT(stretched, -20);
    // The finger moved 200 points past the top, but the offset stretches by less than that.
    EXPECT_GT(stretched, -200); // rubber band: less than the finger moved
    window.sendTouch(TouchPhase::Ended, { 150, 300 });
    EXPECT_TRUE(scroll->isDecelerating());
    driver.advance(2);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, FlickIntoTheEndBouncesAndSettlesAtTheEdge)
{
    // Starting 100 points from the end at 1500, the flick would carry past it. After bouncing, the
    // view must settle exactly at the edge.
    scroll->setContentOffset({ 0, 1400 });
    driver.drag({ 150, 400 }, { 150, 100 }, 6, 0.05);
    driver.advance(6);
    EXPECT_EQ(scroll->contentOffset().y, scroll->maximumContentOffset().y);
}

TEST_F(ScrollViewTest, NoBouncingClampsAtTheEdges)
{
    scroll->bounces = false;
    // Without bouncing, a drag down at the top cannot take the offset below 0.
    driver.drag({ { 150, 100 }, { 150, 300 } }, 10, 0.5);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, PagingLandsOnAPage)
{
    scroll->isPagingEnabled = true;
    struct Case {
        Point from, to;
        double duration;
        double page;
    };
    // A short slow drag returns; a flick goes one page; a long slow drag past half goes one page.
    for (auto c : { Case { { 150, 400 }, { 150, 350 }, 1.0, 0 }, Case { { 150, 400 }, { 150, 330 }, 0.05, 500 },
             Case { { 150, 450 }, { 150, 150 }, 1.0, 500 } }) {
        scroll->setContentOffset({ 0, 0 });
        driver.drag({ c.from, c.to, c.to }, 20, c.duration);
        driver.advance(3);
        EXPECT_EQ(scroll->contentOffset().y, c.page) << c.to.y << " in " << c.duration;
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetEndsWithItsCallback)
{
    // An animated change leaves the offset where it was until time advances, and it calls back
    // only when the animation ends. No drag callbacks fire.
    scroll->setContentOffset({ 0, 600 }, true);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    driver.advance(0.1);
    EXPECT_GT(scroll->contentOffset().y, 0);
    driver.advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, 600);
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "didEndScrollingAnimation" }));
}

TEST_F(ScrollViewTest, OffsetObserversHearOldAndNewValues)
{
    std::vector<std::pair<double, double>> seen;
    // Each call passes the old and new offsets. Once removed, the observer does not hear the
    // change to 90.
    int id = scroll->addOffsetObserver([&](Point o, Point n) { seen.push_back({ o.y, n.y }); });
    scroll->setContentOffset({ 0, 50 });
    scroll->setContentOffset({ 0, 80 });
    scroll->removeOffsetObserver(id);
    scroll->setContentOffset({ 0, 90 });
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>> { { 0, 50 }, { 50, 80 } }));
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastAndCanBeOverridden)
{
    // The visible span is 0–500, so showing 700–750 moves just far enough to put 750 at the
    // bottom: 750 − 500 = 250.
    scroll->scrollRectToVisible({ 0, 700, 100, 50 }, false);
    EXPECT_EQ(scroll->contentOffset().y, 250);
    // 100 lies above the visible span 250–750, so its top becomes the top edge.
    scroll->scrollRectToVisible({ 0, 100, 100, 50 }, false);
    EXPECT_EQ(scroll->contentOffset().y, 100);

    struct Centering : ScrollView {
        using ScrollView::ScrollView;
        // Centres the rectangle: 1005, the rectangle's middle, minus half of 500 gives 755.
        void scrollRectToVisible(const Rect& r, bool animated) override { setContentOffset({ 0, r.midY() - bounds().height() / 2 }, animated); }
    };
    auto* c = window.addSubview(std::make_unique<Centering>(Rect { 0, 0, 300, 500 }));
    c->setContentSize({ 300, 2000 });
    // The call goes through a ScrollView pointer, so the override is reached by virtual dispatch.
    static_cast<ScrollView*>(c)->scrollRectToVisible({ 0, 1000, 10, 10 }, false);
    EXPECT_EQ(c->contentOffset().y, 755);
}

TEST_F(ScrollViewTest, DisabledPanLetsTheFingerThrough)
{
    // With the pan recognizer disabled, a drag leaves the offset at 0.
    scroll->panGestureRecognizer().setEnabled(false);
    driver.drag({ 150, 400 }, { 150, 200 });
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // The second drag is expected to scroll after this call, so setScrollEnabled(true) turns the
    // disabled pan back on.
    scroll->setScrollEnabled(true);
    driver.drag({ 150, 400 }, { 150, 300 }, 10, 1);
    EXPECT_GT(scroll->contentOffset().y, 50);
}

TEST_F(ScrollViewTest, TouchCatchesADeceleratingList)
{
    driver.drag({ 150, 400 }, { 150, 250 }, 6, 0.1);
    driver.advance(0.2);
    ASSERT_TRUE(scroll->isDecelerating());
    // A touch that lands during deceleration stops it. While the finger stays down the offset
    // holds still.
    window.sendTouch(TouchPhase::Began, { 150, 300 });
    EXPECT_FALSE(scroll->isDecelerating());
    double caught = scroll->contentOffset().y;
    driver.advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, caught);
    // Lifts the finger so no touch stays open when the test ends.
    window.sendTouch(TouchPhase::Ended, { 150, 300 });
}

TEST_F(ScrollViewTest, AdjustedInsetsFollowTheSafeArea)
{
    Window notch { *DeviceProfile::named("phone-notch") };
    auto* s = notch.addSubview(std::make_unique<ScrollView>(notch.bounds()));
    s->setContentSize({ 390, 3000 });
    notch.layoutIfNeeded();
    EdgeInsets safe = notch.windowSafeAreaInsets();
    // By default the top inset takes the notch window's safe area, and the content starts scrolled
    // to −top, just below it.
    EXPECT_EQ(s->adjustedContentInset().top, safe.top);
    EXPECT_EQ(s->contentOffset().y, -safe.top);
    s->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
    EXPECT_EQ(s->adjustedContentInset().top, 0);
}

} // namespace

// A card that follows sideways drags holds a list that scrolls one way only: a drag that starts
// along the other axis leaves the list alone and moves the card; one along the list's axis stays
// with the list.
TEST(ScrollViewInACard, ADragAcrossTheOnlyAxisAListScrollsGoesToTheCard)
{
    struct Case {
        const char* name;
        // A list 300 wide and 1000 high scrolls only vertically, one 1200 wide only sideways, and
        // 300 × 120 fits, so it scrolls only if it bounces.
        Size content;          // the list's content in a 300 × 200 list
        bool bouncesVertically; // as tables do, even when their rows fit
        Point drag;
        bool cardMoves;
    };
    const Case cases[] = {
        { "sideways over a vertical list", { 300, 1000 }, false, { 120, 6 }, true },
        { "slanting, mostly sideways", { 300, 1000 }, false, { -90, 40 }, true },
        { "down a vertical list", { 300, 1000 }, false, { 6, -120 }, false },
        { "sideways over rows that fit a bouncing list", { 300, 120 }, true, { -120, 0 }, true },
        { "down rows that fit a bouncing list", { 300, 120 }, true, { 0, 120 }, false },
        { "sideways over a sideways list", { 1200, 200 }, false, { -120, 0 }, false },
        { "down a sideways list", { 1200, 200 }, false, { 0, -120 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::VirtualTime time;
        Window window { *DeviceProfile::named("phone") };
        TestDriver driver { window };
        // The card's pan recognizer counts only the gestures that begin.
        View* card = window.addSubview(std::make_unique<View>(Rect { 20, 100, 320, 400 }));
        int cardPans = 0;
        card->addGestureRecognizer(std::make_unique<PanGestureRecognizer>([&](GestureRecognizer& g) {
            if (g.state() == GestureState::Began)
                ++cardPans;
        }));
        // The list sits inside the card, so a drag over it reaches both the list and the card's
        // recognizer.
        auto* list = card->addSubview(std::make_unique<ScrollView>(Rect { 10, 180, 300, 200 }));
        list->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
        list->setContentSize(c.content);
        list->alwaysBounceVertical = c.bouncesVertically;
        window.layoutIfNeeded();
        int listOffsetChanges = 0;
        list->addOffsetObserver([&](Point, Point) { ++listOffsetChanges; });

        // The drag starts at the list's centre, converted to window coordinates, and ends at that
        // point plus the case's drag.
        const Point from = list->convertTo(list->bounds().center(), nullptr);
        driver.drag(from, from + c.drag, 10, 0.4);
        driver.advance(2);
        // Exactly one of them reacts: the card begins one pan, or the list's offset changes.
        EXPECT_EQ(cardPans, c.cardMoves ? 1 : 0);
        EXPECT_EQ(listOffsetChanges > 0, !c.cardMoves);
    }
}
