/*
 * Drives the notification permission alert and the in-window notification banners through a phone
 * window on virtual time, and checks what each gesture reports back. The fixture makes the window
 * key and gives it a plain root screen. Each test takes a fresh callable from
 * makeAlertPermissionPrompt or makeWindowBannerPresenter, calls it, and advances the driver so
 * presentation and dismissal animations finish. It then inspects the view tree and the answers
 * recorded by the callbacks.
 */
#include "platform/services/NotificationWindowUi.h"

#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using namespace platform::kit;

namespace {

class NotificationWindowTest : public ::testing::Test {
protected:
    // The root controller is the screen every alert must return to: after each answer the tests
    // compare the top controller with it.
    NotificationWindowTest()
    {
        Application::ensure();
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
    }

    // Members are built in declaration order and destroyed in reverse, so the virtual clock exists
    // before the window and driver and outlives both.
    VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

} // namespace

TEST_F(NotificationWindowTest, PermissionAlertAnswersWithTheTappedButton)
{
    // Action index 0 declines and index 1 allows; the check on the title of action 1 ties the
    // allowing answer to the allow button.
    const struct {
        size_t action;
        bool granted;
    } cases[] = { { 0, false }, { 1, true } };
    for (const auto& c : cases) {
        // A fresh empty optional per case shows that the answer arrives only after the tap, not
        // when the alert is presented.
        std::optional<bool> answer;
        makeAlertPermissionPrompt()([&](bool granted) { answer = granted; });
        // One second of virtual time lets the alert's presentation finish before the top
        // controller is looked up.
        driver.advance(1);
        auto* alert = dynamic_cast<AlertController*>(topViewController(window));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), systemPromptText("notifications_permission_title"));
        EXPECT_EQ(alert->actions()[1].title, systemPromptText("notifications_permission_allow"));
        EXPECT_FALSE(answer.has_value());
        alert->tapAction(c.action);
        driver.advance(1);
        EXPECT_EQ(answer, c.granted);
        // The alert is gone after answering, so the next case presents onto the bare root again.
        EXPECT_EQ(topViewController(window), rootViewController(window));
    }
}

// Escape declines, as it leaves any other question unanswered; Return allows.
TEST_F(NotificationWindowTest, PermissionAlertAnswersTheKeys)
{
    // Keys are sent to the window rather than to the alert, so this checks that the window routes
    // them to the presented alert.
    const struct {
        const char* key;
        bool granted;
    } cases[] = { { "Escape", false }, { "Return", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::optional<bool> answer;
        makeAlertPermissionPrompt()([&](bool granted) { answer = granted; });
        driver.advance(1);
        ASSERT_NE(dynamic_cast<AlertController*>(topViewController(window)), nullptr);
        window.sendKey(c.key);
        driver.advance(1);
        EXPECT_EQ(answer, c.granted);
        EXPECT_EQ(topViewController(window), rootViewController(window));
    }
}

TEST_F(NotificationWindowTest, BannerOpensOnATapDismissesByItsMarkAndOtherwiseJustGoes)
{
    // The banner is found right after the presenter is called, without advancing time, so
    // presenting it does not wait for the request's 60-second trigger.
    const NotificationRequest request { "review", "12 words are waiting for review", true, TimeIntervalTrigger { 60 } };
    std::vector<NotificationResponse::Action> responses;
    auto present = [&] { makeWindowBannerPresenter()(request, [&](NotificationResponse::Action a) { responses.push_back(a); }); };

    present();
    View* banner = driver.find("notification.banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_NE(driver.findText("12 words are waiting for review"), nullptr);
    // The banner must sit below the top safe-area inset of the notched profile, not under it.
    EXPECT_GE(banner->frame().y(), window.windowSafeAreaInsets().top);
    driver.tap(*banner);
    driver.advance(0.1);
    EXPECT_EQ(responses, std::vector<NotificationResponse::Action> { NotificationResponse::Action::Default });
    EXPECT_EQ(driver.find("notification.banner"), nullptr);

    present();
    driver.tap(*driver.find("notification.banner.close"));
    driver.advance(0.1);
    EXPECT_EQ(responses.back(), NotificationResponse::Action::Dismiss);
    EXPECT_EQ(driver.find("notification.banner"), nullptr);

    // The banner goes by itself between 4.9 and 5.1 seconds after presenting: it is still there
    // after 4.9 seconds and gone after a further 0.2.
    present();
    driver.advance(4.9);
    EXPECT_NE(driver.find("notification.banner"), nullptr);
    driver.advance(0.2);
    EXPECT_EQ(driver.find("notification.banner"), nullptr);
    // Only the Default from the tap and the Dismiss from the close mark were recorded, so a
    // timed-out banner calls back with nothing.
    EXPECT_EQ(responses.size(), 2u) << "a banner that goes by itself reports nothing";
}

TEST_F(NotificationWindowTest, BannersShownTogetherStackSoEachIsSeenAndCloseUpWhenOneGoes)
{
    // The middle text is much longer than the others, so the stacking check works from each
    // banner's frame rather than from one fixed height.
    const NotificationRequest requests[] = {
        { "streak", "Keep your streak: learn a few words today", true, TimeIntervalTrigger { 60 } },
        { "review", "12 words are waiting for review. Repeat them now, before they fade from memory again", true, TimeIntervalTrigger { 60 } },
        { "goal", "Today's goal is waiting", true, TimeIntervalTrigger { 60 } },
    };
    for (const auto& request : requests)
        makeWindowBannerPresenter()(request, [](NotificationResponse::Action) { });
    // Collects only direct subviews of the window with the banner identifier, in subview order,
    // which the stacking check takes as top-to-bottom order.
    auto banners = [&] {
        std::vector<View*> shown;
        for (const auto& child : window.subviews()) {
            if (child->accessibilityIdentifier() == "notification.banner")
                shown.push_back(child.get());
        }
        return shown;
    };
    // Stacked means the first banner starts at or below the safe-area top, each later one starts
    // at or below the bottom of the one before, and the last ends inside the window.
    auto expectStacked = [&](const std::vector<View*>& shown) {
        ASSERT_FALSE(shown.empty());
        EXPECT_GE(shown.front()->frame().minY(), window.windowSafeAreaInsets().top);
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_GE(shown[i]->frame().minY(), shown[i - 1]->frame().maxY()) << "banner " << i << " lies on banner " << i - 1;
        EXPECT_LE(shown.back()->frame().maxY(), window.bounds().height());
    };
    auto shown = banners();
    ASSERT_EQ(shown.size(), 3u);
    expectStacked(shown);

    // Remembered before closing, so the test can check that the next banner takes over exactly
    // this position.
    const double top = shown.front()->frame().minY();
    View* close = shown.front()->viewWithAccessibilityIdentifier("notification.banner.close");
    ASSERT_NE(close, nullptr);
    driver.tap(*close);
    driver.advance(0.1);
    shown = banners();
    ASSERT_EQ(shown.size(), 2u);
    // Only the top banner was closed, so the former second banner is now first and must have moved
    // up to the old top.
    EXPECT_EQ(shown.front()->frame().minY(), top) << "the next banner moves up into the free place";
    expectStacked(shown);
}
