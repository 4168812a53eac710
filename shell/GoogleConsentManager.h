#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/services/ConsentClient.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::kit {
class ViewController;
}

// Gathers the learner's advertising consent through the consent client before the banner starts
// an ad network, and presents the client's form from the menu. Never presents over a coach mark.
// Owned by the learning screen's advertising host; main thread. Completions that arrive after the
// manager is gone are dropped, and each flow ends at most once however often the client answers.
class GoogleConsentManager {
public:
    using GatherCompletion = std::function<void(bool formShown, std::optional<platform::ConsentError> error)>;
    using FormCompletion = std::function<void(std::optional<platform::ConsentError> error)>;

    // The two text errors of a gathering flow, and the one for a screen that left the window.
    static constexpr const char* kShowcaseActive = "Showcase is active";
    static constexpr const char* kFormIsNil = "Form is nil";
    static constexpr const char* kNoPresentingScreen = "The consent form has no screen in the window to appear on";

    platform::ConsentRequestParameters parameters;
    // A gathering flow has been started and has not failed; while true the banner starts no other.
    bool consentGathered = false;

    // Asks the client for the current consent and, when still required, loads its form and presents
    // it from `presenting` (only while that screen is in a window).
    void gatherConsent(platform::WeakPtr<platform::kit::ViewController> presenting, GatherCompletion completion);

    // The continuation of an information update the caller requested: presents the form when the
    // client says one is available. The completion runs on an update or load error and after a
    // presented form closed; not at all when no form is available.
    static void presentFormIfAvailable(std::optional<platform::ConsentError> updateError, FormCompletion completion,
        platform::WeakPtr<platform::kit::ViewController> presenting);

    platform::WeakPtr<GoogleConsentManager> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    void loadAndPresent(platform::WeakPtr<platform::kit::ViewController> presenting, std::shared_ptr<GatherCompletion> completion);
    void fail(const std::shared_ptr<GatherCompletion>& completion, platform::ConsentError error);

    platform::WeakPtrFactory<GoogleConsentManager> m_weakFactory { this }; // last member
};
