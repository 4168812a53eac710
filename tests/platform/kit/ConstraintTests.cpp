/*
 * Tests ConstraintLayout through Pinned, a view that applies its constraints each time it lays out
 * its subviews. Each test adds subviews to a screen that fills the window and constrains them. It
 * then runs the window's layout and checks the frames against numbers worked out from the 390 ×
 * 844 window and its 47 / 34 safe area. The tests cover safe-area pinning, centring, constants
 * changed after a layout, priorities, constraints that name a view resolved later, and removing a
 * view's constraints.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Constraints.h"
#include "platform/kit/Label.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;
using A = LayoutAttribute;
using R = LayoutRelation;

namespace {

// Layout runs only through layoutSubviews, so constraint changes take effect on the window's next
// layout pass.
class Pinned : public View {
public:
    ConstraintLayout layout { *this };
    void layoutSubviews() override { layout.apply(); }
};

class ConstraintTest : public ::testing::Test {
protected:
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") }; // 390×844, safe area 47 / 34
    Pinned* screen = nullptr;
    void SetUp() override
    {
        screen = window.addSubview(std::make_unique<Pinned>());
        screen->setFrame(window.bounds());
    }
};

TEST_F(ConstraintTest, EdgesToTheSafeArea)
{
    auto* content = screen->addSubview(std::make_unique<View>());
    // The insets are top, left, bottom, right, applied inside the safe area. That gives x 16, y
    // 47, width 390 − 32 = 358 and height 844 − 47 − 34 = 763.
    screen->layout.pinEdges(content, { 0, 16, 0, 16 }, true);
    window.layoutIfNeeded();
    EXPECT_EQ(content->frame(), (Rect { 16, 47, 358, 844 - 47 - 34 }));
}

TEST_F(ConstraintTest, CentreAndFixedSize)
{
    auto* badge = screen->addSubview(std::make_unique<View>());
    screen->layout.equal({ badge, A::CenterX }, { screen, A::CenterX });
    screen->layout.equal({ badge, A::CenterY }, { screen, A::CenterY }, -10);
    screen->layout.size(badge, A::Width, R::Equal, 100);
    screen->layout.size(badge, A::Height, R::Equal, 40);
    window.layoutIfNeeded();
    // Centred, the 100-wide badge starts at x 195 − 50 = 145. Its centre y is 422 − 10, and its
    // top is 20 (half its height) above that.
    EXPECT_EQ(badge->frame(), (Rect { 145, 422 - 10 - 20, 100, 40 }));
}

TEST_F(ConstraintTest, ConstantsChangedAtBindRelayout)
{
    auto* fab = screen->addSubview(std::make_unique<View>());
    screen->layout.size(fab, A::Width, R::Equal, 56);
    screen->layout.size(fab, A::Height, R::Equal, 56);
    // The true flag makes the screen's edge its safe-area edge, so the bottom lands at 844 − 34 −
    // 16 = 794.
    screen->layout.equal({ fab, A::Right }, { screen, A::Right, true }, -16);
    LayoutConstraint* bottom = screen->layout.equal({ fab, A::Bottom }, { screen, A::Bottom, true }, -16);
    window.layoutIfNeeded();
    EXPECT_EQ(fab->frame().maxY(), 844 - 34 - 16);
    bottom->setConstant(-100);
    // Changing a constant marks the screen as needing layout, so the next pass picks up the new
    // value.
    EXPECT_TRUE(screen->needsLayout());
    window.layoutIfNeeded();
    EXPECT_EQ(fab->frame().maxY(), 844 - 34 - 100);
    bottom->setActive(false);
    window.layoutIfNeeded();
    EXPECT_EQ(fab->frame().maxY(), 844 - 34 - 100); // nothing pins it now: it stays
}

TEST_F(ConstraintTest, MinimumWidthWinsOverPinnedEdges)
{
    auto* button = screen->addSubview(std::make_unique<View>());
    screen->layout.equal({ button, A::CenterX }, { screen, A::CenterX });
    screen->layout.equal({ button, A::Top }, { screen, A::Top }, 100);
    screen->layout.size(button, A::Height, R::Equal, 44);
    screen->layout.size(button, A::Width, R::GreaterOrEqual, 200);
    // The low-priority 120 width gives way to the required width of at least 200, so x is 195 −
    // 100 = 95.
    screen->layout.size(button, A::Width, R::Equal, 120, priority::low);
    window.layoutIfNeeded();
    EXPECT_EQ(button->frame(), (Rect { 95, 100, 200, 44 }));
}

TEST_F(ConstraintTest, StackedBelowASiblingWithIntrinsicHeight)
{
    auto* caption = screen->addSubview(std::make_unique<View>());
    auto* title = screen->addSubview(std::make_unique<Label>("Wörterbuch"));
    title->setFont(Font::system(20));
    // The caption names the title before the title's own constraints: resolved in a later round.
    screen->layout.equal({ caption, A::Top }, { title, A::Bottom }, 8);
    screen->layout.equal({ caption, A::Left }, { title, A::Left });
    screen->layout.size(caption, A::Width, R::Equal, 50);
    screen->layout.size(caption, A::Height, R::Equal, 10);
    screen->layout.equal({ title, A::Left }, { screen, A::Left }, 20);
    screen->layout.equal({ title, A::Top }, { screen, A::Top, true }, 10);
    window.layoutIfNeeded();
    // The title's top is the safe-area top plus 10: 47 + 10 = 57.
    EXPECT_EQ(title->frame().y(), 57);
    EXPECT_GT(title->frame().height(), 15);
    EXPECT_GT(title->frame().width(), 50);
    // The caption's height and top depend on the title's intrinsic height, known only once the
    // title is placed.
    EXPECT_EQ(caption->frame().y(), title->frame().maxY() + 8);
    EXPECT_EQ(caption->frame().x(), 20);
}

TEST_F(ConstraintTest, RemovingAViewsConstraints)
{
    auto* v = screen->addSubview(std::make_unique<View>());
    auto* kept = screen->addSubview(std::make_unique<View>());
    screen->layout.pinEdges(v);
    screen->layout.pinEdges(kept, EdgeInsets::all(10));
    // Only constraints that name v are removed, so kept stays pinned 10 points in from each edge.
    screen->layout.removeConstraints(v);
    v->setFrame({ 1, 2, 3, 4 });
    screen->setNeedsLayout();
    window.layoutIfNeeded();
    EXPECT_EQ(v->frame(), (Rect { 1, 2, 3, 4 })); // no longer placed
    const Rect keptFrame { 10, 10, 390 - 20, 844 - 20 };
    EXPECT_EQ(kept->frame(), keptFrame);
    // Once v is out of the tree, layout must still run without touching it, and kept's frame must
    // not change.
    v->removeFromSuperview(); // and gone: nothing may point at it now
    screen->setNeedsLayout();
    window.layoutIfNeeded();
    EXPECT_EQ(kept->frame(), keptFrame);
}

} // namespace
