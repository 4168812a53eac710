// Gallery pages of the statistics rows: the week streak, the goal ring, the period selector, the
// chart and the legend on a made-up timeline, one page per period.

#include "tools/uigallery/GalleryPages.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "core/StringHelper.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/kit/TableView.h"
#include "platform/kit/ViewController.h"
#include "stats/GoalProgressAdapterDelegate.h"
#include "stats/StatsChartAdapterDelegate.h"
#include "stats/StatsLegendAdapterDelegate.h"
#include "stats/StreakProgressViewAdapterDelegate.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/DiffDataSource.h"
#include "ui/SegmentedControls.h"

#include <cstdio>

using namespace platform::kit;
using uigallery::GalleryPage;
using uigallery::GalleryPageRegistration;
using StatValue = DataRepository::StatValue;
using GroupBy = DataRepository::StatGroupBy;

namespace {

// A steady, made-up learning history: the same numbers on every run for the same day.
StatValue madeUpStat(int64_t seed, int64_t scale)
{
    // Seeds a 64-bit state from seed and mixes it on every draw, so the same seed always yields
    // the same four counts; each draw is reduced modulo range, and a range of 0 or less gives 0.
    uint64_t x = uint64_t(seed) * 6364136223846793005ULL + 1442695040888963407ULL;
    auto next = [&](int64_t range) {
        x ^= x >> 29;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 32;
        return range > 0 ? int64_t(x % uint64_t(range)) : 0;
    };
    StatValue v;
    // Counts scale with the period length: with scale 25, a month, memorized lies in 0 to 224,
    // reviewed in 0 to 349, learnedCompletely in 0 to 74 and alreadyKnown in 0 to 49.
    v.memorized = next(9 * scale);
    v.reviewed = next(14 * scale);
    v.learnedCompletely = next(3 * scale);
    v.alreadyKnown = next(2 * scale);
    // A fifth draw of 0 modulo 6 clears all counts and leaves an empty period; the caller sets the
    // period bounds afterwards.
    if (next(6) == 0) // a rest day now and then
        v = StatValue {};
    return v;
}

struct Period {
    // kPeriods uses indices 0, 1, 2 and 4; a period's position in kPeriods is also the selector's
    // segment index and the StatsScreen constructor argument.
    int titleIndex; // in "stats_periods"
    GroupBy groupBy;
    bool isWeek;
};
const Period kPeriods[] { { 0, GroupBy::DAY, true }, { 1, GroupBy::DAY, false }, { 2, GroupBy::WEEK, false }, { 4, GroupBy::MONTH, false } };

std::vector<StatValue> timeline(const Period& period, int64_t now)
{
    auto calendar = platform::Calendar::current();
    std::vector<StatValue> values;
    auto push = [&](int64_t start, int64_t end, int64_t scale) {
        // Seeding by the start's hour count ties each bar's numbers to its start, so a reload on
        // the same day redraws the same chart.
        StatValue v = madeUpStat(start / 3600, scale);
        v.periodStart = start;
        v.periodEnd = end;
        values.push_back(v);
    };
    const int64_t today = calendar->startOfDay(now);
    switch (period.groupBy) {
    case GroupBy::DAY: {
        // Periods run oldest first: for the week, i runs from 6 down to 0, giving seven day-long
        // periods that end with today to today plus one day.
        const int days = period.isWeek ? 7 : 30;
        for (int i = days - 1; i >= 0; --i)
            push(calendar->addDays(today, -i), calendar->addDays(today, -i + 1), 1);
        break;
    }
    case GroupBy::WEEK: {
        const int64_t week = calendar->startOfWeek(now);
        // Thirteen weeks, from twelve weeks before this week's start through the current week,
        // each with scale 6.
        for (int i = 12; i >= 0; --i)
            push(calendar->addDays(week, -7 * i), calendar->addDays(week, -7 * i + 7), 6);
        break;
    }
    case GroupBy::MONTH: {
        const auto parts = calendar->parts(now);
        // Months run from January two years back to the start of the current month inclusive; in
        // month 3 of year Y that makes 24 + 3 = 27 periods, each with scale 25.
        int64_t month = *calendar->date(parts.year - 2, 1, 1);
        const int64_t end = *calendar->date(parts.year, parts.month, 1);
        while (month <= end) {
            push(month, calendar->addMonths(month, 1), 25);
            month = calendar->addMonths(month, 1);
        }
        break;
    }
    }
    return values;
}

StatValue sum(const std::vector<StatValue>& values)
{
    // Only the four counts are added; the total's period bounds stay at their defaults.
    StatValue total;
    for (const auto& v : values) {
        total.memorized += v.memorized;
        total.reviewed += v.reviewed;
        total.learnedCompletely += v.learnedCompletely;
        total.alreadyKnown += v.alreadyKnown;
    }
    return total;
}

class StatsScreen final : public ViewController,
                          public DiffAdapterListener,
                          public GoalProgressAdapterDelegateListener,
                          public SegmentedControlAdapterDelegateListener {
public:
    // The goal and period-selector delegates get this screen as their listener, so the edit-goal
    // tap and segment changes come back here and rebuild the data.
    explicit StatsScreen(int period)
        : m_period(period)
        , m_adapter({ std::make_shared<StreakProgressViewAdapterDelegate>(), std::make_shared<GoalProgressAdapterDelegate>(this),
              std::make_shared<SegmentedControlAdapterDelegate>(this), std::make_shared<StatsChartAdapterDelegate>(),
              std::make_shared<StatsLegendAdapterDelegate>() })
    {
    }

    void viewDidLoad() override
    {
        view().setBackgroundColor(ColorScheme::mainBackground());
        m_table = view().addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
        m_table->setBackgroundColor(ColorScheme::mainBackground());
        // The adapter is attached to the table before reload first fills its data source.
        m_adapter.attach(*m_table, this);
        reload();
    }
    void viewWillAppear(bool) override
    {
        m_table->setFrame(view().safeAreaRect());
        // The frame is set from the safe area, and the autoresizing mask lets later size changes
        // of the view stretch it.
        m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }

    void onEditGoalClicked() override
    {
        // Each tap cycles the goal, as a new choice in the goal dialog would.
        m_goal = m_goal == 10 ? 0 : m_goal == 0 ? 30 : 10;
        std::fprintf(stderr, "edit goal: now %lld\n", (long long)m_goal);
        reload();
    }
    void onSegmentSelected(const std::string&, int index) override
    {
        m_period = index;
        reload();
    }

private:
    void reload()
    {
        auto calendar = platform::Calendar::current();
        const int64_t now = platform::currentClock().unixSeconds();
        // This week, with the words learned each day so far.
        std::vector<StatValue> week;
        const int64_t weekStart = calendar->startOfWeek(now);
        // Days of the week whose start lies after now keep 0, so only the days up to today show
        // their count from this list.
        const std::vector<int64_t> learned { 12, 10, 4, 15, 7, 11, 9 };
        for (int i = 0; i < 7; ++i) {
            StatValue v;
            v.periodStart = calendar->addDays(weekStart, i);
            v.memorized = *v.periodStart <= now ? learned[size_t(i)] : 0;
            week.push_back(v);
        }
        const int64_t today = calendar->startOfDay(now);
        int64_t learnedToday = 0;
        // learnedToday is the count of the week day that starts exactly at today's start, or 0 if
        // none matches.
        for (const auto& v : week)
            if (*v.periodStart == today)
                learnedToday = v.memorized;
        // A goal of 0 reaches the streak row as no goal; the goal row still gets the raw number.
        std::optional<int64_t> goal = m_goal > 0 ? std::optional<int64_t>(m_goal) : std::nullopt;

        const Period& period = kPeriods[m_period];
        auto values = timeline(period, now);
        // The legend's all-time total always sums the month timeline, whichever period is
        // selected.
        auto allTime = sum(timeline(kPeriods[3], now));
        auto titles = StringHelper::localizedArray("stats_periods");
        std::vector<std::string> selectorTitles;
        for (const auto& p : kPeriods)
            selectorTitles.push_back(size_t(p.titleIndex) < titles.size() ? titles[size_t(p.titleIndex)] : "");

        std::vector<SectionItem> sections;
        sections.emplace_back(std::vector<ListItemPtr> {
                                  makeItem<StreakProgressViewAdapterDelegate::Item>("streak", week, DataRepository::StreakData { 4, 12 }, goal),
                                  makeItem<GoalProgressAdapterDelegate::Item>("daily_goal", learnedToday, m_goal),
                              },
            "daily_goal", localized("main_bottom_navigation_title_stats"));
        sections.emplace_back(std::vector<ListItemPtr> {
                                  makeItem<SegmentedControlAdapterDelegate::Item>("stats_period", selectorTitles, m_period),
                                  makeItem<StatsChartAdapterDelegate::Item>("stats_chart", values, period.groupBy, period.isWeek),
                                  makeItem<StatsLegendAdapterDelegate::Item>("stats_legend", selectorTitles[size_t(m_period)],
                                      DataRepository::CombinedStatValue { 23, allTime, sum(values) }),
                              },
            "stats");
        m_adapter.dataSource()->update(std::move(sections), false);
    }

    // Index into kPeriods, 0 to 3; it picks the chart's timeline, the selected segment and the
    // legend title.
    int m_period;
    int64_t m_goal = 10;
    DiffAdapter m_adapter;
    TableView* m_table = nullptr;
};

// Four pages, one per kPeriods entry, each opening the screen on that period; none of them has a
// stage.
GalleryPageRegistration statsPages[] {
    GalleryPageRegistration({ "stats", "Statistics: 7 days", [] { return std::make_unique<StatsScreen>(0); }, {} }),
    GalleryPageRegistration({ "stats-30days", "Statistics: 30 days", [] { return std::make_unique<StatsScreen>(1); }, {} }),
    GalleryPageRegistration({ "stats-90days", "Statistics: 90 days", [] { return std::make_unique<StatsScreen>(2); }, {} }),
    GalleryPageRegistration({ "stats-alltime", "Statistics: all time", [] { return std::make_unique<StatsScreen>(3); }, {} }),
};

} // namespace
