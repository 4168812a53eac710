#pragma once

#include "platform/kit/Color.h"
#include "platform/kit/Font.h"
#include "platform/kit/Geometry.h"

#include <string>

namespace platform::kit {
class Painter;
}

namespace platform::charts {

// The size of one line of `text` in `font` (unbounded width when `maxWidth` ≤ 0).
platform::kit::Size chartTextSize(const std::string& text, const platform::kit::Font& font, double maxWidth = 0);

// Draws `text` so that the point `at` sits at `anchor` of its box (unit coordinates: (0.5, 0) is
// the top centre), turned by `angleDegrees` around the box's centre. `maxWidth` > 0 wraps.
void drawChartText(platform::kit::Painter& painter, const std::string& text, platform::kit::Point at,
    platform::kit::Point anchor, const platform::kit::Font& font, const platform::kit::Color& color,
    double angleDegrees = 0, double maxWidth = 0);

} // namespace platform::charts
