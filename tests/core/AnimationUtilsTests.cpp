/*
 * Exercises the shake and card-appear animations against virtual time, so each advanceSeconds call
 * moves the animation clock exactly, without real waiting. The fixture puts a 100 by 100 view into
 * a phone-profile window. Presentation values show what is drawn mid-animation, while transform()
 * is the model value.
 */
#include "core/AnimationUtils.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::kit;

namespace {

class AnimationUtilsTest : public ::testing::Test {
protected:
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone") };
    View* view = window.addSubview(std::make_unique<View>(Rect { 0, 0, 100, 100 }));
};

} // namespace

TEST_F(AnimationUtilsTest, ASecondShakeRestartsFromTheBeginningAndEndsAtRest)
{
    AnimationUtils::shake(*view);
    time.advanceSeconds(0.3);
    // Restarting 0.3 s into the first shake drops it and starts over, so the offset is back at the
    // first key, -10.
    AnimationUtils::shake(*view);
    EXPECT_NEAR(view->presentationTransform().tx, -10, 1e-9) << "the first key again";
    // 0.5 s after the restart the shake still runs, and 0.7 s after it the shake is gone, so its
    // length lies between the two.
    time.advanceSeconds(0.5);
    EXPECT_TRUE(view->hasAnimation("shake")) << "runs its full length from the restart";
    time.advanceSeconds(0.2);
    EXPECT_FALSE(view->hasAnimation("shake"));
    EXPECT_TRUE(view->presentationTransform().isIdentity());
    EXPECT_TRUE(view->transform().isIdentity()) << "the model position never moved";
}

TEST_F(AnimationUtilsTest, CardAppearsFromHiddenAndSmallerAndReportsOnce)
{
    std::vector<bool> finished;
    AnimationUtils::cardAppear(*view, [&](bool f) { finished.push_back(f); });
    EXPECT_NEAR(view->presentationAlpha(), 0, 1e-9);
    // At the start the view is fully transparent and scaled to 0.8.
    EXPECT_NEAR(view->presentationTransform().decompose().scaleX, 0.8, 1e-9);
    time.advanceSeconds(0.2);
    EXPECT_GT(view->presentationAlpha(), 0);
    EXPECT_LT(view->presentationAlpha(), 1);
    time.advanceSeconds(0.3);
    // Drains pending main-loop work so the completion can be checked after the animation's end.
    time.runUntilIdle();
    EXPECT_NEAR(view->presentationAlpha(), 1, 1e-9);
    EXPECT_TRUE(view->presentationTransform().isIdentity());
    EXPECT_EQ(finished, std::vector<bool> { true });

    AnimationUtils::cardAppear(*view); // no completion handler
    time.advanceSeconds(0.5);
    EXPECT_NEAR(view->presentationAlpha(), 1, 1e-9);
}

TEST_F(AnimationUtilsTest, ACardAppearanceStoppedEarlyReportsUnfinished)
{
    std::vector<bool> finished;
    AnimationUtils::cardAppear(*view, [&](bool f) { finished.push_back(f); });
    time.advanceSeconds(0.1);
    // Replacing the running appearance 0.1 s in ends the first one with false. The replacement's
    // empty handler records nothing, so exactly one entry remains.
    AnimationUtils::cardAppear(*view, {}); // the new appearance replaces the running one
    time.advanceSeconds(0.5);
    time.runUntilIdle();
    EXPECT_EQ(finished, std::vector<bool> { false });
}
