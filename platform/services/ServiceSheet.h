#pragma once

#include "platform/kit/NavigationController.h"

#include <functional>
#include <memory>

namespace platform {

// The frame of the platform's own sheets (pickers, share, mail, sign-in): a navigation stack shown as
// a page sheet. It reports a drag-down dismissal by the learner through `onDismissedByUser`, so
// every sheet ends with exactly one outcome. Owned by the presentation; main thread.
class ServiceSheet final : public kit::NavigationController, private kit::AdaptivePresentationDelegate {
public:
    explicit ServiceSheet(std::unique_ptr<kit::ViewController> root);

    std::function<void()> onDismissedByUser;

    // Presents the sheet from `presenting`, animated.
    static ServiceSheet& present(kit::ViewController& presenting, std::unique_ptr<ServiceSheet> sheet);

private:
    void presentationControllerDidDismiss(kit::ViewController&) override;
};

// Closes the sheet that holds `controller` (animated) and runs `then` on the main loop once it is
// gone; runs `then` on the next turn when no sheet holds it.
void closeServiceSheet(kit::ViewController& controller, std::function<void()> then);

} // namespace platform
