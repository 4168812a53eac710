#pragma once

#include "platform/kit/Geometry.h"

#include <cstdint>

namespace platform::kit {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. The window delivers the same Touch object through the whole sequence;
// `view` is the view hit when it began.
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Point windowLocation;
    Point previousWindowLocation;
    Point startWindowLocation;
    double timestamp = 0; // seconds on the run loop's monotonic clock
    int tapCount = 1;
    View* view = nullptr;
    Window* window = nullptr;

    // The location in `v`'s coordinates (window coordinates for null).
    Point location(const View* v) const;
    Point previousLocation(const View* v) const;
};

} // namespace platform::kit
