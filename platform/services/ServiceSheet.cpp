/*
 * Wraps a controller in a page-sheet navigation stack that is its own presentation delegate, so a
 * drag-down dismissal becomes one posted onDismissedByUser call. closeServiceSheet clears that
 * handler before closing, so a deliberate close reports only through its own `then`.
 */
#include "platform/services/ServiceSheet.h"

#include "platform/base/RunLoop.h"

namespace platform {

ServiceSheet::ServiceSheet(std::unique_ptr<kit::ViewController> root)
    : NavigationController(std::move(root))
{
    modalPresentationStyle = kit::ModalPresentationStyle::PageSheet;
    presentationDelegate = this;
}

ServiceSheet& ServiceSheet::present(kit::ViewController& presenting, std::unique_ptr<ServiceSheet> sheet)
{
    // The reference is taken before the move, because once `sheet` is handed to present the
    // unique_ptr is empty and the presentation owns the sheet.
    ServiceSheet& raw = *sheet;
    presenting.present(std::move(sheet), true);
    return raw;
}

void ServiceSheet::presentationControllerDidDismiss(kit::ViewController&)
{
    // The handler is moved out and cleared first, so a second dismissal report cannot run it
    // again.
    if (auto handler = std::move(onDismissedByUser)) {
        onDismissedByUser = nullptr;
        RunLoop::main().post(std::move(handler));
    }
}

void closeServiceSheet(kit::ViewController& controller, std::function<void()> then)
{
    kit::ViewController* sheet = &controller;
    // Walks up the parents to the nearest ServiceSheet, so any page pushed onto the sheet can
    // close it.
    while (sheet && !dynamic_cast<ServiceSheet*>(sheet))
        sheet = sheet->parent();
    if (auto* serviceSheet = dynamic_cast<ServiceSheet*>(sheet)) {
        // The sheet is closing on purpose; the outcome comes from `then`.
        serviceSheet->onDismissedByUser = nullptr;
        if (serviceSheet->presentingViewController()) {
            serviceSheet->dismiss(true, [then = std::move(then)]() mutable {
                if (then)
                    RunLoop::main().post(std::move(then));
            });
            return;
        }
    }
    if (then)
        RunLoop::main().post(std::move(then));
}

} // namespace platform
