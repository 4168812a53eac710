#pragma once

#include <any>
#include <vector>

namespace platform::charts {

// One bar: its position on the x axis, its stacked values from the bottom up (one value for a
// plain bar) and whatever the owner attaches to it (formatters read it back). A value type.
struct BarEntry {
    double x = 0;
    std::vector<double> yValues;
    std::any data;

    BarEntry() = default;
    BarEntry(double x, std::vector<double> yValues, std::any data = {})
        : x(x)
        , yValues(std::move(yValues))
        , data(std::move(data))
    {
    }

    bool isStacked() const { return yValues.size() > 1; }
    // The bar's value: the sum of its stack.
    double y() const
    {
        double sum = 0;
        for (double v : yValues)
            sum += v;
        return sum;
    }
    double positiveSum() const
    {
        double sum = 0;
        for (double v : yValues)
            sum += v > 0 ? v : 0;
        return sum;
    }
    double negativeSum() const
    {
        double sum = 0;
        for (double v : yValues)
            sum += v < 0 ? -v : 0;
        return sum;
    }
};

} // namespace platform::charts
