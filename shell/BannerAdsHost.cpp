/*
 * Connects the learning screen to its banner panel: the host creates the panel, acts as its
 * listener and moves ownership between itself while hidden and the key window while shown. A weak
 * pointer tracks the panel in either place. The consent manager is created on the first due check.
 */
#include "shell/BannerAdsHost.h"

#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "ui/UiUtils.h"

using namespace platform::kit;

BannerAdsHost::BannerAdsHost(ViewController& screen)
{
    Window* window = UiUtils::keyWindow();
    // Without a key window no panel is made, and every later call finds none.
    if (!window)
        return;
    auto panel = BannerAd::create();
    panel->vc = screen.weakPtr();
    panel->listener = this;
    panel->setFrame(window->frame());
    panel->setHidden(true);
    m_panel = panel->weakPtr();
    m_hiddenPanel = std::move(panel);
}

BannerAdsHost::~BannerAdsHost()
{
    // A shown panel belongs to the window: take it out so it goes with this host.
    if (auto* panel = bannerAdView()) {
        panel->listener = nullptr;
        if (!m_hiddenPanel)
            panel->removeFromSuperview();
    }
}

// Null once the panel is destroyed, wherever it lived.
BannerAd* BannerAdsHost::bannerAdView() const { return static_cast<BannerAd*>(m_panel.get()); }

bool BannerAdsHost::hasBanner() const { return bannerAdView() != nullptr; }

bool BannerAdsHost::isBannerVisible() const
{
    BannerAd* panel = bannerAdView();
    return panel && !panel->isHidden() && panel->window();
}

void BannerAdsHost::countSwipe()
{
    if (auto* panel = bannerAdView())
        ++panel->swipesCounter;
}

void BannerAdsHost::showAdIfDue()
{
    BannerAd* panel = bannerAdView();
    if (!panel)
        return;
    if (!m_consentManager)
        m_consentManager = std::make_unique<GoogleConsentManager>();
    panel->showAdIfDue(*m_consentManager);
}

void BannerAdsHost::screenWillAppear()
{
    BannerAd* panel = bannerAdView();
    // A positive countdown means the screen was left while an ad was still counting down.
    if (panel && panel->adCloseCountdown > 0)
        showBannerAd(*panel);
}

void BannerAdsHost::showBannerAd(BannerAd& panel)
{
    panel.setHidden(false);
    if (!m_hiddenPanel)
        return; // already in the window
    Window* window = UiUtils::keyWindow();
    // Here the panel stays with the host, unhidden but outside any window, so isBannerVisible
    // remains false.
    if (!window)
        return;
    panel.setFrame(window->bounds());
    window->addSubview(std::move(m_hiddenPanel));
}

void BannerAdsHost::hideBannerAd(BannerAd& panel)
{
    panel.setHidden(true);
    if (m_hiddenPanel)
        return;
    // removeFromSuperview hands back ownership as a View; the panel is rewrapped as a BannerAd.
    auto view = panel.removeFromSuperview();
    m_hiddenPanel.reset(static_cast<BannerAd*>(view.release()));
}
