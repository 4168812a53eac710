#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Font.h"

namespace platform::charts {

// The row of colour swatches with data-set labels under the content area.
struct ChartLegend {
    bool isEnabled = true;
    platform::kit::Font font = platform::kit::Font::system(10);
    platform::kit::Color textColor = platform::kit::Color::black();
    double formSize = 8;
    double spacing = 6;
    double yOffset = 4;
};

} // namespace platform::charts
