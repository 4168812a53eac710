/*
 * Checks the stats chart's text formatters and the StatsChartAdapterDelegate arithmetic that turns
 * a StatValue into a stacked bar. The x-axis formatter maps a bar position through an
 * index-to-time map to a date label, and the y-axis formatter labels only whole counts. The bar
 * formatter finds a segment's real count through the exact displayed double. stackedBar raises
 * small segments to a floor and records each displayed value against its real count, the map the
 * bar formatter later reads. Dates are built in a fixed Berlin zone with a de-DE locale, so labels
 * do not depend on the machine running the tests.
 */
#include "platform/base/Calendar.h"
#include "platform/charts/BarEntry.h"
#include "platform/charts/ChartAxis.h"
#include "platform/charts/Viewport.h"
#include "stats/BarValueFormatter.h"
#include "stats/StatsChartAdapterDelegate.h"
#include "stats/XAxisFormatter.h"
#include "stats/YAxisFormatter.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::charts::BarEntry;
using StatValue = DataRepository::StatValue;
using GroupBy = DataRepository::StatGroupBy;

namespace {

// Short English month names handed to the x-axis formatter as its month words, January first.
const std::vector<std::string> kMonths { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

class FormatterTest : public ::testing::Test {
protected:
    // The override is a member, so it holds for the whole of each test; date() turns a year, month
    // and day into a time through the calendar under it.
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    int64_t date(int y, int m, int d) { return *platform::Calendar::current()->date(y, m, d); }
    platform::charts::ChartAxis axis;
    platform::charts::Viewport viewport;
};

TEST_F(FormatterTest, DateLabelsByGrouping)
{
    struct Case {
        const char* what;
        GroupBy groupBy;
        double position;
        std::string expected;
    };
    // Bar index to period start: bar 0 is the last day of 2024, and bars 1 and 2 are the first
    // days of January and February 2025.
    std::map<int, int64_t> map { { 0, date(2024, 12, 31) }, { 1, date(2025, 1, 1) }, { 2, date(2025, 2, 1) } };
    // Positions are cut toward zero to a bar index, so -0.4 and 0.4 give bar 0 and 1.9 gives bar
    // 1. -1 and 3 have no map entry, and NaN or 1e300 cannot become an index, so all of these give
    // empty labels. In MONTH grouping only January carries its year.
    const std::vector<Case> cases {
        { "day before the year end", GroupBy::DAY, 0, "31 Dec" },
        { "day after the year end has no year", GroupBy::DAY, 1, "1 Jan" },
        { "a week by its first day", GroupBy::WEEK, 2, "1 Feb" },
        { "January with its year", GroupBy::MONTH, 1, "Jan 2025" },
        { "other months alone", GroupBy::MONTH, 2, "Feb" },
        { "-0.4 stands for bar 0", GroupBy::DAY, -0.4, "31 Dec" },
        { "0.4 stands for bar 0", GroupBy::DAY, 0.4, "31 Dec" },
        { "1.9 stands for bar 1", GroupBy::DAY, 1.9, "1 Jan" },
        { "a bar without a date", GroupBy::DAY, 3, "" },
        { "-1 has no bar", GroupBy::DAY, -1, "" },
        { "not a number", GroupBy::DAY, NAN, "" },
        { "far outside", GroupBy::MONTH, 1e300, "" },
    };
    for (const auto& c : cases) {
        // A fresh formatter per case; the fourth argument stays empty and the fifth gives the AM
        // and PM words.
        XAxisFormatter formatter(map, c.groupBy, kMonths, {}, { "AM", "PM" });
        EXPECT_EQ(formatter.labelText(c.position, axis), c.expected) << c.what;
    }
}

TEST_F(FormatterTest, AMonthStandingAloneTakesItsOwnWord)
{
    // The two lists differ only at May: the genitive form follows a day number, and the nominative
    // one names a month standing by itself.
    const std::vector<std::string> genitive { "янв", "фев", "мар", "апр", "мая", "июн", "июл", "авг", "сен", "окт", "ноя", "дек" };
    const std::vector<std::string> nominative { "янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек" };
    std::map<int, int64_t> map { { 0, date(2025, 5, 1) }, { 1, date(2025, 5, 31) } };
    // MONTH labels take the standalone word, DAY and WEEK labels put the genitive after the day
    // number, and without a standalone list MONTH falls back to the genitive word.
    EXPECT_EQ(XAxisFormatter(map, GroupBy::MONTH, genitive, {}, {}, nominative).labelText(0, axis), "май");
    EXPECT_EQ(XAxisFormatter(map, GroupBy::DAY, genitive, {}, {}, nominative).labelText(1, axis), "31 мая");
    EXPECT_EQ(XAxisFormatter(map, GroupBy::WEEK, genitive, {}, {}, nominative).labelText(0, axis), "1 мая");
    EXPECT_EQ(XAxisFormatter(map, GroupBy::MONTH, genitive, {}, {}).labelText(0, axis), "мая") << "no standalone words";
}

TEST_F(FormatterTest, LeftAxisLabelsOnlyWholeCountsWithoutGrouping)
{
    YAxisFormatter formatter;
    // Only whole values get a label, and 10.0000000001 counts as 10. A million prints with no
    // thousands separator, and -0.0 prints as 0, while fractions, negatives, infinity and NaN
    // print nothing.
    const std::vector<std::pair<double, std::string>> cases {
        { 2.5, "" }, { 7.5, "" }, { 12.7, "" }, { 0, "0" }, { 5, "5" }, { 10.0000000001, "10" }, { 1'000'000, "1000000" },
        { -0.5, "" }, { -0.0, "0" }, { INFINITY, "" }, { NAN, "" },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(formatter.labelText(value, axis), expected) << value;
}

TEST_F(FormatterTest, BarLabelsShowTheRealCountBehindADrawnValue)
{
    BarValueFormatter formatter;
    // The map is keyed by the drawn double: 10.3 reads as 3 and 90 as 1000000, while a real count
    // of 0 prints nothing.
    BarEntry entry(0, { 10.3, 0, 90 }, BarValueFormatter::DisplayedToRealMap { { 10.3, 3 }, { 0, 0 }, { 90, 1'000'000 } });
    EXPECT_EQ(formatter.labelText(10.3, entry, 0, viewport), "3");
    EXPECT_EQ(formatter.labelText(0, entry, 0, viewport), "");
    EXPECT_EQ(formatter.labelText(90, entry, 0, viewport), "1000000");
    // Lookup is exact, so a value 1e-8 away from 10.3 finds no key.
    EXPECT_EQ(formatter.labelText(10.30000001, entry, 0, viewport), "") << "not a key of the map";
    // An entry built without a map gets no label at all.
    BarEntry bare(0, { 5 });
    EXPECT_EQ(formatter.labelText(5, bare, 0, viewport), "") << "no map";
}

// The minimum-segment rule -------------------------------------------------------------------------------

StatValue stat(int64_t alreadyKnown, int64_t memorized, int64_t reviewed, int64_t learnedCompletely)
{
    // Fills only the four counts the minimum-segment rule reads.
    StatValue v;
    v.alreadyKnown = alreadyKnown;
    v.memorized = memorized;
    v.reviewed = reviewed;
    v.learnedCompletely = learnedCompletely;
    return v;
}

TEST(MinimumSegmentRuleTest, RaisesSmallSegmentsAndTakesTheDifferenceFromLargeOnes)
{
    struct Case {
        const char* what;
        double h;
        StatValue bar;
        std::array<double, 4> displayed;
    };
    // With h = 100 the floor is 10. The counts 2 and 8 fall below it and become 10 plus a tenth of
    // the count, 10.2 and 10.8, which is 11 more in all; that 11 is taken from 50 and 40 in the
    // ratio 40 : 30, their parts above 10. A count of exactly 10 is not raised, and the 5 beside
    // it takes its 5.5 from 85 alone. With 1 and 11, the 11 would fall below its own floor, so it
    // becomes 11.1 and the bar grows.
    const std::vector<Case> cases {
        { "two small, two large", 100, stat(2, 50, 40, 8), { 10.2, 50 - 11.0 * 40 / 70, 40 - 11.0 * 30 / 70, 10.8 } },
        { "three small, one large", 20, stat(1, 1, 1, 17), { 2.1, 2.1, 2.1, 13.7 } },
        { "exactly ten percent is left alone", 100, stat(10, 90, 0, 0), { 10, 90, 0, 0 } },
        { "ten percent beside a small and a large one", 100, stat(10, 5, 85, 0), { 10, 10.5, 79.5, 0 } },
        { "a short bar beside a tall one grows", 1000, stat(5, 5, 0, 0), { 100.5, 100.5, 0, 0 } },
        { "a large segment near ten percent keeps its floor", 100, stat(1, 11, 0, 0), { 10.1, 11.1, 0, 0 } },
        { "all zero", 0, stat(0, 0, 0, 0), { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        // stackedBar gets the counts and h, the height whose tenth is the floor.
        auto bar = StatsChartAdapterDelegate::stackedBar(c.bar, c.h);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(bar.values[k], c.displayed[k], 1e-9) << c.what << " #" << k;
        // Every drawn value leads back to its real count, through the very double the bar holds.
        const std::array<int64_t, 4> real { c.bar.alreadyKnown, c.bar.memorized, c.bar.reviewed, c.bar.learnedCompletely };
        for (size_t k = 0; k < 4; ++k) {
            // find uses the exact double in bar.values, so the map must hold the very value drawn
            // rather than a recomputed one; equal displayed values, like the three 2.1s, share one
            // key and one real count.
            auto it = bar.displayedToReal.find(bar.values[k]);
            ASSERT_NE(it, bar.displayedToReal.end()) << c.what << " #" << k;
            EXPECT_EQ(it->second, double(real[k])) << c.what << " #" << k;
        }
    }
}

TEST(MinimumSegmentRuleTest, ABarWithLargeSegmentsKeepsItsTotal)
{
    auto bar = StatsChartAdapterDelegate::stackedBar(stat(2, 50, 40, 8), 100);
    EXPECT_NEAR(bar.values[0] + bar.values[1] + bar.values[2] + bar.values[3], 100, 1e-9);
    // Four zero segments collapse to the single key 0, mapped to 0.
    auto zeros = StatsChartAdapterDelegate::stackedBar(stat(0, 0, 0, 0), 0);
    EXPECT_EQ(zeros.displayedToReal, (BarValueFormatter::DisplayedToRealMap { { 0, 0 } }));
}

TEST(VisibleCountTest, TheTallestBarChoosesTheBarWidth)
{
    // At a 390-point width the tallest bar picks how many bars fit: under 100 gives 13, under 1000
    // gives 10, and from 1000 up gives 8.
    const std::vector<std::pair<double, int>> cases { { 0, 13 }, { 99, 13 }, { 100, 10 }, { 999, 10 }, { 1000, 8 }, { 1e6, 8 } };
    for (const auto& [h, expected] : cases)
        EXPECT_EQ(StatsChartAdapterDelegate::visibleCount(h, 390), expected) << h;
}

} // namespace
