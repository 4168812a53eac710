/*
 * Builds the standard alert: a localised "error" title, the given message and one localised OK
 * button that runs the handler. errorAlert passes straight through to messageAlert. The alert
 * comes back unpresented, with its popover anchor at the source view's centre in window
 * coordinates.
 */
#include "ui/AlertFactory.h"

#include "core/Localization.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Window.h"

using namespace platform::kit;

std::unique_ptr<AlertController> AlertFactory::messageAlert(const ViewController& presenter, const View& sourceView,
    const std::string& message, Handler handler)
{
    auto alert = std::make_unique<AlertController>(localized("error"), message, AlertControllerStyle::Alert);
    // The alert follows the presenting screen's light or dark look when it has one.
    if (View* view = presenter.viewIfLoaded()) {
        // An unspecified style is left alone, so the alert keeps the system's own look.
        UserInterfaceStyle style = view->effectiveUserInterfaceStyle();
        if (style != UserInterfaceStyle::Unspecified)
            alert->overrideUserInterfaceStyle = style;
    }
    Rect bounds = sourceView.bounds();
    alert->popoverSourcePoint = sourceView.convertTo({ bounds.midX(), bounds.midY() }, nullptr);
    alert->addAction({ localized("common_ok"), AlertActionStyle::Default, std::move(handler) });
    return alert;
}

std::unique_ptr<AlertController> AlertFactory::errorAlert(const ViewController& presenter, const View& sourceView,
    const std::string& errorDescription, Handler handler)
{
    return messageAlert(presenter, sourceView, errorDescription, std::move(handler));
}
