#pragma once

#include "ui/ListItem.h"

#include <functional>
#include <vector>

namespace platform::kit {
class ViewController;
}

// The advertising parts of the start and menu tabs. Main thread.
namespace AdsEntries {

// The menu's "ads" row is shown while advertising is on ("ios_ads_enabled") and the consent client
// reports the consent obtained.
bool isConsentRowShown();
// Appends the "ads" row to the menu's section "section_other" when it is shown.
void addConsentRow(std::vector<SectionItem>& sections);

// The menu's "ads" row: asks the consent client for fresh information with default parameters and
// presents its form from `menu` when one is available. `onEnded` runs (while `menu` exists) after
// an update failure, a load failure or the form's dismissal, so the menu can rebuild its rows.
void showConsentForm(platform::kit::ViewController& menu, std::function<void()> onEnded);

// The start tab, before each appearance: with "ios_att_request" exactly "early", asks for tracking
// permission 1.0 s later (while `screen` exists); the answer is not used.
void requestTrackingIfEarly(platform::kit::ViewController& screen);

} // namespace AdsEntries
