/*
 * Computes label positions for chart axes. roundLabelStep picks a round step for a range and a
 * label count. computeAxisValues places entries on whole multiples of that step across [min, max],
 * then works out how many decimals the step needs and the midpoint after each label. computeAxis
 * is the hook the chart calls, and here it only forwards to computeAxisValues.
 */
#include "platform/charts/AxisRenderer.h"

#include "platform/charts/ChartAxis.h"

#include <algorithm>
#include <cmath>

namespace platform::charts {

namespace {

// At most this many labels, whatever the range and step: a guard against runaway loops.
constexpr size_t kMaxLabels = 1000;

} // namespace

double roundLabelStep(double range, int count, double minimumStep)
{
    if (!std::isfinite(range) || range <= 0 || count <= 0)
        return 0;
    const double raw = range / count;
    // For range 100 and count 6: raw is 16.67, magnitude is 10 and the ratio is 1.667, so 2 is the
    // nearest candidate and the step is 20.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // The nearest of 1, 2, 2.5, 5 and 10 times the power of ten.
    double best = 1;
    for (double candidate : { 2.0, 2.5, 5.0, 10.0 })
        if (std::abs(candidate - raw / magnitude) < std::abs(best - raw / magnitude))
            best = candidate;
    double step = best * magnitude;
    // With a granularity, steps are whole multiples of it (labels on bars, never between).
    if (minimumStep > 0)
        step = std::max(minimumStep, std::ceil(step / minimumStep - 1e-9) * minimumStep);
    return step;
}

AxisRenderer::AxisRenderer(const Viewport& viewport, ChartAxis& axis, const ValueTransform* transform)
    : m_viewport(viewport)
    , m_axis(axis)
    , m_transform(transform)
{
}

void AxisRenderer::computeAxis(double min, double max, bool)
{
    computeAxisValues(min, max);
}

void AxisRenderer::computeAxisValues(double min, double max)
{
    ChartAxis& axis = m_axis;
    axis.entries.clear();
    axis.centeredEntries.clear();
    axis.labelStep = 0;
    axis.decimals = 0;
    double step = roundLabelStep(std::abs(max - min), axis.labelCount(), axis.granularityEnabled ? axis.granularity : 0);
    if (step <= 0)
        return;
    double lo = std::min(min, max), hi = std::max(min, max);
    double first = std::ceil(lo / step) * step;
    // Nudging the bound up lets a last multiple that picked up rounding error in the loop still
    // pass the f <= last check.
    double last = std::nextafter(std::floor(hi / step) * step, INFINITY);
    for (double f = first; f <= last && axis.entries.size() < kMaxLabels; f += step)
        axis.entries.push_back(f == 0 ? 0.0 : f); // no "-0"
    axis.labelStep = step;
    int decimals = 0;
    // Counts digits until the scaled step is whole: step 0.25 becomes 2.5 and then 25, so 2
    // decimals.
    for (double scaled = step; decimals < 10 && std::abs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled); scaled *= 10)
        ++decimals;
    axis.decimals = decimals;
    for (double e : axis.entries)
        axis.centeredEntries.push_back(e + step / 2);
}

} // namespace platform::charts
