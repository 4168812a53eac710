#pragma once

#include "shell/AdsHost.h"
#include "shell/BannerAd.h"
#include "shell/GoogleConsentManager.h"

#include <memory>

// The learning screen's advertising: owns the banner panel while it is hidden (the key window owns
// it while shown) and the consent manager, made on the first banner check. Owned by the learning
// screen; main thread.
class BannerAdsHost final : public AdsHost, private BannerAd::Listener {
public:
    // The panel is made only when the application has a key window; it takes that window's frame.
    explicit BannerAdsHost(platform::kit::ViewController& screen);
    ~BannerAdsHost() override;

    bool hasBanner() const override;
    bool isBannerVisible() const override;
    void countSwipe() override;
    void showAdIfDue() override;
    void screenWillAppear() override;

    // The panel, hidden or shown; null without one.
    BannerAd* bannerAdView() const;
    GoogleConsentManager* consentManager() const { return m_consentManager.get(); }

    static std::unique_ptr<AdsHost> make(platform::kit::ViewController& screen) { return std::make_unique<BannerAdsHost>(screen); }

private:
    void showBannerAd(BannerAd& panel) override;
    void hideBannerAd(BannerAd& panel) override;

    std::unique_ptr<BannerAd> m_hiddenPanel;          // the panel while hidden
    platform::WeakPtr<platform::kit::View> m_panel;   // the panel wherever it is
    std::unique_ptr<GoogleConsentManager> m_consentManager;
};
