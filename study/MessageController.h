#pragma once

#include "learning/rules/WordCardStateHelper.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/ViewController.h"
#include "study/StateControllerWithUndo.h"

#include <optional>
#include <string>

namespace platform::kit {
class Button;
class Label;
}
class ActionFab;

// Receives the taps of the message page's buttons.
class MessageControllerButtonClickListener {
public:
    virtual ~MessageControllerButtonClickListener() = default;
    virtual void onMessageAction(WordCardStateHelper::MessageAction action) = 0;
    virtual void onUndoClicked() = 0;
};

// The page the learning screen shows when no card is left: the message, an action button leading
// to new words or to the category choice, and an undo button. The caller fills `text`, `action`,
// `listener` and `undoButtonVisible` before the view loads. The listener is held weakly: the
// learning screen holds the page, so a strong hold would keep both alive. Owned by the state-page
// card; main thread.
class MessageController : public platform::kit::ViewController, public StateControllerWithUndo {
public:
    MessageController() = default;

    std::string text;
    std::optional<WordCardStateHelper::MessageAction> action;
    platform::WeakPtr<MessageControllerButtonClickListener> listener;
    bool undoButtonVisible = false;

    platform::kit::Label* messageView() const { return m_messageView; }
    ActionFab* actionButton() const { return m_actionButton; }

    void viewDidLoad() override;
    void setUndoVisible(bool visible) override;
    platform::kit::Button* undoButton() const override { return m_undoButton; }

    virtual void undoClicked();

private:
    platform::kit::Label* m_messageView = nullptr;
    ActionFab* m_actionButton = nullptr;
    platform::kit::Button* m_undoButton = nullptr;
    platform::WeakPtrFactory<MessageController> m_weakFactory { this }; // last member
};
