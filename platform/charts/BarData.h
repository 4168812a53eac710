#pragma once

#include "platform/charts/BarDataSet.h"

#include <vector>

namespace platform::charts {

// What a bar chart shows: its data sets and the share of each one-unit slot a bar fills.
class BarData {
public:
    BarData() = default;
    explicit BarData(std::vector<BarDataSet> dataSets) : dataSets(std::move(dataSets)) { }

    std::vector<BarDataSet> dataSets;
    double barWidth = 0.85;

    size_t entryCount() const
    {
        size_t n = 0;
        for (const auto& set : dataSets)
            n += set.entries.size();
        return n;
    }
    bool isEmpty() const { return entryCount() == 0; }
    // Extents over all data sets; 0 for empty data.
    double xMin() const;
    double xMax() const;
    double yMin(AxisDependency axis) const;
    double yMax(AxisDependency axis) const;
};

} // namespace platform::charts
