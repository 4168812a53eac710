#pragma once

#include "persistence/repository/DataRepository.h"
#include "stats/BarValueFormatter.h"
#include "ui/RowDelegate.h"

#include <array>
#include <string>
#include <vector>

namespace platform::charts {
class BarChartView;
}

class StatsChartAdapterDelegateCell;

// The start menu's stacked bar chart of learning activity: one bar per day, week or month, each
// split into already known, memorized, reviewed and completely learned words. Small non-zero
// segments are raised to a tenth of the tallest bar so they stay readable, and their labels still
// show the real counts. Made by the list's owner; main thread.
class StatsChartAdapterDelegate : public RowDelegate<StatsChartAdapterDelegate, StatsChartAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        Item(std::string id, std::vector<DataRepository::StatValue> timeline, DataRepository::StatGroupBy groupBy, bool isWeek);
        std::vector<DataRepository::StatValue> timeline;
        DataRepository::StatGroupBy groupBy;
        bool isWeek;
        // The axis texts in the interface language of the item's making: a change of language
        // changes the content, and the row is drawn again.
        std::vector<std::string> months, weekdays, ampm, standaloneMonths;
        bool isContentTheSame(const ListItem& other) const override;
    };

    std::string identifier() const override { return "StatsChartAdapterDelegate"; }
    void bindItem(StatsChartAdapterDelegateCell& cell, const Item& item, bool isUpdate);
    // The chart's row is as tall for every timeline: a new one redraws the row alone.
    bool needsRelayout(const ListItem&, const ListItem&) const override { return false; }

    // The share of the tallest bar below which a non-zero segment is raised.
    static constexpr double kMinimumShare = 0.1;

    // One bar as drawn: the four stacked values from the bottom (already known, memorized,
    // reviewed, completely learned) and the map from each drawn value back to its real count.
    struct StackedBar {
        std::array<double, 4> values {};
        BarValueFormatter::DisplayedToRealMap displayedToReal;
    };
    // The largest total over the timeline; 0 for none.
    static double tallestTotal(const std::vector<DataRepository::StatValue>& timeline);
    // Applies the minimum-segment rule to one record against the tallest total `h`.
    static StackedBar stackedBar(const DataRepository::StatValue& value, double h);
    // How many bars of a day, week or month timeline fit across `screenWidth` points.
    static int visibleCount(double h, double screenWidth);
};

// The chart row's cell: a bar chart styled once, when the cell is made.
class StatsChartAdapterDelegateCell : public CustomizedTableViewCell {
public:
    StatsChartAdapterDelegateCell();
    const char* className() const override { return "StatsChartAdapterDelegateCell"; }

    platform::charts::BarChartView* barChartView = nullptr;

    static constexpr double kChartHeight = 240;
    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;
};
