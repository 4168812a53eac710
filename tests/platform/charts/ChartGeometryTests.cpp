/*
 * Checks chart geometry without drawing. Viewport keeps content offsets, scale limits and a
 * clamped translation. ValueTransform maps data values to pixels and reads the Viewport it was
 * built with at each call. AxisRenderer computes label positions into a ChartAxis. The viewport
 * helper sets the size before the offsets, and PositionsOnly stubs out the drawing overrides so
 * that only value computation runs.
 */
#include "platform/charts/AxisRenderer.h"
#include "platform/charts/ChartAxis.h"
#include "platform/charts/ValueTransform.h"
#include "platform/charts/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform::charts;

namespace {

Viewport viewport(double width, double height, double left = 0, double top = 0, double right = 0, double bottom = 0)
{
    Viewport vp;
    vp.setChartDimensions(width, height);
    vp.restrainViewport(left, top, right, bottom);
    return vp;
}

// Viewport ------------------------------------------------------------------------------------------------

TEST(ViewportTest, ContentRectangleLiesInsideTheOffsets)
{
    Viewport vp = viewport(300, 200, 30, 10, 5, 20);
    // The content is the chart less the offsets: width 300 - 30 - 5 = 265 and height 200 - 10 - 20
    // = 170.
    EXPECT_EQ(vp.contentRect(), (platform::kit::Rect { 30, 10, 265, 170 }));
    EXPECT_DOUBLE_EQ(vp.offsetRight(), 5);
    EXPECT_DOUBLE_EQ(vp.offsetBottom(), 20);
    // A new size keeps the offsets.
    vp.setChartDimensions(400, 300);
    EXPECT_EQ(vp.contentRect(), (platform::kit::Rect { 30, 10, 365, 270 }));
}

TEST(ViewportTest, TranslationStaysWithinTheData)
{
    Viewport vp = viewport(100, 100);
    vp.setMinMaxScaleX(3, 3);
    EXPECT_DOUBLE_EQ(vp.scaleX(), 3);
    // At scale 3 the content is 300 points wide in a 100-point view, so translation may range from
    // 0 down to 100 - 300 = -200.
    EXPECT_DOUBLE_EQ(vp.minTranslationX(), -200);
    struct Case {
        double asked, kept;
    };
    // A positive request clamps to 0 and one below -200 clamps to -200; a NaN request also ends at
    // -200 and never at NaN.
    for (auto c : std::vector<Case> { { 50, 0 }, { -120, -120 }, { -500, -200 }, { NAN, -200 } }) {
        vp.setTranslationX(c.asked);
        EXPECT_DOUBLE_EQ(vp.translationX(), c.kept) << c.asked;
    }
    // Translation at its minimum means the right end of the data is in view.
    EXPECT_TRUE(vp.isAtRightEnd());
    EXPECT_FALSE(vp.isAtLeftEnd());
}

TEST(ViewportTest, ZoomLimitsHoldTheScale)
{
    Viewport vp = viewport(100, 100);
    EXPECT_TRUE(vp.isFullyZoomedOutX());
    vp.setMinMaxScaleX(2, 4);
    EXPECT_DOUBLE_EQ(vp.scaleX(), 2);
    vp.zoomX(10);
    EXPECT_DOUBLE_EQ(vp.scaleX(), 4);
    vp.zoomX(0.5);
    EXPECT_DOUBLE_EQ(vp.scaleX(), 2);
    EXPECT_FALSE(vp.isFullyZoomedOutX());
    // Limits below 1 would show less than the whole range at zoom 1: they stay at 1.
    vp.setMinMaxScaleX(0.2, 0.5);
    EXPECT_DOUBLE_EQ(vp.minScaleX(), 1);
    EXPECT_DOUBLE_EQ(vp.maxScaleX(), 1);
    EXPECT_DOUBLE_EQ(vp.scaleX(), 1);
    // Going back to scale 1 also brings translation back to 0, the only value allowed at that
    // scale.
    EXPECT_DOUBLE_EQ(vp.translationX(), 0);
}

TEST(ViewportTest, BoundsTestsAllowHalfAPointOfRounding)
{
    // The content spans 10 to 90 on both axes; with half a point of slack 90 counts as inside,
    // while 91 and 8 are outside.
    Viewport vp = viewport(100, 100, 10, 10, 10, 10);
    EXPECT_TRUE(vp.isInBoundsX(10));
    EXPECT_TRUE(vp.isInBoundsX(90));
    EXPECT_FALSE(vp.isInBoundsRight(91));
    EXPECT_FALSE(vp.isInBoundsLeft(8));
    EXPECT_TRUE(vp.isInBoundsY(50));
    EXPECT_FALSE(vp.isInBoundsY(95));
}

// Transforms --------------------------------------------------------------------------------------------

TEST(ValueTransformTest, MapsValuesIntoTheContentAndBack)
{
    Viewport vp = viewport(220, 120, 20, 10, 0, 10);
    ValueTransform t(vp);
    // x covers -0.5 plus a range of 10 over 200 points of content, which is 20 points per unit; y
    // from 0 to 50 maps onto 100 points, with 0 at the bottom edge, 110.
    t.prepare(-0.5, 10, 0, 50, false);
    EXPECT_DOUBLE_EQ(t.pixelX(-0.5), 20);
    EXPECT_DOUBLE_EQ(t.pixelX(9.5), 220);
    EXPECT_DOUBLE_EQ(t.pixelY(0), 110);
    EXPECT_DOUBLE_EQ(t.pixelY(50), 10);
    auto back = t.valuesForPixel(t.pixelForValues(3.25, 17));
    EXPECT_NEAR(back.x, 3.25, 1e-9);
    EXPECT_NEAR(back.y, 17, 1e-9);
    // A rectangle in value space comes out with positive size, origin at its upper left.
    auto r = t.rectToPixel({ 0, 20, 1, -20 });
    EXPECT_EQ(r, (platform::kit::Rect { 30, 70, 20, 40 }));
}

TEST(ValueTransformTest, ZoomAndScrollMoveTheMapping)
{
    Viewport vp = viewport(100, 100);
    ValueTransform t(vp);
    t.prepare(0, 10, 0, 1, false);
    // The scale is set after prepare and still changes the result: at scale 2, 10 units fill 200
    // points, so 5 lands at 100.
    vp.setMinMaxScaleX(2, 2);
    EXPECT_DOUBLE_EQ(t.pixelX(5), 100);
    vp.setTranslationX(-100);
    // Translating by -100 moves value 5 to pixel 0, and the right edge at 100 now reads value 10.
    EXPECT_DOUBLE_EQ(t.pixelX(5), 0);
    EXPECT_DOUBLE_EQ(t.valuesForPixel({ 100, 0 }).x, 10);
}

TEST(ValueTransformTest, InvertedAxisPutsLargerValuesLower)
{
    Viewport vp = viewport(100, 100);
    ValueTransform t(vp);
    // With inversion, y 0 sits at the top, so 30 points down is 3 in a range of 10 spread over 100
    // points.
    t.prepare(0, 1, 0, 10, true);
    EXPECT_DOUBLE_EQ(t.pixelY(0), 0);
    EXPECT_DOUBLE_EQ(t.pixelY(10), 100);
    EXPECT_NEAR(t.valuesForPixel({ 0, 30 }).y, 3, 1e-9);
}

TEST(ValueTransformTest, EmptyRangesAndEmptyContentKeepGeometryFinite)
{
    Viewport vp = viewport(0, 0);
    ValueTransform t(vp);
    t.prepare(0, 0, 0, 0, false); // an axis from 0 to 0
    for (double v : { 0.0, 1.0, -3.0 }) {
        auto p = t.pixelForValues(v, v);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << v;
        auto back = t.valuesForPixel({ v, v });
        EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y)) << v;
    }
    Viewport sized = viewport(100, 100);
    ValueTransform u(sized);
    u.prepare(0, 0, 0, 0, false);
    // A zero range with real content puts value 0 at the bottom edge and not at NaN.
    EXPECT_DOUBLE_EQ(u.pixelY(0), 100);
}

// Label positions ---------------------------------------------------------------------------------------

class PositionsOnly final : public AxisRenderer {
public:
    using AxisRenderer::AxisRenderer;
    void renderAxisLabels(platform::kit::Painter&) override { }
    void renderAxisLine(platform::kit::Painter&) override { }
    void renderGridLines(platform::kit::Painter&) override { }
};

TEST(AxisLabelPositionsTest, EvenlySpacedInRoundSteps)
{
    struct Case {
        const char* what;
        double min, max;
        int count;
        double granularity; // 0: off
        std::vector<double> expected;
    };
    // Labels fall on multiples of a rounded step at or after the minimum, so -0.5 to 6.5 with a
    // granularity of 1 gives whole bar positions.
    const std::vector<Case> cases {
        { "one label per bar of a week", -0.5, 6.5, 7, 1, { 0, 1, 2, 3, 4, 5, 6 } },
        { "every second bar of thirteen", -0.5, 12.5, 6, 1, { 0, 2, 4, 6, 8, 10, 12 } },
        { "counts to 125 in five labels", 0, 125, 5, 0, { 0, 25, 50, 75, 100, 125 } },
        { "a step of 2.5 becomes 3 on whole bars", -0.5, 9.5, 4, 1, { 0, 3, 6, 9 } },
        { "granularity keeps whole bars", -0.5, 2.5, 7, 1, { 0, 1, 2 } },
        { "fractions without granularity", 0, 1, 4, 0, { 0, 0.25, 0.5, 0.75, 1 } },
        { "an empty range has no labels", 0, 0, 5, 0, {} },
        { "a range that is no number has no labels", 0, NAN, 5, 0, {} },
        { "a scrolled range starts on a step", 3.7, 16.2, 6, 1, { 4, 6, 8, 10, 12, 14, 16 } },
    };
    Viewport vp = viewport(100, 100);
    // Each case builds a fresh ChartAxis and renderer over the same viewport; entries are compared
    // with a tolerance because the steps are computed in floating point.
    for (const auto& c : cases) {
        ChartAxis axis;
        axis.setLabelCount(c.count);
        axis.granularityEnabled = c.granularity > 0;
        axis.granularity = c.granularity;
        PositionsOnly renderer(vp, axis, nullptr);
        renderer.computeAxisValues(c.min, c.max);
        ASSERT_EQ(axis.entries.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(axis.entries[i], c.expected[i], 1e-9) << c.what << " #" << i;
    }
}

TEST(AxisLabelPositionsTest, DefaultLabelsUseTheDecimalsOfTheStep)
{
    Viewport vp = viewport(100, 100);
    ChartAxis axis;
    axis.setLabelCount(4);
    PositionsOnly renderer(vp, axis, nullptr);
    renderer.computeAxisValues(0, 1);
    // A step of 0.25 needs two decimals, yet labelText drops trailing zeros for 0.5 and 1, which
    // makes 0.25 the longest label.
    EXPECT_EQ(axis.decimals, 2);
    EXPECT_EQ(axis.labelText(0.25), "0.25");
    EXPECT_EQ(axis.labelText(0.5), "0.5");
    EXPECT_EQ(axis.labelText(1), "1");
    EXPECT_EQ(axis.longestLabel(), "0.25");
}

TEST(AxisRangeTest, FixedEndsWinOverTheData)
{
    ChartAxis axis;
    axis.setAxisMinimum(0);
    // A fixed minimum replaces the data minimum, while the maximum still follows the data.
    axis.calculate(-5, 40);
    EXPECT_DOUBLE_EQ(axis.axisMinimum, 0);
    EXPECT_DOUBLE_EQ(axis.axisMaximum, 40);
    axis.setAxisMaximum(0);
    axis.calculate(-5, 40);
    // With both ends fixed at 0 the range is 0, even though the data spans 45.
    EXPECT_DOUBLE_EQ(axis.axisRange(), 0);
}

} // namespace
