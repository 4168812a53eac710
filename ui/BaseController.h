#pragma once

#include "platform/kit/ViewController.h"

// The base of every screen. Main thread.
class BaseController : public platform::kit::ViewController {
public:
    // True when the screen sits directly in the stack of a navigation controller presented as a
    // page sheet.
    virtual bool isPresentedInPageSheet() const;
    // True when the screen or its navigation controller is being dismissed.
    bool isGoingAway() const;
};
