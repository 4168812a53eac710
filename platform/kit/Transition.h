#pragma once

namespace platform::kit {

// How a change of state reaches the screen: at once (the default) or animated.
struct Transition {
    bool animated = false;
};

} // namespace platform::kit
