// The desktop's ad networks, consent client and tracking prompt: nothing fills by default, the
// house serving fills and asks with its own form, and every answer comes after the call.

#include "SheetFixture.h"

#include "platform/kit/AlertController.h"
#include "platform/services/DesktopAds.h"

#include <optional>
#include <vector>

using namespace platform;
using namespace platform::kit;

namespace {

// A single delegate for both networks that logs each callback as a string, so tests compare
// ordered event lists. Both networks' impression callbacks log the same word.
struct BannerEvents final : FirstNetworkBannerDelegate, SecondNetworkAdViewDelegate {
    std::vector<std::string> events;
    void bannerViewDidReceiveAd(FirstNetworkBannerView&) override { events.push_back("received"); }
    void bannerViewDidFailToReceiveAd(FirstNetworkBannerView&, const AdError& error) override { events.push_back("failed: " + error.description); }
    void bannerViewDidRecordClick(FirstNetworkBannerView&) override { events.push_back("click"); }
    void bannerViewDidRecordImpression(FirstNetworkBannerView&) override { events.push_back("impression"); }
    void adViewDidLoad(SecondNetworkAdView&) override { events.push_back("loaded"); }
    void adViewDidFailLoading(SecondNetworkAdView&, const AdError& error) override { events.push_back("failed: " + error.description); }
    void adViewDidClick(SecondNetworkAdView&) override { events.push_back("clicked"); }
    void adViewDidTrackImpression(SecondNetworkAdView&) override { events.push_back("impression"); }

    // Banner and ad views hold their delegate through this weak pointer.
    // NoCallbackReachesAGoneViewOrDelegate relies on no callback reaching a destroyed
    // BannerEvents.
    WeakPtr<BannerEvents> weakPtr() { return m_factory.weakPtr(); }

private:
    WeakPtrFactory<BannerEvents> m_factory { this };
};

// SheetFixture supplies the window, virtual time, UI driver, preferences and the root(), tapId and
// settle helpers. The key window gives prompts and forms a place to appear. The destructor puts
// serving back to NoFill so a test that switched to House does not carry that into the next one.
class AdServicesTest : public SheetFixture {
protected:
    AdServicesTest() { window.makeKey(); }
    ~AdServicesTest() override { setDesktopAdServing(AdServing::NoFill); }

    DesktopFirstAdNetwork first;
    DesktopSecondAdNetwork second;
};

} // namespace

TEST_F(AdServicesTest, DesktopNetworksStartButNeverFill)
{
    bool started = false;
    // start must report completion only from the run loop, never inside the call.
    first.start([&] { started = true; });
    EXPECT_FALSE(started) << "never inside the call";
    time.runUntilIdle();
    EXPECT_TRUE(started);

    BannerEvents events;
    auto banner = first.makeBannerView({ 300, 250 });
    banner->delegate = events.weakPtr();
    banner->load({ { { "npa", "1" } } });
    auto adView = second.makeAdView("block", { 320, 250 });
    adView->delegate = events.weakPtr();
    adView->loadAd();
    EXPECT_TRUE(events.events.empty());
    time.runUntilIdle();
    // Once the loop runs, both loads fail with the same description, and the failed banner gains
    // no subviews.
    EXPECT_EQ(events.events, (std::vector<std::string> { "failed: No ad to show", "failed: No ad to show" }));
    EXPECT_TRUE(banner->subviews().empty());
}

TEST_F(AdServicesTest, NoCallbackReachesAGoneViewOrDelegate)
{
    // Held in an optional so the delegate can be destroyed while its load is still pending.
    std::optional<BannerEvents> events;
    events.emplace();
    auto banner = first.makeBannerView({ 300, 250 });
    banner->delegate = events->weakPtr();
    banner->load({});
    events.reset();
    time.runUntilIdle(); // the delegate is gone: nothing to call

    BannerEvents kept;
    banner->delegate = kept.weakPtr();
    // Second half: this time the banner is destroyed with a live delegate, and kept must get
    // nothing.
    banner->load({});
    banner.reset();
    time.runUntilIdle();
    EXPECT_TRUE(kept.events.empty());
}

TEST_F(AdServicesTest, HouseNetworksFillWithTheTestCreativeAndATapIsAClick)
{
    setDesktopAdServing(AdServing::House);
    BannerEvents events;
    auto banner = first.makeBannerView({ 300, 250 });
    banner->delegate = events.weakPtr();
    banner->load({});
    time.runUntilIdle();
    // With House serving, a banner load reports "received" and then "impression".
    EXPECT_EQ(events.events, (std::vector<std::string> { "received", "impression" }));

    // addSubview takes ownership and returns a raw pointer. A frame and a layout pass are needed
    // before the driver can find and tap the creative.
    auto* shown = root().view().addSubview(std::move(banner));
    shown->setFrame({ 20, 100, 300, 250 });
    window.layoutIfNeeded();
    ASSERT_NE(driver.findText("Test advertisement"), nullptr);
    ASSERT_TRUE(tapId("house_ad_creative"));
    time.runUntilIdle();
    EXPECT_EQ(events.events.back(), "click");

    auto adView = second.makeAdView("block", { 320, 250 });
    adView->delegate = events.weakPtr();
    adView->loadAd();
    time.runUntilIdle();
    EXPECT_EQ(events.events.back(), "impression");
    EXPECT_NE(adView->viewWithAccessibilityIdentifier("house_ad_creative"), nullptr);
}

TEST_F(AdServicesTest, DesktopConsentIsNotRequiredAndHasNoForm)
{
    DesktopConsentClient client(&preferences.standard());
    int updates = 0;
    // The update callback is deferred: no update inside the call, one after the loop runs.
    client.requestInfoUpdate({}, [&](std::optional<ConsentError> error) {
        EXPECT_FALSE(error);
        ++updates;
    });
    EXPECT_EQ(updates, 0);
    time.runUntilIdle();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(client.consentStatus(), ConsentStatus::NotRequired);
    EXPECT_EQ(client.formStatus(), ConsentFormStatus::Unavailable);
    bool answered = false;
    // With no form available, loadForm answers with a null form and an error, again only after the
    // loop runs.
    client.loadForm([&](std::shared_ptr<ConsentForm> form, std::optional<ConsentError> error) {
        EXPECT_EQ(form, nullptr);
        EXPECT_TRUE(error);
        answered = true;
    });
    time.runUntilIdle();
    EXPECT_TRUE(answered);
}

TEST_F(AdServicesTest, HouseConsentIsRequiredUntilTheLearnerAnswersTheFormOnce)
{
    // House serving starts at Required with a form available. The status is kept in the standard
    // preferences.
    setDesktopAdServing(AdServing::House);
    DesktopConsentClient client(&preferences.standard());
    EXPECT_EQ(client.consentStatus(), ConsentStatus::Required);
    EXPECT_EQ(client.formStatus(), ConsentFormStatus::Available);

    std::shared_ptr<ConsentForm> form;
    client.loadForm([&](std::shared_ptr<ConsentForm> loaded, std::optional<ConsentError>) { form = loaded; });
    time.runUntilIdle();
    ASSERT_NE(form, nullptr);
    int closed = 0;
    form->present(root(), [&](std::optional<ConsentError> error) {
        EXPECT_FALSE(error);
        ++closed;
    });
    settle();
    ASSERT_NE(driver.find("consent_form"), nullptr);
    // Declining closes the form once with no error and still moves the status to Obtained.
    ASSERT_TRUE(tapId("consent_form.do_not_consent"));
    settle();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(root().presentedViewController(), nullptr);
    EXPECT_EQ(client.consentStatus(), ConsentStatus::Obtained) << "any answer counts";
    // A fresh client on the same preferences reads Obtained, so the answer was stored.
    EXPECT_EQ(DesktopConsentClient(&preferences.standard()).consentStatus(), ConsentStatus::Obtained) << "kept";
}

TEST_F(AdServicesTest, HouseFormWithoutAWindowEndsWithAnError)
{
    setDesktopAdServing(AdServing::House);
    DesktopConsentClient client(&preferences.standard());
    std::shared_ptr<ConsentForm> form;
    client.loadForm([&](std::shared_ptr<ConsentForm> loaded, std::optional<ConsentError>) { form = loaded; });
    time.runUntilIdle();
    // This controller is not in any window, so presenting the form must end with an error and
    // leave consent Required.
    ViewController offscreen;
    std::optional<ConsentError> result;
    form->present(offscreen, [&](std::optional<ConsentError> error) { result = error; });
    time.runUntilIdle();
    ASSERT_TRUE(result);
    EXPECT_EQ(client.consentStatus(), ConsentStatus::Required);
}

TEST_F(AdServicesTest, TrackingAsksOnceWithAnAlertAndKeepsTheAnswer)
{
    DesktopTrackingAuthorization prompt(&preferences.standard());
    EXPECT_EQ(prompt.status(), TrackingStatus::NotDetermined);
    std::vector<TrackingStatus> answers;
    prompt.request([&](TrackingStatus s) { answers.push_back(s); });
    // The second request, made while the alert is up, shows no second alert; it receives the same
    // answer as the first.
    prompt.request([&](TrackingStatus s) { answers.push_back(s); }); // while the alert is up
    settle();
    auto* alert = dynamic_cast<AlertController*>(root().presentedViewController());
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->actions().size(), 2u);
    alert->tapAction(1); // allow
    settle();
    EXPECT_EQ(answers, (std::vector<TrackingStatus> { TrackingStatus::Authorized, TrackingStatus::Authorized }));
    EXPECT_EQ(prompt.status(), TrackingStatus::Authorized);

    // Once answered, a request is served from the stored status without showing an alert.
    prompt.request([&](TrackingStatus s) { answers.push_back(s); });
    settle();
    EXPECT_EQ(root().presentedViewController(), nullptr) << "asked only once";
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(DesktopTrackingAuthorization(&preferences.standard()).status(), TrackingStatus::Authorized);
}

// Escape asks not to be tracked, as it declines the notification question; Return allows.
TEST_F(AdServicesTest, TrackingQuestionAnswersTheKeys)
{
    const struct {
        const char* key;
        TrackingStatus answer;
    } cases[] = { { "Escape", TrackingStatus::Denied }, { "Return", TrackingStatus::Authorized } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Clearing the stored status makes each case ask afresh instead of reusing the previous
        // case's answer.
        preferences.standard().remove("platform_tracking_status");
        DesktopTrackingAuthorization prompt(&preferences.standard());
        std::optional<TrackingStatus> answer;
        prompt.request([&](TrackingStatus s) { answer = s; });
        settle();
        ASSERT_NE(dynamic_cast<AlertController*>(root().presentedViewController()), nullptr);
        window.sendKey(c.key);
        settle();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(root().presentedViewController(), nullptr);
    }
}

TEST_F(AdServicesTest, TrackingWithoutAWindowStaysUndetermined)
{
    // Making this window key leaves a key window with no root screen. The request then answers
    // NotDetermined and stores nothing.
    Window other(*DeviceProfile::named("phone-notch"));
    other.makeKey(); // a key window without a root screen
    DesktopTrackingAuthorization prompt(&preferences.standard());
    std::optional<TrackingStatus> answer;
    prompt.request([&](TrackingStatus s) { answer = s; });
    time.runUntilIdle();
    EXPECT_EQ(answer, TrackingStatus::NotDetermined);
    EXPECT_EQ(prompt.status(), TrackingStatus::NotDetermined);
    // Makes the fixture's window key again for the rest of the fixture's lifetime.
    window.makeKey();
}

TEST(HouseAdsFlag, IsReadOnlyAsAFlagBeforeTheFileList)
{
    struct Case {
        std::vector<const char*> args;
        bool house;
    };
    // Only the exact token "--house-ads" counts, and anywhere among the flags. After "--" it is
    // treated as a file name, and the "=1" form is not recognised.
    const Case cases[] {
        { { "lexafy" }, false },
        { { "lexafy", "--house-ads" }, true },
        { { "lexafy", "--dark", "--house-ads", "file.csv" }, true },
        { { "lexafy", "--", "--house-ads" }, false },
        { { "lexafy", "--house-ads=1" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(houseAdsRequested(int(c.args.size()), c.args.data()), c.house) << c.args.back();
}
