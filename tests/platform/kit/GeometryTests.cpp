/*
 * Tests for the kit's geometry: transforms (order of composition, inversion, mapping rectangles,
 * splitting into parts), rectangle overlap, union and containment, and paths (fill rules, rounded
 * corners, trimming, arcs). Each test builds values directly and checks them against hand-worked
 * numbers, within 1e-9 or looser where curves are approximated.
 */
#include "platform/kit/Geometry.h"
#include "platform/kit/Path.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace platform::kit;

namespace {

// Both coordinates are compared within 1e-9 because the rotations use sine and cosine of pi/2,
// which are not exact in floating point.
void expectNear(Point a, Point b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(Transform, ComposesInApplicationOrder)
{
    // Scale, then rotate a quarter turn clockwise, then move.
    Transform t = Transform::scale(2).then(Transform::rotation(std::numbers::pi / 2)).thenTranslate(10, 0);
    // Trace: (1,0) scaled by 2 is (2,0), a quarter turn maps it to (0,2), and the move of 10 on x
    // gives (10,2).
    expectNear(t.apply(Point { 1, 0 }), { 10, 2 });
    // The inverse undoes the three steps in reverse order, so (10,2) goes back to the start point.
    expectNear(t.inverted().apply(Point { 10, 2 }), { 1, 0 });
}

TEST(Transform, MapsRectToItsBoundingBox)
{
    // A 2x2 square centred on the origin and turned 45 degrees is a diamond whose corners lie
    // sqrt(2) from the centre. Its box is therefore 2*sqrt(2) wide and starts at -sqrt(2).
    Rect r = Transform::rotation(std::numbers::pi / 4).apply(Rect { -1, -1, 2, 2 });
    EXPECT_NEAR(r.width(), 2 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(r.x(), -std::sqrt(2.0), 1e-9);
}

TEST(Transform, DecomposesScaleRotationTranslation)
{
    // Translation (5,-3), scales 1.5 and 0.5, and rotation 0.3 radians must each come back out of
    // the composed matrix.
    Transform::Parts parts { 5, -3, 1.5, 0.5, 0.3 };
    Transform::Parts back = Transform::compose(parts).decompose();
    EXPECT_NEAR(back.translateX, 5, 1e-9);
    EXPECT_NEAR(back.translateY, -3, 1e-9);
    EXPECT_NEAR(back.scaleX, 1.5, 1e-9);
    EXPECT_NEAR(back.scaleY, 0.5, 1e-9);
    EXPECT_NEAR(back.rotation, 0.3, 1e-9);
}

TEST(Transform, SingularInverseIsIdentity)
{
    // A zero x-scale has no inverse, and inverted() gives the identity instead.
    EXPECT_TRUE(Transform::scale(0, 1).inverted().isIdentity());
}

TEST(Rect, IntersectionUnionAndContainment)
{
    Rect a { 0, 0, 10, 10 }, b { 5, 5, 10, 10 };
    // On each axis [0,10) and [5,15) overlap in [5,10), which is a 5x5 rect at (5,5).
    EXPECT_EQ(a.intersection(b), (Rect { 5, 5, 5, 5 }));
    EXPECT_EQ(a.united(b), (Rect { 0, 0, 15, 15 }));
    EXPECT_EQ(a.united(Rect {}), a);
    EXPECT_TRUE(a.contains({ 0, 0 }));
    EXPECT_FALSE(a.contains({ 10, 5 })); // far edge is outside
    // Rects that do not overlap give an empty intersection.
    EXPECT_TRUE((Rect { 0, 0, 10, 10 }).intersection(Rect { 20, 20, 1, 1 }).isEmpty());
}

TEST(Path, EvenOddHoleIsOutside)
{
    Path p;
    p.addRect({ 0, 0, 100, 100 });
    p.addEllipse({ 25, 25, 50, 50 });
    p.setFillRule(FillRule::EvenOdd);
    EXPECT_TRUE(p.contains({ 10, 10 }));
    // Under even-odd the centre is enclosed by two contours, an even count, so it is a hole.
    EXPECT_FALSE(p.contains({ 50, 50 }));
    p.setFillRule(FillRule::NonZero);
    EXPECT_TRUE(p.contains({ 50, 50 })); // both contours wind the same way
}

TEST(Path, RoundedCornersOnlyWhereAsked)
{
    // Only the top corners get the 20-point radius. (1,1) is cut off by the top-left curve, while
    // (1,99) sits in the square bottom-left corner.
    Path p = Path::roundedRect({ 0, 0, 100, 100 }, 20, TopLeft | TopRight);
    EXPECT_FALSE(p.contains({ 1, 1 }));
    EXPECT_TRUE(p.contains({ 1, 99 }));
}

TEST(Path, TrimmedKeepsFractionOfLength)
{
    Path line;
    line.moveTo({ 0, 0 });
    line.lineTo({ 100, 0 });
    // 25% to 75% of the 100-long line is the segment from x=25 to x=75, so its length is 50.
    Path half = line.trimmed(0.25, 0.75);
    EXPECT_NEAR(half.length(), 50, 1e-6);
    EXPECT_NEAR(half.boundingBox().x(), 25, 1e-6);
    // A start after the end gives an empty path.
    EXPECT_TRUE(line.trimmed(0.6, 0.4).isEmpty());
}

TEST(Path, ArcClockwiseQuarter)
{
    Path p;
    // Radius 10 from angle 0 to pi/2 clockwise ends at (0,10). A quarter circumference is
    // 2*pi*10/4 = 5*pi, and the 0.05 tolerance lets length() approximate the curve.
    p.arc({ 0, 0 }, 10, 0, std::numbers::pi / 2, true);
    EXPECT_NEAR(p.currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(p.currentPoint().y, 10, 1e-9);
    EXPECT_NEAR(p.length(), std::numbers::pi * 5, 0.05);
}

} // namespace
