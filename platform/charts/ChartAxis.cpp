/*
 * Sets an axis's range from its data extent or its fixed ends, and supplies the label formatter
 * and the longest label that the renderers measure. The value axis also pads the ends that follow
 * the data and reports the width its outside labels need.
 */
#include "platform/charts/ChartAxis.h"
#include "platform/charts/ValueAxis.h"

#include "platform/charts/ChartText.h"

#include <cmath>

namespace platform::charts {

void ChartAxis::calculate(double dataMin, double dataMax)
{
    // Fixed ends win over the data. A maximum below the minimum is raised to it, so axisRange()
    // never goes negative.
    axisMinimum = m_fixedMin.value_or(dataMin);
    axisMaximum = m_fixedMax.value_or(dataMax);
    if (axisMaximum < axisMinimum)
        axisMaximum = axisMinimum;
}

const AxisLabelFormatter& ChartAxis::valueFormatter() const
{
    static const DefaultAxisLabelFormatter fallback;
    return m_formatter ? *m_formatter : fallback;
}

std::string ChartAxis::longestLabel() const
{
    std::string longest;
    for (double v : entries) {
        // The longest label is chosen by character count, not by measured width; on a tie the
        // first one stays.
        std::string text = labelText(v);
        if (text.size() > longest.size())
            longest = std::move(text);
    }
    return longest;
}

void ValueAxis::calculate(double dataMin, double dataMax)
{
    double min = m_fixedMin.value_or(dataMin);
    double max = m_fixedMax.value_or(dataMax);
    double range = std::abs(max - min);
    // Space around the data only where the range follows it.
    if (!m_fixedMin)
        min -= range * spaceBottom;
    // Padding is a share of the unpadded range. Data from 0 to 50 with spaceTop 0.1 gives a
    // maximum of 55.
    if (!m_fixedMax)
        max += range * spaceTop;
    axisMinimum = min;
    axisMaximum = std::max(min, max);
}

double ValueAxis::requiredWidth() const
{
    if (!needsOffset())
        return 0;
    return chartTextSize(longestLabel(), labelFont).width + xOffset * 2;
}

} // namespace platform::charts
