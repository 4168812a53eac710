#pragma once

#include "platform/services/AdNetworks.h"
#include "platform/services/ConsentClient.h"
#include "platform/services/TrackingAuthorization.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PreferenceStore;

// How the desktop serves advertising. Nothing ever goes over the network.
//  - NoFill (the default): both networks start but never fill ("No ad to show"); consent is not
//    required and no form is available.
//  - House (the developer flag --house-ads): both networks fill with a local test creative, a tap
//    on it is a click; consent is required until the learner has answered the house form once,
//    then obtained, with the form available to change the answer.
enum class AdServing { NoFill, House };

// The serving of the process's default ad and consent clients.
void setDesktopAdServing(AdServing serving);
AdServing desktopAdServing();
// True when the arguments hold --house-ads.
bool houseAdsRequested(int argc, const char* const* argv);

// The first network on the desktop. Main thread.
class DesktopFirstAdNetwork final : public FirstAdNetwork {
public:
    void start(std::function<void()> completion) override;
    std::unique_ptr<FirstNetworkBannerView> makeBannerView(kit::Size adSize) override;
};

class DesktopSecondAdNetwork final : public SecondAdNetwork {
public:
    std::unique_ptr<SecondNetworkAdView> makeAdView(std::string blockId, kit::Size adSize) override;
};

// The house creative: a kit view "Test advertisement" in theme colours; a tap runs `onClick`.
class HouseAdCreative final : public kit::View {
public:
    explicit HouseAdCreative(kit::Size size);
    const char* className() const override { return "HouseAdCreative"; }
    std::function<void()> onClick;
    void layoutSubviews() override;
};

// The consent client on the desktop. The house answer is kept in `store` (the standard preference
// store when none is given) under "platform_house_ads_consent".
class DesktopConsentClient final : public ConsentClient {
public:
    explicit DesktopConsentClient(PreferenceStore* store = nullptr) : m_store(store) { }
    void requestInfoUpdate(const ConsentRequestParameters& parameters, UpdateCompletion completion) override;
    ConsentStatus consentStatus() const override;
    ConsentFormStatus formStatus() const override;
    void loadForm(LoadCompletion completion) override;

private:
    PreferenceStore& store() const;
    PreferenceStore* m_store;
};

// The tracking question on the desktop: the first request shows an alert over the key window's
// top controller and keeps the answer in `store` (the standard preference store when none is
// given) under "platform_tracking_status"; later requests answer at once. Without a window the
// question is not asked and the status stays undetermined.
class DesktopTrackingAuthorization final : public TrackingAuthorization {
public:
    explicit DesktopTrackingAuthorization(PreferenceStore* store = nullptr);
    ~DesktopTrackingAuthorization() override;
    TrackingStatus status() const override;
    void request(std::function<void(TrackingStatus)> completion) override;

private:
    // Shared with the alert's actions, which may outlive this object.
    struct State {
        PreferenceStore* store = nullptr;
        std::vector<std::function<void(TrackingStatus)>> waiting;
        bool asking = false;
    };
    PreferenceStore& store() const;
    static void answer(const std::weak_ptr<State>& state, TrackingStatus status);
    std::shared_ptr<State> m_state;
};

} // namespace platform
