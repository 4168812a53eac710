/*
 * Drives a text field, and in one test a text view, through the test driver's taps and typing and
 * the window's key events. The tests cover editing callbacks, deletion by grapheme, byte-based
 * selection ranges, change vetoes and keyboard-type filtering, clipboard use, marked text, secure
 * entry, return and clear-button handling, keyboard notifications, horizontal text scrolling and
 * text-view growth. The fixture places one field at (20, 100), 300 × 40, in a phone-notch window;
 * tests that need more views add them. Keyboard animations move forward only through
 * driver.advance.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"

#include <gtest/gtest.h>

using namespace platform::kit;

namespace {

class TextInputTest : public ::testing::Test {
protected:
    TextInputTest()
    {
        Application::ensure();
        field = window.addSubview(std::make_unique<TextField>());
        field->setFrame({ 20, 100, 300, 40 });
        field->setAccessibilityIdentifier("field");
    }
    // Declared before the window and driver so it is built before them and outlives them.
    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    TextField* field = nullptr;
};

TEST_F(TextInputTest, TypingDeletingAndSelection)
{
    std::vector<std::string> events;
    field->onEditingBegan = [&](TextInput&) { events.push_back("began"); };
    field->onEditingChanged = [&](TextInput& t) { events.push_back("changed:" + t.text()); };
    field->onEditingEnded = [&](TextInput&) { events.push_back("ended"); };
    ASSERT_TRUE(driver.tap(*field));
    EXPECT_TRUE(field->isFirstResponder());
    driver.type("Grüß👍🏽");
    EXPECT_EQ(field->text(), "Grüß👍🏽");
    driver.type("\b"); // one grapheme, the whole emoji
    EXPECT_EQ(field->text(), "Grüß");
    // Left puts the caret between "ü" and "ß"; Shift+Left selects "ü", which starts at byte 2
    // after the one-byte "G" and "r". Typing "o" replaces the selection, and Home then Delete
    // removes the first character forward.
    window.sendKey("Left");
    window.sendKey("Shift+Left");
    EXPECT_EQ(field->selectedRange(), (CharacterRange { 2, 2 })); // "ü" is two bytes
    driver.type("o");
    EXPECT_EQ(field->text(), "Groß");
    window.sendKey("Home");
    window.sendKey("Delete");
    EXPECT_EQ(field->text(), "roß");
    field->resignFirstResponder();
    EXPECT_EQ(events.front(), "began");
    EXPECT_EQ(events.back(), "ended");
    EXPECT_EQ(events.size(), 2u + 9u); // 6 characters typed, one backspace, one replacement, one delete
}

// The veto works out the resulting byte length as current size + inserted size − replaced length.
// With "abc" present, typing "d" gives 3 + 1 − 0 = 4, so it is refused, and the request it records
// is an insertion at byte 3 that replaces nothing.
TEST_F(TextInputTest, ShouldChangeVetoesAndDigitsOnlyFilters)
{
    field->becomeFirstResponder();
    std::vector<std::pair<CharacterRange, std::string>> asked;
    field->shouldChangeCharacters = [&](TextInput& t, CharacterRange r, const std::string& s) {
        asked.push_back({ r, s });
        return t.text().size() + s.size() - r.length <= 3; // at most three characters
    };
    driver.type("abcd");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(asked.back(), (std::pair<CharacterRange, std::string> { { 3, 0 }, "d" }));

    // The veto is removed so that the filtering below is capped only by the keyboard type:
    // NumberPad keeps only digits, and DecimalPad also lets the "." through while dropping the
    // letter.
    field->shouldChangeCharacters = nullptr;
    field->setText("");
    field->keyboardType = KeyboardType::NumberPad;
    driver.type("1a2-3 ");
    EXPECT_EQ(field->text(), "123");
    field->keyboardType = KeyboardType::DecimalPad;
    driver.type(".5x");
    EXPECT_EQ(field->text(), "123.5");
}

// Range {6, 5} is "world", so cutting it leaves "hello " and puts "world" on the clipboard; each
// paste then inserts it at the caret.
TEST_F(TextInputTest, ClipboardCompositionAndSecureEntry)
{
    field->becomeFirstResponder();
    driver.type("hello world");
    field->setSelectedRange({ 6, 5 });
    window.sendKey("Ctrl+X");
    EXPECT_EQ(field->text(), "hello ");
    EXPECT_EQ(Clipboard::text(), "world");
    window.sendKey("Ctrl+V");
    window.sendKey("Ctrl+V");
    EXPECT_EQ(field->text(), "hello worldworld");

    field->setText("");
    // Marked text is kept apart from text() until the input method commits; committing replaces
    // the marked text with the inserted string and leaves no marked text behind.
    field->setMarkedText("ni");
    EXPECT_EQ(field->text(), "");
    field->setMarkedText("nih");
    field->insertText("你"); // the input method commits
    EXPECT_EQ(field->text(), "你");
    EXPECT_TRUE(field->markedText().empty());

    field->setSecureTextEntry(true);
    field->setText("secret");
    field->selectAll();
    Clipboard::setText("kept");
    window.sendKey("Ctrl+C");
    EXPECT_EQ(Clipboard::text(), "kept"); // secure text never leaves the field
    EXPECT_EQ(field->accessibilityText(), "");
}

// The clear button shows only while editing. Tapping it empties the field but keeps focus, so the
// next typing and Return still reach it; the onReturn handler then resigns focus.
TEST_F(TextInputTest, ReturnAndClearButton)
{
    int returns = 0;
    field->onReturn = [&](TextInput& t) {
        ++returns;
        t.resignFirstResponder();
    };
    field->clearButtonMode = ClearButtonMode::WhileEditing;
    driver.tap(*field);
    driver.type("abc");
    EXPECT_TRUE(field->isClearButtonShown());
    // The button's rect is in field coordinates; converting it to the window's lets the driver tap
    // there.
    Rect clear = field->convertTo(field->clearButtonRect(), nullptr);
    driver.tap(clear.center());
    EXPECT_EQ(field->text(), "");
    driver.type("x");
    window.sendKey("Return");
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(field->isFirstResponder());
}

// The phone-notch window here is 390 × 844. The keyboard frame reaches from 844 − 300 − bottom
// inset down to the screen edge, so its height also covers the bottom safe-area inset. DidShow and
// DidHide arrive only after the 0.3-second animation runs.
TEST_F(TextInputTest, KeyboardNotificationsCarryTheProfileFrame)
{
    std::vector<KeyboardEvent> events;
    KeyboardObserver observer(window, [&](const KeyboardEvent& e) { events.push_back(e); });
    setKeyboardHeight(window, 300);
    auto* other = window.addSubview(std::make_unique<TextField>());
    other->setFrame({ 20, 200, 300, 40 });
    field->becomeFirstResponder();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, KeyboardEventKind::WillShow);
    double bottom = window.windowSafeAreaInsets().bottom;
    EXPECT_EQ(events[0].endFrame, (Rect { 0, 844 - 300 - bottom, 390, 300 + bottom }));
    driver.advance(0.3);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, KeyboardEventKind::DidShow);
    // Moving focus to another field keeps the keyboard.
    other->becomeFirstResponder();
    driver.advance(0.3);
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](auto& e) { return e.kind == KeyboardEventKind::WillHide; }));
    other->resignFirstResponder();
    driver.advance(0.3);
    EXPECT_EQ(events[events.size() - 2].kind, KeyboardEventKind::WillHide);
    EXPECT_EQ(events.back().kind, KeyboardEventKind::DidHide);
    EXPECT_EQ(events.back().endFrame.y(), 844);
}

// Exposes where the field draws its text and caret.
struct ProbeField : TextField {
    using TextField::caretRect;
    using TextField::textOrigin;
};

// Each case sets the text at one width and then resizes. The field must lay its text out again for
// the width it has at the end: scrolled means the text origin moves left of the left inset so the
// caret at the end stays visible, and in every case the caret stays within the insets.
TEST_F(TextInputTest, FieldScrollsItsTextForItsCurrentWidth)
{
    const std::string longText = "a fairly long line of text that cannot fit in a narrow field";
    struct Case {
        const char* name;
        double widthWhenSet;
        double widthAfter;
        std::string text;
        bool scrolled; // the text's start is hidden to show the caret at its end
    };
    for (const Case& c : {
             Case { "set before it had a width, then fits", 0, 300, "short", false },
             Case { "set before it had a width, then too narrow", 0, 120, longText, true },
             Case { "scrolled when narrow, then wide enough", 120, 2000, longText, false },
         }) {
        auto* f = window.addSubview(std::make_unique<ProbeField>());
        f->setFrame({ 0, 200, c.widthWhenSet, 40 });
        f->setText(c.text);
        f->setFrame({ 0, 200, c.widthAfter, 40 });
        if (c.scrolled)
            EXPECT_LT(f->textOrigin().x, f->textInsets.left) << c.name;
        else
            EXPECT_EQ(f->textOrigin().x, f->textInsets.left) << c.name;
        Rect caret = f->caretRect(f->text().size());
        EXPECT_GE(caret.x(), f->textInsets.left) << c.name;
        EXPECT_LE(caret.maxX(), c.widthAfter - f->textInsets.right) << c.name;
        f->removeFromSuperview();
    }
}

// The view starts 10 points tall and grows as text is typed. Three lines make it more than twice
// its one-line height, and onHeightChange fires at least once per growth step.
TEST_F(TextInputTest, TextViewGrowsWithItsText)
{
    auto* tv = window.addSubview(std::make_unique<TextView>());
    tv->setFrame({ 20, 300, 200, 10 });
    tv->setPlaceholder("Notes");
    std::vector<double> heights;
    tv->onHeightChange = [&](TextView& v) { heights.push_back(v.bounds().height()); };
    tv->becomeFirstResponder();
    driver.type("a");
    double one = tv->bounds().height();
    driver.type(" line\nanother line\nand a third");
    EXPECT_GT(tv->bounds().height(), one * 2);
    EXPECT_EQ(tv->text(), "a line\nanother line\nand a third");
    EXPECT_GE(heights.size(), 2u);
}

} // namespace
