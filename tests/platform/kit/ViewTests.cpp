/*
 * Checks the platform::kit view tree by building plain Views or a Window, changing one property at
 * a time and comparing the resulting frames, converted points, hit-test results or observer calls
 * with hand-worked numbers. Geometry tests cover transforms, anchor points and scrolled bounds
 * origins, and the same geometry drives hit testing and point conversion. Layout tests count
 * layoutSubviews calls and follow autoresizing masks. The remaining tests cover safe-area insets
 * from a device profile, ownership on removal, sizeToFit, parsing of --device arguments, and
 * keyboard observers and subscriptions tied to one window.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/Label.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace platform::kit;

namespace {

class ViewTest : public ::testing::Test {
protected:
    // As a fixture member it is built before, and destroyed after, every local view a test
    // creates.
    platform::VirtualTime time;
};

// addSubview takes ownership of a unique_ptr and hands back a raw pointer, so tests build children
// here and keep only the returned pointer.
std::unique_ptr<View> viewAt(Rect frame)
{
    return std::make_unique<View>(frame);
}

TEST_F(ViewTest, FrameOfTransformedViewIsBoundingBox)
{
    View v({ 100, 100, 100, 50 });
    // A quarter turn about the centre (150, 125) swaps the 100x50 box to 50x100 around the same
    // centre: x = 150 - 25 = 125, y = 125 - 50 = 75.
    v.setTransform(Transform::rotation(std::numbers::pi / 2));
    Rect f = v.frame();
    EXPECT_NEAR(f.x(), 125, 1e-9);
    EXPECT_NEAR(f.y(), 75, 1e-9);
    EXPECT_NEAR(f.width(), 50, 1e-9);
    EXPECT_NEAR(f.height(), 100, 1e-9);
    EXPECT_EQ(v.center(), (Point { 150, 125 }));
    // Only frame is the transformed bounding box; center and bounds keep their untransformed
    // values.
    EXPECT_EQ(v.bounds().size, (Size { 100, 50 }));
}

TEST_F(ViewTest, AnchorPointMovesWhereTheTransformPivots)
{
    View v({ 0, 0, 100, 100 });
    // With the anchor at the top-left corner, scaling pivots there, so the origin stays at (0, 0)
    // and 100 grows to 200 instead of spreading around the centre.
    v.setAnchorPoint({ 0, 0 });
    v.setPosition({ 0, 0 });
    v.setTransform(Transform::scale(2));
    EXPECT_EQ(v.frame(), (Rect { 0, 0, 200, 200 }));
}

TEST_F(ViewTest, ConvertsPointsThroughTransformsAndBoundsOrigin)
{
    Window w;
    auto* outer = w.addSubview(viewAt({ 10, 20, 200, 200 }));
    auto* inner = outer->addSubview(viewAt({ 50, 50, 100, 100 }));
    // Offsets add up through the chain: (10, 20) from outer plus (50, 50) from inner gives (60,
    // 70).
    EXPECT_EQ(inner->convertTo(Point { 0, 0 }, nullptr), (Point { 60, 70 }));
    // Scrolling the outer view moves its content.
    outer->setBoundsOrigin({ 0, 30 });
    // A bounds origin of (0, 30) subtracts 30 from y for everything inside outer: 70 - 30 = 40.
    EXPECT_EQ(inner->convertTo(Point { 0, 0 }, nullptr), (Point { 60, 40 }));
    // A half turn about the centre maps the top-left corner to the bottom-right.
    inner->setTransform(Transform::rotation(std::numbers::pi));
    // In inner's own space the half turn about (50, 50) sends (0, 0) to (100, 100), and inner's
    // offset of 50 in outer adds up to (150, 150).
    Point p = inner->convertTo(Point { 0, 0 }, outer);
    EXPECT_NEAR(p.x, 150, 1e-9);
    EXPECT_NEAR(p.y, 150, 1e-9);
    Point back = inner->convertFrom(p, outer);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // The rect is in outer's bounds space, so the 30-point scroll applies: (10 + 50, 20 + 50 - 30)
    // = (60, 40), and the size is unchanged.
    Rect r = outer->convertTo(Rect { 50, 50, 10, 10 }, nullptr);
    EXPECT_EQ(r, (Rect { 60, 40, 10, 10 }));
}

class PointInsideCircle : public View {
public:
    using View::View;
    // Accepts a point when its distance from the bounds centre is at most half the width, so the
    // corners of the square frame miss.
    bool pointInside(Point p) const override { return (p - bounds().center()).length() <= bounds().width() / 2; }
};

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentAndInert)
{
    Window w;
    auto* back = w.addSubview(viewAt({ 0, 0, 200, 200 }));
    auto* front = back->addSubview(viewAt({ 50, 50, 100, 100 }));
    // hitTest returns the deepest view containing the point, and the window itself when no subview
    // does.
    EXPECT_EQ(w.hitTest({ 60, 60 }), front);
    EXPECT_EQ(w.hitTest({ 10, 10 }), back);
    EXPECT_EQ(w.hitTest({ 300, 300 }), &w);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    // Each case changes front, checks that the touch falls through to back, then undoes the change
    // and checks that front is hit again, so no case leaks into the next.
    Case cases[] = {
        { "hidden", [&] { front->setHidden(true); }, [&] { front->setHidden(false); } },
        { "alpha", [&] { front->setAlpha(0.005); }, [&] { front->setAlpha(1); } },
        { "interaction", [&] { front->setUserInteractionEnabled(false); }, [&] { front->setUserInteractionEnabled(true); } },
    };
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(w.hitTest({ 60, 60 }), back) << c.what;
        c.undo();
        EXPECT_EQ(w.hitTest({ 60, 60 }), front) << c.what;
    }
    // A view without interaction hides its subtree from touches.
    back->setUserInteractionEnabled(false);
    // front is still interactive here, yet the point falls past back's whole subtree to the
    // window.
    EXPECT_EQ(w.hitTest({ 60, 60 }), &w);
}

TEST_F(ViewTest, HitTestingFollowsTransformsAndPointInside)
{
    Window w;
    auto* card = w.addSubview(viewAt({ 100, 100, 100, 20 }));
    // Unrotated, the card spans y 100 to 120, so (150, 150) misses it.
    EXPECT_EQ(w.hitTest({ 150, 150 }), &w);
    card->setTransform(Transform::rotation(std::numbers::pi / 2)); // now tall and thin around (150, 110)
    // Rotated about its centre (150, 110), it spans x 140 to 160 and y 60 to 160, which takes in
    // (150, 150) and leaves out (110, 110).
    EXPECT_EQ(w.hitTest({ 150, 150 }), card);
    EXPECT_EQ(w.hitTest({ 110, 110 }), &w);

    auto* round = w.addSubview(std::make_unique<PointInsideCircle>(Rect { 0, 300, 100, 100 }));
    EXPECT_EQ(w.hitTest({ 50, 350 }), round);
    // (2, 302) is local (2, 2), about 68 from the centre (50, 50) and outside the radius of 50, so
    // pointInside rejects it even though the frame contains it.
    EXPECT_EQ(w.hitTest({ 2, 302 }), &w);
}

TEST_F(ViewTest, HitTestingFollowsAScrolledBoundsOrigin)
{
    Window w;
    auto* scroller = w.addSubview(viewAt({ 0, 100, 390, 300 }));
    auto* first = scroller->addSubview(viewAt({ 0, 0, 390, 100 }));
    auto* far = scroller->addSubview(viewAt({ 0, 500, 390, 100 }));
    // (10, 150) is local (10, 50) in the scroller, inside first's 0 to 100 band.
    EXPECT_EQ(w.hitTest({ 10, 150 }), first);
    scroller->setBoundsOrigin({ 0, 500 }); // scrolled down by 500
    // After the scroll the same touch is bounds y 50 + 500 = 550, inside far's 500 to 600 band;
    // far's window origin is 100 + 500 - 500 = 100.
    EXPECT_EQ(w.hitTest({ 10, 150 }), far);
    EXPECT_EQ(far->convertTo(Point { 0, 0 }, nullptr), (Point { 0, 100 }));
}

TEST_F(ViewTest, SubviewsOutsideTheirSuperviewAreNotHit)
{
    Window w;
    auto* box = w.addSubview(viewAt({ 0, 0, 50, 50 }));
    auto* sticking = box->addSubview(viewAt({ 40, 40, 50, 50 }));
    EXPECT_EQ(w.hitTest({ 45, 45 }), sticking);
    // (80, 80) lies inside sticking's area but outside box, and hit testing does not reach a
    // subview through a superview that misses.
    EXPECT_EQ(w.hitTest({ 80, 80 }), &w);
}

class CountingView : public View {
public:
    using View::View;
    int layouts = 0;
    // Counts its calls and lays the first subview over the left half of the bounds, so the child's
    // frame shows which size the layout saw.
    void layoutSubviews() override
    {
        ++layouts;
        if (!subviews().empty())
            subviews()[0]->setFrame({ 0, 0, bounds().width() / 2, bounds().height() });
    }
};

TEST_F(ViewTest, LayoutRunsOncePerRequestAndOnResize)
{
    Window w;
    auto* v = w.addSubview(std::make_unique<CountingView>(Rect { 0, 0, 100, 100 }));
    auto* child = v->addSubview(std::make_unique<View>());
    w.layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    EXPECT_EQ(child->frame(), (Rect { 0, 0, 50, 100 }));
    // No request is pending, so this pass does not call layoutSubviews.
    w.layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    v->setNeedsLayout();
    v->setNeedsLayout();
    // The two requests above merge into one layout pass.
    w.layoutIfNeeded();
    EXPECT_EQ(v->layouts, 2);
    v->setFrame({ 0, 0, 300, 100 }); // a new size lays out again
    w.layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
    // The new width of 300 gives the child 300 / 2 = 150.
    EXPECT_EQ(child->frame().width(), 150);
    v->setFrame({ 10, 10, 300, 100 }); // moving does not
    w.layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
}

TEST_F(ViewTest, AutoresizingFollowsSuperview)
{
    View parent({ 0, 0, 100, 100 });
    auto* fill = parent.addSubview(viewAt({ 10, 10, 80, 80 }));
    fill->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto* corner = parent.addSubview(viewAt({ 80, 80, 10, 10 }));
    corner->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
    // The parent grows by 100 x 50. The fill view keeps its margins and takes the growth in size
    // (80 + 100, 80 + 50); the corner view keeps its size and takes it in its left and top margins
    // (80 + 100, 80 + 50).
    parent.setFrame({ 0, 0, 200, 150 });
    EXPECT_EQ(fill->frame(), (Rect { 10, 10, 180, 130 }));
    EXPECT_EQ(corner->frame(), (Rect { 180, 130, 10, 10 }));
}

TEST_F(ViewTest, SafeAreaComesFromTheWindow)
{
    Window w(*DeviceProfile::named("phone-notch"));
    EXPECT_EQ(w.safeAreaInsets(), (EdgeInsets { 47, 0, 34, 0 }));
    auto* top = w.addSubview(viewAt({ 0, 0, 390, 100 }));
    // A view gets only the part of the window's insets that its frame overlaps: the top view
    // reaches into the 47-point top inset but not the bottom one.
    EXPECT_EQ(top->safeAreaInsets(), (EdgeInsets { 47, 0, 0, 0 }));
    auto* middle = w.addSubview(viewAt({ 0, 200, 390, 100 }));
    EXPECT_EQ(middle->safeAreaInsets(), (EdgeInsets {}));
    w.setAdditionalSafeAreaInsets({ 0, 0, 49, 0 });
    auto* bottom = w.addSubview(viewAt({ 0, 744, 390, 100 }));
    // The view spans 744 to 844, so its bottom inset is the profile's 34 plus the added 49 = 83.
    EXPECT_EQ(bottom->safeAreaInsets().bottom, 83);
}

TEST_F(ViewTest, TreeOwnershipAndRemoval)
{
    Window w;
    auto* parent = w.addSubview(viewAt({ 0, 0, 10, 10 }));
    auto* child = parent->addSubview(viewAt({ 0, 0, 5, 5 }));
    child->setTag(7);
    child->setAccessibilityIdentifier("child");
    EXPECT_EQ(child->window(), &w);
    EXPECT_EQ(w.viewWithTag(7), child);
    EXPECT_EQ(w.viewWithAccessibilityIdentifier("child"), child);
    // removeFromSuperview hands ownership of the detached view back to the caller, and its subtree
    // leaves the window: window() turns null and window-wide lookups stop finding it.
    std::unique_ptr<View> detached = parent->removeFromSuperview();
    ASSERT_EQ(detached.get(), parent);
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(w.viewWithTag(7), nullptr);
    // A view without a superview has nothing to detach and returns null.
    EXPECT_EQ(detached->removeFromSuperview(), nullptr);
}

TEST_F(ViewTest, SizeToFitUsesSizeThatFits)
{
    Label label("Guten Morgen");
    label.setFont(Font::system(17));
    // sizeToFit resizes the bounds to what the label reports it needs and leaves the frame origin
    // at (0, 0).
    label.sizeToFit();
    EXPECT_GT(label.bounds().width(), 50);
    EXPECT_GT(label.bounds().height(), 15);
    EXPECT_EQ(label.frame().origin, (Point { 0, 0 }));
}

TEST_F(ViewTest, DeviceProfilesFromArguments)
{
    const char* args[] = { "app", "--device", "phone-568" };
    auto p = DeviceProfile::fromArguments(3, args);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->screenSize, (Size { 320, 568 }));
    // phone-568 is 320x568 points and 640x1136 pixels, twice the point size on each axis.
    EXPECT_EQ(p->pixelSize(), (Size { 640, 1136 }));
    const char* eq[] = { "app", "--device=tablet" };
    EXPECT_EQ(DeviceProfile::fromArguments(2, eq)->idiom, DeviceIdiom::Pad);
    const char* none[] = { "app" };
    // With no --device argument the profile falls back to phone-notch.
    EXPECT_EQ(DeviceProfile::fromArguments(1, none)->name, "phone-notch");
    const char* bad[] = { "app", "--device", "toaster" };
    std::string error;
    // An unknown name yields no profile, and the error text names what was asked for.
    EXPECT_FALSE(DeviceProfile::fromArguments(3, bad, &error));
    EXPECT_NE(error.find("toaster"), std::string::npos);
}

TEST_F(ViewTest, KeyboardObserversHearEndFrames)
{
    Window w(*DeviceProfile::named("phone-notch"));
    // The end frame on show is 291 plus the 34-point bottom safe area = 325 tall and ends at the
    // screen bottom, y 844; on hide it starts at 844, just off screen.
    setKeyboardHeight(w, 291);
    std::vector<std::pair<bool, Rect>> heard;
    int id = w.addKeyboardObserver([&](bool show, Rect end) { heard.emplace_back(show, end); });
    w.showKeyboard();
    w.hideKeyboard();
    // After removal the third show is not heard, which is why two entries are expected.
    w.removeKeyboardObserver(id);
    w.showKeyboard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].first);
    EXPECT_EQ(heard[0].second.maxY(), 844);
    EXPECT_EQ(heard[0].second.height(), 291 + 34);
    EXPECT_FALSE(heard[1].first);
    EXPECT_EQ(heard[1].second.y(), 844);
}

// A subscription hears one window at a time and nothing once it stops or goes.
TEST_F(ViewTest, KeyboardSubscriptionFollowsOneWindowUntilItGoes)
{
    Window first(*DeviceProfile::named("phone-notch"));
    Window second(*DeviceProfile::named("phone-notch"));
    setKeyboardHeight(first, 291);
    setKeyboardHeight(second, 291);
    std::vector<std::string> heard;
    auto handler = [&](const std::string& name) {
        // name is captured by value because each handler outlives the call to this lambda.
        return keyboardHandler([&heard, name](Rect) { heard.push_back(name + " shows"); }, [&heard, name] { heard.push_back(name + " hides"); });
    };
    {
        KeyboardSubscription subscription;
        // A null window is refused.
        EXPECT_FALSE(subscription.observe(nullptr, handler("none")));
        EXPECT_TRUE(subscription.observe(&first, handler("a")));
        EXPECT_FALSE(subscription.observe(&first, handler("b"))); // already there: the first handler stays
        first.showKeyboard();
        // Moving to another window drops the first, so the hide on first is not heard while c
        // hears the show on second.
        EXPECT_TRUE(subscription.observe(&second, handler("c")));
        first.hideKeyboard();
        second.showKeyboard();
        // After stop, the hide on second is not heard.
        subscription.stop();
        second.hideKeyboard();
        EXPECT_TRUE(subscription.observe(&second, handler("d")));
        EXPECT_EQ(subscription.window(), &second);
    }
    // Leaving the scope destroys the subscription, so d never hears this show.
    second.showKeyboard();
    EXPECT_EQ(heard, (std::vector<std::string> { "a shows", "c shows" }));
}

} // namespace
