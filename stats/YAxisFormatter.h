#pragma once

#include "platform/charts/AxisLabelFormatter.h"

#include <string>

// The counts on the statistics chart's left axis: the whole part as a plain number.
class YAxisFormatter final : public platform::charts::AxisLabelFormatter {
public:
    std::string labelText(double value, const platform::charts::ChartAxis& axis) const override;
};

// The whole part of `value` as plain decimal digits, without grouping; "" for a value that is not
// a finite number.
std::string plainIntegerText(double value);
