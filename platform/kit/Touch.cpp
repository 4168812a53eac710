/*
 * Converts a touch's stored window coordinates into the coordinates of the given view, or keeps
 * window coordinates when the view is null.
 */
#include "platform/kit/Touch.h"
#include "platform/kit/View.h"

namespace platform::kit {

Point Touch::location(const View* v) const
{
    return v ? v->convertFrom(windowLocation, nullptr) : windowLocation;
}

Point Touch::previousLocation(const View* v) const
{
    return v ? v->convertFrom(previousWindowLocation, nullptr) : previousWindowLocation;
}

} // namespace platform::kit
