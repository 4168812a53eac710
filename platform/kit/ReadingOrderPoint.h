#pragma once

#include "platform/kit/Geometry.h"

namespace platform::kit {

// A stop that stands in the keyboard's reading order elsewhere than at its top-left corner: a
// row's button between two fields, which Tab should reach after both of them. Mixed into a view.
class ReadingOrderPoint {
public:
    virtual ~ReadingOrderPoint() = default;
    // In the view's own coordinates.
    virtual Point readingPoint() const = 0;
};

} // namespace platform::kit
