#pragma once

#include "platform/charts/AxisDependency.h"
#include "platform/charts/BarEntry.h"
#include "platform/charts/BarLabelFormatter.h"
#include "platform/kit/Color.h"
#include "platform/kit/Font.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform::charts {



// One series of bars with its look. Colours repeat: bar part i takes colour i modulo their count,
// so a stacked set with one colour per stack position paints every bar the same way.
class BarDataSet {
public:
    BarDataSet() = default;
    BarDataSet(std::vector<BarEntry> entries, std::string label)
        : entries(std::move(entries))
        , label(std::move(label))
    {
    }

    std::vector<BarEntry> entries;
    std::string label;
    AxisDependency axisDependency = AxisDependency::Left;

    std::vector<platform::kit::Color> colors { platform::kit::Color::hex(0x8CEAFF) };
    platform::kit::Color color(size_t index) const
    {
        return colors.empty() ? platform::kit::Color::black() : colors[index % colors.size()];
    }

    // Value labels.
    std::shared_ptr<const BarLabelFormatter> valueFormatter;
    platform::kit::Font valueFont = platform::kit::Font::system(7);
    std::vector<platform::kit::Color> valueTextColors { platform::kit::Color::black() };
    platform::kit::Color valueTextColor(size_t index) const
    {
        return valueTextColors.empty() ? platform::kit::Color::black() : valueTextColors[index % valueTextColors.size()];
    }
    bool drawsValues = true;
    bool isVisible = true;

    double barBorderWidth = 0;
    platform::kit::Color barBorderColor = platform::kit::Color::black();

    bool isHighlightEnabled = true;
    platform::kit::Color highlightColor = platform::kit::Color::black();
    double highlightAlpha = 120.0 / 255.0;

    // Values per entry: the largest stack, 1 for plain bars and for an empty set.
    size_t stackSize() const
    {
        size_t size = 1;
        for (const auto& e : entries)
            size = std::max(size, e.yValues.size());
        return size;
    }
    bool isStacked() const { return stackSize() > 1; }

    // Extent of the entries: x from the bars, y from the stack sums (negatives below 0).
    double xMin() const;
    double xMax() const;
    double yMin() const;
    double yMax() const;
};

} // namespace platform::charts
