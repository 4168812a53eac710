/*
 * Checks BarChartView in a window with the phone-notch device profile, under virtual time, with a
 * TestDriver producing touches. Tests cover stacked bar drawing, grid lines, empty or all-zero
 * data, formatter calls, drag and flick scrolling, and tap highlighting. Pixel checks read
 * one-scale snapshots at points taken from the chart's left-axis transform, so they follow the
 * chart's own geometry instead of fixed coordinates. ChartFixture builds the window and chart,
 * bare() removes everything around the content, and ScrollFixture adds forty bars zoomed to four
 * times and moved to the right end.
 */
#include "platform/base/RunLoop.h"
#include "platform/charts/BarChartView.h"
#include "platform/kit/Application.h"
#include "platform/kit/Image.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform::charts;
using namespace platform::kit;

namespace {

const Color kRed = Color::rgb(1, 0, 0);
const Color kBlue = Color::rgb(0, 0, 1);

// Each inner vector becomes one stacked BarEntry whose x is its index; value labels are off so
// they cover no pixels, and a bar width of 0.5 leaves gaps between bars.
BarData bars(const std::vector<std::vector<double>>& stacks, std::vector<Color> colors = { kRed, kBlue })
{
    std::vector<BarEntry> entries;
    for (size_t i = 0; i < stacks.size(); ++i)
        entries.emplace_back(double(i), stacks[i]);
    BarDataSet set(std::move(entries), "set");
    set.colors = std::move(colors);
    set.drawsValues = false;
    BarData data({ std::move(set) });
    data.barWidth = 0.5;
    return data;
}

// All four channels are compared within an absolute tolerance, so snapshot pixels need not match
// exactly.
bool near(Rgba a, Rgba b, float tolerance = 0.05f)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance
        && std::abs(a.a - b.a) <= tolerance;
}

class ChartFixture : public ::testing::Test {
protected:
    ChartFixture()
    {
        Application::ensure();
        window.makeKey();
        chart = window.addSubview(std::make_unique<BarChartView>());
        // The chart sits 100 points below the top of the window, so a touch in window coordinates
        // adds 100 to the chart's y.
        chart->setFrame({ 0, 100, 390, 200 });
        chart->setBackgroundColor(Color::white());
    }
    // A chart with nothing around its content: no labels, no legend, no offsets.
    void bare()
    {
        chart->legend().isEnabled = false;
        chart->xAxis().isEnabled = false;
        chart->leftAxis().isEnabled = false;
        chart->rightAxis().isEnabled = false;
        // A fixed minimum of 0 makes the bars start at the bottom of the content.
        chart->leftAxis().setAxisMinimum(0);
        chart->minOffset = 0;
    }
    Rgba pixel(Point p)
    {
        // Each call takes a fresh snapshot, so a read pixel reflects the chart's current state; p
        // is in chart coordinates.
        Image image = chart->snapshot(1);
        return image.pixel(int(p.x), int(p.y));
    }
    // Declared before window and driver, so it is constructed before them and destroyed after
    // them.
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    BarChartView* chart = nullptr;
};

// Drawing -------------------------------------------------------------------------------------------------

TEST_F(ChartFixture, DefaultRendererStacksPlainBarsInTheirColours)
{
    bare();
    chart->leftAxis().setAxisMaximum(20);
    // There are two stacks, bar 0 made of 5 plus 5 and bar 1 of 10 plus 0, under a left axis
    // running from 0 to 20.
    chart->setData(bars({ { 5, 5 }, { 10, 0 } }));
    chart->prepare();
    const auto& t = chart->transform(AxisDependency::Left);
    // Bar 0: red from 0 to 5, blue from 5 to 10; nothing above.
    EXPECT_TRUE(near(pixel(t.pixelForValues(0, 2.5)), Rgba { 1, 0, 0, 1 }));
    EXPECT_TRUE(near(pixel(t.pixelForValues(0, 7.5)), Rgba { 0, 0, 1, 1 }));
    EXPECT_TRUE(near(pixel(t.pixelForValues(0, 15)), Rgba { 1, 1, 1, 1 }));
    // Between bars the background shows.
    EXPECT_TRUE(near(pixel(t.pixelForValues(0.5, 2.5)), Rgba { 1, 1, 1, 1 }));
    // Colours repeat by part index: bar 1's first part (index 2) is red again.
    EXPECT_TRUE(near(pixel(t.pixelForValues(1, 5)), Rgba { 1, 0, 0, 1 }));
}

TEST_F(ChartFixture, DefaultAxesDrawGridLinesAtTheLabels)
{
    bare();
    chart->xAxis().isEnabled = true;
    chart->xAxis().drawsLabels = false;
    chart->xAxis().drawsAxisLine = false;
    chart->xAxis().gridColor = kBlue;
    chart->xAxis().gridLineWidth = 2;
    chart->xAxis().setLabelCount(7);
    // The bars are clear, so only grid lines and the white background show; seven labels over
    // seven bars put one grid line on each bar centre.
    chart->setData(bars({ { 1 }, { 1 }, { 1 }, { 1 }, { 1 }, { 1 }, { 1 } }, { Color::clear() }));
    chart->prepare();
    ASSERT_EQ(chart->xAxis().entries.size(), 7u);
    const auto& t = chart->transform(AxisDependency::Left);
    // At bar 3 the 2-point blue grid line shows; half a bar away there is only background.
    EXPECT_TRUE(near(pixel({ t.pixelX(3), 50 }), Rgba { 0, 0, 1, 1 }));
    EXPECT_TRUE(near(pixel({ t.pixelX(3.5), 50 }), Rgba { 1, 1, 1, 1 }));
}

TEST_F(ChartFixture, EmptyAndAllZeroDataDrawWithFiniteGeometry)
{
    // Both the empty set and a set of zeros, with the axis fixed at 0 to 0, must give a zero range
    // and still yield finite pixels, a finite visible range and a non-null snapshot.
    for (auto data : { bars({}), bars({ { 0, 0 }, { 0, 0 } }) }) {
        chart->leftAxis().setAxisMinimum(0);
        chart->leftAxis().setAxisMaximum(0);
        chart->setData(data);
        chart->prepare();
        EXPECT_DOUBLE_EQ(chart->leftAxis().axisRange(), 0);
        const auto& t = chart->transform(AxisDependency::Left);
        Point p = t.pixelForValues(0, 0);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_TRUE(std::isfinite(chart->lowestVisibleX()) && std::isfinite(chart->highestVisibleX()));
        EXPECT_FALSE(chart->snapshot(1).isNull());
    }
}

TEST_F(ChartFixture, FormattersAreAskedForEveryVisibleLabel)
{
    struct AxisRecorder : AxisLabelFormatter {
        mutable std::vector<double> values;
        std::string labelText(double value, const ChartAxis&) const override
        {
            values.push_back(value);
            return "x";
        }
    };
    struct BarRecorder : BarLabelFormatter {
        mutable std::vector<std::pair<double, double>> calls; // (entry x, value)
        std::string labelText(double value, const BarEntry& e, int, const Viewport&) const override
        {
            calls.emplace_back(e.x, value);
            return "v";
        }
    };
    auto axis = std::make_shared<AxisRecorder>();
    auto values = std::make_shared<BarRecorder>();
    chart->xAxis().setValueFormatter(axis);
    chart->xAxis().setLabelCount(3);
    BarData data = bars({ { 2, 3 }, { 4, 1 }, { 5, 5 } });
    data.dataSets[0].drawsValues = true;
    data.dataSets[0].valueFormatter = values;
    chart->leftAxis().setAxisMinimum(0);
    chart->setData(data);
    chart->prepare();
    // Values recorded before drawing are dropped, so the check covers only the calls the snapshot
    // makes.
    axis->values.clear();
    chart->snapshot(1);
    // Every label position must have been formatted at least once; further calls are allowed.
    for (double e : chart->xAxis().entries)
        EXPECT_NE(std::find(axis->values.begin(), axis->values.end(), e), axis->values.end()) << e;
    // Each stack part is asked once, in entry order and then part order, as (entry x, part value).
    const std::vector<std::pair<double, double>> expected { { 0, 2 }, { 0, 3 }, { 1, 4 }, { 1, 1 }, { 2, 5 }, { 2, 5 } };
    EXPECT_EQ(values->calls, expected);
    // Past the chart's maximum of visible entries no values are asked for.
    values->calls.clear();
    chart->maxVisibleCount = 3;
    chart->snapshot(1);
    EXPECT_TRUE(values->calls.empty());
}

// Scrolling -----------------------------------------------------------------------------------------------

class ScrollFixture : public ChartFixture {
protected:
    ScrollFixture()
    {
        // Forty stacks of 1 and 2 at a fixed scale of 4 show a quarter of the x range, and
        // moveViewToX(40) moves to the right end before prepare.
        std::vector<std::vector<double>> stacks(40, { 1, 2 });
        chart->setData(bars(stacks));
        chart->viewport().setMinMaxScaleX(4, 4);
        chart->moveViewToX(40);
        chart->prepare();
    }
};

TEST_F(ScrollFixture, MovingToTheEndShowsTheNewestBarsAndTheirLabels)
{
    EXPECT_TRUE(chart->viewport().isAtRightEnd());
    // The x range is -0.5 to 39.5; a quarter of it is 10 units, so the visible part is 29.5 to
    // 39.5.
    EXPECT_NEAR(chart->highestVisibleX(), 39.5, 1e-6);
    EXPECT_NEAR(chart->lowestVisibleX(), 29.5, 1e-6);
    ASSERT_FALSE(chart->xAxis().entries.empty());
    EXPECT_GE(chart->xAxis().entries.front(), 29.5);
}

TEST_F(ScrollFixture, AMoveBeforeTheFirstLayoutWaitsForIt)
{
    // This chart gets its frame only after moveViewToX, yet the move is kept and applied by
    // layoutIfNeeded.
    auto* later = window.addSubview(std::make_unique<BarChartView>());
    later->setData(bars(std::vector<std::vector<double>>(40, { 1 })));
    later->viewport().setMinMaxScaleX(4, 4);
    later->moveViewToX(40);
    later->setFrame({ 0, 400, 390, 200 });
    later->layoutIfNeeded();
    EXPECT_TRUE(later->viewport().isAtRightEnd());
}

TEST_F(ScrollFixture, DraggingRightShowsOlderBars)
{
    const double before = chart->lowestVisibleX();
    driver.drag({ { 100, 200 }, { 300, 200 }, { 300, 200 } }, 20, 2.0); // holds still before lifting: no flick
    driver.advance(1);
    const double after = chart->lowestVisibleX();
    EXPECT_LT(after, before);
    // 200 points of finger movement (less the recogniser's start distance) move the view by as much.
    const double pointsPerBar = chart->transform(AxisDependency::Left).scaleX();
    EXPECT_NEAR((before - after) * pointsPerBar, 190, 12);
    EXPECT_LT(chart->xAxis().entries.front(), before);
}

TEST_F(ScrollFixture, AFlickDeceleratesAndStopsAtTheOldestBar)
{
    // A short, quick drag with no pause before lifting, unlike the drags that hold still, leaves
    // the chart decelerating.
    driver.drag({ 50, 200 }, { 350, 200 }, 6, 0.1);
    EXPECT_TRUE(chart->isDecelerating());
    const double whileMoving = chart->viewport().translationX();
    driver.advance(0.1);
    // Moving right raises translationX towards 0, which is the left end.
    EXPECT_GT(chart->viewport().translationX(), whileMoving);
    driver.advance(5);
    EXPECT_FALSE(chart->isDecelerating());
    EXPECT_TRUE(chart->viewport().isAtLeftEnd());
    // -0.5 is the lowest x of the data, the left edge of bar 0.
    EXPECT_NEAR(chart->lowestVisibleX(), -0.5, 1e-6);
    // Dragging on past the end keeps the view at the end.
    driver.drag({ { 50, 200 }, { 350, 200 }, { 350, 200 } }, 20, 2.0);
    driver.advance(2);
    EXPECT_TRUE(chart->viewport().isAtLeftEnd());
}

TEST_F(ScrollFixture, WithDraggingOffTheViewStays)
{
    chart->dragXEnabled = false;
    const double before = chart->viewport().translationX();
    driver.drag({ 50, 200 }, { 350, 200 }, 6, 0.1);
    driver.advance(2);
    EXPECT_DOUBLE_EQ(chart->viewport().translationX(), before);
}

// Highlight ----------------------------------------------------------------------------------------------

TEST_F(ChartFixture, ATapHighlightsTheBarUnderItWhenItsSetAllows)
{
    bare();
    chart->setData(bars({ { 4, 6 }, { 10, 0 } }));
    chart->prepare();
    const auto& t = chart->transform(AxisDependency::Left);
    // Value 5 on bar 1 lies inside its first part, 0 to 10, which is why stackIndex is 0.
    Point onBar1 = t.pixelForValues(1, 5);
    driver.tap({ onBar1.x, onBar1.y + 100 });
    ASSERT_EQ(chart->highlighted().size(), 1u);
    EXPECT_EQ(chart->highlighted()[0].x, 1);
    EXPECT_EQ(chart->highlighted()[0].stackIndex, 0);

    BarData data = bars({ { 4, 6 }, { 10, 0 } });
    // Highlighting is allowed per data set; with it off, the same tap leaves the highlighted list
    // empty.
    data.dataSets[0].isHighlightEnabled = false;
    chart->setData(data);
    driver.tap({ onBar1.x, onBar1.y + 100 });
    EXPECT_TRUE(chart->highlighted().empty());
}

} // namespace
