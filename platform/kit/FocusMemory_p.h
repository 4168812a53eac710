#pragma once

// What the window remembers of the keyboard focus while the screen changes under it (see
// Window::settleFocus). Main thread.
#include "platform/base/RunLoop.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Window.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::kit {

// Where a stop stands in reading order: the places of the vertical scroll views around it, outermost
// first, then its own. Each place is a corner in window points with the offsets of the scroll views
// around it taken back, so it stays the same while content scrolls; a list reads as one block at
// its own place, whatever floats over it.
using FocusPlace = std::vector<Point>;

// A stop as it was seen: a stop of the same kind at the same place later is the same stop, made
// again (a card drawn anew); a list's row that says which item it shows is that item's row
// wherever it stands.
struct SeenStop {
    platform::WeakPtr<View> view;
    std::string kind; // class and accessibility identifier
    FocusPlace place;
    std::string item; // the row's TableViewCell::itemKey
};

// The layer laid over the screens (added to the window above them) that a tap in the middle of the
// screen on top lands on instead: a progress overlay, a mark that a tap closes. Null when taps
// reach the screen.
View* layerOverScreens(Window& window);

struct Window::FocusMemory {
    // A screen the focus was on (the view of a controller on top, the top screen of a stack on top,
    // or the whole window), what had the focus there and which stops it showed then: stops that are
    // not among these came forward since.
    struct Screen {
        platform::WeakPtr<View> scope;
        platform::WeakPtr<View> focus;
        std::optional<SeenStop> focusSeen;
        std::vector<SeenStop> known;
    };
    Screen* screenFor(const View& scope);
    Screen& remember(const View& scope);

    std::vector<Screen> screens;
    // A key moved or pressed the focus since the mouse last touched the window.
    bool keyboardInUse = false;
    // The focused stop went: what came forward gets the focus once it is there, or Tab goes on
    // from where the stop stood.
    bool lost = false;
    double lostSince = -1;
    platform::WeakPtr<View> gaveUpOn;
    platform::Cancellable retry;
    // Letters went to the focused stop: the learner is typing, and a space is one of the text's.
    bool typedOnFocus = false;
    // The screen on top at the last settling.
    platform::WeakPtr<View> settledScope;
    std::optional<FocusPlace> gonePlace;
    platform::WeakPtr<View> goneScope;
};

} // namespace platform::kit
