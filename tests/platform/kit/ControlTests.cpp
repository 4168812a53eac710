/*
 * Tests Button event delivery, both through TestDriver and through raw window touches. The fixture
 * places a button with the id "save" at (100, 100, 200, 50). It records in order each TouchDown,
 * TouchUpInside, TouchUpOutside and TouchCancel its handlers see. The tests cover highlight
 * tracking, the disabled state, titles per state, handlers that remove handlers or destroy the
 * button, gesture actions that destroy their view, and the driver's lookup, tree printing and
 * typing.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Button.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

class ControlTest : public ::testing::Test {
protected:
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    Button* button = nullptr;
    std::vector<ControlEvent> events;

    void SetUp() override
    {
        button = window.addSubview(std::make_unique<Button>("Speichern"));
        button->setFrame({ 100, 100, 200, 50 });
        button->setAccessibilityIdentifier("save");
        // Each handler captures its own event by value, so the log shows which event fired.
        for (auto e : { ControlEvent::TouchDown, ControlEvent::TouchUpInside, ControlEvent::TouchUpOutside, ControlEvent::TouchCancel })
            button->addHandler(e, [this, e](Control&) { events.push_back(e); });
    }
};

TEST_F(ControlTest, TapSendsDownThenUpInside)
{
    EXPECT_TRUE(driver.tap(*button));
    EXPECT_EQ(events, (std::vector<ControlEvent> { ControlEvent::TouchDown, ControlEvent::TouchUpInside }));
}

TEST_F(ControlTest, HighlightFollowsTheFingerAndUpOutsideDoesNotTap)
{
    // (200, 125) is the button's centre.
    window.sendTouch(TouchPhase::Began, { 200, 125 });
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->currentState(), ControlState::Highlighted);
    // At y 400 the finger is well below the button, whose bottom is at 150, so the highlight goes.
    window.sendTouch(TouchPhase::Moved, { 200, 400 });
    EXPECT_FALSE(button->isHighlighted());
    window.sendTouch(TouchPhase::Ended, { 200, 400 });
    // Lifting the finger outside sends TouchUpOutside and no TouchUpInside.
    EXPECT_EQ(events, (std::vector<ControlEvent> { ControlEvent::TouchDown, ControlEvent::TouchUpOutside }));
}

TEST_F(ControlTest, DisabledButtonIgnoresTaps)
{
    button->setEnabled(false);
    EXPECT_EQ(button->currentState(), ControlState::Disabled);
    driver.tap(*button);
    EXPECT_TRUE(events.empty());
}

TEST_F(ControlTest, PerStateTitlesFallBackToNormal)
{
    button->setTitle("Gesperrt", ControlState::Disabled);
    // The Disabled title applies only while the button is disabled; until then the Normal title
    // shows.
    EXPECT_EQ(button->currentTitle(), "Speichern");
    button->setEnabled(false);
    EXPECT_EQ(button->currentTitle(), "Gesperrt");
    button->setTitleColor(Color::hex(0xFF0000));
    EXPECT_EQ(button->currentTitleColor(), Color::hex(0xFF0000));
    Size fit = button->sizeThatFits({});
    button->setContentInsets({ 10, 20, 10, 20 });
    // Content insets of 20 on the left and right widen the fitted size by 20 + 20 = 40.
    EXPECT_EQ(button->sizeThatFits({}).width, fit.width + 40);
}

TEST_F(ControlTest, HandlerMayRemoveItselfAndOthers)
{
    int calls = 0;
    int second = 0;
    int first = button->onTap([&] {
        ++calls;
        // The first handler removes the second during the same dispatch.
        button->removeHandler(second);
    });
    second = button->onTap([&] { ++calls; });
    driver.tap(*button);
    // One call means a handler removed during a dispatch does not run in it.
    EXPECT_EQ(calls, 1);
    button->removeHandler(first);
}

TEST_F(ControlTest, HandlerMayDestroyTheButton)
{
    int later = 0;
    // The button returned by removeFromSuperview is discarded here, so the handler destroys the
    // button while its own tap is being dispatched.
    button->onTap([this] { button->removeFromSuperview(); });
    button->onTap([&] { ++later; });
    driver.tap({ 200, 125 });
    EXPECT_EQ(driver.find("save"), nullptr);
    // No handler after the one that destroyed the button runs.
    EXPECT_EQ(later, 0);
    // With the button gone, nothing is at that point to hit.
    driver.tap({ 200, 125 }); // nothing left to hit
}

TEST_F(ControlTest, GestureActionMayDestroyItsView)
{
    auto* chip = window.addSubview(std::make_unique<View>(Rect { 0, 400, 100, 40 }));
    auto* tap = chip->addGesture(std::make_unique<TapGestureRecognizer>());
    tap->setAction([chip](GestureRecognizer&) { chip->removeFromSuperview(); });
    driver.tap({ 50, 420 });
    // Only the button is left, because the chip removed itself from inside its own tap action.
    EXPECT_EQ(window.subviews().size(), 1u);
}

TEST_F(ControlTest, DriverFindsPrintsAndTypes)
{
    auto* label = window.addSubview(std::make_unique<Label>("Привет"));
    label->setFrame({ 10, 300, 200, 30 });
    EXPECT_EQ(driver.find("save"), button);
    EXPECT_EQ(driver.findText("Привет"), label);
    EXPECT_EQ(driver.findText("Nichts"), nullptr);
    std::string tree = driver.printTree();
    // A tree line shows the class, the frame, the id and the quoted title.
    EXPECT_NE(tree.find("Button (100, 100, 200, 50) id=save \"Speichern\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("  Label"), std::string::npos);

    class Input : public View {
    public:
        std::string text;
        bool canBecomeFirstResponder() const override { return true; }
        void insertText(const std::string& t) override { text += t; }
        void deleteBackward() override
        {
            // Drops trailing UTF-8 continuation bytes (10xxxxxx), then the lead byte, so one
            // backspace removes a whole code point such as the two-byte ß.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
                text.pop_back();
            if (!text.empty())
                text.pop_back();
        }
    };
    auto* input = window.addSubview(std::make_unique<Input>());
    EXPECT_TRUE(input->becomeFirstResponder());
    // The backspace removes the "e", then "n" is typed: "Grüße" becomes "Grüßn".
    driver.type("Grüße\bn");
    EXPECT_EQ(input->text, "Grüßn");
    input->removeFromSuperview();
    // Removing the focused view also clears the window's first responder.
    EXPECT_EQ(window.firstResponder(), nullptr);
}

} // namespace
