#pragma once

namespace platform::kit {
class Button;
}

// What every state page of the learning screen offers: its undo button. Both operations need the
// page's view to be loaded.
class StateControllerWithUndo {
public:
    virtual ~StateControllerWithUndo() = default;
    virtual void setUndoVisible(bool visible) = 0;
    virtual platform::kit::Button* undoButton() const = 0;
};
