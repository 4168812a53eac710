#pragma once

#include "platform/kit/Geometry.h"

namespace platform::charts {

// A highlighted bar: its data set, its x and which stack position was hit (-1 for the whole bar).
// The renderer fills in where it drew it.
struct BarHighlight {
    int dataSetIndex = 0;
    double x = 0;
    double y = 0;
    int stackIndex = -1;
    platform::kit::Point drawPosition;
    bool operator==(const BarHighlight& o) const
    {
        return dataSetIndex == o.dataSetIndex && x == o.x && stackIndex == o.stackIndex;
    }
};

} // namespace platform::charts
