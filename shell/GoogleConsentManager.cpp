/*
 * Runs the consent client's asynchronous steps one after another: an information update, then,
 * when consent is still needed, a form load, then showing the form over a screen that is still in
 * a window. Each client callback is wrapped so that only its first call counts. In the gathering
 * flow each callback is also guarded on the manager. The gathering completion sits in a shared
 * pointer so every nested step reports to the same one, and every failure goes through fail, which
 * clears consentGathered. presentFormIfAvailable is static and touches no manager state, so its
 * callbacks carry no guard.
 */
#include "shell/GoogleConsentManager.h"

#include "platform/kit/View.h"
#include "platform/kit/ViewController.h"
#include "ui/ShowcaseView.h"

#include <memory>

using platform::ConsentError;
using platform::ConsentStatus;
using platform::kit::ViewController;

namespace {

// Wraps `fn` so that only its first call runs: a client that answers twice changes nothing.
template <class F>
auto firstCallOnly(F fn)
{
    // The flag is held in a shared_ptr so every copy of the returned lambda shares it: whichever
    // copy runs first sets it for all of them.
    return [fn = std::move(fn), called = std::make_shared<bool>(false)](auto&&... args) mutable {
        if (*called)
            return;
        *called = true;
        fn(std::forward<decltype(args)>(args)...);
    };
}

// The controller, when it is still on screen and can present the form.
ViewController* screenInWindow(const platform::WeakPtr<ViewController>& presenting)
{
    // An expired weak pointer gives null. The view is checked as loaded before view() is touched,
    // and a loaded view without a window means the screen has left the window.
    ViewController* screen = presenting.get();
    if (!screen || !screen->isViewLoaded() || !screen->view().window())
        return nullptr;
    return screen;
}

// These two statuses end the gathering flow with no form; any other status goes on to load the
// form.
bool needsNoForm(ConsentStatus status) { return status == ConsentStatus::Obtained || status == ConsentStatus::NotRequired; }

} // namespace

void GoogleConsentManager::gatherConsent(platform::WeakPtr<ViewController> presenting, GatherCompletion completion)
{
    // Set before the request goes out, so the banner starts no second flow while this one is
    // pending; only fail clears it, and a success leaves it true.
    consentGathered = true;
    // One shared completion is reachable from all three nested callbacks without copying the
    // function into each step.
    auto shared = std::make_shared<GatherCompletion>(std::move(completion));
    platform::consentClient().requestInfoUpdate(parameters,
        firstCallOnly(platform::guard(*this, [this, presenting, shared](std::optional<ConsentError> error) {
            if (error) {
                fail(shared, *error);
                return;
            }
            // The status is read only after the update succeeded, so it reflects the answer just
            // received.
            if (needsNoForm(platform::consentClient().consentStatus())) {
                (*shared)(false, std::nullopt);
                return;
            }
            loadAndPresent(presenting, shared);
        })));
}

void GoogleConsentManager::loadAndPresent(platform::WeakPtr<ViewController> presenting, std::shared_ptr<GatherCompletion> completion)
{
    platform::consentClient().loadForm(firstCallOnly(platform::guard(*this,
        [this, presenting, completion](std::shared_ptr<platform::ConsentForm> form, std::optional<ConsentError> error) {
            if (error) {
                fail(completion, *error);
                return;
            }
            if (!form) {
                // A load that reports no error and no form still ends the flow, with the
                // kFormIsNil text error.
                fail(completion, { kFormIsNil });
                return;
            }
            // Checked when the form has loaded, not when the flow started, so a coach mark that
            // appeared during the load still blocks the form.
            if (ShowcaseDisplayer::isShowcaseActive) {
                fail(completion, { kShowcaseActive });
                return;
            }
            ViewController* screen = screenInWindow(presenting);
            if (!screen) {
                fail(completion, { kNoPresentingScreen });
                return;
            }
            // Capturing form keeps the shared form object alive for as long as the client holds
            // this callback.
            form->present(*screen, firstCallOnly(platform::guard(*this, [this, completion, form](std::optional<ConsentError> error) {
                if (error)
                    fail(completion, *error);
                else
                    (*completion)(true, std::nullopt);
            })));
        })));
}

void GoogleConsentManager::fail(const std::shared_ptr<GatherCompletion>& completion, ConsentError error)
{
    // Clearing the flag first lets the banner start a new gathering flow after any failure.
    consentGathered = false;
    (*completion)(false, std::move(error));
}

void GoogleConsentManager::presentFormIfAvailable(std::optional<ConsentError> updateError, FormCompletion completion,
    platform::WeakPtr<ViewController> presenting)
{
    // An update error is passed straight through and no form load is attempted.
    if (updateError) {
        completion(updateError);
        return;
    }
    // With no form available the function returns without ever calling the completion.
    if (platform::consentClient().formStatus() != platform::ConsentFormStatus::Available)
        return;
    platform::consentClient().loadForm(firstCallOnly(
        [completion, presenting](std::shared_ptr<platform::ConsentForm> form, std::optional<ConsentError> error) {
            if (error) {
                completion(error);
                return;
            }
            // Unlike the gathering flow, a missing form with no error ends silently, without
            // calling the completion.
            if (!form)
                return;
            ViewController* screen = screenInWindow(presenting);
            if (!screen) {
                completion(ConsentError { kNoPresentingScreen });
                return;
            }
            form->present(*screen, firstCallOnly([completion, form](std::optional<ConsentError> error) { completion(error); }));
        }));
}
