/*
 * Runs the learning screen's banner panel: builds its views, decides on each due check whether an
 * ad may open, drives the close countdown and records the load state reported by the network
 * callbacks. showAdIfDue walks a fixed chain (interval, swipes, coach marks, consent, network
 * start, banner load) and opens the panel through the listener only once a banner has loaded. Load
 * state is kept per network, while whether a network's client has started is shared process-wide
 * through AdsInitializer.
 */
#include "shell/BannerAd.h"

#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/DI.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/ViewController.h"
#include "platform/services/TrackingAuthorization.h"
#include "shell/GoogleConsentManager.h"
#include "ui/ShowcaseView.h"

#include <algorithm>

using namespace platform::kit;

namespace {

// The four coach marks of the learning screen; an ad waits until the learner has seen them all.
constexpr const char* kCoachMarkKeys[] { "word_swipe_left", "word_swipe_right", "word_input_button", "word_selection_button" };

// A mark counts as seen once its key exists in user defaults, whatever its value.
bool hasSeenAllCoachMarks()
{
    return std::all_of(std::begin(kCoachMarkKeys), std::end(kCoachMarkKeys), [](const char* key) { return hasUserDefaultsValue(key); });
}

// Any other consent status keeps the network clients unstarted.
bool allowsNetworks(platform::ConsentStatus status)
{
    return status == platform::ConsentStatus::Obtained || status == platform::ConsentStatus::NotRequired;
}

} // namespace

AdsInitializer& AdsInitializer::shared()
{
    static AdsInitializer initializer;
    return initializer;
}

BannerAd::BannerAd() = default;

BannerAd::~BannerAd()
{
    // Timer, network and consent callbacks check this panel first: they must find it gone before
    // its members go.
    invalidateWeakPtrs();
    stopTimer();
}

std::unique_ptr<BannerAd> BannerAd::create()
{
    auto panel = std::unique_ptr<BannerAd>(new BannerAd());
    panel->setAccessibilityIdentifier("BannerAd");
    auto wrapper = std::make_unique<View>();
    wrapper->setAccessibilityIdentifier("bannerWrapperView");
    panel->bannerWrapperView = panel->addSubview(std::move(wrapper));
    auto desc = std::make_unique<Label>();
    desc->setAccessibilityIdentifier("adsDesc");
    desc->setFont(Font::system(15));
    desc->setNumberOfLines(0);
    desc->setTextAlignment(TextAlignment::Center);
    panel->adsDesc = panel->addSubview(std::move(desc));
    auto countdown = std::make_unique<Label>();
    countdown->setAccessibilityIdentifier("adCountdown");
    countdown->setFont(Font::system(15));
    countdown->setTextAlignment(TextAlignment::Right);
    panel->adCountdown = panel->addSubview(std::move(countdown));
    auto close = std::make_unique<Button>();
    close->setAccessibilityIdentifier("btnCloseAd");
    close->setImage(Image::named("ic_cancel", 32).withRenderingMode(RenderingMode::Template));
    panel->btnCloseAd = panel->addSubview(std::move(close));
    panel->awakeFromNib();
    return panel;
}

void BannerAd::awakeFromNib()
{
    // Read once per panel; without a value network() treats the panel as a first-network panel.
    adsImplementation = DI::remoteConfig().adsImplementation();
    setCountdown(kCloseCountdownSeconds);
    adsDesc->setText(localized("ads_hint"));
    // The panel owns the button, which owns this handler.
    btnCloseAd->onTap([this] { closeAd(); });
    setBackgroundColor(ColorScheme::mainForeground());
    adCountdown->setTextColor(ColorScheme::textLight());
    btnCloseAd->setTintColor(ColorScheme::textLight());
    adsDesc->setTextColor(ColorScheme::textNormal());
}

void BannerAd::layoutSubviews()
{
    const Rect area = safeAreaRect();
    const double width = std::min(area.width(), 400.0);
    const double top = area.minY() + 8;
    btnCloseAd->setFrame({ area.maxX() - 56, top, 48, 48 });
    adCountdown->setFrame({ area.maxX() - 216, top, 200, 48 });
    const double wrapperHeight = kSecondNetworkBannerHeight;
    const double descHeight = adsDesc->sizeThatFits({ width - 32, 200 }).height;
    const double blockHeight = wrapperHeight + 16 + descHeight;
    // For a 375 × 667 safe area at y 0 with a 36-point hint: width 375, block 250 + 16 + 36 = 302,
    // y = max(64, 182.5) = 182.5, so the block is centred but never nearer than 64 points to the
    // top.
    const double y = area.minY() + std::max(64.0, (area.height() - blockHeight) / 2);
    bannerWrapperView->setFrame({ area.midX() - width / 2, y, width, wrapperHeight });
    adsDesc->setFrame({ area.midX() - width / 2 + 16, y + wrapperHeight + 16, width - 32, descHeight });
    if (admobAdView) {
        const Rect bounds = bannerWrapperView->bounds();
        // The first network's banner keeps its fixed 300 × 250 size, centred horizontally at the
        // top of the wrapper.
        admobAdView->setFrame({ bounds.midX() - kFirstNetworkBannerSize.width / 2, 0, kFirstNetworkBannerSize.width, kFirstNetworkBannerSize.height });
    }
    if (yandexAdView)
        yandexAdView->setFrame(bannerWrapperView->bounds());
}

int64_t BannerAd::now() const { return platform::mainLoop().clock().unixSeconds(); }

void BannerAd::showAdIfDue(GoogleConsentManager& consentManager)
{
    RemoteConfig& remoteConfig = DI::remoteConfig();
    if (!remoteConfig.isAdsEnabled() || ShowcaseDisplayer::isShowcaseActive)
        return;
    const int64_t callTs = now();
    // The first check only starts the clock, so the first ad waits a full interval from it.
    if (lastAdShownTs == 0)
        lastAdShownTs = callTs;
    if (callTs < lastAdShownTs + remoteConfig.adsIntervalSeconds())
        return;
    if (swipesCounter < remoteConfig.adsIntervalSwipes())
        return;
    if (!hasSeenAllCoachMarks())
        return;
    // requestBanner does nothing without a banner view, so the view exists before any load is
    // asked for.
    createAdViewIfNeeded();
    // Until consent is gathered, this call never loads or shows a banner: it asks for consent,
    // starts the client if the current status already allows it, and returns.
    if (!consentManager.consentGathered) {
        consentManager.gatherConsent(vc,
            platform::guard(*this, [this, callTs](bool formShown, std::optional<platform::ConsentError> error) {
                if (error)
                    return;
                // The next ad waits a full interval after the form.
                if (formShown)
                    lastAdShownTs = callTs;
                if (allowsNetworks(platform::consentClient().consentStatus()))
                    startNetworkClient();
            }));
        if (allowsNetworks(platform::consentClient().consentStatus()))
            startNetworkClient();
        return;
    }
    // startNetworkClient repeats nothing once the network's flag is set, so it can run on every
    // due check.
    if (allowsNetworks(platform::consentClient().consentStatus()))
        startNetworkClient();
    // The first network's flag is set only when its start completes, so checks until then stop
    // here.
    if (!isNetworkStarted())
        return;
    AdInitStatus& status = networkStatus();
    // Error or Unknown starts a new load; a running or finished load is left alone. The panel
    // therefore opens on a later due check, after a load callback has set Success.
    if (status != AdInitStatus::Progress && status != AdInitStatus::Success) {
        status = AdInitStatus::Progress;
        requestBanner();
    }
    if (status != AdInitStatus::Success)
        return;

    // Opening resets both thresholds, so the next ad needs another full interval and swipe count.
    lastAdShownTs = callTs;
    swipesCounter = 0;
    adCloseCountdown = kCloseCountdownSeconds;
    setCountdown(kCloseCountdownSeconds);
    stopTimer(); // one countdown at a time
    // A repeating one-second timer drives countdownTick; the guard stops the ticks once the panel
    // is gone.
    m_adTimer = platform::mainLoop().repeat(platform::seconds(1), platform::guard(*this, [this] { countdownTick(); }));
    Analytics::logEvent("ad_open");
    if (listener)
        listener->showBannerAd(*this);
}

void BannerAd::setCountdown(int seconds)
{
    if (seconds != 0) {
        adCountdown->setText(localizedFormat("ads_countdown_msg", seconds));
        adCountdown->setHidden(false);
        btnCloseAd->setHidden(true);
    } else {
        adCountdown->setHidden(true);
        btnCloseAd->setHidden(false);
    }
}

void BannerAd::countdownTick()
{
    // From 5 the ticks show 4, 3, 2, 1; the fifth tick finds 1, sets 0, stops the timer and
    // reveals the close button about five seconds after opening.
    if (adCloseCountdown < 2) {
        adCloseCountdown = 0;
        stopTimer();
        setCountdown(0);
    } else {
        --adCloseCountdown;
        setCountdown(adCloseCountdown);
    }
}

// The close button calls this; it stays hidden until the countdown ends.
void BannerAd::closeAd()
{
    adCloseCountdown = 0;
    stopTimer();
    // The next ad waits a full interval from the close, not from the opening.
    lastAdShownTs = now();
    swipesCounter = 0;
    // Marking the load as running before requesting it preloads the next banner, so later due
    // checks neither start a second load nor open before it arrives.
    networkStatus() = AdInitStatus::Progress;
    requestBanner();
    Analytics::logEvent("ad_close");
    if (listener)
        listener->hideBannerAd(*this);
}

void BannerAd::createAdViewIfNeeded()
{
    // Only the configured network's view is made, and only once; later calls return early.
    if (network() == AdsImplementation::ADMOB) {
        if (admobAdView)
            return;
        auto banner = platform::firstAdNetwork().makeBannerView(kFirstNetworkBannerSize);
        banner->adUnitId = Environment::infoValue("LexafyAdsBannerUnitId", "");
        banner->rootViewController = vc;
        // The delegate is a weak pointer to this panel, so callbacks after its destruction do not
        // reach it.
        banner->delegate = weakPtr().staticCast<BannerAd>();
        admobAdView = bannerWrapperView->addSubview(std::move(banner));
    } else {
        if (yandexAdView)
            return;
        // The wrapper's width at creation; the autoresizing mask and layoutSubviews then keep the
        // view matching the wrapper.
        const Size size { bannerWrapperView->bounds().width(), kSecondNetworkBannerHeight };
        auto adView = platform::secondAdNetwork().makeAdView(Environment::infoValue("LexafyAdsBlockId", ""), size);
        adView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        adView->delegate = weakPtr().staticCast<BannerAd>();
        yandexAdView = bannerWrapperView->addSubview(std::move(adView));
    }
    setNeedsLayout();
}

bool BannerAd::isNetworkStarted() const
{
    const AdsInitializer& initializer = AdsInitializer::shared();
    return network() == AdsImplementation::YANDEX_ADS ? initializer.initializedYandexAds : initializer.initializedAdmob;
}

void BannerAd::startNetworkClient()
{
    AdsInitializer& initializer = AdsInitializer::shared();
    // Setting the second network's flag is all its start takes, so it counts as started on this
    // same call.
    if (network() == AdsImplementation::YANDEX_ADS) {
        initializer.initializedYandexAds = true;
        return;
    }
    if (initializer.initializedAdmob)
        return;
    // The flag belongs to the process, so the start's completion needs no panel.
    platform::firstAdNetwork().start([] { AdsInitializer::shared().initializedAdmob = true; });
}

void BannerAd::requestBanner()
{
    if (network() == AdsImplementation::ADMOB) {
        if (!admobAdView)
            return;
        platform::AdRequest request;
        // Unless tracking is authorised, the request carries the extra "npa" set to "1"; the
        // status is read on every load.
        if (platform::trackingAuthorization().status() != platform::TrackingStatus::Authorized)
            request.networkExtras["npa"] = "1";
        admobAdView->load(request);
    } else if (yandexAdView) {
        yandexAdView->loadAd();
    }
}

void BannerAd::stopTimer()
{
    // Cancels the pending ticks and clears the handle, so isTimerRunning turns false.
    if (m_adTimer)
        m_adTimer->cancel();
    m_adTimer.reset();
}

bool BannerAd::isCurrent(const platform::FirstNetworkBannerView& view) const
{
    // Compares by address, so callbacks from the other network's view, or from a view the panel no
    // longer holds, change nothing.
    return network() == AdsImplementation::ADMOB && &view == admobAdView;
}

bool BannerAd::isCurrent(const platform::SecondNetworkAdView& view) const
{
    return network() == AdsImplementation::YANDEX_ADS && &view == yandexAdView;
}

void BannerAd::bannerViewDidReceiveAd(platform::FirstNetworkBannerView& view)
{
    platform::log("BannerAd: ADMOB banner received");
    if (isCurrent(view))
        admobAdStatus = AdInitStatus::Success;
}

void BannerAd::bannerViewDidFailToReceiveAd(platform::FirstNetworkBannerView& view, const platform::AdError& error)
{
    platform::log("BannerAd: ADMOB banner failed to load: " + error.description);
    if (isCurrent(view))
        admobAdStatus = AdInitStatus::Error;
}

void BannerAd::bannerViewDidRecordClick(platform::FirstNetworkBannerView& view)
{
    platform::log("BannerAd: ADMOB click recorded");
    if (isCurrent(view))
        Analytics::logEvent("ad_click");
}

void BannerAd::bannerViewDidRecordImpression(platform::FirstNetworkBannerView&) { platform::log("BannerAd: ADMOB impression recorded"); }

void BannerAd::bannerViewWillPresentScreen(platform::FirstNetworkBannerView&) { platform::log("BannerAd: ADMOB will present screen"); }

void BannerAd::bannerViewWillDismissScreen(platform::FirstNetworkBannerView&) { platform::log("BannerAd: ADMOB will dismiss screen"); }

void BannerAd::bannerViewDidDismissScreen(platform::FirstNetworkBannerView&) { platform::log("BannerAd: ADMOB did dismiss screen"); }

void BannerAd::adViewDidLoad(platform::SecondNetworkAdView& view)
{
    platform::log("BannerAd: YANDEX_ADS ad loaded");
    if (isCurrent(view))
        yandexAdStatus = AdInitStatus::Success;
}

void BannerAd::adViewDidFailLoading(platform::SecondNetworkAdView& view, const platform::AdError& error)
{
    platform::log("BannerAd: YANDEX_ADS ad failed to load: " + error.description);
    if (isCurrent(view))
        yandexAdStatus = AdInitStatus::Error;
}

void BannerAd::adViewDidClick(platform::SecondNetworkAdView& view)
{
    platform::log("BannerAd: YANDEX_ADS ad clicked");
    if (isCurrent(view))
        Analytics::logEvent("ad_click");
}

void BannerAd::adViewWillLeaveApplication(platform::SecondNetworkAdView&) { platform::log("BannerAd: YANDEX_ADS will leave application"); }

void BannerAd::adViewWillPresentScreen(platform::SecondNetworkAdView&) { platform::log("BannerAd: YANDEX_ADS will present screen"); }

void BannerAd::adViewDidDismissScreen(platform::SecondNetworkAdView&) { platform::log("BannerAd: YANDEX_ADS did dismiss screen"); }

void BannerAd::adViewDidTrackImpression(platform::SecondNetworkAdView&) { platform::log("BannerAd: YANDEX_ADS impression tracked"); }

void BannerAd::adViewDidClose(platform::SecondNetworkAdView&) { platform::log("BannerAd: YANDEX_ADS ad closed"); }
