#pragma once

#include <string>

namespace platform::charts {

class ChartAxis;

// Turns an axis position into its label text.
class AxisLabelFormatter {
public:
    virtual ~AxisLabelFormatter() = default;
    virtual std::string labelText(double value, const ChartAxis& axis) const = 0;
};

// The value with as many decimals as the axis's label step needs; the library's default.
class DefaultAxisLabelFormatter final : public AxisLabelFormatter {
public:
    std::string labelText(double value, const ChartAxis& axis) const override;
};

} // namespace platform::charts
