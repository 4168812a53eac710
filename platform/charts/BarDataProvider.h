#pragma once

#include "platform/charts/AxisDependency.h"

namespace platform::charts {

class BarData;
class ValueTransform;

// What a bar renderer asks of its chart. The chart answers it; a renderer keeps a pointer to it
// because the chart owns the renderer and so outlives it.
class BarDataProvider {
public:
    virtual ~BarDataProvider() = default;

    // Null when the chart has no data.
    virtual const BarData* barData() const = 0;
    virtual bool isInverted(AxisDependency axis) const = 0;
    virtual const ValueTransform& transform(AxisDependency axis) const = 0;
    virtual bool drawsValueAboveBar() const = 0;
    virtual bool drawsBarShadow() const = 0;
    virtual bool highlightsFullBar() const = 0;
    // Whether value labels may be drawn: fewer entries are visible than the chart's maximum.
    virtual bool allowsDrawingValues() const = 0;
};

} // namespace platform::charts
