#pragma once

#include "core/RemoteConfig.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/services/AdNetworks.h"
#include "shell/AdsInitializer.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::kit {
class Button;
class Label;
class ViewController;
}
class GoogleConsentManager;

// The advertising panel of the learning screen: laid over the whole window between cards, it shows
// one banner of the network the remote configuration names, a hint, and a close control that
// appears after a five-second countdown. It gathers consent before it starts a network, keeps a
// banner loaded in advance and logs when an ad opens, is clicked and closes.
//
// Ownership: the panel belongs to its listener (the learning screen's advertising host) while it is
// hidden and to the key window while it is shown; the listener moves it between the two. Its
// banner views are its subviews. The countdown timer, the network callbacks and the consent
// completions stop when the panel goes. Main thread.
class BannerAd final : public platform::kit::View,
                       public platform::FirstNetworkBannerDelegate,
                       public platform::SecondNetworkAdViewDelegate {
public:
    // The panel's owner: shows the panel (visible, in the key window) and hides it again (hidden,
    // out of the window, back with the owner).
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void showBannerAd(BannerAd& panel) = 0;
        virtual void hideBannerAd(BannerAd& panel) = 0;
    };

    static constexpr int kCloseCountdownSeconds = 5;
    static constexpr platform::kit::Size kFirstNetworkBannerSize { 300, 250 };
    static constexpr double kSecondNetworkBannerHeight = 250;

    // The panel as its interface file makes it: the four outlets laid out, then awakeFromNib.
    static std::unique_ptr<BannerAd> create();
    ~BannerAd() override;
    const char* className() const override { return "BannerAd"; }

    // Outlets (subviews of the panel).
    platform::kit::Button* btnCloseAd = nullptr;
    platform::kit::Label* adCountdown = nullptr;
    platform::kit::Label* adsDesc = nullptr;
    platform::kit::View* bannerWrapperView = nullptr;

    // The learning screen: the root controller of the first network's banner and the presenter of
    // the consent form.
    platform::WeakPtr<platform::kit::ViewController> vc;
    // Not owned: the listener owns the panel (or takes it back from the window) and clears this
    // before it goes.
    Listener* listener = nullptr;
    std::optional<AdsImplementation> adsImplementation;
    platform::FirstNetworkBannerView* admobAdView = nullptr;  // a subview of the wrapper once made
    platform::SecondNetworkAdView* yandexAdView = nullptr;    // a subview of the wrapper once made
    AdInitStatus admobAdStatus = AdInitStatus::Unknown;
    AdInitStatus yandexAdStatus = AdInitStatus::Unknown;
    int swipesCounter = 0;
    int64_t lastAdShownTs = 0;
    int adCloseCountdown = 0;

    void awakeFromNib();
    // 0.7 s after a word card was shown: gathers consent, loads a banner or shows one when due.
    void showAdIfDue(GoogleConsentManager& consentManager);
    void setCountdown(int seconds);
    void closeAd();
    void countdownTick();
    void createAdViewIfNeeded();

    bool isTimerRunning() const { return m_adTimer.has_value(); }

    void layoutSubviews() override;

    // First network.
    void bannerViewDidReceiveAd(platform::FirstNetworkBannerView& view) override;
    void bannerViewDidFailToReceiveAd(platform::FirstNetworkBannerView& view, const platform::AdError& error) override;
    void bannerViewDidRecordClick(platform::FirstNetworkBannerView& view) override;
    void bannerViewDidRecordImpression(platform::FirstNetworkBannerView& view) override;
    void bannerViewWillPresentScreen(platform::FirstNetworkBannerView& view) override;
    void bannerViewWillDismissScreen(platform::FirstNetworkBannerView& view) override;
    void bannerViewDidDismissScreen(platform::FirstNetworkBannerView& view) override;
    // Second network.
    void adViewDidLoad(platform::SecondNetworkAdView& view) override;
    void adViewDidFailLoading(platform::SecondNetworkAdView& view, const platform::AdError& error) override;
    void adViewDidClick(platform::SecondNetworkAdView& view) override;
    void adViewWillLeaveApplication(platform::SecondNetworkAdView& view) override;
    void adViewWillPresentScreen(platform::SecondNetworkAdView& view) override;
    void adViewDidDismissScreen(platform::SecondNetworkAdView& view) override;
    void adViewDidTrackImpression(platform::SecondNetworkAdView& view) override;
    void adViewDidClose(platform::SecondNetworkAdView& view) override;

private:
    BannerAd();
    int64_t now() const;
    AdsImplementation network() const { return adsImplementation.value_or(AdsImplementation::ADMOB); }
    AdInitStatus& networkStatus() { return network() == AdsImplementation::YANDEX_ADS ? yandexAdStatus : admobAdStatus; }
    bool isNetworkStarted() const;
    void startNetworkClient();
    void requestBanner();
    void stopTimer();
    // Whether a callback comes from the banner view this panel uses now.
    bool isCurrent(const platform::FirstNetworkBannerView& view) const;
    bool isCurrent(const platform::SecondNetworkAdView& view) const;

    std::optional<platform::Cancellable> m_adTimer;
};
