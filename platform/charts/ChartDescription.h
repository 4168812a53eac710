#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Font.h"

#include <string>

namespace platform::charts {

// A small text in the chart's lower right corner; nothing is drawn while it is off or empty.
struct ChartDescription {
    bool isEnabled = true;
    std::string text;
    platform::kit::Font font = platform::kit::Font::system(8);
    platform::kit::Color textColor = platform::kit::Color::black();
    double xOffset = 5;
    double yOffset = 5;
};

} // namespace platform::charts
