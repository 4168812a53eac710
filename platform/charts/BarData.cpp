/*
 * Computes the x and y extents of single bar data sets and of a whole chart's data. Each extent
 * starts at an infinity of the opposite sign and narrows over the entries. If nothing narrows it,
 * the result falls back to 0 rather than staying infinite. Chart-level extents skip empty data
 * sets, and the y extents also skip sets on the other axis.
 */
#include "platform/charts/BarData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::charts {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Turns an untouched infinite start, and NaN, into 0, so an empty set or axis reports 0.
double orZero(double v) { return std::isfinite(v) ? v : 0; }

} // namespace

double BarDataSet::xMin() const
{
    double v = kInf;
    for (const auto& e : entries)
        v = std::min(v, e.x);
    return orZero(v);
}

double BarDataSet::xMax() const
{
    double v = -kInf;
    for (const auto& e : entries)
        v = std::max(v, e.x);
    return orZero(v);
}

double BarDataSet::yMin() const
{
    double v = kInf;
    // A stacked entry reaches down to minus the sum of its negative parts. For example, stack {3,
    // -2, -1} gives -3 here and 3 in yMax.
    for (const auto& e : entries)
        v = std::min(v, e.isStacked() ? -e.negativeSum() : e.y());
    return orZero(v);
}

double BarDataSet::yMax() const
{
    double v = -kInf;
    for (const auto& e : entries)
        v = std::max(v, e.isStacked() ? e.positiveSum() : e.y());
    return orZero(v);
}

double BarData::xMin() const
{
    double v = kInf;
    for (const auto& set : dataSets)
        if (!set.entries.empty())
            v = std::min(v, set.xMin());
    return orZero(v);
}

double BarData::xMax() const
{
    double v = -kInf;
    for (const auto& set : dataSets)
        if (!set.entries.empty())
            v = std::max(v, set.xMax());
    return orZero(v);
}

double BarData::yMin(AxisDependency axis) const
{
    double v = kInf;
    for (const auto& set : dataSets)
        if (!set.entries.empty() && set.axisDependency == axis)
            v = std::min(v, set.yMin());
    return orZero(v);
}

double BarData::yMax(AxisDependency axis) const
{
    double v = -kInf;
    for (const auto& set : dataSets)
        if (!set.entries.empty() && set.axisDependency == axis)
            v = std::max(v, set.yMax());
    return orZero(v);
}

} // namespace platform::charts
