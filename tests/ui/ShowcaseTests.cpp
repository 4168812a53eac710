/*
 * Tests ShowcaseView, a coach mark that cuts a hole around a target view and shows a title and
 * message beside it, and its link with ShowcaseDisplayer. The fixture puts a 120×60 target at
 * (100, 600) in a "phone-notch" window, with in-memory preferences and virtual time. It clears the
 * static ShowcaseDisplayer::isShowcaseActive flag, because the flag outlives each test. showMark
 * follows create, setupForView and show. Its handler goes through
 * ShowcaseDisplayer::finishShowcase, which clears the flag and then runs the counter. A keyed mark
 * that was already recorded comes back from create with empty labels, and showMark treats that as
 * not shown.
 */
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "ui/ShowcaseView.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

class ShowcaseTest : public ::testing::Test {
protected:
    ShowcaseTest()
    {
        Application::ensure();
        window.makeKey();
        target = window.addSubview(std::make_unique<View>(Rect { 100, 600, 120, 60 }));
        // The flag is static and would leak from the previous test.
        ShowcaseDisplayer::isShowcaseActive = false;
    }
    // Shows a mark the way the learning screen does; returns whether it went on screen.
    ShowcaseView* showMark(std::optional<std::string> key, int* dismissed = nullptr)
    {
        // The handler runs when the mark closes. It passes through finishShowcase so the active
        // flag is cleared before the counter is bumped.
        auto mark = ShowcaseView::create(window, "Swipe", "Swipe the card to the left", key, ShowcasePosition::Auto, [dismissed] {
            ShowcaseDisplayer::finishShowcase([dismissed] {
                if (dismissed)
                    ++*dismissed;
            });
        });
        // create empties the title when the key has been recorded before, so this mirrors a caller
        // skipping that mark.
        if (mark->titleLabel().text().empty())
            return nullptr;
        mark->setupForView(*target);
        ShowcaseDisplayer::isShowcaseActive = true;
        // show takes ownership and returns the view on screen, or nullptr when nothing was shown,
        // for example for a mostly hidden target.
        return ShowcaseView::show(std::move(mark));
    }
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    View* target = nullptr;
};

TEST_F(ShowcaseTest, AMarkWithAKeyIsShownOnceAndRecordsItsKeyWhenShown)
{
    // The key is written when the mark is shown, not when it is dismissed.
    EXPECT_FALSE(hasUserDefaultsValue("word_swipe_left"));
    ShowcaseView* first = showMark("word_swipe_left");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(hasUserDefaultsValue("word_swipe_left"));
    EXPECT_TRUE(ShowcaseDisplayer::isShowcaseActive);

    // A second mark with the same key is inert: willShow is false, both labels are empty,
    // setupForView attaches no target and show returns nullptr.
    auto again = ShowcaseView::create(window, "Swipe", "Again", std::string("word_swipe_left"));
    EXPECT_FALSE(again->willShow());
    EXPECT_TRUE(again->titleLabel().text().empty());
    EXPECT_TRUE(again->messageLabel().text().empty());
    again->setupForView(*target);
    EXPECT_EQ(again->targetView(), nullptr);
    EXPECT_EQ(ShowcaseView::show(std::move(again)), nullptr);
}

TEST_F(ShowcaseTest, AMarkWithoutKeyIsShownEveryTimeAndRecordsNothing)
{
    // Counting every key before and after proves that a keyless mark writes no preference at all.
    size_t keysBefore = platform::PreferenceStore::standard().keys().size();
    for (int i = 0; i < 2; ++i) {
        ShowcaseView* mark = showMark(std::nullopt);
        ASSERT_NE(mark, nullptr);
        mark->dismiss();
        // The wait lets each dismissal's fade-out finish before the next mark is made.
        time.advanceSeconds(1);
    }
    EXPECT_EQ(platform::PreferenceStore::standard().keys().size(), keysBefore);
}

TEST_F(ShowcaseTest, AnyTapFadesTheMarkOutThenCallsTheHandler)
{
    int dismissed = 0;
    ShowcaseView* mark = showMark("word_input_button", &dismissed);
    ASSERT_NE(mark, nullptr);
    // 0.6 s is enough for the fade-in to reach full alpha.
    time.advanceSeconds(0.6);
    EXPECT_DOUBLE_EQ(mark->presentationAlpha(), 1);

    // Inside the hole counts too.
    driver.tap(target->convertTo(target->bounds().center(), nullptr));
    // The fade-out takes between 0.3 and 0.6 s. The handler runs only after it, and then the view
    // is gone from the window.
    time.advanceSeconds(0.3);
    EXPECT_EQ(dismissed, 0);
    time.advanceSeconds(0.3);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(ShowcaseDisplayer::isShowcaseActive);
    for (const auto& v : window.subviews())
        EXPECT_STRNE(v->className(), "ShowcaseView");
}

TEST_F(ShowcaseTest, AutoPlacesTheTextOnTheRoomierSide)
{
    struct Case {
        double targetY;
        bool above;
    };
    double h = window.bounds().height();
    // A target near the bottom (h - 200) puts the text above it. A target near the top (100) puts
    // it below. An exactly centred target also puts it below, so ties go below. Text below starts
    // at least 64 points under the target's bottom edge, with 0.001 of slack.
    const Case cases[] = { { h - 200, true }, { 100, false }, { (h - 60) / 2, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetY);
        target->setFrame({ 100, c.targetY, 120, 60 });
        auto mark = ShowcaseView::create(window, "T", "M");
        mark->setupForView(*target);
        if (c.above)
            EXPECT_LT(mark->messageLabel().frame().maxY(), c.targetY);
        else
            EXPECT_GE(mark->titleLabel().frame().y(), c.targetY + 60 + 64 - 0.001);
    }
}

TEST_F(ShowcaseTest, AMostlyHiddenTargetEndsTheMarkAtOnce)
{
    struct Case {
        double visibleShare;
        bool dismisses;
    };
    // 60% visible ends the mark at once: the handler runs and show returns nullptr. 75% and 100%
    // visible leave it up, so the cut-off lies between.
    const Case cases[] = { { 0.6, true }, { 0.75, false }, { 1.0, false } };
    double w = window.bounds().width();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visibleShare);
        // The 100-wide target hangs off the right edge. With a share of 0.6, x = w - 60, so 60 of
        // its 100 points are on screen.
        target->setFrame({ w - 100 * c.visibleShare, 300, 100, 60 });
        int dismissed = 0;
        ShowcaseView* mark = showMark(std::nullopt, &dismissed);
        time.advanceSeconds(1);
        EXPECT_EQ(dismissed, c.dismisses ? 1 : 0);
        EXPECT_EQ(mark == nullptr, c.dismisses);
        if (!c.dismisses) {
            mark->dismiss();
            // Lets the fade-out finish before the next case makes a new mark.
            time.advanceSeconds(1);
        }
    }
}

TEST_F(ShowcaseTest, ResizingTheContainerMovesTheHole)
{
    auto mark = ShowcaseView::create(window, "T", "M");
    // A zero offset with padding 8 grows the target's frame by 8 on each side: (100 - 8, 600 - 8,
    // 120 + 16, 60 + 16) = (92, 592, 136, 76).
    mark->setupForView(*target, { 0, 0 }, 8);
    ShowcaseView* shown = ShowcaseView::show(std::move(mark));
    ASSERT_NE(shown, nullptr);
    window.layoutIfNeeded();
    EXPECT_EQ(shown->targetRect(), (Rect { 92, 592, 136, 76 }));
    target->setFrame({ 50, 500, 120, 60 });
    // After the target moves and the profile changes, layout rebuilds the hole from the new frame:
    // (50 - 8, 500 - 8) = (42, 492), with the same size.
    window.setProfile(*DeviceProfile::named("phone-notch-max"));
    window.layoutIfNeeded();
    EXPECT_EQ(shown->targetRect(), (Rect { 42, 492, 136, 76 }));
}

} // namespace
