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
    NotificationWindowTest()
    {
        Application::ensure();
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
    }

    VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

} // namespace

TEST_F(NotificationWindowTest, PermissionAlertAnswersWithTheTappedButton)
{
    const struct {
        size_t action;
        bool granted;
    } cases[] = { { 0, false }, { 1, true } };
    for (const auto& c : cases) {
        std::optional<bool> answer;
        makeAlertPermissionPrompt()([&](bool granted) { answer = granted; });
        driver.advance(1);
        auto* alert = dynamic_cast<AlertController*>(topViewController(window));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), systemPromptText("notifications_permission_title"));
        EXPECT_EQ(alert->actions()[1].title, systemPromptText("notifications_permission_allow"));
        EXPECT_FALSE(answer.has_value());
        alert->tapAction(c.action);
        driver.advance(1);
        EXPECT_EQ(answer, c.granted);
        EXPECT_EQ(topViewController(window), rootViewController(window));
    }
}

TEST_F(NotificationWindowTest, BannerOpensOnATapDismissesByItsMarkAndOtherwiseJustGoes)
{
    const NotificationRequest request { "review", "12 words are waiting for review", true, TimeIntervalTrigger { 60 } };
    std::vector<NotificationResponse::Action> responses;
    auto present = [&] { makeWindowBannerPresenter()(request, [&](NotificationResponse::Action a) { responses.push_back(a); }); };

    present();
    View* banner = driver.find("notification.banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_NE(driver.findText("12 words are waiting for review"), nullptr);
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

    present();
    driver.advance(4.9);
    EXPECT_NE(driver.find("notification.banner"), nullptr);
    driver.advance(0.2);
    EXPECT_EQ(driver.find("notification.banner"), nullptr);
    EXPECT_EQ(responses.size(), 2u) << "a banner that goes by itself reports nothing";
}
