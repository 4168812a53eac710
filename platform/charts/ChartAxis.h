#pragma once

#include "platform/charts/AxisLabelFormatter.h"
#include "platform/kit/Color.h"
#include "platform/kit/Font.h"
#include "platform/kit/Path.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::charts {

// What every axis has: whether and how it draws labels, its line and its grid, its range (fixed
// or taken from the data) and the label positions its renderer computed for the visible range.
// Owned by its chart. Main thread.
class ChartAxis {
public:
    virtual ~ChartAxis() = default;

    bool isEnabled = true;
    bool drawsLabels = true;
    bool drawsAxisLine = true;
    bool drawsGridLines = true;

    platform::kit::Font labelFont = platform::kit::Font::system(10);
    platform::kit::Color labelTextColor = platform::kit::Color::black();

    platform::kit::Color gridColor = platform::kit::Color::gray().withAlpha(0.35);
    double gridLineWidth = 0.5;
    std::vector<double> gridDashLengths; // empty: solid
    double gridDashPhase = 0;
    platform::kit::LineCap gridLineCap = platform::kit::LineCap::Butt;
    bool gridAntialiasing = true;

    platform::kit::Color axisLineColor = platform::kit::Color::gray();
    double axisLineWidth = 0.5;
    std::vector<double> axisLineDashLengths;
    double axisLineDashPhase = 0;

    // Distance of the labels from the content area, in points.
    double xOffset = 5;
    double yOffset = 5;

    // About how many labels to place; the renderer rounds the step to a round number.
    int labelCount() const { return m_labelCount; }
    void setLabelCount(int count) { m_labelCount = std::clamp(count, 2, 25); }
    // The smallest step between labels (on when granularityEnabled).
    double granularity = 1;
    bool granularityEnabled = false;
    bool centersLabels = false;

    // Fixed range ends; unset ends follow the data.
    void setAxisMinimum(double v) { m_fixedMin = v; }
    void setAxisMaximum(double v) { m_fixedMax = v; }
    void resetAxisMinimum() { m_fixedMin.reset(); }
    void resetAxisMaximum() { m_fixedMax.reset(); }
    bool hasFixedMinimum() const { return m_fixedMin.has_value(); }
    bool hasFixedMaximum() const { return m_fixedMax.has_value(); }
    // Sets the range from the data's extent, honouring fixed ends. An empty range stays empty
    // (minimum = maximum); the transforms keep their geometry finite over it.
    virtual void calculate(double dataMin, double dataMax);
    double axisMinimum = 0;
    double axisMaximum = 0;
    double axisRange() const { return axisMaximum - axisMinimum; }

    // Label text: the formatter's, else the default one's.
    void setValueFormatter(std::shared_ptr<const AxisLabelFormatter> f) { m_formatter = std::move(f); }
    const AxisLabelFormatter& valueFormatter() const;
    bool hasCustomFormatter() const { return m_formatter != nullptr; }
    std::string labelText(double value) const { return valueFormatter().labelText(value, *this); }

    // Computed by the axis renderers --------------------------------------------------------------
    std::vector<double> entries;         // label positions, evenly spaced
    std::vector<double> centeredEntries; // positions halfway between entries (centred labels)
    double labelStep = 0;                // the step between entries
    int decimals = 0;                    // decimals the step needs
    // The longest label's text, as the default measuring step finds it.
    std::string longestLabel() const;

protected:
    int m_labelCount = 6;
    std::optional<double> m_fixedMin;
    std::optional<double> m_fixedMax;
    std::shared_ptr<const AxisLabelFormatter> m_formatter;
};

} // namespace platform::charts
