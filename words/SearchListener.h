#pragma once

#include <memory>

namespace platform::kit {
class ViewController;
}

// The screen that hosts word search (the vocabulary tab) and shows what search opens on its own
// navigation stack. It owns the search screen, so it outlives it. Main thread.
class SearchListener {
public:
    virtual ~SearchListener() = default;
    virtual void push(std::unique_ptr<platform::kit::ViewController> screen) = 0;
};
