/*
 * Binds the statistics chart. bindItem turns the timeline into one stacked entry per record, and
 * stackedBar raises small segments against the tallest total while keeping each drawn value's real
 * count for the labels. bindItem then sets the axis height, the date labels, the bar width and a
 * fixed zoom scrolled to the newest bar. The cell styles its chart and installs both renderers
 * once; binds replace only the data, the formatters and the scale.
 */
#include "stats/StatsChartAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/StringHelper.h"
#include "platform/charts/BarChartView.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/Window.h"
#include "stats/CustomAxisRenderer.h"
#include "stats/CustomRenderer.h"
#include "stats/XAxisFormatter.h"
#include "stats/YAxisFormatter.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace platform::kit;
using namespace platform::charts;
using StatValue = DataRepository::StatValue;

namespace {

bool sameTimeline(const std::vector<StatValue>& a, const std::vector<StatValue>& b)
{
    return a == b; // the four counts and both optional dates, element by element
}

double total(const StatValue& v)
{
    return double(v.memorized) + double(v.reviewed) + double(v.learnedCompletely) + double(v.alreadyKnown);
}

// The width the list is shown at: the key window's screen, else the default device's.
double mainScreenWidth()
{
    if (auto* window = Window::keyWindow())
        return window->profile().screenSize.width;
    return DeviceProfile::defaultProfile().screenSize.width;
}

} // namespace

StatsChartAdapterDelegate::Item::Item(std::string id, std::vector<StatValue> timeline, DataRepository::StatGroupBy groupBy, bool isWeek)
    : ListItem(std::move(id))
    , timeline(std::move(timeline))
    , groupBy(groupBy)
    , isWeek(isWeek)
    , months(StringHelper::localizedArray("stats_months"))
    , weekdays(StringHelper::localizedArray("stats_weekdays"))
    , ampm(StringHelper::localizedArray("stats_ampm"))
    , standaloneMonths(StringHelper::localizedArray("stats_months_standalone"))
{
}

bool StatsChartAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Every field takes part, including the four word lists, so new counts, a new grouping or a
    // new language rebind the row.
    return o && id == o->id && sameTimeline(timeline, o->timeline) && groupBy == o->groupBy && isWeek == o->isWeek && months == o->months
        && weekdays == o->weekdays && ampm == o->ampm && standaloneMonths == o->standaloneMonths;
}

double StatsChartAdapterDelegate::tallestTotal(const std::vector<StatValue>& timeline)
{
    // An empty timeline gives 0, which stackedBar treats as no scaling.
    double h = 0;
    for (const auto& v : timeline)
        h = std::max(h, total(v));
    return h;
}

StatsChartAdapterDelegate::StackedBar StatsChartAdapterDelegate::stackedBar(const StatValue& value, double h)
{
    StackedBar bar;
    auto& v = bar.values;
    // Bottom to top: already known, memorized, reviewed, completely learned, matching the colour
    // order set in bindItem.
    v = { double(value.alreadyKnown), double(value.memorized), double(value.reviewed), double(value.learnedCompletely) };
    std::map<double, double> realToDisplayed;
    // With no tallest total (0, or not a number) every value is drawn as it is.
    if (!(h > 0)) {
        for (double x : v)
            realToDisplayed[x] = x;
    } else {
        double surplus = 0, excess = 0;
        std::vector<size_t> large;
        for (size_t k = 0; k < v.size(); ++k) {
            const double real = v[k];
            // A non-zero segment under a tenth of h grows to a tenth of h plus its own tenth: with
            // h = 100, 2 becomes 10.2 and adds 8.2 to the surplus. Segments exactly at a tenth,
            // and zeros, stay as they are and give nothing back.
            if (real > 0 && real / h < kMinimumShare) {
                const double d = kMinimumShare * (h + real);
                realToDisplayed[real] = d;
                surplus += d - real;
                v[k] = d;
            } else {
                if (real > 0 && real / h > kMinimumShare) {
                    large.push_back(k);
                    excess += real - kMinimumShare * h;
                }
                realToDisplayed[real] = real;
            }
        }
        // The large segments give the surplus back in proportion to how far each stands above the
        // threshold, never shrinking below the raised size of a small one.
        if (surplus > 0 && excess > 0) {
            for (size_t k : large) {
                const double real = v[k];
                // Example with h = 100 and counts 2, 60, 0, 38: the surplus is 8.2 and the excess
                // 50 + 28 = 78. So 60 becomes 60 − 8.2 · 50 / 78 ≈ 54.74, 38 becomes about 35.06,
                // and the bar still totals 100.
                const double d = std::max(kMinimumShare * (h + real), real - surplus * (real - kMinimumShare * h) / excess);
                realToDisplayed[real] = d;
                v[k] = d;
            }
        }
    }
    // The map is keyed by count, so equal counts share one entry; equal counts always get equal
    // drawn values, so turning the map around loses nothing.
    for (const auto& [real, displayed] : realToDisplayed)
        bar.displayedToReal[displayed] = real;
    return bar;
}

int StatsChartAdapterDelegate::visibleCount(double h, double screenWidth)
{
    // Taller totals get wider slots. On a 390-point screen that is 13 bars below 100, 10 up to 999
    // and 8 from 1000; never fewer than 1.
    const double divisor = h >= 1000 ? 48 : h >= 100 ? 38 : 30;
    return std::max(1, int(screenWidth / divisor));
}

void StatsChartAdapterDelegate::bindItem(StatsChartAdapterDelegateCell& cell, const Item& item, bool)
{
    BarChartView& chart = *cell.barChartView;
    const auto& timeline = item.timeline;
    const size_t n = timeline.size();
    const double h = tallestTotal(timeline);

    std::map<int, int64_t> dates;
    std::vector<BarEntry> entries;
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Only records with a period start enter the date map, keyed by bar index.
        if (timeline[i].periodStart)
            dates[int(i)] = *timeline[i].periodStart;
        StackedBar bar = stackedBar(timeline[i], h);
        // Each bar sits at its index on the x axis and carries its own drawn-to-real map for the
        // value formatter.
        entries.emplace_back(double(i), std::vector<double>(bar.values.begin(), bar.values.end()), std::move(bar.displayedToReal));
    }

    BarDataSet set(std::move(entries), "");
    set.valueFormatter = std::make_shared<BarValueFormatter>();
    set.colors = { ColorScheme::chartCategoryWordAlreadyKnown(), ColorScheme::chartCategoryWordNewInProgress(),
        ColorScheme::chartCategoryWordLearned(), ColorScheme::chartCategoryWordCompletelyLearned() };
    set.isHighlightEnabled = false;
    set.valueFont = Fonts::chartLabel();
    set.valueTextColors = { ColorScheme::chartLabel() };

    // A quarter of headroom above the tallest bar: a tallest total of 40 gives an axis up to 50.
    chart.leftAxis().setAxisMaximum(h * 1.25);
    chart.xAxis().setValueFormatter(
        std::make_shared<XAxisFormatter>(std::move(dates), item.groupBy, item.months, item.weekdays, item.ampm, item.standaloneMonths));

    BarData data({ std::move(set) });
    int visible;
    if (item.isWeek) {
        data.barWidth = 0.6;
        chart.xAxis().setLabelCount(7);
        visible = 7;
    } else {
        data.barWidth = 0.8;
        visible = visibleCount(h, mainScreenWidth());
        // Half as many labels as visible bars, for example 6 for 13.
        chart.xAxis().setLabelCount(visible / 2);
        chart.setUserInteractionEnabled(true);
    }
    chart.setData(std::move(data));

    // Equal minimum and maximum scales fix the zoom so that `visible` bars fill the width. For
    // example, 30 days with 13 visible give 30 / 13 ≈ 2.31; shorter timelines stay at 1.
    const double zoom = int(n) >= visible ? double(n) / visible : 1;
    chart.viewport().setMinMaxScaleX(zoom, zoom);
    // Scrolls so the newest bar stands at the right edge; an empty timeline has nothing to move
    // to.
    if (n > 0)
        chart.moveViewToX(double(n));
}

StatsChartAdapterDelegateCell::StatsChartAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    hasDividers = false;
    setBackgroundColor(ColorScheme::mainForeground());
    barChartView = contentView().addSubview(std::make_unique<BarChartView>());
    BarChartView& chart = *barChartView;
    chart.setAccessibilityIdentifier("stats_chart_view");
    chart.legend().isEnabled = false;
    // Counts are written inside the segments, where the custom renderer places them.
    chart.drawValueAboveBar = false;
    chart.setDescription(ChartDescription { .text = "" });
    chart.scaleXEnabled = false;
    chart.scaleYEnabled = false;

    XAxis& x = chart.xAxis();
    x.labelPosition = XAxisLabelPosition::Bottom;
    x.drawsGridLines = true;
    x.gridDashLengths = { 2 };
    x.gridDashPhase = 2;
    x.gridLineWidth = 0.5;
    x.gridColor = ColorScheme::chartGrid();
    x.labelTextColor = ColorScheme::textNormal();
    x.labelFont = Fonts::chartLabel();
    // The newest label sits under the last bar at the chart's right edge: it moves in to be read
    // whole rather than being cut.
    x.keepsLabelsInsideChart = true;
    // Dates that would run together on a narrow screen (that newest one moved in beside the one
    // before it, long month names) leave out the older of the two.
    x.skipsCrowdedLabels = true;

    chart.rightAxis().isEnabled = false;

    ValueAxis& left = chart.leftAxis();
    left.labelPosition = ValueAxisLabelPosition::OutsideChart;
    left.setAxisMinimum(0);
    left.setLabelCount(5);
    left.granularityEnabled = true; // no steps finer than one word
    left.granularity = 1;
    left.setValueFormatter(std::make_shared<YAxisFormatter>());
    left.gridLineWidth = 0.5;
    left.gridColor = ColorScheme::divider();
    left.labelTextColor = ColorScheme::textNormal();
    left.labelFont = Fonts::chartLabel();

    // The custom renderers are installed after the axes are styled; the x-axis renderer converts
    // through the left axis's transform, as the bar renderer does.
    chart.setRenderer(std::make_unique<CustomRenderer>(&chart, chart.phases(), chart.viewport()));
    chart.setXAxisRenderer(std::make_unique<CustomAxisRenderer>(chart.viewport(), chart.xAxis(), &chart.transform(AxisDependency::Left)));
    chart.extraTopOffset = 10;
    chart.minOffset = 0;
    chart.dragYEnabled = false;
}

void StatsChartAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    // 8 points above and below and 12 at each side, never negative on a tiny cell; sizeThatFits
    // adds the same 16 to the chart's 240.
    barChartView->setFrame({ 12, 8, std::max(0.0, b.width() - 24), std::max(0.0, b.height() - 16) });
}

Size StatsChartAdapterDelegateCell::sizeThatFits(Size size) const
{
    return { size.width, kChartHeight + 16 };
}
