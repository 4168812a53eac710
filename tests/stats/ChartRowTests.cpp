/*
 * Exercises the stats chart row: a StatsChartAdapterDelegateCell bound to Items of day, week or
 * month timelines, laid out in a notched-phone window. bind() runs the delegate's bind, a layout
 * pass and the chart's prepare, after which the tests read the chart's data, axes, viewport and
 * value transform. Drawing goes either to a RecordingPainter, whose texts, fills and strokes are
 * checked for place, colour and finite geometry, or to a pixel snapshot. Later tests put the row
 * into a TableView through a DiffAdapter to check drag routing, the dirty area of a diff update
 * and redrawing after a language change. Preferences are held in memory, time is virtual, and the
 * zone is fixed to Berlin with a de-DE locale.
 */
#include "tests/stats/RecordingPainter.h"

#include "core/ColorScheme.h"
#include "platform/base/Calendar.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/charts/BarChartView.h"
#include "platform/kit/Application.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "stats/CustomRenderer.h"
#include "stats/StatsChartAdapterDelegate.h"
#include "stats/StatsLegendAdapterDelegate.h"
#include "platform/kit/TableView.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffDataSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform::kit;
using namespace platform::charts;
using StatValue = DataRepository::StatValue;
using GroupBy = DataRepository::StatGroupBy;
using Item = StatsChartAdapterDelegate::Item;

namespace {

// Also sets periodStart, which becomes the bar's date label; leaving it empty gives a bar with no
// date.
StatValue stat(int64_t alreadyKnown, int64_t memorized, int64_t reviewed, int64_t learnedCompletely, std::optional<int64_t> start = {})
{
    StatValue v;
    v.alreadyKnown = alreadyKnown;
    v.memorized = memorized;
    v.reviewed = reviewed;
    v.learnedCompletely = learnedCompletely;
    v.periodStart = start;
    return v;
}

class ChartRowTest : public ::testing::Test {
protected:
    // The member window already exists when the body runs; the cell is added to it, given a 390 ×
    // 256 frame 100 points down and laid out, so every test starts with a sized chart.
    ChartRowTest()
    {
        Application::ensure();
        window.makeKey();
        cell = static_cast<StatsChartAdapterDelegateCell*>(window.addSubview(delegate.makeCell()));
        cell->setFrame({ 0, 100, 390, 256 });
        cell->layoutIfNeeded();
    }
    BarChartView& chart() { return *cell->barChartView; }
    // bind() follows the delegate's bind with a layout pass and prepare, so data, axes and
    // transforms reflect the new item before any check.
    void bind(const Item& item)
    {
        delegate.bind(*cell, item, false);
        cell->layoutIfNeeded();
        chart().prepare();
    }
    // `n` days from 1 March 2025, each with the same counts.
    std::vector<StatValue> days(size_t n, StatValue counts)
    {
        std::vector<StatValue> timeline;
        auto calendar = platform::Calendar::current();
        // The days step through the calendar's addDays rather than a fixed number of seconds.
        int64_t day = *calendar->date(2025, 3, 1);
        for (size_t i = 0; i < n; ++i) {
            counts.periodStart = day;
            timeline.push_back(counts);
            day = calendar->addDays(day, 1);
        }
        return timeline;
    }
    // Maps a bar index and a value to chart pixels; tests use it to predict where bars, labels and
    // grid lines land.
    const ValueTransform& transform() { return chart().transform(AxisDependency::Left); }

    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time;
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    StatsChartAdapterDelegate delegate;
    StatsChartAdapterDelegateCell* cell = nullptr;
};

// Binding -------------------------------------------------------------------------------------------------

TEST_F(ChartRowTest, TheWeekShowsSevenNarrowBarsAndKeepsInteractionAsItWas)
{
    // Interaction is switched off before binding, to show that binding a week does not switch it
    // back on.
    chart().setUserInteractionEnabled(false);
    // Seven daily bars of 1 + 2 + 3 + 4 = 10 each give a 0.6 bar width, one label per bar, no zoom
    // and a left maximum of 12.5.
    bind(Item("stats_chart", days(7, stat(1, 2, 3, 4)), GroupBy::DAY, true));
    ASSERT_TRUE(chart().data());
    EXPECT_DOUBLE_EQ(chart().data()->barWidth, 0.6);
    EXPECT_EQ(chart().xAxis().labelCount(), 7);
    EXPECT_EQ(chart().xAxis().entries, (std::vector<double> { 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_DOUBLE_EQ(chart().viewport().minScaleX(), 1);
    EXPECT_DOUBLE_EQ(chart().viewport().maxScaleX(), 1);
    EXPECT_FALSE(chart().isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(chart().leftAxis().axisMaximum, 12.5);

    // The same cell takes a 30-day timeline, and back.
    bind(Item("stats_chart", days(30, stat(1, 2, 3, 4)), GroupBy::DAY, false));
    // Thirty days widen the bars to 0.8 and turn interaction on, and binding the week again must
    // reset the zoom to 1.
    EXPECT_DOUBLE_EQ(chart().data()->barWidth, 0.8);
    EXPECT_TRUE(chart().isUserInteractionEnabled());
    bind(Item("stats_chart", days(7, stat(1, 2, 3, 4)), GroupBy::DAY, true));
    EXPECT_DOUBLE_EQ(chart().viewport().scaleX(), 1);
}

TEST_F(ChartRowTest, TheTallestBarDecidesHowManyBarsFitAndTheViewEndsAtTheNewest)
{
    struct Case {
        int64_t tallest;
        int visible;
        int labels;
    };
    // Thirty bars of 1, with bar 3 raised to the tallest value. By the 13, 10 and 8 bars of the
    // visible-count rule the axis shows 6, 5 and 4 labels, and the minimum and maximum scale both
    // sit at 30 / visible, so the zoom is fixed. Bar 3 decides this even though it lies outside
    // the newest bars shown.
    for (auto c : std::vector<Case> { { 99, 13, 6 }, { 100, 10, 5 }, { 999, 10, 5 }, { 1000, 8, 4 } }) {
        auto timeline = days(30, stat(0, 1, 0, 0));
        timeline[3].memorized = c.tallest;
        bind(Item("stats_chart", timeline, GroupBy::DAY, false));
        EXPECT_EQ(chart().xAxis().labelCount(), c.labels) << c.tallest;
        EXPECT_DOUBLE_EQ(chart().viewport().minScaleX(), 30.0 / c.visible) << c.tallest;
        EXPECT_DOUBLE_EQ(chart().viewport().maxScaleX(), 30.0 / c.visible) << c.tallest;
        // The view opens at the right end, on the newest bars, and spans exactly visible bars.
        EXPECT_TRUE(chart().viewport().isAtRightEnd()) << c.tallest;
        EXPECT_NEAR(chart().highestVisibleX() - chart().lowestVisibleX(), c.visible, 1e-6) << c.tallest;
    }
}

TEST_F(ChartRowTest, FewerBarsThanFitNeedNoZoom)
{
    // Five bars fit under any count, so there is no zoom, and the visible range ends at 4.5, half
    // a bar past the last index 4.
    bind(Item("stats_chart", days(5, stat(0, 3, 0, 0)), GroupBy::MONTH, false));
    EXPECT_DOUBLE_EQ(chart().viewport().scaleX(), 1);
    EXPECT_NEAR(chart().highestVisibleX(), 4.5, 1e-6);
}

TEST_F(ChartRowTest, EmptyAndAllZeroTimelinesDrawWithoutBrokenGeometry)
{
    // An empty timeline and thirty zero days both give one entry per record and a left maximum of
    // 0, and drawing must stay free of NaN and infinite coordinates.
    for (auto timeline : { std::vector<StatValue> {}, days(30, stat(0, 0, 0, 0)) }) {
        bind(Item("stats_chart", timeline, GroupBy::DAY, false));
        EXPECT_EQ(chart().data()->dataSets[0].entries.size(), timeline.size());
        EXPECT_DOUBLE_EQ(chart().leftAxis().axisMaximum, 0);
        RecordingPainter painter;
        chart().draw(painter);
        EXPECT_FALSE(painter.sawNonFinite) << timeline.size();
        // Zero segments carry no labels.
        for (const auto& t : painter.texts)
            EXPECT_NE(t.text, "0") << timeline.size();
    }
}

TEST_F(ChartRowTest, LabelsComeFromTheBarsDates)
{
    // Bar 1 loses its periodStart, so its label is empty while its neighbours keep theirs.
    auto timeline = days(3, stat(0, 1, 0, 0));
    timeline[1].periodStart.reset();
    bind(Item("stats_chart", timeline, GroupBy::DAY, true));
    const ChartAxis& x = chart().xAxis();
    EXPECT_EQ(x.labelText(0), "1 Mar");
    EXPECT_EQ(x.labelText(1), "");
    EXPECT_EQ(x.labelText(2), "3 Mar");
}

// The 90 days end with a label under the newest week at the chart's right edge: it is read whole,
// as is every other date drawn, and those with room stay centred under their bars.
TEST_F(ChartRowTest, EveryDateLabelIsReadWholeInsideTheChart)
{
    auto calendar = platform::Calendar::current();
    std::vector<StatValue> weeks;
    int64_t week = *calendar->date(2025, 10, 5);
    // Thirteen weekly bars from 5 October 2025, with the memorized count rising by one each week.
    for (int i = 0; i < 13; ++i) {
        weeks.push_back(stat(3, 20 + i, 10, 4, week));
        week = calendar->addDays(week, 7);
    }
    for (double width : { 390.0, 320.0, 820.0 }) {
        // The cell is resized and laid out before each bind, so the chart is bound at the new
        // width.
        cell->setFrame({ 0, 100, width, 256 });
        cell->layoutIfNeeded();
        bind(Item("stats_chart", weeks, GroupBy::WEEK, false));
        RecordingPainter painter;
        chart().draw(painter);
        const ChartAxis& x = chart().xAxis();
        int dates = 0;
        for (double position : x.entries) {
            const std::string label = x.labelText(position);
            const double px = transform().pixelX(position);
            // Only labelled entries whose pixel position lies inside the viewport are checked.
            if (label.empty() || !chart().viewport().isInBoundsX(px))
                continue;
            // A date that would run into the next one is left out (see below).
            const auto drawn = painter.textsEqualTo(label);
            // A label may be left out for lack of room, but it is never drawn twice.
            ASSERT_LE(drawn.size(), 1u) << label;
            if (drawn.empty())
                continue;
            ++dates;
            const Rect box { drawn[0].origin, drawn[0].size };
            EXPECT_GE(box.minX(), 0) << label << " at " << width;
            EXPECT_LE(box.maxX(), chart().bounds().width()) << label << " at " << width;
            // A label that fits centred on its bar's x must be centred within half a point; one
            // near an edge may be shifted inward.
            if (px - box.width() / 2 >= 0 && px + box.width() / 2 <= chart().bounds().width()) {
                EXPECT_NEAR(box.midX(), px, 0.5) << label << " at " << width;
            }
        }
        // At least three dates must be drawn at every width.
        EXPECT_GE(dates, 3) << width;
    }
}

// The dates under every period's chart, on every screen and in every interface language, with a
// newest bar on any day: no two run together (the issue was "26 Nov10 Dec" under the 90 days of a
// notched phone), each is read whole inside the chart, and the newest one stays.
TEST_F(ChartRowTest, DatesUnderTheChartNeverRunTogether)
{
    auto calendar = platform::Calendar::current();
    struct Chart {
        GroupBy groupBy;
        bool isWeek;
        int bars;
    };
    // A week of days, 30 days, 13 weeks, 29 months and 4 months, each with its bar count and week
    // flag.
    const Chart charts[] { { GroupBy::DAY, true, 7 }, { GroupBy::DAY, false, 30 }, { GroupBy::WEEK, false, 13 }, { GroupBy::MONTH, false, 29 },
        { GroupBy::MONTH, false, 4 } };
    // The newest bar's first day.
    const std::vector<int64_t> newest { *calendar->date(2025, 12, 10), *calendar->date(2026, 9, 28) };
    for (const char* device : { "phone-small", "phone-notch", "tablet" }) {
        // Each device gets its own window and row, 32 points narrower than the screen, while the
        // fixture's cell stays in its own window.
        Window screen { *DeviceProfile::named(device) };
        screen.makeKey();
        auto* row = static_cast<StatsChartAdapterDelegateCell*>(screen.addSubview(delegate.makeCell()));
        row->setFrame({ 0, 100, screen.bounds().width() - 32, 256 });
        row->layoutIfNeeded();
        BarChartView& view = *row->barChartView;
        for (const char* language : { "en", "ru", "tr" }) {
            // The language preference is set before the items are made, so each item is built in
            // that language.
            prefs.standard().setString("ui_language", language);
            for (const Chart& chart : charts)
                for (int64_t last : newest)
                    for (int64_t tallest : { 40, 4000 }) {
                        std::vector<StatValue> timeline;
                        // Bars are built oldest first: i counts down, so the last bar starts at
                        // last and each earlier one a day, week or month before it. The oldest bar
                        // is then raised to tallest.
                        for (int i = chart.bars - 1; i >= 0; --i) {
                            const int64_t start = chart.groupBy == GroupBy::MONTH ? calendar->addMonths(last, -i)
                                                                                  : calendar->addDays(last, -i * (chart.groupBy == GroupBy::WEEK ? 7 : 1));
                            timeline.push_back(stat(1, 3 + i % 5, 2, 0, start));
                        }
                        timeline.front().memorized = tallest;
                        delegate.bind(*row, Item("stats_chart", timeline, chart.groupBy, chart.isWeek), false);
                        row->layoutIfNeeded();
                        view.prepare();
                        RecordingPainter painter;
                        view.draw(painter);
                        const std::string where = std::string(device) + " " + language + " " + std::to_string(chart.bars) + " bars ending "
                            + calendar->formatDay(last) + " tallest " + std::to_string(tallest);
                        const ChartAxis& x = view.xAxis();
                        std::vector<Rect> dates;
                        bool newestShown = false;
                        for (const auto& text : painter.texts) {
                            // Texts whose top lies at or below the content's bottom edge are taken
                            // as axis dates, and everything higher is skipped.
                            if (text.origin.y < view.viewport().contentBottom())
                                continue; // the counts and the left axis
                            const bool isDate = std::any_of(x.entries.begin(), x.entries.end(), [&](double e) { return x.labelText(e) == text.text; });
                            // Each such text must equal some entry's label, so nothing stray or
                            // cut short is drawn there.
                            ASSERT_TRUE(isDate) << text.text << " in " << where;
                            dates.push_back({ text.origin, text.size });
                            // The newest entry's label must be among the drawn dates.
                            newestShown = newestShown || text.text == x.labelText(x.entries.back());
                        }
                        ASSERT_GE(dates.size(), 1u) << where;
                        EXPECT_TRUE(newestShown) << where;
                        // Sorted by left edge, the dates must lie within the chart and at least
                        // 2.99 points apart, with 0.01 allowed for rounding.
                        std::sort(dates.begin(), dates.end(), [](const Rect& a, const Rect& b) { return a.minX() < b.minX(); });
                        for (size_t i = 0; i < dates.size(); ++i) {
                            EXPECT_GE(dates[i].minX(), -0.01) << where;
                            EXPECT_LE(dates[i].maxX(), view.bounds().width() + 0.01) << where;
                            if (i > 0) {
                                // At least a space apart.
                                EXPECT_GE(dates[i].minX() - dates[i - 1].maxX(), 2.99) << where << ": dates " << i - 1 << " and " << i;
                            }
                        }
                    }
        }
        // The row is removed before its window goes out of scope.
        row->removeFromSuperview();
    }
    // The language preference is removed, and the fixture's window is made key again after each
    // screen took that role.
    prefs.standard().remove("ui_language");
    window.makeKey();
}

TEST_F(ChartRowTest, ContentComparisonLooksAtEveryRecordAndTheLayout)
{
    auto timeline = days(3, stat(1, 2, 3, 4));
    Item item("stats_chart", timeline, GroupBy::DAY, false);
    // isContentTheSame compares every record, not just the counts: a changed periodEnd on the last
    // record, another grouping or another week flag each make the content differ.
    EXPECT_TRUE(item.isContentTheSame(Item("stats_chart", timeline, GroupBy::DAY, false)));
    auto moved = timeline;
    moved[2].periodEnd = 5;
    EXPECT_FALSE(item.isContentTheSame(Item("stats_chart", moved, GroupBy::DAY, false)));
    EXPECT_FALSE(item.isContentTheSame(Item("stats_chart", timeline, GroupBy::WEEK, false)));
    EXPECT_FALSE(item.isContentTheSame(Item("stats_chart", timeline, GroupBy::DAY, true)));
}

// A change of interface language makes new content of the same timeline: the list draws the row
// again and the axis speaks the new language.
TEST_F(ChartRowTest, AChangeOfInterfaceLanguageRedrawsTheAxisTexts)
{
    const auto timeline = days(3, stat(0, 1, 0, 0));
    prefs.standard().setString("ui_language", "ru");
    // The Russian item is built while the preference says ru, and its first label holds the
    // Russian March abbreviation.
    const Item russian("stats_chart", timeline, GroupBy::DAY, true);
    bind(russian);
    EXPECT_NE(chart().xAxis().labelText(0).find("мар"), std::string::npos) << chart().xAxis().labelText(0);
    prefs.standard().setString("ui_language", "tr");
    const Item turkish("stats_chart", timeline, GroupBy::DAY, true);
    // The same timeline made under tr compares as different content, so a list would bind the row
    // again.
    EXPECT_FALSE(russian.isContentTheSame(turkish));
    bind(turkish);
    EXPECT_NE(chart().xAxis().labelText(0).find("Mar"), std::string::npos) << chart().xAxis().labelText(0);
    // The preference is removed so later tests do not inherit it.
    prefs.standard().remove("ui_language");
}

// Drawing -------------------------------------------------------------------------------------------------

TEST_F(ChartRowTest, GridLinesStandBetweenTheBars)
{
    bind(Item("stats_chart", days(7, stat(1, 2, 3, 4)), GroupBy::DAY, true));
    RecordingPainter painter;
    chart().draw(painter);
    std::vector<double> xs;
    // Grid lines are the strokes dashed {2} with phase 2, and their x is read from each path's
    // bounding box.
    for (const auto& s : painter.strokes)
        if (s.style.dash == std::vector<double> { 2 } && s.style.dashPhase == 2)
            xs.push_back(s.path.boundingBox().x());
    std::vector<double> expected;
    // They fall at k + 0.5, midway between bars, and only where that point lies within the chart
    // width, so the one after the last bar may be dropped.
    for (int k = 0; k < 7; ++k)
        if (transform().pixelX(k + 0.5) <= chart().viewport().chartWidth())
            expected.push_back(transform().pixelX(k + 0.5));
    ASSERT_EQ(xs.size(), expected.size());
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], expected[i], 1e-6);
}

TEST_F(ChartRowTest, CountsAreWrittenInsideTheirSegmentsBelowTheUpperEdge)
{
    // h = 100: the 3 is raised to 10.3 but its label reads 3.
    auto timeline = days(7, stat(3, 60, 37, 0));
    bind(Item("stats_chart", timeline, GroupBy::DAY, true));
    RecordingPainter painter;
    chart().draw(painter);
    const auto threes = painter.textsEqualTo("3");
    // One 3 per bar, on each of the seven bars.
    ASSERT_EQ(threes.size(), 7u);
    const auto& entry = chart().data()->dataSets[0].entries[0];
    // The label's top sits half a point below the segment's top pixel, and its centre lies on the
    // bar's x within half a point.
    const double top = transform().pixelY(entry.yValues[0]);
    EXPECT_NEAR(threes[0].origin.y, top + 0.5, 0.01);
    EXPECT_NEAR(threes[0].origin.x + threes[0].size.width / 2, transform().pixelX(0), 0.5);
    // The raise was taken from 60 and 37, yet their labels still show the real counts.
    EXPECT_EQ(painter.textsEqualTo("60").size(), 7u);
    EXPECT_EQ(painter.textsEqualTo("37").size(), 7u);
}

TEST_F(ChartRowTest, SegmentsAreLiftedStretchedAndRoundedAtTheTop)
{
    // Each bar is 0, 50, 0, 50, a total of 100 with two empty segments.
    bind(Item("stats_chart", days(7, stat(0, 50, 0, 50)), GroupBy::DAY, true));
    RecordingPainter painter;
    chart().draw(painter);
    std::vector<RecordingPainter::Fill> gradients;
    for (const auto& f : painter.fills)
        if (!f.gradientColors.empty())
            gradients.push_back(f);
    // Bar 0: the zero segments have no height, the memorized one is the bottom, the last the top.
    ASSERT_GE(gradients.size(), 4u);
    // Gradient fills come four per bar, so fill 1 is bar 0's memorized segment and fill 3 its top.
    const Rect bottom = gradients[1].box;
    const Rect topSegment = gradients[3].box;
    // Segments are lifted 2 points above their value's pixel. The bottom one also reaches 3 points
    // below the lifted baseline, the top one ends at the lifted pixel of 100, and the memorized
    // one's top is at 50.
    EXPECT_NEAR(bottom.maxY(), transform().pixelY(0) - 2 + 3, 1e-6);
    EXPECT_NEAR(topSegment.minY(), transform().pixelY(100) - 2, 1e-6);
    EXPECT_NEAR(bottom.minY(), transform().pixelY(50) - 2, 1e-6);
    // The gradient runs from the upper left to the lower right, to a tint 0.1 lighter.
    EXPECT_EQ(gradients[3].gradientStart, (Point { topSegment.minX(), topSegment.minY() }));
    EXPECT_EQ(gradients[3].gradientEnd, (Point { topSegment.maxX(), topSegment.maxY() }));
    const Rgba c1 = gradients[3].gradientColors[0], c2 = gradients[3].gradientColors[1];
    // Red and blue of the end colour are 0.1 above the start colour, capped at 1.
    EXPECT_NEAR(c2.r, std::min(c1.r + 0.1f, 1.0f), 1e-5);
    EXPECT_NEAR(c2.b, std::min(c1.b + 0.1f, 1.0f), 1e-5);
    EXPECT_FALSE(painter.sawNonFinite);
}

TEST_F(ChartRowTest, PaintedBarsHaveClearTopCornersAndLightenTowardsTheLowerRight)
{
    bind(Item("stats_chart", days(7, stat(0, 0, 0, 100)), GroupBy::DAY, true));
    const double scale = 2;
    // Snapshot at scale 2; px takes point coordinates and reads the pixel beneath them.
    Image image = chart().snapshot(scale);
    auto px = [&](double x, double y) { return image.pixel(int(x * scale), int(y * scale)); };
    // The bar spans ±0.3 of an x unit, half of the week's 0.6 bar width, and top and bottom
    // include the 2-point lift.
    const double left = transform().pixelX(0) - 0.3 * transform().scaleX();
    const double right = transform().pixelX(0) + 0.3 * transform().scaleX();
    const double top = transform().pixelY(100) - 2;
    const double bottom = transform().pixelY(0) - 2;
    // The rounded corner leaves its very corner clear; a little inside, the bar is painted.
    EXPECT_LT(px(left + 0.5, top + 0.5).a, 0.2f);
    EXPECT_GT(px(left + 8, top + 8).a, 0.9f);
    const Rgba upperLeft = px(left + 3, top + 8);
    const Rgba lowerRight = px(right - 2, bottom - 2);
    // The summed RGB at the lower right must exceed the upper left's by more than 0.1.
    EXPECT_GT(lowerRight.r + lowerRight.g + lowerRight.b, upperLeft.r + upperLeft.g + upperLeft.b + 0.1f);
    // The bars stay inside the content area: nothing left of it.
    EXPECT_LT(px(chart().viewport().contentLeft() - 1, (top + bottom) / 2).a, 0.1f);
}

TEST_F(ChartRowTest, BarColoursFollowTheStyleTheyAreDrawnIn)
{
    bind(Item("stats_chart", days(7, stat(10, 0, 0, 0)), GroupBy::DAY, true));
    // Light, Dark, then Light again checks that colours switch back and do not stay dark.
    for (auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark, UserInterfaceStyle::Light }) {
        RecordingPainter painter(style);
        chart().draw(painter);
        const RecordingPainter::Fill* first = nullptr;
        for (const auto& f : painter.fills)
            if (!f.gradientColors.empty() && !first)
                first = &f;
        ASSERT_TRUE(first);
        // Only the already-known segment is non-zero, so the first gradient fill is its colour,
        // resolved for the painter's style.
        EXPECT_EQ(first->gradientColors[0], ColorScheme::chartCategoryWordAlreadyKnown().resolved(style));
    }
}

// A count is written on its own segment: in either style it stands out from the segment's colour
// as well as ordinary text must (a contrast ratio of at least 4.5), where the grey of the axis
// texts on the yellow of dark mode barely showed.
TEST_F(ChartRowTest, EveryCountStandsOutFromItsSegmentInBothStyles)
{
    // Relative luminance from sRGB channels with the standard linearisation, and contrast as
    // (lighter + 0.05) / (darker + 0.05), the WCAG ratio.
    auto luminance = [](Rgba c) {
        auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    auto contrast = [&](Rgba a, Rgba b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    bind(Item("stats_chart", days(7, stat(30, 40, 50, 60)), GroupBy::DAY, true));
    const struct {
        const char* count;
        const Color& segment;
    } segments[] { { "30", ColorScheme::chartCategoryWordAlreadyKnown() }, { "40", ColorScheme::chartCategoryWordNewInProgress() },
        { "50", ColorScheme::chartCategoryWordLearned() }, { "60", ColorScheme::chartCategoryWordCompletelyLearned() } };
    for (auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark }) {
        RecordingPainter painter(style);
        chart().draw(painter);
        for (const auto& s : segments) {
            std::vector<RecordingPainter::Text> counts;
            for (const auto& text : painter.textsEqualTo(s.count))
                if (text.origin.x >= chart().viewport().contentLeft()) // not the left axis's
                    counts.push_back(text);
            // Each of the seven bars writes every count once inside the content area.
            ASSERT_EQ(counts.size(), 7u) << s.count;
            for (const auto& count : counts)
                EXPECT_GE(contrast(count.color, s.segment.resolved(style)), 4.5) << s.count << (style == UserInterfaceStyle::Dark ? " dark" : " light");
        }
    }
}

TEST_F(ChartRowTest, OneBarAndFourHundredMonthsDraw)
{
    // One bar and 400, dated daily but grouped by month, with a segment of a million: drawing
    // stays finite, the million is labelled and the view opens at the newest end.
    for (size_t n : { size_t(1), size_t(400) }) {
        auto timeline = days(n, stat(1'000'000, 2, 0, 5));
        bind(Item("stats_chart", timeline, GroupBy::MONTH, false));
        RecordingPainter painter;
        chart().draw(painter);
        EXPECT_FALSE(painter.sawNonFinite) << n;
        EXPECT_FALSE(painter.textsEqualTo("1000000").empty()) << n;
        EXPECT_TRUE(chart().viewport().isAtRightEnd()) << n;
    }
}

TEST_F(ChartRowTest, DraggingTheMonthChartShowsOlderDays)
{
    bind(Item("stats_chart", days(30, stat(0, 5, 0, 0)), GroupBy::DAY, false));
    const double newest = chart().lowestVisibleX();
    // A rightward drag on the chart moves the view towards older, lower indices.
    driver.drag({ { 100, 200 }, { 300, 200 }, { 300, 200 } }, 20, 1.5);
    driver.advance(1);
    EXPECT_LT(chart().lowestVisibleX(), newest);
    // A second drag across nearly the full width, followed by five seconds of driver time, must
    // end at the oldest edge.
    driver.drag({ 20, 200 }, { 380, 200 }, 5, 0.05);
    driver.advance(5);
    EXPECT_TRUE(chart().viewport().isAtLeftEnd());
}

TEST_F(ChartRowTest, InAListSidewaysDragsScrollTheChartAndUpAndDownDragsTheList)
{
    // The fixture's own cell is removed, and six legend rows follow the chart so that the list can
    // scroll.
    cell->removeFromSuperview();
    DiffAdapter adapter({ std::make_shared<StatsChartAdapterDelegate>(), std::make_shared<StatsLegendAdapterDelegate>() });
    auto* table = window.addSubview(std::make_unique<TableView>());
    table->setFrame(window.bounds());
    adapter.attach(*table, nullptr);
    std::vector<ListItemPtr> items { makeItem<Item>("stats_chart", days(30, stat(0, 5, 0, 0)), GroupBy::DAY, false) };
    for (int i = 0; i < 6; ++i)
        items.push_back(makeItem<StatsLegendAdapterDelegate::Item>("legend" + std::to_string(i), "30 days", DataRepository::CombinedStatValue {}));
    adapter.dataSource()->update({ SectionItem(items, "stats") }, false);
    window.layoutIfNeeded();
    auto* chartCell = dynamic_cast<StatsChartAdapterDelegateCell*>(adapter.cellForItem("stats_chart"));
    ASSERT_TRUE(chartCell);
    BarChartView& chart = *chartCell->barChartView;
    // Drags run along the chart's vertical middle, in window coordinates.
    const Rect onChart = chart.convertTo(chart.bounds(), nullptr);
    const double y = onChart.midY();
    const double newest = chart.lowestVisibleX();

    // A sideways drag moves the chart and leaves the list at its minimum offset.
    driver.drag({ { 100, y }, { 300, y }, { 300, y } }, 20, 1.5);
    driver.advance(1);
    EXPECT_LT(chart.lowestVisibleX(), newest);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->minimumContentOffset().y);

    const double sideways = chart.lowestVisibleX();
    // An upward drag of 150 points scrolls the list by more than 50 and leaves the chart's visible
    // range exactly where it was.
    driver.drag({ { 200, y }, { 200, y - 150 }, { 200, y - 150 } }, 20, 1.5);
    driver.advance(2);
    EXPECT_GT(table->contentOffset().y, table->minimumContentOffset().y + 50);
    EXPECT_DOUBLE_EQ(chart.lowestVisibleX(), sideways);
}

// The start tab switches period by a diff of its sections: the chart and the legend are bound
// anew and only their rows are drawn again, unless the legend's height changes with its texts.
TEST_F(ChartRowTest, AnotherPeriodRedrawsTheChartAndLegendRowsAlone)
{
    cell->removeFromSuperview();
    DiffAdapter adapter({ std::make_shared<StatsChartAdapterDelegate>(), std::make_shared<StatsLegendAdapterDelegate>() });
    auto* table = window.addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
    table->setFrame(window.bounds());
    adapter.attach(*table, nullptr);
    using Legend = StatsLegendAdapterDelegate::Item;
    const DataRepository::CombinedStatValue values { 2, stat(10, 5, 1, 0), stat(3, 1, 0, 0) };
    // sections() builds the same top section each time and a stats section whose chart has bars
    // days and whose legend shows heading, memorizingNow and bars as the reviewed count, so each
    // period changes both rows.
    auto sections = [&](size_t bars, const std::string& heading, int64_t memorizingNow) {
        auto shown = values;
        shown.memorizingNow = memorizingNow;
        shown.statPeriod.reviewed = int64_t(bars);
        return std::vector<SectionItem> {
            SectionItem({ makeItem<Legend>("above", "7 days", values) }, "top"),
            SectionItem({ makeItem<Item>("stats_chart", days(bars, stat(1, int64_t(bars), 0, 0)), GroupBy::DAY, bars == 7),
                            makeItem<Legend>("stats_legend", heading, shown) },
                "stats"),
        };
    };
    // The first render is full, at scale 2 into a 390 × 844 image; later renders pass false and
    // return the dirty area in device pixels.
    ImagePainter image({ 390, 844 }, 2);
    adapter.dataSource()->update(sections(7, "7 days", 2), false);
    window.renderFrame(image.painter(), 2, true);
    // deviceFrame puts a row's bounds into window coordinates and scales them by 2 to match the
    // render; a row without a cell gives an empty Rect.
    auto deviceFrame = [&](const std::string& id) {
        TableViewCell* row = adapter.cellForItem(id);
        return row ? Transform::scale(2).apply(row->convertTo(row->bounds(), nullptr)) : Rect {};
    };
    const Rect above = deviceFrame("above");
    const Rect chartAndLegend = deviceFrame("stats_chart").united(deviceFrame("stats_legend"));
    ASSERT_FALSE(above.isEmpty());
    ASSERT_FALSE(chartAndLegend.isEmpty());

    struct Case {
        const char* what;
        size_t bars;
        std::string heading;
        int64_t memorizingNow;
    };
    const std::vector<Case> cases {
        { "another period", 30, "30 days", 2 },
        { "other counts", 30, "30 days", 3 },
        { "back to the week", 7, "7 days", 40 },
    };
    for (const auto& c : cases) {
        adapter.dataSource()->update(sections(c.bars, c.heading, c.memorizingNow), true);
        const Rect dirty = window.renderFrame(image.painter(), 2, false);
        EXPECT_FALSE(dirty.isEmpty()) << c.what;
        // Each update must leave a non-empty dirty area confined to the chart and legend rows,
        // with 2 pixels of slack, that never touches the top row.
        EXPECT_GE(dirty.minY(), chartAndLegend.minY() - 2) << c.what;
        EXPECT_LE(dirty.maxY(), chartAndLegend.maxY() + 2) << c.what;
        EXPECT_TRUE(dirty.intersection(above).isEmpty()) << c.what;
        auto* chartRow = dynamic_cast<StatsChartAdapterDelegateCell*>(adapter.cellForItem("stats_chart"));
        ASSERT_TRUE(chartRow && chartRow->barChartView->data()) << c.what;
        // The chart is bound anew and holds one entry per bar.
        EXPECT_EQ(chartRow->barChartView->data()->dataSets.front().entries.size(), c.bars) << c.what;
    }

    // A heading that wraps makes the legend's row taller: the list lays its rows out anew.
    const double before = deviceFrame("stats_legend").height();
    adapter.dataSource()->update(sections(30, "From the first year with any activity at all until today", 2), true);
    // driver.advance lets the list finish laying out the taller row before it is rendered and
    // measured.
    driver.advance(1);
    window.renderFrame(image.painter(), 2, false);
    auto* legend = adapter.cellForItem("stats_legend");
    ASSERT_TRUE(legend);
    EXPECT_GT(deviceFrame("stats_legend").height(), before);
    // The legend's height equals its fitting height for its width, rounded up to a whole point.
    EXPECT_DOUBLE_EQ(legend->bounds().height(), std::ceil(legend->sizeThatFits({ legend->bounds().width(), 0 }).height));
}

} // namespace
