#pragma once

#include "platform/kit/Geometry.h"

// The reference size of a picture box, chosen once from the screen: 156 x 96 points where the
// screen's longer side is at most 568 points, else 188 x 116. Every picture view, the picker's
// cells and the form's chosen-picture row take their proportions from it. Any thread after the
// first read (which happens on the main thread).
class PictureViewSize {
public:
    PictureViewSize() = delete;
    static double width();
    static double height();
    // The size for a screen with that longer side (the rule above).
    static platform::kit::Size forLongerSide(double longerSide);
};
