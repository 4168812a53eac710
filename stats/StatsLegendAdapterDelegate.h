#pragma once

#include "persistence/repository/DataRepository.h"
#include "ui/RowDelegate.h"

#include <memory>
#include <string>

namespace platform::kit {
class Label;
class View;
}

class StatsLegendAdapterDelegateCell;

// The totals under the statistics chart: the four kinds of activity with their swatches, each
// with its all-time count and its count for the chosen period, and a line on the words being
// learned now. Made by the list's owner; main thread.
class StatsLegendAdapterDelegate : public RowDelegate<StatsLegendAdapterDelegate, StatsLegendAdapterDelegateCell> {
public:
    class Item : public ListItem {
    public:
        // The texts in the current interface language.
        Item(std::string id, std::string selectedPeriod, DataRepository::CombinedStatValue values);
        std::string selectedPeriod;
        DataRepository::CombinedStatValue values;
        // The row's own texts, fixed when the item is made: a new interface language makes a
        // different item, and the row is drawn again.
        struct Texts {
            std::string memorizingNow, total, memorized, reviewed, learned, alreadyKnown;
            bool operator==(const Texts&) const = default;
        };
        Texts texts;
        bool isContentTheSame(const ListItem& other) const override;
    };

    StatsLegendAdapterDelegate();
    ~StatsLegendAdapterDelegate() override;

    std::string identifier() const override { return "StatsLegendAdapterDelegate"; }
    void bindItem(StatsLegendAdapterDelegateCell& cell, const Item& item, bool isUpdate) const;
    // Whether the row's height differs for the two items at the width of the row last bound: its
    // wrapping texts (the line on the words being learned, the period's heading, the titles)
    // measured in a cell of its own. Other changes redraw the row alone.
    bool needsRelayout(const ListItem& old, const ListItem& now) const override;

private:
    // The width its rows were last laid out at, written by the rows themselves.
    std::shared_ptr<double> m_width = std::make_shared<double>(0);
    mutable std::unique_ptr<StatsLegendAdapterDelegateCell> m_sizingCell;
};

class StatsLegendAdapterDelegateCell : public CustomizedTableViewCell {
public:
    StatsLegendAdapterDelegateCell();
    const char* className() const override { return "StatsLegendAdapterDelegateCell"; }

    platform::kit::Label* wordsBeingMemorizedTitle = nullptr;
    platform::kit::Label* columnTotal = nullptr;
    platform::kit::Label* columnPeriod = nullptr;
    platform::kit::Label* memorizedTotalValue = nullptr;
    platform::kit::Label* memorizedPeriodValue = nullptr;
    platform::kit::Label* reviewedTotalValue = nullptr;
    platform::kit::Label* reviewedPeriodValue = nullptr;
    platform::kit::Label* learnedTotalValue = nullptr;
    platform::kit::Label* learnedPeriodValue = nullptr;
    platform::kit::Label* alreadyKnownTotalValue = nullptr;
    platform::kit::Label* alreadyKnownPeriodValue = nullptr;
    platform::kit::Label* memorizedTitle = nullptr;
    platform::kit::Label* reviewedTitle = nullptr;
    platform::kit::Label* learnedTitle = nullptr;
    platform::kit::Label* alreadyKnownTitle = nullptr;
    platform::kit::View* memorizedRect = nullptr;
    platform::kit::View* reviewedRect = nullptr;
    platform::kit::View* learnedRect = nullptr;
    platform::kit::View* alreadyKnownRect = nullptr;

    // Where layoutSubviews writes the width the row was laid out at (its delegate's), if anywhere.
    std::shared_ptr<double> laidOutWidth;

    void layoutSubviews() override;
    platform::kit::Size sizeThatFits(platform::kit::Size size) const override;

private:
    double rowHeight() const;
    // Lays the rows out for `width` (placing the views when `apply`) and returns the height used.
    double layout(double width, bool apply) const;
};
