// Keys while work holds touches off: first the window takes no touches while the progress overlay
// waits to show, then the overlay takes them, shown by a job or directly by a screen. No key closes
// the sheet under it, presses its button, moves the focus or types into its field; once the work
// ends, the keys act again.
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "ui/ProgressHud.h"
#include "ui/StatusDialogController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace platform::kit;

namespace {

class KeysUnderProgressTest : public ::testing::Test {
protected:
    KeysUnderProgressTest()
    {
        Application::ensure();
        window.makeKey();
        auto root = std::make_unique<ViewController>();
        screen = root.get();
        setRootViewController(window, std::move(root));
        window.layoutIfNeeded();
    }
    ~KeysUnderProgressTest() override { ProgressHud::shared().hide(false); }

    // A sign-in sheet: a field with "ab" typed, and the button that sends it.
    void presentSheet()
    {
        auto vc = std::make_unique<ViewController>();
        vc->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        sheet = vc.get();
        field = vc->view().addSubview(std::make_unique<TextField>());
        field->setFrame({ 20, 120, 260, 34 });
        field->onReturn = [this](TextInput&) { ++returns; };
        send = vc->view().addSubview(std::make_unique<Button>("Sign in"));
        send->setFrame({ 20, 180, 260, 44 });
        send->onTap([this] { ++presses; });
        screen->present(std::move(vc), false);
        driver.advance(1);
        ASSERT_TRUE(field->becomeFirstResponder());
        driver.type("ab");
    }
    bool sheetShows() const { return screen->presentedViewController() == sheet && !sheet->isBeingDismissed(); }
    // The keys, each a moment after the last, then a second of frames.
    void sendEveryKey()
    {
        for (const char* key : { "Escape", "Return", "Tab", "Shift+Tab", "Backspace" }) {
            window.sendKey(key);
            driver.advance(0.01);
        }
        window.sendText(" ");
        window.sendText("x");
        driver.advance(1);
    }

    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-small") };
    TestDriver driver { window };
    ViewController* screen = nullptr;
    ViewController* sheet = nullptr;
    TextField* field = nullptr;
    Button* send = nullptr;
    int returns = 0;
    int presses = 0;
};

TEST_F(KeysUnderProgressTest, NoKeyReachesTheSheetUnderWorkThatHoldsTouchesOff)
{
    using Step = std::function<void(std::unique_ptr<StatusDialogController>&)>;
    const struct {
        const char* name;
        Step start;
        Step end;
    } cases[] = {
        { "touches off before the overlay shows", [](auto& status) { status->showProgress(); },
            [](auto& status) { status->endProgress(); } },
        { "the overlay of a job", [this](auto& status) {
              status->showProgress();
              driver.advance(0.5);
          },
            [](auto& status) { status->endProgress(); } },
        { "the overlay shown by the screen", [](auto&) {
              ProgressHud::shared().setContentView(StatusDialogController::makeProgressView());
              ProgressHud::shared().show();
          },
            [](auto&) { ProgressHud::shared().hide(false); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        returns = presses = 0;
        presentSheet();
        auto status = std::make_unique<StatusDialogController>();

        // The field is being edited.
        c.start(status);
        sendEveryKey();
        ASSERT_TRUE(sheetShows());
        EXPECT_EQ(field->text(), "ab");
        EXPECT_EQ(window.firstResponder(), field);
        EXPECT_EQ(returns, 0);
        EXPECT_EQ(presses, 0);
        c.end(status);
        driver.advance(1);

        // The button has the focus.
        window.sendKey("Tab");
        ASSERT_EQ(window.keyFocus(), send);
        c.start(status);
        sendEveryKey();
        ASSERT_TRUE(sheetShows());
        EXPECT_EQ(window.keyFocus(), send);
        EXPECT_EQ(presses, 0);
        c.end(status);
        driver.advance(1);

        // The work is over: the keys act again.
        window.sendKey("Return");
        EXPECT_EQ(presses, 1);
        window.sendKey("Escape");
        driver.advance(1);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
}

} // namespace
