#pragma once

#include "persistence/Category.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ScreenState;
class StateWord;
class StatusDialogController;
class WordCardData;

// The learning screen as its presenter sees it. Called on the main thread, only while attached.
class WordView {
public:
    virtual ~WordView() = default;
    // Shows the state: the progress line and the card stack for a word state, else its page.
    virtual void render(const ScreenState* previous, const std::shared_ptr<ScreenState>& state) = 0;
    // The undo control of what is on screen.
    virtual void setUndoEnabled(bool enabled) = 0;
    // The shown word state's progress figures and undo control changed (its card stays).
    virtual void updateProgress(const StateWord& state) = 0;
    // A shown countdown page refreshes its text.
    virtual void updateCountdown() = 0;
    // Redraws the shown card from the presenter's card data, keeping its flags, without animation.
    virtual void updateShownCard() = 0;
    virtual void showWordActions(const std::shared_ptr<WordCardData>& data, const std::vector<Category>& categories,
        bool undoAllowed) = 0;
    virtual void showFirstMemorizedWordDialog(std::function<void()> onDismissed) = 0;
    // Swipes the shown card away upwards without an answer; the screen then loads the next state.
    virtual void discardShownCard() = 0;
    // The stock error alert ("error", the message, "common_ok").
    virtual void showErrorAlert(const std::string& message) = 0;
    virtual StatusDialogController* statusDialog() = 0;
};
