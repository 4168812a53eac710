#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

namespace kit {
class ViewController;
}

// The clients of the two advertising networks. Each network hands out a banner view that the
// caller puts into its own view tree; the view loads a creative and tells its delegate what
// happened. Delegates are held weakly, every callback comes on the main loop, never inside the call
// that caused it, and none comes once the view is gone. Main thread.

// What a banner request asks for. `networkExtras` are the first network's extra parameters
// ({"npa": "1"} asks for non-personalised ads).
struct AdRequest {
    std::map<std::string, std::string> networkExtras;
    bool operator==(const AdRequest&) const = default;
};

struct AdError {
    std::string description;
    bool operator==(const AdError&) const = default;
};

// The text of a load that found nothing to show.
inline constexpr const char* kNoAdToShow = "No ad to show";

// A view of one of the networks: the common part (posting callbacks after the call, stopping them
// once the view is gone).
class NetworkAdView : public kit::View {
public:
    ~NetworkAdView() override;

protected:
    // Runs `task` on the next turn of the main loop unless this view is gone by then.
    void postCallback(std::function<void()> task);
};

// The first network ----------------------------------------------------------------------------------

class FirstNetworkBannerView;

class FirstNetworkBannerDelegate {
public:
    virtual ~FirstNetworkBannerDelegate() = default;
    virtual void bannerViewDidReceiveAd(FirstNetworkBannerView&) { }
    virtual void bannerViewDidFailToReceiveAd(FirstNetworkBannerView&, const AdError&) { }
    virtual void bannerViewDidRecordClick(FirstNetworkBannerView&) { }
    virtual void bannerViewDidRecordImpression(FirstNetworkBannerView&) { }
    virtual void bannerViewWillPresentScreen(FirstNetworkBannerView&) { }
    virtual void bannerViewWillDismissScreen(FirstNetworkBannerView&) { }
    virtual void bannerViewDidDismissScreen(FirstNetworkBannerView&) { }
};

// A banner of the first network: a unit id, a size, the controller that presents the screens an ad
// opens, a delegate; `load` asks for a creative.
class FirstNetworkBannerView : public NetworkAdView {
public:
    const char* className() const override { return "FirstNetworkBannerView"; }

    std::string adUnitId;
    kit::Size adSize { 300, 250 };
    WeakPtr<kit::ViewController> rootViewController;
    WeakPtr<FirstNetworkBannerDelegate> delegate;

    virtual void load(const AdRequest& request) = 0;

protected:
    // Each tells the delegate on the next turn (see postCallback).
    void deliverReceived();
    void deliverFailed(AdError error);
    void deliverClick();
    void deliverImpression();
};

// The first network's client: started once per process before its banners fill.
class FirstAdNetwork {
public:
    virtual ~FirstAdNetwork() = default;
    // The completion runs on the main loop once the client is ready.
    virtual void start(std::function<void()> completion) = 0;
    virtual std::unique_ptr<FirstNetworkBannerView> makeBannerView(kit::Size adSize) = 0;
};

// The second network ---------------------------------------------------------------------------------

class SecondNetworkAdView;

class SecondNetworkAdViewDelegate {
public:
    virtual ~SecondNetworkAdViewDelegate() = default;
    virtual void adViewDidLoad(SecondNetworkAdView&) { }
    virtual void adViewDidFailLoading(SecondNetworkAdView&, const AdError&) { }
    virtual void adViewDidClick(SecondNetworkAdView&) { }
    virtual void adViewWillLeaveApplication(SecondNetworkAdView&) { }
    virtual void adViewWillPresentScreen(SecondNetworkAdView&) { }
    virtual void adViewDidDismissScreen(SecondNetworkAdView&) { }
    virtual void adViewDidTrackImpression(SecondNetworkAdView&) { }
    virtual void adViewDidClose(SecondNetworkAdView&) { }
};

// An ad view of the second network: a block id and a width × height banner size; needs no start.
class SecondNetworkAdView : public NetworkAdView {
public:
    const char* className() const override { return "SecondNetworkAdView"; }

    std::string blockId;
    kit::Size adSize;
    WeakPtr<SecondNetworkAdViewDelegate> delegate;

    virtual void loadAd() = 0;

protected:
    void deliverLoaded();
    void deliverFailed(AdError error);
    void deliverClick();
    void deliverImpression();
};

class SecondAdNetwork {
public:
    virtual ~SecondAdNetwork() = default;
    virtual std::unique_ptr<SecondNetworkAdView> makeAdView(std::string blockId, kit::Size adSize) = 0;
};

// The process's clients: the desktop ones unless a test installed others (not owned; nullptr
// restores the default).
FirstAdNetwork& firstAdNetwork();
void setFirstAdNetwork(FirstAdNetwork* network);
SecondAdNetwork& secondAdNetwork();
void setSecondAdNetwork(SecondAdNetwork* network);

} // namespace platform
