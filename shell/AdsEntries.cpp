/*
 * Builds the advertising entries outside the learning screen: the menu's consent row, which
 * reopens the consent form, and an early tracking-permission request on the start tab. The
 * conditions come from remote configuration and the consent client, read anew on each call. The
 * consent callbacks hold only weak references to the presenting controller.
 */
#include "shell/AdsEntries.h"

#include "core/DI.h"
#include "core/Localization.h"
#include "core/RemoteConfig.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/ViewController.h"
#include "platform/services/ConsentClient.h"
#include "platform/services/TrackingAuthorization.h"
#include "shell/GoogleConsentManager.h"
#include "ui/ButtonRows.h"

#include <memory>

namespace AdsEntries {

bool isConsentRowShown()
{
    return DI::remoteConfig().isAdsEnabled() && platform::consentClient().consentStatus() == platform::ConsentStatus::Obtained;
}

void addConsentRow(std::vector<SectionItem>& sections)
{
    if (!isConsentRowShown())
        return;
    // Without a section "section_other" in the list, the row is left out.
    for (auto& section : sections) {
        if (section.id == "section_other") {
            section.items.push_back(makeItem<ButtonAdapterDelegate::Item>("ads", localized("settings_ads_personalization")));
            return;
        }
    }
}

void showConsentForm(platform::kit::ViewController& menu, std::function<void()> onEnded)
{
    auto presenting = menu.weakPtr();
    // The consent error is ignored here; onEnded runs only if the menu still exists.
    auto ended = [presenting, onEnded](std::optional<platform::ConsentError>) {
        if (presenting && onEnded)
            onEnded();
    };
    // One answer per request, however often the client calls back.
    auto answered = std::make_shared<bool>(false);
    platform::consentClient().requestInfoUpdate({}, [presenting, ended, answered](std::optional<platform::ConsentError> error) {
        if (*answered || !presenting)
            return;
        *answered = true;
        GoogleConsentManager::presentFormIfAvailable(error, ended, presenting);
    });
}

void requestTrackingIfEarly(platform::kit::ViewController& screen)
{
    if (DI::remoteConfig().attRequest() != "early")
        return;
    // The guard drops the delayed request if screen is gone before the second passes.
    platform::mainLoop().postAfter(platform::seconds(1.0),
        platform::guard(screen, [] { platform::trackingAuthorization().request([](platform::TrackingStatus) { }); }));
}

} // namespace AdsEntries
