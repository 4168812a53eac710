// The advertising panel and the consent flow on the virtual clock, with scripted networks, consent
// client and tracking prompt; a plain screen in a phone window stands in for the learning screen.

#include "ShellFixture.h"

#include "core/DI.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/ViewController.h"
#include "platform/services/FakeAdNetworks.h"
#include "platform/services/FakeConsentClient.h"
#include "platform/services/FakeRemoteConfigClient.h"
#include "platform/services/FakeTrackingAuthorization.h"
#include "platform/services/RemoteConfigClient.h"
#include "shell/AdsEntries.h"
#include "shell/BannerAdsHost.h"
#include "shell/MenuViewController.h"
#include "ui/ButtonRows.h"
#include "ui/DiffDataSource.h"
#include "ui/ShowcaseView.h"

#include <algorithm>

using namespace platform::kit;
using platform::ConsentError;
using platform::ConsentFormStatus;
using platform::ConsentStatus;
using platform::FakeConsentClient;

namespace {

constexpr const char* kCoachKeys[] { "word_swipe_left", "word_swipe_right", "word_input_button", "word_selection_button" };

// Fixture for the banner tests. It registers scripted remote config, both ad networks, the consent
// client and the tracking prompt, then makes a plain screen the root of a key phone window. Tests
// build a host with makeHost and drive it with check, which runs on the virtual clock.
class BannerAdTest : public ShellTest {
protected:
    BannerAdTest()
    {
        // The fakes are registered before any host exists because the host reads remote values
        // such as ios_ads_impl when it is made, as adsImplementation is already set right after
        // makeHost.
        platform::setRemoteConfigClient(&remote);
        platform::setFirstAdNetwork(&first);
        platform::setSecondAdNetwork(&second);
        platform::setConsentClient(&consent);
        platform::setTrackingAuthorization(&tracking);
        // The shared initializer is reset so that a network started in an earlier test does not
        // count as started here.
        AdsInitializer::shared().reset();
        // A coach mark on screen stops the whole ad flow, so every test starts with none active.
        ShowcaseDisplayer::isShowcaseActive = false;
        // Marking all four coach marks as seen passes the coach-mark gate; with any one of them
        // unseen, no consent flow and no banner view happen.
        for (const char* key : kCoachKeys)
            prefs.standard().setBool(key, true);
        auto screen = std::make_unique<ViewController>();
        learningScreen = screen.get();
        // The window is made key before any host exists, because a host made while no window is
        // key has no panel.
        window.makeKey();
        setRootViewController(window, std::move(screen));
        window.layoutIfNeeded();
        // This lets the root screen finish its appearance work, so later checks start from an idle
        // queue.
        time.runUntilIdle();
    }
    // The host goes first, so its panel, timers and delegates are destroyed while the fakes they
    // point at still exist. The registries are then cleared in the reverse order of registration.
    ~BannerAdTest() override
    {
        host.reset();
        ShowcaseDisplayer::isShowcaseActive = false;
        AdsInitializer::shared().reset();
        platform::setTrackingAuthorization(nullptr);
        platform::setConsentClient(nullptr);
        platform::setSecondAdNetwork(nullptr);
        platform::setFirstAdNetwork(nullptr);
        platform::setRemoteConfigClient(nullptr);
    }

    // This replaces any earlier host, destroying it. Loops over cases call this once per case, so
    // each case gets a fresh panel with a zero stamp and zero counters.
    BannerAdsHost& makeHost()
    {
        host = std::make_unique<BannerAdsHost>(*learningScreen);
        return *host;
    }
    // This is only valid when hasBanner is true, which needs a key window when the host was made.
    BannerAd& panel() { return *host->bannerAdView(); }

    // One banner check with `swipes` answered swipes since the last ad, after `wait` seconds.
    void check(double wait = 0, int swipes = 0)
    {
        // The clock moves before the swipes are counted, so the time and swipe thresholds are both
        // met at the same check. The runUntilIdle afterwards delivers the queued answers of the
        // consent and network fakes.
        time.advanceSeconds(wait);
        for (int i = 0; i < swipes; ++i)
            host->countSwipe();
        host->showAdIfDue();
        time.runUntilIdle();
    }
    // The first check stamps; the second is due with the default intervals.
    void reachDue()
    {
        // The first check only stamps lastAdShownTs. 60 seconds and 20 swipes then meet the
        // default thresholds, while 59 seconds or 19 swipes fall short.
        check();
        check(60, 20);
    }
    // Due, consent given, the first network started and its banner loaded: the next check shows.
    void loadBanner()
    {
        reachDue();
        // After reachDue the first network's start is still pending; the check after it completes
        // issues the load.
        first.finishStarts();
        time.runUntilIdle();
        check();
        ASSERT_NE(first.lastView(), nullptr);
        // Filling the view delivers a loaded banner, which sets the status to Success; the next
        // check can then show it.
        first.lastView()->fill();
        time.runUntilIdle();
        ASSERT_EQ(panel().admobAdStatus, AdInitStatus::Success);
    }
    // Visible only counts when the panel is attached straight to the window, not to the screen.
    bool isShown() { return host->isBannerVisible() && panel().superview() == &window; }
    int count(const std::string& event) const
    {
        // eventNames holds the events logged so far; every occurrence of the name is counted.
        auto names = eventNames();
        return int(std::count(names.begin(), names.end(), event));
    }

    platform::FakeRemoteConfigClient remote;
    platform::FakeFirstAdNetwork first;
    platform::FakeSecondAdNetwork second;
    FakeConsentClient consent;
    platform::FakeTrackingAuthorization tracking;
    // The panel's frame is expected to equal this window's frame.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    // This pointer is not owned; the window holds the screen as its root.
    ViewController* learningScreen = nullptr;
    // Resetting this destroys the host together with its panel and banner view.
    std::unique_ptr<BannerAdsHost> host;
};

} // namespace

TEST_F(BannerAdTest, PanelIsMadeHiddenWithTheWindowFrameAndItsTexts)
{
    // The host makes its panel at once but keeps it hidden and detached until an ad is shown.
    makeHost();
    ASSERT_TRUE(host->hasBanner());
    EXPECT_TRUE(panel().isHidden());
    EXPECT_EQ(panel().superview(), nullptr) << "the host keeps a hidden panel";
    EXPECT_EQ(panel().frame(), window.frame());
    EXPECT_EQ(panel().adsDesc->text(), "Ads help us keep the app free");
    EXPECT_EQ(panel().adCountdown->text(), "Close in 5");
    EXPECT_TRUE(panel().btnCloseAd->isHidden());
    // Each subview is looked up by its accessibility identifier, so renaming an identifier fails
    // this test.
    for (const char* id : { "btnCloseAd", "adCountdown", "adsDesc", "bannerWrapperView" })
        EXPECT_NE(panel().viewWithAccessibilityIdentifier(id), nullptr) << id;
}

TEST_F(BannerAdTest, NoPanelWithoutAKeyWindow)
{
    {
        // A temporary window becomes key and is then destroyed, leaving no key window when
        // makeHost runs.
        Window other(*DeviceProfile::named("phone-notch"));
        other.makeKey();
    } // a window going away leaves no key window
    ASSERT_EQ(Window::keyWindow(), nullptr);
    makeHost();
    // The fixture window becomes key only after the host was made, so the host still has no panel.
    window.makeKey();
    EXPECT_FALSE(host->hasBanner());
    // Without a panel, both showAdIfDue and countSwipe return without effect.
    host->showAdIfDue(); // nothing to do, nothing breaks
    host->countSwipe();
    EXPECT_FALSE(host->isBannerVisible());
}

TEST_F(BannerAdTest, FirstCheckOnlyStampsAndTheIntervalsGateTheFlow)
{
    struct Case {
        const char* name;
        // An absent value is written as an empty string through value_or below.
        std::optional<std::string> seconds, swipes; // remote values; none: absent
        double wait;
        int swipesDone;
        bool proceeds;
    };
    // Non-numeric values fall back to the defaults. With "ten" and "3.5", 10 seconds and 3 swipes
    // stay below the default 60 seconds and 20 swipes and are not due, while 60 seconds and 20
    // swipes are.
    const Case cases[] {
        { "defaults, both reached", {}, {}, 60, 20, true },
        { "defaults, 59 s", {}, {}, 59, 20, false },
        { "defaults, 19 swipes", {}, {}, 60, 19, false },
        { "remote 10 s and 3 swipes", "10", "3", 10, 3, true },
        { "remote 10 s, 9 s waited", "10", "3", 9, 3, false },
        { "non-numeric values keep the defaults", "ten", "3.5", 10, 3, false },
        { "non-numeric values keep the defaults, reached", "ten", "3.5", 60, 20, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        remote.setValue("ios_ads_interval_seconds", c.seconds.value_or(""));
        remote.setValue("ios_ads_interval_swipes", c.swipes.value_or(""));
        makeHost();
        check();
        // The first check stamps the current time and starts nothing, not even a consent update.
        EXPECT_EQ(panel().lastAdShownTs, int64_t(time.clock().now())) << "the first check stamps";
        const int64_t stamped = panel().lastAdShownTs;
        EXPECT_EQ(consent.updates.size(), 0u);
        check(c.wait, c.swipesDone);
        // A due check that starts the flow does not move the stamp.
        EXPECT_EQ(panel().lastAdShownTs, stamped);
        EXPECT_EQ(consent.updates.size(), c.proceeds ? 1u : 0u);
        // Proceeding means exactly one consent update and a banner view created for the first
        // network.
        EXPECT_EQ(panel().admobAdView != nullptr, c.proceeds);
        // The consent fake is shared by all cases, so its recorded updates are cleared for the
        // next case.
        consent.updates.clear();
    }
}

TEST_F(BannerAdTest, EachOfTheFourCoachMarksMustHaveBeenSeen)
{
    for (const char* missing : kCoachKeys) {
        SCOPED_TRACE(missing);
        for (const char* key : kCoachKeys)
            prefs.standard().setBool(key, true);
        prefs.standard().remove(missing);
        makeHost();
        reachDue();
        EXPECT_EQ(consent.updates.size(), 0u);
        EXPECT_EQ(panel().admobAdView, nullptr);
    }
}

TEST_F(BannerAdTest, AnActiveCoachMarkOrDisabledAdsStopEverythingCountersIncluded)
{
    struct Case {
        const char* name;
        bool showcase;
        const char* enabled; // remote "ios_ads_enabled"
    };
    // The enabled value is case-sensitive: "TRUE" turns ads off, while an empty value leaves them
    // on, as the menu test shows.
    const Case cases[] { { "coach mark on screen", true, "" }, { "ads off", false, "false" }, { "only exactly true is on", false, "TRUE" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowcaseDisplayer::isShowcaseActive = c.showcase;
        remote.setValue("ios_ads_enabled", c.enabled);
        makeHost();
        reachDue();
        // The gate comes before the stamp, so a blocked check leaves lastAdShownTs at 0.
        EXPECT_EQ(panel().lastAdShownTs, 0) << "not even stamped";
        EXPECT_EQ(consent.updates.size(), 0u) << "no consent flow";
        EXPECT_EQ(first.starts, 0);
    }
}

TEST_F(BannerAdTest, AShowNeedsABannerLoadedByAnEarlierCheck)
{
    makeHost();
    reachDue();
    EXPECT_TRUE(panel().admobAdView);
    // Consent is not required: the client starts with the flow and, still starting when the flow
    // ends, is asked again.
    EXPECT_EQ(first.starts, 2);
    // A load waits until the network's start has finished.
    EXPECT_TRUE(first.loads.empty()) << "no load before the client has started";
    first.finishStarts();
    time.runUntilIdle();
    check();
    // The first check after the start finishes issues exactly one load and sets the status to
    // Progress.
    ASSERT_EQ(first.loads.size(), 1u);
    EXPECT_EQ(panel().admobAdStatus, AdInitStatus::Progress);
    EXPECT_FALSE(isShown()) << "the banner is only loading";
    check();
    // A check while a load is running does not start another one.
    EXPECT_EQ(first.loads.size(), 1u) << "no second load while one runs";
    first.lastView()->fill();
    time.runUntilIdle();
    // The banner loaded by the earlier fill is shown here. The show logs ad_open, clears the swipe
    // counter and sets the countdown to 5.
    check();
    EXPECT_TRUE(isShown());
    EXPECT_EQ(count("ad_open"), 1);
    EXPECT_EQ(panel().swipesCounter, 0);
    EXPECT_EQ(panel().adCloseCountdown, 5);
    EXPECT_EQ(first.lastView()->adUnitId, "");
    // The first network gets a fixed 300 by 250 size and the learning screen as its root view
    // controller.
    EXPECT_EQ(first.lastView()->adSize, (Size { 300, 250 }));
    EXPECT_EQ(first.lastView()->rootViewController.get(), learningScreen);
}

TEST_F(BannerAdTest, AFailedLoadIsRetriedByTheNextDueCheckOnly)
{
    makeHost();
    reachDue();
    first.finishStarts();
    time.runUntilIdle();
    check();
    // The failed load sets the status to Error and is not retried on its own.
    first.lastView()->fail("No ad to show");
    time.runUntilIdle();
    EXPECT_EQ(panel().admobAdStatus, AdInitStatus::Error);
    EXPECT_EQ(first.loads.size(), 1u);
    // No ad was shown, so the stamp has not moved and this check is still due; it starts the
    // second load.
    check();
    EXPECT_EQ(first.loads.size(), 2u);
    EXPECT_FALSE(isShown());
}

TEST_F(BannerAdTest, CountdownTicksFourToOneThenTheCloseControlAtFiveSeconds)
{
    makeHost();
    loadBanner();
    check();
    ASSERT_TRUE(isShown());
    EXPECT_EQ(panel().adCountdown->text(), "Close in 5");
    // The show sets "Close in 5", and each second lowers it by one: after 1 to 4 seconds it reads
    // 4, 3, 2 and 1, with the close control still hidden.
    for (int left : { 4, 3, 2, 1 }) {
        time.advanceSeconds(1);
        EXPECT_EQ(panel().adCountdown->text(), "Close in " + std::to_string(left));
        EXPECT_FALSE(panel().adCountdown->isHidden());
        EXPECT_TRUE(panel().btnCloseAd->isHidden());
    }
    // At 5 seconds the label hides, the close control appears, the counter reaches 0 and the timer
    // stops.
    time.advanceSeconds(1);
    EXPECT_TRUE(panel().adCountdown->isHidden());
    EXPECT_FALSE(panel().btnCloseAd->isHidden());
    EXPECT_EQ(panel().adCloseCountdown, 0);
    EXPECT_FALSE(panel().isTimerRunning());
}

TEST_F(BannerAdTest, CloseReloadsLogsAndHandsThePanelBack)
{
    makeHost();
    loadBanner();
    check(0, 0);
    time.advanceSeconds(5);
    // A swipe during the show tests that closing resets the counter to 0.
    host->countSwipe();
    // Layout gives the close button its frame, so the driver's tap can hit it.
    window.layoutIfNeeded();
    ASSERT_TRUE(driver.tap(*panel().btnCloseAd));
    time.runUntilIdle();
    EXPECT_FALSE(host->isBannerVisible());
    EXPECT_EQ(panel().superview(), nullptr);
    EXPECT_TRUE(panel().isHidden());
    EXPECT_EQ(count("ad_close"), 1);
    // Closing starts the next load immediately, so the status is back to Progress.
    EXPECT_EQ(first.loads.size(), 2u) << "the next banner is loaded at once";
    EXPECT_EQ(panel().admobAdStatus, AdInitStatus::Progress);
    EXPECT_EQ(panel().swipesCounter, 0);
    // Closing restamps lastAdShownTs with the time of the close, so the next interval runs from
    // here.
    EXPECT_EQ(panel().lastAdShownTs, int64_t(time.clock().now()));

    // The next ad waits for a full interval again.
    first.lastView()->fill();
    time.runUntilIdle();
    // 59 seconds after the close, even with 20 swipes, the check is not due. One more second
    // reaches 60 and shows the banner that was loaded in advance.
    check(59, 20);
    EXPECT_FALSE(isShown());
    check(1);
    EXPECT_TRUE(isShown());
    EXPECT_EQ(count("ad_open"), 2);
}

TEST_F(BannerAdTest, ClicksAreLoggedOnlyFromTheNetworkInUse)
{
    makeHost();
    loadBanner();
    // A click on the panel's own network view logs ad_click.
    first.lastView()->click();
    time.runUntilIdle();
    EXPECT_EQ(count("ad_click"), 1);

    // A view of the other network (not this panel's) calls the panel: ignored.
    auto stray = second.makeAdView("", { 300, 250 });
    // A view of the network not in use is given the panel as its delegate. Its fill and click
    // change nothing: no click is logged and the second network's status field stays Unknown.
    static_cast<platform::FakeSecondAdView*>(stray.get())->delegate = panel().weakPtr().staticCast<BannerAd>();
    static_cast<platform::FakeSecondAdView*>(stray.get())->fill();
    static_cast<platform::FakeSecondAdView*>(stray.get())->click();
    time.runUntilIdle();
    EXPECT_EQ(count("ad_click"), 1);
    EXPECT_EQ(panel().yandexAdStatus, AdInitStatus::Unknown);
}

TEST_F(BannerAdTest, NonPersonalisedUnlessTrackingIsAuthorised)
{
    struct Case {
        platform::TrackingStatus status;
        platform::AdRequest expected;
    };
    // Every tracking status other than Authorized puts the npa extra in the request; Authorized
    // sends an empty request.
    const Case cases[] {
        { platform::TrackingStatus::NotDetermined, { { { "npa", "1" } } } },
        { platform::TrackingStatus::Denied, { { { "npa", "1" } } } },
        { platform::TrackingStatus::Restricted, { { { "npa", "1" } } } },
        { platform::TrackingStatus::Authorized, {} },
    };
    for (const auto& c : cases) {
        tracking.current = c.status;
        // Clearing the loads and resetting the initializer lets each case start the network and
        // load again from scratch.
        first.loads.clear();
        AdsInitializer::shared().reset();
        makeHost();
        reachDue();
        first.finishStarts();
        time.runUntilIdle();
        check();
        ASSERT_EQ(first.loads.size(), 1u);
        EXPECT_EQ(first.loads[0], c.expected);
    }
    // The banner reads the tracking status but never shows the prompt.
    EXPECT_EQ(tracking.requests, 0) << "the banner never asks";
}

TEST_F(BannerAdTest, SecondNetworkNeedsNoStartAndFillsTheWrapperWidth)
{
    // This remote value selects the second network; the panel takes it when it is made.
    remote.setValue("ios_ads_impl", "yandex_ads");
    makeHost();
    EXPECT_EQ(panel().adsImplementation, AdsImplementation::YANDEX_ADS);
    reachDue();
    // The second network is never started; the shared initializer only records it as initialized.
    EXPECT_EQ(first.starts, 0);
    EXPECT_TRUE(AdsInitializer::shared().initializedYandexAds);
    ASSERT_NE(second.lastView(), nullptr);
    // The banner is as wide as the wrapper view's bounds and 250 points high.
    EXPECT_EQ(second.lastView()->adSize, (Size { panel().bannerWrapperView->bounds().width(), 250 }));
    EXPECT_EQ(second.loads, 0) << "the client counted as started after the flow began";
    check();
    // The check after the flow issues the single load; the fill and the next check then show the
    // banner.
    EXPECT_EQ(second.loads, 1);
    second.lastView()->fill();
    time.runUntilIdle();
    check();
    EXPECT_TRUE(isShown());
    second.lastView()->click();
    time.runUntilIdle();
    EXPECT_EQ(count("ad_click"), 1);
    // The first network never loads while the second is in use.
    EXPECT_TRUE(first.loads.empty());
}

TEST_F(BannerAdTest, UnknownNetworkNameMeansTheFirstNetwork)
{
    // Only the exact value "yandex_ads" selects the second network; an empty value, another case
    // or any other name gives the first.
    for (const char* name : { "", "admob", "YANDEX_ADS", "unity" }) {
        remote.setValue("ios_ads_impl", name);
        makeHost();
        EXPECT_EQ(panel().adsImplementation, AdsImplementation::ADMOB) << name;
    }
}

TEST_F(BannerAdTest, AClosedFormRestartsTheIntervalFromTheCallThatOpenedIt)
{
    consent.status = ConsentStatus::Required;
    consent.form = ConsentFormStatus::Available;
    // The held form stays open until closeForm, which lets the test move the clock while it is on
    // screen.
    consent.holdForms = true;
    makeHost();
    check();
    time.advanceSeconds(60);
    const int64_t openedAt = int64_t(time.clock().now());
    // At 60 seconds with 20 swipes the check is due, and the form is presented from the learning
    // screen.
    check(0, 20);
    ASSERT_EQ(consent.openForms(), 1u);
    EXPECT_EQ(consent.presentedFrom.back().get(), learningScreen);
    EXPECT_EQ(first.starts, 0) << "consent is still required";
    time.advanceSeconds(30);
    consent.status = ConsentStatus::Obtained;
    // The form closes 30 seconds after it opened, with consent now obtained.
    consent.closeForm();
    time.runUntilIdle();
    // The stamp is set to the time of the call that opened the form, not the time it closed.
    EXPECT_EQ(panel().lastAdShownTs, openedAt);
    // Obtained consent starts the first network once and marks consent as gathered.
    EXPECT_EQ(first.starts, 1);
    EXPECT_TRUE(host->consentManager()->consentGathered);
    first.finishStarts();
    time.runUntilIdle();
    // 30 seconds passed while the form was open, plus 29 more, makes 59 seconds since openedAt,
    // which is not due. One more second reaches 60, and the load starts.
    check(29);
    EXPECT_TRUE(first.loads.empty()) << "a full interval after the form";
    check(1);
    EXPECT_EQ(first.loads.size(), 1u);
}

TEST_F(BannerAdTest, ConsentAlreadyObtainedCompletesAtOnceWithoutRestartingTheInterval)
{
    consent.status = ConsentStatus::Obtained;
    makeHost();
    check();
    const int64_t stamped = panel().lastAdShownTs;
    check(60, 20);
    // With consent already obtained, no form is loaded and the stamp stays where the first check
    // set it.
    EXPECT_EQ(consent.loads, 0);
    EXPECT_EQ(panel().lastAdShownTs, stamped);
    EXPECT_TRUE(host->consentManager()->consentGathered);
    consent.status = ConsentStatus::Required;
    // Once consent is gathered, no further flow starts even if the status later reads Required.
    check();
    EXPECT_EQ(consent.updates.size(), 1u) << "no second flow once gathered";
}

TEST_F(BannerAdTest, ConsentNeitherObtainedNorRequiredStartsNoNetwork)
{
    consent.status = ConsentStatus::Unknown;
    // An unknown status with a failing form load leaves the flow without consent, so no network
    // starts and nothing loads or shows.
    consent.loadResult = FakeConsentClient::LoadResult::Error;
    makeHost();
    reachDue();
    check();
    EXPECT_EQ(first.starts, 0);
    EXPECT_TRUE(first.loads.empty());
    EXPECT_FALSE(isShown());
}

TEST_F(BannerAdTest, DesktopDefaultNeverShowsAnAd)
{
    // Clearing both networks and the consent client leaves the platform defaults in place.
    platform::setFirstAdNetwork(nullptr);
    platform::setSecondAdNetwork(nullptr);
    platform::setConsentClient(nullptr);
    // A 1 second interval with 0 swipes makes each of the ten checks below due, yet none of them
    // shows an ad or a form, and the status ends at Error.
    remote.setValue("ios_ads_interval_seconds", "1");
    remote.setValue("ios_ads_interval_swipes", "0");
    makeHost();
    for (int i = 0; i < 10; ++i)
        check(1);
    EXPECT_FALSE(isShown());
    EXPECT_EQ(count("ad_open"), 0);
    EXPECT_EQ(learningScreen->presentedViewController(), nullptr) << "no form";
    EXPECT_EQ(panel().admobAdStatus, AdInitStatus::Error);
}

TEST_F(BannerAdTest, TheScreenGoingAwayDuringAnAdTakesThePanelOutAndStopsEverything)
{
    makeHost();
    loadBanner();
    check();
    ASSERT_TRUE(isShown());
    auto* view = first.lastView();
    ASSERT_NE(view, nullptr);
    // The click callback is still queued on the clock when the host is destroyed.
    view->click(); // pending when the screen goes
    // Destroying the host takes the panel out of the window and destroys its banner view.
    host.reset();
    EXPECT_EQ(std::count_if(window.subviews().begin(), window.subviews().end(),
                  [](const auto& v) { return std::string(v->className()) == "BannerAd"; }),
        0);
    EXPECT_EQ(first.lastView(), nullptr) << "the banner view went with the panel";
    // Ten seconds would cover the whole countdown and the queued click, yet nothing is logged.
    time.advanceSeconds(10); // the countdown would have ticked and a click arrived
    EXPECT_EQ(count("ad_click"), 0);
    EXPECT_EQ(count("ad_close"), 0);
}

TEST_F(BannerAdTest, ConsentAndNetworkAnswersAfterTheScreenIsGoneAreIgnored)
{
    consent.status = ConsentStatus::Required;
    makeHost();
    check();
    time.advanceSeconds(60);
    for (int i = 0; i < 20; ++i)
        host->countSwipe();
    // The clock is not run here, so the answer to the consent update stays queued.
    host->showAdIfDue();
    ASSERT_EQ(consent.updates.size(), 1u);
    // The manager is destroyed with the host, so the queued answer leads to no form load and no
    // presentation.
    host.reset(); // the update answer is still queued
    time.runUntilIdle();
    EXPECT_EQ(consent.loads, 0) << "the manager went with the screen";
    EXPECT_TRUE(consent.presentedFrom.empty());
}

TEST_F(BannerAdTest, TheScreenComingBackShowsAPanelThatIsStillCountingDown)
{
    makeHost();
    loadBanner();
    check();
    // Two seconds into the show, the countdown reads 3.
    time.advanceSeconds(2);
    // Something took the panel out of the window (a transition rebuilt the window's content).
    auto taken = panel().removeFromSuperview();
    ASSERT_TRUE(taken);
    window.addSubview(std::move(taken));
    // When the screen appears with the panel back in the window, the panel counts as shown and
    // keeps its running countdown instead of restarting at 5.
    host->screenWillAppear();
    EXPECT_TRUE(isShown());
    EXPECT_EQ(panel().adCountdown->text(), "Close in 3");
}

TEST_F(BannerAdTest, OneCountdownTimerAtATime)
{
    // With both intervals at 0, every check is due, even while an ad is on screen.
    remote.setValue("ios_ads_interval_seconds", "0");
    remote.setValue("ios_ads_interval_swipes", "0");
    makeHost();
    loadBanner();
    check();
    ASSERT_TRUE(isShown());
    // The second show restarts the countdown at 5 and drops the first show's timer.
    check(0.5); // due again while the first countdown runs: a second show
    ASSERT_EQ(count("ad_open"), 2);
    // One second after the first show its timer would have ticked to 4; the counter stays 5. One
    // second after the second show it ticks to 4.
    time.advanceSeconds(0.5);
    EXPECT_EQ(panel().adCloseCountdown, 5) << "the first show's timer is gone";
    time.advanceSeconds(0.5);
    EXPECT_EQ(panel().adCloseCountdown, 4);
}

namespace {

// Records what the gather completion received; calls counts how many times it ran.
struct GatherResult {
    int calls = 0;
    bool formShown = false;
    std::optional<ConsentError> error;
};

} // namespace

TEST_F(BannerAdTest, EveryFailedGatheringResetsTheFlag)
{
    struct Case {
        const char* name;
        std::function<void(FakeConsentClient&)> script;
        std::string error;
    };
    const Case cases[] {
        { "update error", [](FakeConsentClient& c) { c.updateError = ConsentError { "offline" }; }, "offline" },
        { "load error", [](FakeConsentClient& c) { c.loadResult = FakeConsentClient::LoadResult::Error; }, "load failed" },
        { "neither form nor error", [](FakeConsentClient& c) { c.loadResult = FakeConsentClient::LoadResult::Neither; }, "Form is nil" },
        { "presentation error", [](FakeConsentClient& c) { c.presentError = ConsentError { "cannot present" }; }, "cannot present" },
        { "coach mark on screen when the form is ready", [](FakeConsentClient&) { }, "Showcase is active" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own scripted client; the shared fake is registered again after the
        // loop.
        FakeConsentClient client;
        client.status = ConsentStatus::Required;
        c.script(client);
        platform::setConsentClient(&client);
        GoogleConsentManager manager;
        GatherResult result;
        manager.gatherConsent(learningScreen->weakPtr(), [&](bool shown, std::optional<ConsentError> error) {
            ++result.calls;
            result.formShown = shown;
            result.error = error;
        });
        // The flag is set as soon as the flow starts, and the completion is deferred to the queue.
        EXPECT_TRUE(manager.consentGathered) << "set while the flow runs";
        EXPECT_EQ(result.calls, 0) << "never inside the call";
        // Only the last case turns the coach mark on, just while the queued steps run, so the
        // ready form finds it active. It is turned off again afterwards.
        if (c.error == "Showcase is active")
            ShowcaseDisplayer::isShowcaseActive = true;
        time.runUntilIdle();
        ShowcaseDisplayer::isShowcaseActive = false;
        EXPECT_EQ(result.calls, 1);
        EXPECT_FALSE(result.formShown);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->description, c.error);
        // Every failure clears the flag, so a later check can start the flow again.
        EXPECT_FALSE(manager.consentGathered);
        if (c.error == "Showcase is active") {
            EXPECT_TRUE(client.presentedFrom.empty());
        }
    }
    platform::setConsentClient(&consent);
}

TEST_F(BannerAdTest, GatheringPresentsOnlyFromAScreenStillInTheWindow)
{
    consent.status = ConsentStatus::Required;
    ViewController offscreen;
    GoogleConsentManager manager;
    GatherResult result;
    // A screen that is not in the window gets an error and no presentation, and the flag is
    // cleared.
    manager.gatherConsent(offscreen.weakPtr(), [&](bool shown, std::optional<ConsentError> error) {
        ++result.calls;
        result.formShown = shown;
        result.error = error;
    });
    time.runUntilIdle();
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.error);
    EXPECT_FALSE(manager.consentGathered);
    EXPECT_TRUE(consent.presentedFrom.empty());

    // The screen goes while the form loads.
    auto gone = std::make_unique<ViewController>();
    manager.gatherConsent(gone->weakPtr(), [&](bool, std::optional<ConsentError> error) {
        ++result.calls;
        result.error = error;
    });
    gone.reset();
    time.runUntilIdle();
    EXPECT_EQ(result.calls, 2);
    EXPECT_TRUE(result.error);
    EXPECT_FALSE(manager.consentGathered);
}

TEST_F(BannerAdTest, AClientThatAnswersTwiceEndsTheFlowOnce)
{
    consent.status = ConsentStatus::Required;
    // The client answers each request twice, yet the form is loaded and presented once and the
    // completion runs once.
    consent.answerTwice = true;
    GoogleConsentManager manager;
    GatherResult result;
    manager.gatherConsent(learningScreen->weakPtr(), [&](bool shown, std::optional<ConsentError>) {
        ++result.calls;
        result.formShown = shown;
    });
    time.runUntilIdle();
    EXPECT_EQ(consent.loads, 1);
    EXPECT_EQ(consent.presentedFrom.size(), 1u);
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.formShown);
    EXPECT_TRUE(manager.consentGathered);
}

TEST_F(BannerAdTest, AManagerGoneBeforeTheAnswerCallsNothing)
{
    consent.status = ConsentStatus::Required;
    int calls = 0;
    {
        GoogleConsentManager manager;
        // The manager is destroyed before the queue runs, so its completion never runs and no form
        // is loaded.
        manager.gatherConsent(learningScreen->weakPtr(), [&](bool, std::optional<ConsentError>) { ++calls; });
    }
    time.runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(consent.loads, 0);
}

TEST_F(BannerAdTest, PresentFormIfAvailable)
{
    struct Case {
        const char* name;
        std::optional<ConsentError> updateError;
        ConsentFormStatus form;
        FakeConsentClient::LoadResult load;
        int expectedLoads;
        int expectedCompletions;
        bool presented;
    };
    // An update error passed in skips the load and completes once. An unavailable or unknown form
    // skips both the load and the completion. A failed load completes once. A load with neither
    // form nor error does not complete. A presented form completes once after it closes.
    const Case cases[] {
        { "update failed", ConsentError { "offline" }, ConsentFormStatus::Available, FakeConsentClient::LoadResult::Form, 0, 1, false },
        { "no form available", {}, ConsentFormStatus::Unavailable, FakeConsentClient::LoadResult::Form, 0, 0, false },
        { "unknown form status", {}, ConsentFormStatus::Unknown, FakeConsentClient::LoadResult::Form, 0, 0, false },
        { "load failed", {}, ConsentFormStatus::Available, FakeConsentClient::LoadResult::Error, 1, 1, false },
        { "neither", {}, ConsentFormStatus::Available, FakeConsentClient::LoadResult::Neither, 1, 0, false },
        { "presented and closed", {}, ConsentFormStatus::Available, FakeConsentClient::LoadResult::Form, 1, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsentClient client;
        client.form = c.form;
        client.loadResult = c.load;
        platform::setConsentClient(&client);
        int completions = 0;
        GoogleConsentManager::presentFormIfAvailable(c.updateError, [&](std::optional<ConsentError>) { ++completions; },
            learningScreen->weakPtr());
        time.runUntilIdle();
        EXPECT_EQ(client.loads, c.expectedLoads);
        EXPECT_EQ(completions, c.expectedCompletions);
        EXPECT_EQ(client.presentedFrom.size(), c.presented ? 1u : 0u);
    }
    platform::setConsentClient(&consent);
}

TEST_F(BannerAdTest, MenuShowsTheAdsRowOnlyWithConsentObtainedAndAdsOn)
{
    struct Case {
        ConsentStatus status;
        const char* enabled;
        bool shown;
    };
    // The ads row appears only with consent obtained and the enabled value empty or exactly
    // "true".
    const Case cases[] {
        { ConsentStatus::Obtained, "", true },
        { ConsentStatus::Obtained, "true", true },
        { ConsentStatus::Obtained, "false", false },
        { ConsentStatus::NotRequired, "", false },
        { ConsentStatus::Required, "", false },
        { ConsentStatus::Unknown, "", false },
    };
    for (const auto& c : cases) {
        consent.status = c.status;
        remote.setValue("ios_ads_enabled", c.enabled);
        auto sections = MenuPresenter::buildSections(std::nullopt, false);
        // The consent row is appended to the last section, the one with the id section_other.
        AdsEntries::addConsentRow(sections);
        const auto& other = sections.back();
        ASSERT_EQ(other.id, "section_other");
        const bool has = other.items.back()->id == "ads";
        EXPECT_EQ(has, c.shown) << int(c.status) << " " << c.enabled;
        if (has) {
            // The row is a plain button item titled "Ad preferences", with no image and no
            // disclosure indicator.
            auto* row = dynamic_cast<const ButtonAdapterDelegate::Item*>(other.items.back().get());
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->title, "Ad preferences");
            EXPECT_FALSE(row->imageName);
            EXPECT_FALSE(row->disclosureIndicator);
        }
    }
}

TEST_F(BannerAdTest, MenuAdsRowPresentsTheFormAndRebuildsTheListWhenItCloses)
{
    consent.status = ConsentStatus::Obtained;
    consent.form = ConsentFormStatus::Available;
    consent.holdForms = true;
    auto menu = std::make_unique<MenuViewController>();
    auto* raw = menu.get();
    setRootViewController(window, std::move(menu));
    window.layoutIfNeeded();
    time.runUntilIdle();
    ASSERT_TRUE(DiffDataSource::indexPath("ads", raw->adapter().dataSource()->sections()));
    // Tapping the row sends a consent update with default parameters and presents the form from
    // the menu.
    raw->presenter().onItemClick(ButtonAdapterDelegate::Item("ads", "Ad preferences"));
    time.runUntilIdle();
    ASSERT_EQ(consent.updates.size(), 1u);
    EXPECT_EQ(consent.updates[0], platform::ConsentRequestParameters {}) << "default parameters";
    ASSERT_EQ(consent.presentedFrom.size(), 1u);
    EXPECT_EQ(consent.presentedFrom[0].get(), raw);
    // The status changes while the form is open, so the rebuilt list after closing no longer has
    // the row.
    consent.status = ConsentStatus::Required; // the learner withdrew
    consent.closeForm();
    time.runUntilIdle();
    EXPECT_FALSE(DiffDataSource::indexPath("ads", raw->adapter().dataSource()->sections())) << "rebuilt after the form";
}

TEST_F(BannerAdTest, MenuAdsRowWithoutAFormDoesNothing)
{
    consent.status = ConsentStatus::Obtained;
    consent.form = ConsentFormStatus::Unavailable;
    auto menu = std::make_unique<MenuViewController>();
    auto* raw = menu.get();
    setRootViewController(window, std::move(menu));
    window.layoutIfNeeded();
    time.runUntilIdle();
    // With no form available, opening the entry loads nothing and presents nothing.
    raw->openEntry("ads");
    time.runUntilIdle();
    EXPECT_EQ(consent.loads, 0);
    EXPECT_EQ(raw->presentedViewController(), nullptr);
}

TEST_F(BannerAdTest, TrackingIsAskedOneSecondAfterTheStartTabOnlyForExactlyEarly)
{
    struct Case {
        const char* value;
        int requests;
    };
    // Only the exact value "early" asks; the match is case-sensitive and a trailing space fails
    // it.
    const Case cases[] { { "early", 1 }, { "lazy", 0 }, { "", 0 }, { "Early", 0 }, { "early ", 0 } };
    for (const auto& c : cases) {
        tracking.requests = 0;
        remote.setValue("ios_att_request", c.value);
        AdsEntries::requestTrackingIfEarly(*learningScreen);
        // The prompt is scheduled one second later: nothing at 0.9 seconds, a request at 1.0.
        time.advanceSeconds(0.9);
        EXPECT_EQ(tracking.requests, 0) << c.value;
        time.advanceSeconds(0.1);
        EXPECT_EQ(tracking.requests, c.requests) << c.value;
    }
    // A screen gone before the second passes asks nothing.
    remote.setValue("ios_att_request", "early");
    tracking.requests = 0;
    {
        ViewController gone;
        AdsEntries::requestTrackingIfEarly(gone);
    }
    time.advanceSeconds(2);
    EXPECT_EQ(tracking.requests, 0);
}

TEST_F(BannerAdTest, StartTabAsksForTrackingOneSecondAfterItAppears)
{
    remote.setValue("ios_att_request", "early");
    Window mainWindow(*DeviceProfile::named("phone-notch"));
    // Showing the main screen on a new window starts the tab that asks for tracking.
    showMainScreen(mainWindow);
    EXPECT_EQ(tracking.requests, 0);
    time.advanceSeconds(1.0);
    // One second after the tab appears, at least one request has been made.
    EXPECT_GE(tracking.requests, 1);
    // The fixture window is made key again after mainWindow took that role.
    window.makeKey();
}
