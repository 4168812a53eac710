#pragma once

#include "platform/kit/Color.h"

#include <algorithm>
#include <cmath>

// The contrast ratio of two opaque colours (1 to 21), from their relative luminance.
inline double contrastRatio(platform::kit::Rgba a, platform::kit::Rgba b)
{
    auto channel = [](float c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto luminance = [&](platform::kit::Rgba c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
