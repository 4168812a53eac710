#pragma once

#include "platform/kit/Presentation.h"
#include "platform/kit/ViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::kit {

enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler; // runs after the alert is gone
    bool isEnabled = true;
};

enum class AlertControllerStyle { Alert, ActionSheet };

// An alert in the middle of the screen or an action sheet at the bottom (a popover at the source
// point on tablets), drawn by the kit. Present it like any controller; tapping an action dismisses
// it, then runs the action's handler. Cancel actions go last.
//
// It takes the keyboard when it appears, whatever had it (a field being edited stops, and goes on
// once the alert has gone): its default action's button has the focus, so Return and Space press
// it, and Escape presses the cancel action (the only one, when there is only one). Main thread.
class AlertController : public ViewController, private TransitioningDelegate {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style = AlertControllerStyle::Alert);
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return m_actions; }
    const std::string& message() const { return m_message; }
    AlertControllerStyle preferredStyle() const { return m_style; }
    // Forces light or dark regardless of the window.
    UserInterfaceStyle overrideUserInterfaceStyle = UserInterfaceStyle::Unspecified;
    // The index of the action Return presses; without one (or while it is disabled) an alert's
    // default action is its only or last non-cancel one (its cancel one when that is destructive),
    // and an action sheet's the first it lists.
    std::optional<size_t> preferredAction;
    std::optional<size_t> defaultAction() const;
    // The action Escape presses: the cancel action, else the only one.
    std::optional<size_t> cancelAction() const;
    // The button of an action, for tests ("alert.action.N").
    void loadView() override;
    void viewWillAppear(bool animated) override;
    // Runs action `index` as a tap would.
    void tapAction(size_t index);

private:
    std::unique_ptr<AnimatedTransitioning> animationControllerForPresented(ViewController&, ViewController&) override;
    std::unique_ptr<AnimatedTransitioning> animationControllerForDismissed(ViewController&) override;
    std::vector<size_t> orderedActions() const;

    std::string m_message;
    AlertControllerStyle m_style;
    std::vector<AlertAction> m_actions;
    bool m_handled = false;
};

} // namespace platform::kit
