#pragma once

#include "platform/kit/ViewController.h"

#include <functional>
#include <string>

namespace platform::kit {
class Button;
class Label;
}

// The page of a learning-screen state without a word card, shown inside the state-page card: the
// state's text and, when the state allows it, an undo button. The message, goal, countdown and
// rate pages take its place as they come; until then every page state shows this plain card.
// Owned by the state-page card; main thread.
class StatePageController : public platform::kit::ViewController {
public:
    StatePageController(std::string text, bool undoButtonVisible);

    std::function<void()> onUndo;
    const std::string& text() const { return m_text; }
    bool undoButtonVisible() const { return m_undoButtonVisible; }
    void setUndoVisible(bool visible);
    platform::kit::Button* undoButton() const { return m_undoButton; }

    void viewDidLoad() override;

private:
    std::string m_text;
    bool m_undoButtonVisible = false;
    platform::kit::Label* m_label = nullptr;
    platform::kit::Button* m_undoButton = nullptr;
};
