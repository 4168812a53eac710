#pragma once

#include "platform/charts/AxisDependency.h"
#include "platform/charts/ChartAxis.h"

namespace platform::charts {

enum class ValueAxisLabelPosition { OutsideChart, InsideChart };

// A vertical value axis, left or right of the content area.
class ValueAxis final : public ChartAxis {
public:
    explicit ValueAxis(AxisDependency side = AxisDependency::Left) : side(side) { }

    const AxisDependency side;
    ValueAxisLabelPosition labelPosition = ValueAxisLabelPosition::OutsideChart;
    bool isInverted = false;
    // Space kept above and below the data when the range follows it (shares of the range).
    double spaceTop = 0.1;
    double spaceBottom = 0.1;

    void calculate(double dataMin, double dataMax) override;
    // Width the labels need beside the content area (0 when none are drawn outside).
    double requiredWidth() const;
    bool needsOffset() const
    {
        return isEnabled && drawsLabels && labelPosition == ValueAxisLabelPosition::OutsideChart;
    }
};

} // namespace platform::charts
