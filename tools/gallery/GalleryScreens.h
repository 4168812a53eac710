#pragma once

#include <memory>

namespace platform::kit {
class ViewController;
}

namespace gallery {

// The kit's lists, forms, sheets and alerts as one tabbed app: a 10,000-row word list in a
// navigation stack, a text form with the controls, and a page of sheets, alerts and overlays.
std::unique_ptr<platform::kit::ViewController> makeScreens();

} // namespace gallery
