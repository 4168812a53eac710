#pragma once

#include "platform/charts/BarLabelFormatter.h"

#include <map>
#include <string>

// The counts written on the statistics chart's segments. A segment may be drawn taller or shorter
// than its count (small segments are raised so they stay visible); the bar's entry carries the map
// from each displayed value back to its real count, keyed by the very doubles the bar holds.
class BarValueFormatter final : public platform::charts::BarLabelFormatter {
public:
    using DisplayedToRealMap = std::map<double, double>;

    std::string labelText(double value, const platform::charts::BarEntry& entry, int dataSetIndex,
        const platform::charts::Viewport& viewport) const override;
};
