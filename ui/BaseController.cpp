/*
 * Answers two questions a screen asks about how it is shown: whether it sits in a page-sheet
 * navigation stack, and whether it or that stack is leaving.
 */
#include "ui/BaseController.h"

#include "platform/kit/NavigationController.h"

using namespace platform::kit;

bool BaseController::isPresentedInPageSheet() const
{
    ViewController* parent = this->parent();
    NavigationController* navigation = navigationController();
    return parent && navigation && parent == navigation && navigation->modalPresentationStyle == ModalPresentationStyle::PageSheet;
}

bool BaseController::isGoingAway() const
{
    NavigationController* navigation = navigationController();
    return isBeingDismissed() || (navigation && navigation->isBeingDismissed());
}
