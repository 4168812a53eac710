#pragma once

#include <functional>

namespace platform::kit {
class View;
}

// The stock animations several screens share. Main thread.
class AnimationUtils {
public:
    static constexpr double kShakeDuration = 0.6;
    static constexpr double kCardAppearDuration = 0.4;

    // A horizontal shake that signals a rejected input; a new shake restarts a running one. The
    // view's model position never changes.
    static void shake(platform::kit::View& view);
    // Grows the view from 80 % while fading it in over 0.4 s; `completion` gets the scale's
    // finished flag, once.
    static void cardAppear(platform::kit::View& view, std::function<void(bool finished)> completion = {});
};
