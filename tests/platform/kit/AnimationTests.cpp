/*
 * Checks the kit animation system under VirtualTime, so time moves only when a test advances it.
 * Inside an animate block a view's model value changes at once, while its presentation value
 * follows the clock. Tests check both values along with completions, delays, interruption,
 * springs, keyframes, keyed animations, repeats, cross dissolve, hit testing and frame pacing.
 * Each test gets a fresh window holding one 100 by 100 view at the origin.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ShapeView.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

using namespace platform::kit;

namespace {

class AnimationTest : public ::testing::Test {
protected:
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    // Members initialise in declaration order, so window exists before the view is added to it.
    View* view = window.addSubview(std::make_unique<View>(Rect { 0, 0, 100, 100 }));
};

// A linear curve makes presentation values proportional to elapsed time, which the exact
// expectations below rely on.
AnimationOptions linear(double duration, double delay = 0)
{
    AnimationOptions o;
    o.duration = duration;
    o.delay = delay;
    o.curve = AnimationCurve::Linear;
    return o;
}

TEST_F(AnimationTest, ModelChangesAtOncePresentationFollowsTheClock)
{
    std::optional<bool> finished;
    animate(linear(0.4), [&] { view->setAlpha(0); }, [&](bool f) { finished = f; });
    // The model alpha is 0 at once while the presentation starts at the old 1; after 0.1 of 0.4
    // seconds it is a quarter of the way, at 0.75.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1);
    time.advanceSeconds(0.1);
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-9);
    time.advanceSeconds(0.2);
    EXPECT_NEAR(view->presentationAlpha(), 0.25, 1e-9);
    EXPECT_FALSE(finished);
    time.advanceSeconds(0.1);
    // The completion gets true once the full 0.4 seconds have passed, and from then on the view is
    // no longer animating.
    EXPECT_EQ(finished, true);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->presentationAlpha(), 0);
}

TEST_F(AnimationTest, DelayHoldsTheOldValue)
{
    // The centre starts at 50, 50 and stays there through the 0.5-second delay; 0.1 seconds into
    // the 0.2-second run it is half way to 250, at 150.
    animate(linear(0.2, 0.5), [&] { view->setCenter({ 250, 50 }); });
    time.advanceSeconds(0.4);
    EXPECT_EQ(view->presentationPosition(), (Point { 50, 50 }));
    time.advanceSeconds(0.2);
    EXPECT_NEAR(view->presentationPosition().x, 150, 1e-9);
}

TEST_F(AnimationTest, FrameTransformAndColourAnimateTogetherWithOneCompletion)
{
    int completions = 0;
    view->setBackgroundColor(Color::hex(0x000000));
    animate(linear(1), [&] {
        view->setFrame({ 100, 100, 200, 200 });
        view->setTransform(Transform::rotation(1.0));
        view->setBackgroundColor(Color::hex(0xFFFFFF));
    }, [&](bool) { ++completions; });
    time.advanceSeconds(0.5);
    EXPECT_NEAR(view->presentationBounds().width(), 150, 1e-9);
    // Half way from frame 0, 0, 100, 100 to 100, 100, 200, 200 the width is 150, and the position,
    // which is the centre, is half way from 50 to 200, at 125.
    EXPECT_NEAR(view->presentationPosition().x, 125, 1e-9);
    EXPECT_NEAR(view->presentationTransform().decompose().rotation, 0.5, 1e-9);
    // Half way from black to white the red channel is 0.5.
    EXPECT_NEAR(view->presentationColor(AnimatableProperty::BackgroundColor).light().r, 0.5, 1e-6);
    time.advanceSeconds(0.6);
    // The three properties share one completion, and it is called once.
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTest, InterruptedAnimationCompletesUnfinished)
{
    std::vector<bool> results;
    animate(linear(1), [&] { view->setAlpha(0); }, [&](bool f) { results.push_back(f); });
    time.advanceSeconds(0.5);
    view->setAlpha(1); // a plain set replaces the running animation
    time.runUntilIdle();
    // The replaced animation completes with false, and the new value shows at once.
    EXPECT_EQ(results, (std::vector<bool> { false }));
    EXPECT_EQ(view->presentationAlpha(), 1);
}

TEST_F(AnimationTest, BeginFromCurrentStateStartsWhereTheScreenIs)
{
    animate(linear(1), [&] { view->setAlpha(0); });
    time.advanceSeconds(0.5);
    AnimationOptions o = linear(1);
    o.beginFromCurrentState = true;
    animate(o, [&] { view->setAlpha(1); });
    // The second animation starts from the on-screen 0.5 and runs to 1, so half way through it is
    // at 0.75.
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
    time.advanceSeconds(0.5);
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-9);

    // Without it, the new animation starts from the old model value.
    animate(linear(1), [&] { view->setAlpha(0); });
    time.advanceSeconds(0.5);
    animate(linear(1), [&] { view->setAlpha(1); });
    // The previous model value is 0, while the screen showed 0.5.
    EXPECT_NEAR(view->presentationAlpha(), 0, 1e-9);
}

TEST_F(AnimationTest, EmptyBlockCompletesOnTheNextTurn)
{
    std::optional<bool> finished;
    // A block that changes nothing still reports true, but only on a later run loop turn and never
    // inside animate itself.
    animate(0.3, [] {}, [&](bool f) { finished = f; });
    EXPECT_FALSE(finished);
    time.runUntilIdle();
    EXPECT_EQ(finished, true);
}

TEST_F(AnimationTest, AnimatingViewsIgnoreTouchesUnlessAllowed)
{
    animate(linear(0.3), [&] { view->setAlpha(0.5); });
    // While the animation runs, hit testing passes over the view to the window; once it ends the
    // view is hit again.
    EXPECT_EQ(window.hitTest({ 50, 50 }), &window);
    time.advanceSeconds(0.3);
    EXPECT_EQ(window.hitTest({ 50, 50 }), view);
    AnimationOptions o = linear(0.3);
    o.allowUserInteraction = true;
    // allowUserInteraction keeps the animating view hit-testable.
    animate(o, [&] { view->setAlpha(1); });
    EXPECT_EQ(window.hitTest({ 50, 50 }), view);
}

TEST_F(AnimationTest, SpringOvershootsThenSettles)
{
    AnimationOptions o = linear(0.5);
    std::optional<bool> finished;
    // With the first spring parameter at 0.3 the centre passes 150; the 50 steps of 0.01 seconds
    // cover the 0.5-second duration, after which it rests exactly on target.
    animateSpring(o, { 0.3, 0 }, [&] { view->setCenter({ 150, 50 }); }, [&](bool f) { finished = f; });
    double maxX = 0;
    for (int i = 0; i < 50; ++i) {
        time.advanceSeconds(0.01);
        maxX = std::max(maxX, view->presentationPosition().x);
    }
    EXPECT_GT(maxX, 150.5);
    EXPECT_EQ(finished, true);
    EXPECT_EQ(view->presentationPosition().x, 150);

    // A critically damped spring never passes its target.
    animateSpring(o, { 1, 0 }, [&] { view->setCenter({ 250, 50 }); });
    for (int i = 0; i < 50; ++i) {
        time.advanceSeconds(0.01);
        EXPECT_LE(view->presentationPosition().x, 250 + 1e-9);
    }
}

TEST_F(AnimationTest, KeyframeShake)
{
    std::vector<double> values { -10, 10, -10, 10, -5, 5, -3, 3, 0 };
    // Nine values over 0.8 seconds give eight even segments of 0.1 seconds, so 0.1 reaches the
    // second key and 0.05 later is half way between 10 and -10.
    view->addAnimation("shake", PropertyAnimation::keyframes(AnimatableProperty::TranslationX, values, 0.8));
    EXPECT_TRUE(view->hasAnimation("shake"));
    EXPECT_NEAR(view->presentationTransform().tx, -10, 1e-9);
    time.advanceSeconds(0.1); // the second key
    EXPECT_NEAR(view->presentationTransform().tx, 10, 1e-9);
    time.advanceSeconds(0.05); // half way to the third
    EXPECT_NEAR(view->presentationTransform().tx, 0, 1e-9);
    time.advanceSeconds(0.7);
    EXPECT_FALSE(view->hasAnimation("shake"));
    // Once the animation is gone the transform is identity again, since the keyframes changed only
    // the presentation.
    EXPECT_TRUE(view->presentationTransform().isIdentity());
}

TEST_F(AnimationTest, KeyedAnimationsReplaceAndRemoveByKey)
{
    std::vector<std::pair<std::string, bool>> done;
    auto make = [&](const std::string& name, double to) {
        // A nullopt start value makes the animation begin at the current presentation value.
        auto a = PropertyAnimation::basic(AnimatableProperty::Scale, std::nullopt, to, 1);
        a.completion = [&done, name](bool f) { done.emplace_back(name, f); };
        return a;
    };
    view->addAnimation("scale", make("first", 2));
    time.advanceSeconds(0.5);
    EXPECT_NEAR(view->presentationTransform().decompose().scaleX, 1.5, 1e-9);
    view->addAnimation("scale", make("second", 1)); // from the current 1.5
    time.runUntilIdle();
    // Replacing an animation by key completes the old one with false.
    EXPECT_EQ(done, (std::vector<std::pair<std::string, bool>> { { "first", false } }));
    time.advanceSeconds(0.5);
    // The second animation runs from 1.5 to 1, so half way through it is at 1.25.
    EXPECT_NEAR(view->presentationTransform().decompose().scaleY, 1.25, 1e-9);
    view->removeAnimation("scale");
    time.runUntilIdle();
    // Removing by key also completes with false and brings the transform back to identity.
    EXPECT_EQ(done.back(), (std::pair<std::string, bool> { "second", false }));
    EXPECT_TRUE(view->presentationTransform().isIdentity());

    view->addAnimation("a", make("a", 3));
    auto fade = PropertyAnimation::basic(AnimatableProperty::Alpha, 1, 0, 1);
    view->addAnimation("b", fade);
    // Animations under different keys coexist, and removeAllAnimations clears both.
    EXPECT_EQ(view->animationKeys().size(), 2u);
    view->removeAllAnimations();
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(AnimationTest, RepeatForeverWithAutoreverseOnAShape)
{
    auto* ring = window.addSubview(std::make_unique<ShapeView>());
    auto start = PropertyAnimation::basic(AnimatableProperty::StrokeStart, 0.1, 0.9, 2);
    start.autoreverses = true;
    start.repeatCount = std::numeric_limits<double>::infinity();
    ring->addAnimation("strokeStart", start);
    auto spin = PropertyAnimation::basic(AnimatableProperty::Rotation, 0, 2 * std::numbers::pi, 2);
    spin.repeatCount = std::numeric_limits<double>::infinity();
    ring->addAnimation("rotation", spin);
    time.advanceSeconds(1);
    // StrokeStart autoreverses from 0.1 to 0.9 over 2 seconds: at 1 second it is 0.5 going up, at
    // 2 seconds 0.9, and at 3 seconds 0.5 again on the way back.
    EXPECT_NEAR(ring->presentationValue(AnimatableProperty::StrokeStart), 0.5, 1e-9);
    time.advanceSeconds(1);
    EXPECT_NEAR(ring->presentationValue(AnimatableProperty::StrokeStart), 0.9, 1e-9);
    time.advanceSeconds(1);
    EXPECT_NEAR(ring->presentationValue(AnimatableProperty::StrokeStart), 0.5, 1e-9);
    // At 100 seconds the full-turn rotation with a 2-second period is back at 0, and the
    // infinitely repeating animation is still installed.
    time.advanceSeconds(97);
    EXPECT_TRUE(ring->hasAnimation("strokeStart"));
    EXPECT_NEAR(ring->presentationValue(AnimatableProperty::Rotation), 0, 1e-6);
}

TEST_F(AnimationTest, SpringWithBouncinessAndSpeedReachesItsTarget)
{
    std::optional<bool> finished;
    auto a = PropertyAnimation::spring(AnimatableProperty::TranslationX, 0, 300, 10, 20);
    a.completion = [&](bool f) { finished = f; };
    view->addAnimation("swipe", a);
    time.advanceSeconds(2);
    EXPECT_EQ(finished, true);
    EXPECT_FALSE(view->hasAnimation("swipe"));
}

TEST_F(AnimationTest, KeyPathNames)
{
    EXPECT_EQ(animatablePropertyFromKeyPath("transform.translation.x"), AnimatableProperty::TranslationX);
    EXPECT_EQ(animatablePropertyFromKeyPath("transform.rotation.z"), AnimatableProperty::Rotation);
    EXPECT_EQ(animatablePropertyFromKeyPath("strokeStart"), AnimatableProperty::StrokeStart);
    EXPECT_EQ(animatablePropertyFromKeyPath("opacity"), AnimatableProperty::Alpha);
    // An unknown key path gives an empty optional.
    EXPECT_FALSE(animatablePropertyFromKeyPath("transform.skew"));
}

TEST_F(AnimationTest, CrossDissolveRunsItsCourse)
{
    std::optional<bool> finished;
    view->setBackgroundColor(Color::hex(0xFF0000));
    transitionCrossDissolve(*view, 0.3, [&] { view->setBackgroundColor(Color::hex(0x0000FF)); }, [&](bool f) { finished = f; });
    EXPECT_TRUE(view->isAnimating());
    // Unlike the animate blocks above, a cross dissolve does not block interaction.
    EXPECT_FALSE(view->isAnimationBlockingInteraction());
    time.advanceSeconds(0.15);
    Image mid = window.snapshot(1);
    // Half way through, the pixel mixes red and blue, so both channels exceed 0.3.
    Rgba p = mid.pixel(50, 50);
    EXPECT_GT(p.r, 0.3);
    EXPECT_GT(p.b, 0.3);
    time.advanceSeconds(0.15);
    EXPECT_EQ(finished, true);
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(AnimationTest, DestroyingAnAnimatingViewCompletesUnfinished)
{
    std::optional<bool> finished;
    animate(linear(1), [&] { view->setAlpha(0); }, [&](bool f) { finished = f; });
    // Removing the view from its superview destroys it, which ends its animation with false and
    // leaves the shared engine tracking no view.
    view->removeFromSuperview();
    time.runUntilIdle();
    EXPECT_EQ(finished, false);
    EXPECT_EQ(AnimationEngine::shared().activeViewCount(), 0u);
}

TEST_F(AnimationTest, TicksRedrawAtAboutSixtyFramesASecond)
{
    int redraws = 0;
    window.setRedrawRequest([&] { ++redraws; });
    window.snapshot(1);
    animate(linear(1), [&] { view->setAlpha(0); });
    for (int i = 0; i < 60; ++i) {
        time.advanceSeconds(1.0 / 60);
        window.snapshot(1);
    }
    // One second at 60 frames a second may produce 55 to 62 redraw requests; after the animation
    // ends, a further idle second adds at most one.
    EXPECT_GE(redraws, 55);
    EXPECT_LE(redraws, 62);
    int before = redraws;
    time.advanceSeconds(1);
    EXPECT_LE(redraws, before + 1); // idle: no more frames
}

TEST_F(AnimationTest, FrameTickerRunsUntilStopped)
{
    std::vector<double> times;
    {
        FrameTicker ticker([&](double now) { times.push_back(now); });
        ticker.start();
        time.advanceSeconds(0.1); // 16.7 ms apart: five ticks
        EXPECT_EQ(times.size(), 5u);
        EXPECT_NEAR(times[1] - times[0], 1.0 / 60, 1e-6);
        // stop halts ticks until start is called again; destroying the ticker at the end of the
        // scope also stops it.
        ticker.stop();
        time.advanceSeconds(0.1);
        EXPECT_EQ(times.size(), 5u);
        ticker.start();
    }
    time.advanceSeconds(0.1); // gone with its owner
    EXPECT_EQ(times.size(), 5u);
}

} // namespace
