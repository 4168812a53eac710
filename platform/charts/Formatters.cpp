/*
 * Turns numbers into label text with a fixed number of decimals and the trailing zeros removed;
 * both bar labels and axis labels use it.
 */
#include "platform/charts/AxisLabelFormatter.h"
#include "platform/charts/BarLabelFormatter.h"
#include "platform/charts/ChartAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::charts {

std::string formatChartNumber(double value, int digits)
{
    if (!std::isfinite(value))
        return {};
    char buffer[64];
    // Decimals are clamped to 0–10. For example, 2.5 with 3 digits prints 2.500 and is trimmed to
    // 2.5.
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(digits, 0, 10), value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A small negative value such as -0.001 with 2 digits prints -0.00 and trims to -0, which is
    // shown as 0.
    if (text == "-0")
        text = "0";
    return text;
}

std::string DefaultBarLabelFormatter::labelText(double value, const BarEntry&, int, const Viewport&) const
{
    return formatChartNumber(value, m_digits);
}

std::string DefaultAxisLabelFormatter::labelText(double value, const ChartAxis& axis) const
{
    // Axis labels use the decimals that the renderer computed for the label step.
    return formatChartNumber(value, axis.decimals);
}

} // namespace platform::charts
