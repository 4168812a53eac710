// Keyboard focus on the desktop: Tab and Shift-Tab walk the fields, buttons, switches, tiles and rows
// of the screen on top in reading order, through lists longer than the window; Space and Return press
// the focused one, which the kit rings; Return in a one-line field goes on to the next field; no
// on-screen keyboard is shown or made room for.
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/Label.h"
#include "platform/kit/ReadingOrderPoint.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/Slider.h"
#include "platform/kit/Switch.h"
#include "platform/kit/TabBarController.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TableViewCell.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TextView.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using namespace platform::kit;

namespace {

class FocusOrderTest : public ::testing::Test {
protected:
    FocusOrderTest() { Application::ensure(); }

    TextField* field(View& parent, const std::string& name, Rect frame)
    {
        auto* f = parent.addSubview(std::make_unique<TextField>());
        f->setFrame(frame);
        f->setAccessibilityIdentifier(name);
        return f;
    }
    // The field being edited, or the other stop Tab reached.
    std::string focused() const
    {
        View* f = window.firstResponder() ? window.firstResponder() : window.keyFocus();
        return f ? f->accessibilityIdentifier() : "-";
    }
    // A new stack as the window's root, once the mouse has ended what the keyboard did before; its
    // first screen.
    ViewController* newStack(NavigationController*& navigation)
    {
        driver.tap(Point { 300, 470 });
        auto first = std::make_unique<ViewController>();
        ViewController* menu = first.get();
        auto stack = std::make_unique<NavigationController>(std::move(first));
        navigation = stack.get();
        setRootViewController(window, std::move(stack));
        return menu;
    }
    // The fields Tab (or Shift-Tab) visits, `n` presses.
    std::vector<std::string> walk(const std::string& key, int n)
    {
        std::vector<std::string> seen;
        for (int i = 0; i < n; ++i) {
            window.sendKey(key);
            seen.push_back(focused());
        }
        return seen;
    }

    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-small") };
    TestDriver driver { window };
};

// Added in another order than they read; some cannot take the focus; the last ones wait below the
// fold of a scroll view.
TEST_F(FocusOrderTest, TabAndShiftTabFollowTheReadingOrderAndWrapAround)
{
    field(window, "c", { 20, 140, 280, 30 });
    field(window, "b", { 170, 60, 130, 30 });
    field(window, "a", { 20, 60, 130, 30 });
    field(window, "hidden", { 20, 100, 280, 30 })->setHidden(true);
    field(window, "readOnly", { 20, 100, 280, 30 })->isEditable = false;
    field(window, "disabled", { 20, 100, 280, 30 })->setEnabled(false);
    auto* blocked = window.addSubview(std::make_unique<View>(Rect { 0, 0, 320, 40 }));
    blocked->setUserInteractionEnabled(false);
    field(*blocked, "untouchable", { 20, 5, 280, 30 });
    auto* scroll = window.addSubview(std::make_unique<ScrollView>(Rect { 0, 200, 320, 200 }));
    scroll->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
    scroll->setContentSize({ 320, 1000 });
    field(*scroll, "d", { 20, 20, 280, 30 });
    field(*scroll, "e", { 20, 900, 280, 30 });
    window.layoutIfNeeded();

    // Nothing focused: Tab starts at the first field.
    EXPECT_EQ(walk("Tab", 6), (std::vector<std::string> { "a", "b", "c", "d", "e", "a" }));
    EXPECT_EQ(walk("Shift+Tab", 3), (std::vector<std::string> { "e", "d", "c" }));
    // The field reached is scrolled into view.
    window.sendKey("Shift+Tab");
    window.sendKey("Shift+Tab");
    window.sendKey("Shift+Tab");
    ASSERT_EQ(focused(), "e");
    EXPECT_GE(scroll->contentOffset().y, 930 - 200);
    window.sendKey("Tab");
    EXPECT_EQ(focused(), "a");
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

// A text view keeps Return for new lines but not Tab; a field that answers Tab itself keeps it.
TEST_F(FocusOrderTest, TabLeavesATextViewAndAFocusedViewMayKeepIt)
{
    auto* text = window.addSubview(std::make_unique<TextView>());
    text->setFrame({ 20, 60, 280, 80 });
    text->setAccessibilityIdentifier("text");
    field(window, "after", { 20, 160, 280, 30 });
    ASSERT_TRUE(text->becomeFirstResponder());
    window.sendKey("Return");
    EXPECT_EQ(text->text(), "\n");
    window.sendKey("Tab");
    EXPECT_EQ(focused(), "after");
    EXPECT_EQ(text->text(), "\n");
}

// A text view that holds one line wraps but takes no line break: Return goes on as in a field, and
// the breaks of pasted text become spaces between its words and go at its ends.
TEST_F(FocusOrderTest, AOneLineTextViewTakesNoLineBreak)
{
    auto* name = window.addSubview(std::make_unique<TextView>());
    name->setFrame({ 20, 60, 280, 80 });
    name->setAccessibilityIdentifier("name");
    name->allowsLineBreaks = false;
    field(window, "after", { 20, 160, 280, 30 });
    ASSERT_TRUE(name->becomeFirstResponder());
    driver.type("Мои слова");
    window.sendKey("Return");
    EXPECT_EQ(name->text(), "Мои слова");
    EXPECT_EQ(focused(), "after");

    name->setText("");
    name->becomeFirstResponder();
    Clipboard::setText("\r\nМои\nслова \n\nи фразы\n");
    window.sendKey("Ctrl+V");
    EXPECT_EQ(name->text(), "Мои слова и фразы");
}

// Only the screen on top: a sheet's fields, not those of the screen under it.
TEST_F(FocusOrderTest, TabStaysOnThePresentedScreen)
{
    auto root = std::make_unique<ViewController>();
    auto* base = root.get();
    setRootViewController(window, std::move(root));
    field(base->view(), "under", { 20, 60, 280, 30 });
    auto sheet = std::make_unique<ViewController>();
    sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    auto* top = sheet.get();
    base->present(std::move(sheet), false);
    driver.advance(1);
    field(top->view(), "first", { 20, 100, 280, 30 });
    field(top->view(), "second", { 20, 150, 280, 30 });
    window.layoutIfNeeded();
    EXPECT_EQ(walk("Tab", 3), (std::vector<std::string> { "first", "second", "first" }));
    top->dismiss(false);
    driver.advance(1);
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "under" }));
}

// A list of one field per row, far longer than the window: only the rows in view have cells, and
// Tab still reaches every field in order, the list following it.
struct FieldRows : TableViewDataSource, TableViewDelegate {
    int count = 40;
    int numberOfRows(TableView&, int) override { return count; }
    TableViewCell& cellForRow(TableView& t, IndexPath p) override
    {
        TableViewCell& cell = t.dequeueReusableCell("field", p);
        TextField*& f = fields[&cell];
        if (!f) {
            f = cell.contentView().addSubview(std::make_unique<TextField>());
            f->setFrame({ 16, 7, 280, 30 });
        }
        f->setAccessibilityIdentifier("row" + std::to_string(p.row));
        return cell;
    }
    double heightForRow(TableView&, IndexPath) override { return 44; }
    std::map<TableViewCell*, TextField*> fields;
};

TEST_F(FocusOrderTest, TabScrollsAListOnToRowsNotLaidOutYet)
{
    FieldRows rows;
    auto* table = window.addSubview(std::make_unique<TableView>(TableViewStyle::Plain));
    table->setFrame({ 0, 20, 320, 460 });
    table->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
    table->registerCell("field", [] { return std::make_unique<TableViewCell>(); });
    table->setDataSource(&rows);
    table->setTableDelegate(&rows);
    window.layoutIfNeeded();
    ASSERT_LT(int(table->visibleCells().size()), rows.count);

    window.sendKey("Tab");
    for (int row = 1; row < rows.count; ++row) {
        window.sendKey("Tab");
        ASSERT_EQ(focused(), "row" + std::to_string(row));
        View* f = window.firstResponder();
        const Rect shown = f->convertTo(f->bounds(), table);
        EXPECT_GE(shown.minY(), table->contentOffset().y - 0.5);
        EXPECT_LE(shown.maxY(), table->contentOffset().y + table->bounds().height() + 0.5);
    }
    window.sendKey("Tab");
    EXPECT_EQ(focused(), "row0");
    window.sendKey("Shift+Tab");
    EXPECT_EQ(focused(), "row" + std::to_string(rows.count - 1));
}

// Return in a one-line field does what its owner says; with no owner's word it goes on to the next
// field, and after the last one the typing is done, the list back where it stood.
TEST_F(FocusOrderTest, ReturnGoesOnToTheNextFieldUnlessTheFieldAnswersIt)
{
    auto* name = field(window, "name", { 20, 60, 280, 30 });
    auto* mail = field(window, "mail", { 20, 100, 280, 30 });
    auto* scroll = window.addSubview(std::make_unique<ScrollView>(Rect { 0, 140, 320, 200 }));
    scroll->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
    scroll->setContentSize({ 320, 2000 });
    auto* code = field(*scroll, "code", { 20, 10, 280, 30 });
    window.layoutIfNeeded();

    name->becomeFirstResponder();
    window.sendKey("Return");
    EXPECT_EQ(focused(), "mail");
    window.sendKey("Return");
    EXPECT_EQ(focused(), "code");
    window.sendKey("Return");
    EXPECT_EQ(focused(), "-");
    EXPECT_EQ(scroll->contentOffset().y, 0);

    int checks = 0;
    mail->shouldReturn = [&](TextInput&) { return ++checks, true; };
    mail->becomeFirstResponder();
    window.sendKey("Return");
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(focused(), "mail");
    code->onReturn = [](TextInput& input) { input.resignFirstResponder(); };
    name->onReturn = [&](TextInput&) { ++checks; };
    name->becomeFirstResponder();
    window.sendKey("Return");
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(focused(), "name");
}

// On the desktop the learner types on a hardware keyboard: on every device no keyboard shows, no
// room is kept for one and no screen hears of one. A window given an on-screen keyboard still has it.
TEST_F(FocusOrderTest, NoDeviceShowsAnOnScreenKeyboard)
{
    for (const std::string& name : DeviceProfile::names()) {
        SCOPED_TRACE(name);
        Window device { *DeviceProfile::named(name) };
        EXPECT_FALSE(device.profile().hasSoftwareKeyboard());
        int heard = 0;
        KeyboardObserver observer(device, [&](const KeyboardEvent&) { ++heard; });
        auto* f = device.addSubview(std::make_unique<TextField>());
        f->setFrame({ 20, 100, 200, 30 });
        ASSERT_TRUE(f->becomeFirstResponder());
        driver.advance(1);
        EXPECT_TRUE(device.keyboardFrame().isEmpty());
        f->resignFirstResponder();
        driver.advance(1);
        EXPECT_EQ(heard, 0);

        setKeyboardHeight(device, 216);
        f->becomeFirstResponder();
        EXPECT_DOUBLE_EQ(device.keyboardFrame().height(), 216 + device.profile().safeArea.bottom);
        f->resignFirstResponder();
        driver.advance(1);
    }
}

// Desktop keys: Tab and Shift-Tab (sent as a back-tab) reach the window as focus moves.
TEST_F(FocusOrderTest, TheDesktopsTabKeysMoveTheFocus)
{
    field(window, "one", { 20, 60, 280, 30 });
    field(window, "two", { 20, 100, 280, 30 });
    WindowHost host(window, "tab keys");
    QWindow* desktop = nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->title() == "tab keys")
            desktop = w;
    ASSERT_NE(desktop, nullptr);
    auto key = [&](int code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent e(QEvent::KeyPress, code, modifiers);
        QCoreApplication::sendEvent(desktop, &e);
        return focused();
    };
    EXPECT_EQ(key(Qt::Key_Tab, Qt::NoModifier), "one");
    EXPECT_EQ(key(Qt::Key_Tab, Qt::NoModifier), "two");
    EXPECT_EQ(key(Qt::Key_Backtab, Qt::ShiftModifier), "one");
    EXPECT_EQ(key(Qt::Key_Tab, Qt::ShiftModifier), "two");
    EXPECT_EQ(key(Qt::Key_Tab, Qt::ControlModifier), "two");
}

// Rows of which the first three select (the third refusing nothing) and the last has no selection look.
struct PressRows : TableViewDataSource, TableViewDelegate {
    int numberOfRows(TableView&, int) override { return 4; }
    TableViewCell& cellForRow(TableView& t, IndexPath p) override
    {
        TableViewCell& cell = t.dequeueReusableCell("row", p);
        cell.setAccessibilityIdentifier("row" + std::to_string(p.row));
        cell.selectionStyle = p.row == 3 ? CellSelectionStyle::None : CellSelectionStyle::Default;
        return cell;
    }
    double heightForRow(TableView&, IndexPath) override { return 44; }
    void didSelectRow(TableView&, IndexPath p) override { selected.push_back(p.row); }
    std::vector<int> selected;
};

// Buttons, a switch, a tile with a tap recogniser and the rows of a list are stops beside the
// fields; what a tap cannot reach (disabled, under another view, a slider's middle, a row without a
// selection look) is not.
class KeyboardPressTest : public FocusOrderTest {
protected:
    KeyboardPressTest()
    {
        field(window, "field", { 20, 30, 280, 30 });
        save = window.addSubview(std::make_unique<Button>("Save"));
        save->setFrame({ 200, 70, 100, 40 });
        save->setAccessibilityIdentifier("save");
        save->onTap([this] { ++saves; });
        back = window.addSubview(std::make_unique<Button>("Back"));
        back->setFrame({ 20, 70, 100, 40 });
        back->setAccessibilityIdentifier("back");
        auto* off = window.addSubview(std::make_unique<Button>("Off"));
        off->setFrame({ 20, 120, 100, 30 });
        off->setEnabled(false);
        auto* under = window.addSubview(std::make_unique<Button>("Under"));
        under->setFrame({ 200, 120, 100, 30 });
        under->setAccessibilityIdentifier("under");
        window.addSubview(std::make_unique<View>(Rect { 190, 115, 120, 40 }))->setBackgroundColor(Color::gray());
        toggle = window.addSubview(std::make_unique<Switch>());
        toggle->setFrame({ 20, 160, 51, 31 });
        toggle->setAccessibilityIdentifier("switch");
        toggle->addHandler(ControlEvent::ValueChanged, [this](Control&) { ++switchFlips; });
        auto* slider = window.addSubview(std::make_unique<Slider>());
        slider->setFrame({ 100, 160, 200, 31 });
        slider->setAccessibilityIdentifier("slider");
        tile = window.addSubview(std::make_unique<View>(Rect { 20, 200, 80, 80 }));
        tile->setAccessibilityIdentifier("tile");
        tile->addGesture(std::make_unique<TapGestureRecognizer>([this](GestureRecognizer&) { ++tileTaps; }));
        auto* label = tile->addSubview(std::make_unique<View>(Rect { 10, 10, 60, 60 }));
        label->setUserInteractionEnabled(false);
        table = window.addSubview(std::make_unique<TableView>(TableViewStyle::Plain));
        table->setFrame({ 0, 290, 320, 180 });
        table->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
        table->registerCell("row", [] { return std::make_unique<TableViewCell>(); });
        table->setDataSource(&rows);
        table->setTableDelegate(&rows);
        window.layoutIfNeeded();
    }
    // The colour of the window's pixel at a point, drawn at scale 1.
    static Rgba pixelAt(const Image& image, Point p) { return image.pixel(int(p.x), int(p.y)); }

    Button* save = nullptr;
    Button* back = nullptr;
    Switch* toggle = nullptr;
    View* tile = nullptr;
    TableView* table = nullptr;
    PressRows rows;
    int saves = 0;
    int tileTaps = 0;
    int switchFlips = 0;
};

TEST_F(KeyboardPressTest, TabReachesWhatATapReachesInReadingOrder)
{
    const std::vector<std::string> order { "field", "back", "save", "switch", "slider", "tile", "row0", "row1", "row2", "field" };
    EXPECT_EQ(walk("Tab", int(order.size())), order);
    EXPECT_EQ(walk("Shift+Tab", 3), (std::vector<std::string> { "row2", "row1", "row0" }));
    // Stops other than fields are ringed, fields have the caret instead.
    EXPECT_EQ(window.firstResponder(), nullptr);
    ASSERT_NE(window.keyFocus(), nullptr);
    EXPECT_EQ(window.keyFocus()->accessibilityIdentifier(), "row0");
    // Return in a one-line field still goes on to the next field only: there is none.
    window.sendKey("Tab");
    window.sendKey("Tab");
    window.sendKey("Tab");
    ASSERT_EQ(focused(), "field");
    window.sendKey("Return");
    EXPECT_EQ(focused(), "-");
    EXPECT_EQ(window.keyFocus(), nullptr);
}

// Space and Return press the focused stop as a tap would, as often as they are pressed, and leave
// the focus on it; Space in a field types a space.
TEST_F(KeyboardPressTest, SpaceAndReturnPressTheFocusedStop)
{
    struct Case {
        const char* stop;
        std::function<int()> presses;
    };
    const std::vector<Case> cases {
        { "save", [&] { return saves; } },
        { "switch", [&] { return switchFlips; } },
        { "tile", [&] { return tileTaps; } },
        { "row1", [&] { return int(std::count(rows.selected.begin(), rows.selected.end(), 1)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        window.sendKey("Escape");
        for (int i = 0; i < 12 && (!window.keyFocus() || window.keyFocus()->accessibilityIdentifier() != c.stop); ++i)
            window.sendKey("Tab");
        ASSERT_NE(window.keyFocus(), nullptr);
        ASSERT_EQ(window.keyFocus()->accessibilityIdentifier(), c.stop);
        const int before = c.presses();
        window.sendText(" ");
        driver.advance(1);
        window.sendKey("Return");
        driver.advance(1);
        EXPECT_EQ(c.presses(), before + 2);
        EXPECT_EQ(window.keyFocus()->accessibilityIdentifier(), c.stop);
    }
    EXPECT_FALSE(toggle->isOn()); // on, then off again

    window.sendKey("Shift+Tab");
    for (int i = 0; i < 12 && focused() != "field"; ++i)
        window.sendKey("Tab");
    ASSERT_EQ(focused(), "field");
    window.sendText(" ");
    EXPECT_EQ(static_cast<TextField*>(window.firstResponder())->text(), " ");
    EXPECT_EQ(saves, 2);
}

// The ring around the focused stop is drawn by the window in the colour of its style, follows the
// focus from frame to frame without leaving a trace, and goes when the mouse touches the window.
TEST_F(KeyboardPressTest, TheFocusRingShowsInLightAndDarkAndLeavesWithTheMouse)
{
    const Point aboveSave { 250, 70 - 3 }; // on the ring's line, between the button and the field
    const Point aboveBack { 70, 70 - 3 };
    const Rgba light = Color::background().resolved(UserInterfaceStyle::Light);
    EXPECT_EQ(pixelAt(window.snapshot(1), aboveSave), light);

    for (auto [style, ring] : { std::pair { UserInterfaceStyle::Light, Color::hex(0x0060DF) }, std::pair { UserInterfaceStyle::Dark, Color::hex(0x7AB8FF) } }) {
        SCOPED_TRACE(style == UserInterfaceStyle::Dark ? "dark" : "light");
        window.setSystemStyle(style);
        window.sendKey("Escape");
        while (!window.keyFocus() || window.keyFocus() != save)
            window.sendKey("Tab");
        EXPECT_EQ(pixelAt(window.snapshot(1), aboveSave).argb32(), ring.resolved(style).argb32());
    }
    window.setSystemStyle(UserInterfaceStyle::Light);

    // Frame after frame into one bitmap: the ring moves from "save" to "back" and leaves no trace.
    ImagePainter frames(window.bounds().size, 1);
    window.renderFrame(frames.painter(), 1, true);
    window.sendKey("Shift+Tab");
    ASSERT_EQ(window.keyFocus(), back);
    window.renderFrame(frames.painter(), 1, false);
    Image both = frames.finish();
    EXPECT_EQ(pixelAt(both, aboveSave), light);
    EXPECT_EQ(pixelAt(both, aboveBack).argb32(), Color::hex(0x0060DF).resolved(UserInterfaceStyle::Light).argb32());

    driver.tap(Point { 300, 10 });
    EXPECT_EQ(window.keyFocus(), nullptr);
    EXPECT_EQ(pixelAt(window.snapshot(1), aboveBack), light);
}

// A mark laid over the screens that a tap closes: Tab reaches it and nothing it covers, Space closes
// it, and then the screen's own stops come back.
TEST_F(FocusOrderTest, AMarkOverTheScreensIsReachedAndClosedFromTheKeyboard)
{
    auto root = std::make_unique<ViewController>();
    auto* base = root.get();
    setRootViewController(window, std::move(root));
    auto* under = base->view().addSubview(std::make_unique<Button>("Under"));
    under->setFrame({ 20, 60, 100, 40 });
    under->setAccessibilityIdentifier("under");
    auto* mark = window.addSubview(std::make_unique<View>(window.bounds()));
    mark->setAccessibilityIdentifier("mark");
    mark->addGesture(std::make_unique<TapGestureRecognizer>([&](GestureRecognizer&) { mark->setHidden(true); }));
    window.layoutIfNeeded();
    EXPECT_EQ(walk("Tab", 2), (std::vector<std::string> { "mark", "mark" }));
    window.sendText(" ");
    EXPECT_TRUE(mark->isHidden());
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "under" }));
}

// A segmented control is one stop: the arrows choose the segment beside, Space the next one round.
TEST_F(FocusOrderTest, ArrowsAndSpaceChooseTheSegmentOfAFocusedSegmentedControl)
{
    auto* segments = window.addSubview(std::make_unique<SegmentedControl>(std::vector<std::string> { "A", "B", "C" }));
    segments->setFrame({ 20, 60, 280, 32 });
    segments->setSelectedSegmentIndex(0);
    std::vector<int> chosen;
    segments->addHandler(ControlEvent::ValueChanged, [&](Control&) { chosen.push_back(segments->selectedSegmentIndex()); });
    window.layoutIfNeeded();
    window.sendKey("Tab");
    ASSERT_EQ(window.keyFocus(), segments);
    window.sendKey("Right");
    window.sendKey("Right");
    window.sendKey("Right");
    window.sendKey("Left");
    window.sendText(" ");
    window.sendKey("Return");
    EXPECT_EQ(chosen, (std::vector<int> { 1, 2, 1, 2, 0 }));
}

// A button beside two fields that says it reads under the second is reached after both; a button
// that takes no keyboard press (a field's clear button) is passed by.
TEST_F(FocusOrderTest, AButtonReadsWhereItSaysAndAButtonInsideAFieldIsNoStop)
{
    struct Beside final : Button, ReadingOrderPoint {
        Point readingPoint() const override { return { 0, 40 }; }
    };
    struct InsideAField final : Button {
        bool acceptsKeyboardPress() const override { return false; }
    };
    field(window, "text", { 20, 60, 230, 30 });
    field(window, "translation", { 20, 95, 230, 30 });
    auto* minus = window.addSubview(std::make_unique<Beside>());
    minus->setFrame({ 260, 75, 40, 40 });
    minus->setAccessibilityIdentifier("minus");
    auto* clear = window.addSubview(std::make_unique<InsideAField>());
    clear->setFrame({ 220, 140, 28, 28 });
    clear->setAccessibilityIdentifier("clear");
    field(window, "next", { 20, 140, 230, 30 });
    window.layoutIfNeeded();
    EXPECT_EQ(walk("Tab", 5), (std::vector<std::string> { "text", "translation", "minus", "next", "text" }));
    EXPECT_EQ(walk("Shift+Tab", 2), (std::vector<std::string> { "next", "minus" }));
}

// Letters typed while a button has the focus mean the learner believes a field has it: the space
// among them presses nothing. Once the focus moves on, Space presses again.
TEST_F(FocusOrderTest, TypingOnAFocusedButtonNeverPressesIt)
{
    field(window, "text", { 20, 60, 230, 30 });
    int removals = 0;
    auto* remove = window.addSubview(std::make_unique<Button>("−"));
    remove->setFrame({ 260, 60, 40, 40 });
    remove->setAccessibilityIdentifier("remove");
    remove->onTap([&] { ++removals; });
    window.layoutIfNeeded();
    EXPECT_EQ(walk("Tab", 2), (std::vector<std::string> { "text", "remove" }));
    driver.type("I see");
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(focused(), "remove");
    window.sendKey("Shift+Tab");
    window.sendKey("Tab");
    ASSERT_EQ(focused(), "remove");
    window.sendText(" ");
    EXPECT_EQ(removals, 1);
}

// A list with a button floating over its foot: Tab reads the whole list, rows not laid out yet
// included, before the button, and a row reached under the button is scrolled clear of it.
TEST_F(FocusOrderTest, AFloatingButtonReadsAfterTheListUnderIt)
{
    struct ListRows : TableViewDataSource, TableViewDelegate {
        int count = 12;
        int numberOfRows(TableView&, int) override { return count; }
        TableViewCell& cellForRow(TableView& t, IndexPath p) override
        {
            TableViewCell& cell = t.dequeueReusableCell("row", p);
            cell.setAccessibilityIdentifier("row" + std::to_string(p.row));
            return cell;
        }
        double heightForRow(TableView&, IndexPath) override { return 44; }
    } rows;
    auto* table = window.addSubview(std::make_unique<TableView>(TableViewStyle::Plain));
    table->setFrame({ 0, 60, 320, 400 });
    table->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
    // Room to scroll the last rows clear of the button.
    table->setContentInset({ 0, 0, 60, 0 });
    table->registerCell("row", [] { return std::make_unique<TableViewCell>(); });
    table->setDataSource(&rows);
    table->setTableDelegate(&rows);
    auto* back = window.addSubview(std::make_unique<Button>("Back"));
    back->setFrame({ 10, 10, 80, 40 });
    back->setAccessibilityIdentifier("back");
    auto* next = window.addSubview(std::make_unique<Button>("Next"));
    next->setFrame({ 20, 400, 280, 50 });
    next->setAccessibilityIdentifier("next");
    next->setBackgroundColor(Color::gray());
    window.layoutIfNeeded();

    std::vector<std::string> order { "back" };
    for (int row = 0; row < rows.count; ++row)
        order.push_back("row" + std::to_string(row));
    order.push_back("next");
    order.push_back("back");
    const Rect cover = next->frame();
    for (const std::string& expected : order) {
        window.sendKey("Tab");
        ASSERT_EQ(focused(), expected);
        if (expected.starts_with("row")) {
            View* row = window.keyFocus();
            const Rect shown = row->convertTo(row->bounds(), nullptr);
            EXPECT_LE(shown.maxY(), cover.minY() + 0.5) << expected;
            EXPECT_GE(shown.minY(), table->frame().minY() - 0.5) << expected;
        }
    }
    // Back into the list from its end; from above, into it from its start.
    EXPECT_EQ(walk("Shift+Tab", 2), (std::vector<std::string> { "next", "row" + std::to_string(rows.count - 1) }));
    table->setContentOffset({ 0, 200 }, false);
    window.layoutIfNeeded();
    EXPECT_EQ(walk("Shift+Tab", 1), (std::vector<std::string> { "row" + std::to_string(rows.count - 2) }));
    while (focused() != "back")
        window.sendKey("Shift+Tab");
    table->setContentOffset({ 0, 200 }, false);
    window.layoutIfNeeded();
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "row0" }));
}

// The focus after a press: it stays on the pressed stop while that is still shown; a stop that
// went hands it to the first stop of what came in its place; a sheet gets it while it is on top
// and gives it back when it goes.
class FocusAfterPressTest : public FocusOrderTest {
protected:
    FocusAfterPressTest()
    {
        auto root = std::make_unique<ViewController>();
        screen = root.get();
        setRootViewController(window, std::move(root));
        back = button(screen->view(), "back", { 10, 30, 80, 40 });
        window.layoutIfNeeded();
    }
    Button* button(View& parent, const std::string& name, Rect frame, std::function<void()> action = {})
    {
        auto* b = parent.addSubview(std::make_unique<Button>(name));
        b->setFrame(frame);
        b->setAccessibilityIdentifier(name);
        b->onTap(action ? std::move(action) : [] { });
        return b;
    }
    // A card with two answers; an answer takes the card away after a swipe and deals a new one.
    void deal(int number)
    {
        auto card = std::make_unique<View>(Rect { 20, 100, 280, 300 });
        View* raw = card.get();
        const std::string name = "card" + std::to_string(number);
        button(*raw, name + ".speak", { 10, 10, 60, 40 });
        button(*raw, name + ".reveal", { 10, 120, 260, 60 }, [this, raw] {
            raw->subviews()[1]->setHidden(true);
            raw->subviews()[2]->setHidden(false);
            raw->subviews()[3]->setHidden(false);
        });
        button(*raw, name + ".know", { 10, 230, 120, 50 }, [this, raw, number] { answer(*raw, number); })->setHidden(true);
        button(*raw, name + ".again", { 150, 230, 120, 50 }, [this, raw, number] { answer(*raw, number); })->setHidden(true);
        // The next card waits under this one.
        screen->view().insertSubview(std::move(card), 0);
    }
    void answer(View& card, int number)
    {
        deal(number + 1);
        platform::WeakPtr<View> gone = card.weakPtr();
        card.setFrame(card.frame().offsetBy(-400, 0));
        platform::mainLoop().postAfter(platform::seconds(0.3), [gone] {
            if (gone)
                gone->removeFromSuperview();
        });
    }

    ViewController* screen = nullptr;
    Button* back = nullptr;
};

TEST_F(FocusAfterPressTest, APressLeavesTheFocusOnWhatCameForward)
{
    deal(1);
    window.layoutIfNeeded();
    int keys = 0;
    auto key = [&](const std::string& k) {
        ++keys;
        if (k == " ")
            window.sendText(k);
        else
            window.sendKey(k);
        driver.advance(0.5);
        return focused();
    };
    EXPECT_EQ(key("Tab"), "back");
    EXPECT_EQ(key("Tab"), "card1.speak");
    // Still there: the focus stays.
    EXPECT_EQ(key(" "), "card1.speak");
    EXPECT_EQ(key("Tab"), "card1.reveal");
    for (int card = 1; card <= 3; ++card) {
        SCOPED_TRACE(card);
        const std::string name = "card" + std::to_string(card);
        keys = 0;
        if (card > 1) {
            // The new card's first stop has it: Tab goes on to the tile.
            EXPECT_EQ(focused(), name + ".speak");
            EXPECT_EQ(key("Tab"), name + ".reveal");
        }
        // The tile went with what it revealed: the first answer has the focus, the second is next.
        EXPECT_EQ(key(" "), name + ".know");
        EXPECT_EQ(key("Tab"), name + ".again");
        EXPECT_EQ(key("Return"), "card" + std::to_string(card + 1) + ".speak");
        EXPECT_LE(keys, 4);
    }
    // The mouse takes over: nothing comes back by itself.
    driver.tap(Point { 300, 600 });
    window.sendKey("Tab");
    window.sendKey("Tab");
    window.sendKey("Tab");
    ASSERT_EQ(focused(), "card4.reveal");
    driver.tap(*window.keyFocus());
    driver.advance(1);
    EXPECT_EQ(window.keyFocus(), nullptr);
}

TEST_F(FocusAfterPressTest, ASheetTakesTheFocusAndGivesItBack)
{
    ViewController* sheet = nullptr;
    auto* open = button(screen->view(), "open", { 100, 30, 80, 40 }, [&] {
        auto vc = std::make_unique<ViewController>();
        vc->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        sheet = vc.get();
        button(vc->view(), "close", { 20, 100, 80, 40 }, [&] { sheet->dismiss(true); });
        button(vc->view(), "other", { 20, 150, 80, 40 });
        screen->present(std::move(vc), true);
    });
    button(screen->view(), "after", { 200, 30, 80, 40 });
    window.layoutIfNeeded();
    EXPECT_EQ(walk("Tab", 2), (std::vector<std::string> { "back", "open" }));
    window.sendText(" ");
    driver.advance(1);
    ASSERT_NE(screen->presentedViewController(), nullptr);
    EXPECT_EQ(focused(), "close");
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "other" }));
    EXPECT_EQ(walk("Shift+Tab", 1), (std::vector<std::string> { "close" }));
    window.sendKey("Return");
    driver.advance(1);
    ASSERT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(window.keyFocus(), open);
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "after" }));
    // A sheet a field was edited in gives the focus back as well.
    window.sendKey("Shift+Tab");
    window.sendKey("Return");
    driver.advance(1);
    auto* text = field(sheet->view(), "text", { 20, 200, 200, 30 });
    ASSERT_TRUE(text->becomeFirstResponder());
    driver.type("abc");
    sheet->dismiss(true);
    driver.advance(1);
    EXPECT_EQ(window.keyFocus(), open);
}

// A controller outside the window's controllers (search results shown in their owner's view) whose
// row opens a menu, while the search field above still has the text: the menu is on top and takes
// the keyboard, and a menu closed unused gives the text back.
TEST_F(FocusAfterPressTest, WhatIsPresentedOverAFieldTakesTheKeyboard)
{
    auto* search = field(screen->view(), "search", { 20, 80, 280, 30 });
    ViewController results;
    screen->view().addSubview(results.takeView())->setFrame({ 0, 120, 320, 300 });
    ViewController* menu = nullptr;
    Button* cancel = nullptr;
    button(results.view(), "result", { 20, 20, 280, 44 }, [&] {
        auto vc = std::make_unique<ViewController>();
        vc->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        menu = vc.get();
        button(vc->view(), "open", { 20, 100, 80, 40 });
        cancel = button(vc->view(), "cancel", { 20, 150, 80, 40 }, [&] { menu->dismiss(true); });
        results.present(std::move(vc), true);
    });
    window.layoutIfNeeded();

    // With the mouse: the field loses the text while the menu covers it.
    driver.tap(*search);
    driver.type("wetter");
    driver.tap(*window.hitTest({ 160, 160 }));
    driver.advance(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(topViewController(window), menu);
    EXPECT_EQ(window.firstResponder(), nullptr);
    window.sendText("x");
    EXPECT_EQ(search->text(), "wetter");
    EXPECT_EQ(walk("Tab", 3), (std::vector<std::string> { "open", "cancel", "open" }));
    driver.tap(*cancel);
    driver.advance(1);
    ASSERT_EQ(topViewController(window), screen);
    EXPECT_EQ(focused(), "search");

    // With the keyboard: from the field to the row, which opens the menu with the focus in it.
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "result" }));
    window.sendKey("Return");
    driver.advance(1);
    EXPECT_EQ(focused(), "open");
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "cancel" }));
    window.sendKey("Return");
    driver.advance(1);
    EXPECT_EQ(focused(), "result");
    EXPECT_EQ(search->text(), "wetter");
}

// Tab from a stop inside a scroll view to one outside it (a button under a card's scrolling
// content) leaves the content where it stood, whatever room it has to scroll.
TEST_F(FocusAfterPressTest, TabOutOfAScrollViewLeavesItWhereItStood)
{
    auto* content = screen->view().addSubview(std::make_unique<ScrollView>(Rect { 20, 100, 280, 200 }));
    content->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
    content->setContentSize({ 280, 290 });
    button(*content, "speak", { 10, 10, 60, 40 });
    button(screen->view(), "know", { 20, 320, 120, 50 });
    window.layoutIfNeeded();
    EXPECT_EQ(walk("Tab", 3), (std::vector<std::string> { "back", "speak", "know" }));
    EXPECT_EQ(content->contentOffset().y, 0);
    EXPECT_EQ(walk("Shift+Tab", 1), (std::vector<std::string> { "speak" }));
    EXPECT_EQ(content->contentOffset().y, 0);
}

// Rows that say which item they show, as the rows of list screens do.
struct ItemRows : TableViewDataSource, TableViewDelegate {
    int numberOfRows(TableView&, int) override { return int(items.size()); }
    TableViewCell& cellForRow(TableView& t, IndexPath p) override
    {
        TableViewCell& cell = t.dequeueReusableCell("row", p);
        cell.textLabel().setText(items[size_t(p.row)]);
        cell.itemKey = items[size_t(p.row)];
        return cell;
    }
    std::optional<IndexPath> indexPathForItem(TableView&, const std::string& key) override
    {
        auto it = std::find(items.begin(), items.end(), key);
        return it == items.end() ? std::nullopt : std::optional<IndexPath>(IndexPath { 0, int(it - items.begin()) });
    }
    double heightForRow(TableView&, IndexPath) override { return 44; }
    std::vector<std::string> items;
};

// A list read again while a row has the focus: the focus goes with the item the row showed,
// scrolled into view wherever it went, and to no row once the item has left the list. Scrolled
// away by the wheel, the row stays where the wheel took it.
TEST_F(FocusAfterPressTest, TheFocusFollowsTheItemItsRowShowedWhenTheListIsReadAgain)
{
    using Items = std::vector<std::string>;
    // A second, frame by frame, as the window settles the focus while the time passes.
    auto frames = [&] {
        for (int frame = 0; frame < 10; ++frame)
            driver.advance(0.1);
    };
    // Thirty rows, more than the list shows, the third with the focus.
    auto list = [&](ItemRows& rows) {
        for (int i = 0; i < 30; ++i)
            rows.items.push_back("item" + std::to_string(i));
        auto* table = screen->view().addSubview(std::make_unique<TableView>(TableViewStyle::Plain));
        table->setFrame({ 0, 80, 320, 300 });
        table->setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
        table->registerCell("row", [] { return std::make_unique<TableViewCell>(); });
        table->setDataSource(&rows);
        table->setTableDelegate(&rows);
        window.layoutIfNeeded();
        window.setKeyFocus(table->cellForRow({ 0, 2 }));
        driver.advance(0.5);
        return table;
    };
    const struct {
        const char* name;
        std::function<void(Items&)> change;
        const char* focus; // the item whose row has the focus; null for none
    } cases[] = {
        { "it moves to the end", [](Items& items) { std::rotate(items.begin() + 2, items.begin() + 3, items.end()); }, "item2" },
        { "it moves to the top", [](Items& items) { std::rotate(items.begin(), items.begin() + 2, items.begin() + 3); }, "item2" },
        { "one before it goes", [](Items& items) { items.erase(items.begin()); }, "item2" },
        { "it leaves the list", [](Items& items) { items.erase(items.begin() + 2); }, nullptr },
        { "all is new", [](Items& items) { for (auto& item : items) item = "new" + item; }, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemRows rows;
        TableView* table = list(rows);
        c.change(rows.items);
        table->reloadData();
        frames();
        auto* row = dynamic_cast<TableViewCell*>(window.keyFocus());
        if (c.focus) {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->textLabel().text(), c.focus);
            const Rect shown = table->convertTo(table->bounds(), nullptr);
            EXPECT_TRUE(shown.contains(row->convertTo(row->bounds(), nullptr).center())) << "scrolled into view";
        } else {
            EXPECT_TRUE(!window.keyFocus() || !window.keyFocus()->isDescendantOf(table)) << "no row has the focus";
        }
        table->removeFromSuperview();
    }

    ItemRows rows;
    TableView* table = list(rows);
    window.sendScroll({ 160, 200 }, { 0, 600 });
    frames();
    EXPECT_GT(table->contentOffset().y, 3 * 44) << "the row is not brought back";
}

// The typing ends from the keyboard: the focus goes on from the field. A field that stays (a typed
// goal) leaves Tab to go on from it; a field that goes with what it answered (a typed answer, the
// card revealed) hands the focus to what came forward, as a pressed stop that went does.
TEST_F(FocusAfterPressTest, WhenTheTypingEndsTheFocusGoesOnFromTheField)
{
    auto* goal = field(screen->view(), "goal", { 20, 100, 120, 40 });
    button(screen->view(), "unlimited", { 160, 100, 120, 40 });
    window.layoutIfNeeded();
    driver.tap(*goal);
    driver.type("8");
    window.sendKey("Return");
    driver.advance(1);
    EXPECT_EQ(focused(), "-");
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "unlimited" }));

    auto* answer = field(screen->view(), "answer", { 20, 200, 200, 40 });
    platform::WeakPtr<View> typed = answer->weakPtr();
    answer->shouldReturn = [&](TextInput&) {
        // Checked, then shown for a moment, then the card reveals the word in its place.
        platform::mainLoop().postAfter(platform::seconds(0.6), [&, typed] {
            button(screen->view(), "speak", { 20, 200, 60, 40 });
            button(screen->view(), "remembered", { 20, 300, 200, 40 });
            if (typed)
                typed->removeFromSuperview();
        });
        return true;
    };
    window.layoutIfNeeded();
    driver.tap(*answer);
    driver.type("trocken");
    window.sendKey("Return");
    driver.advance(2);
    EXPECT_EQ(focused(), "speak");
    EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "remembered" }));
}

// An alert takes the keyboard when it appears, though the mouse had it: Return and Space press its
// default button (its cancel one when the other would destroy something), Escape its cancel one
// (or its only one). Typing in a field stops while it shows
// and goes on once it has gone.
TEST_F(FocusAfterPressTest, AnAlertTakesTheKeyboardWhenItAppears)
{
    using Style = AlertActionStyle;
    struct Action {
        const char* title;
        Style style;
    };
    const struct {
        const char* name;
        AlertControllerStyle kind;
        std::vector<Action> actions;
        std::optional<size_t> preferred;
        const char* key;
        const char* pressed; // "" when the alert stays
    } cases[] = {
        { "one button, Return", AlertControllerStyle::Alert, { { "OK", Style::Default } }, {}, "Return", "OK" },
        { "one button, Space", AlertControllerStyle::Alert, { { "OK", Style::Default } }, {}, " ", "OK" },
        { "one button, Escape", AlertControllerStyle::Alert, { { "OK", Style::Default } }, {}, "Escape", "OK" },
        { "cancel and delete, Return", AlertControllerStyle::Alert, { { "Cancel", Style::Cancel }, { "Delete", Style::Destructive } }, {}, "Return", "Cancel" },
        { "save or cancel, Return", AlertControllerStyle::Alert, { { "Cancel", Style::Cancel }, { "Save", Style::Default } }, {}, "Return", "Save" },
        { "cancel and delete, Escape", AlertControllerStyle::Alert, { { "Cancel", Style::Cancel }, { "Delete", Style::Destructive } }, {}, "Escape", "Cancel" },
        { "last of several", AlertControllerStyle::Alert, { { "Retry", Style::Default }, { "Report", Style::Default }, { "Cancel", Style::Cancel } }, {}, "Return", "Report" },
        { "preferred", AlertControllerStyle::Alert, { { "Retry", Style::Default }, { "Report", Style::Default }, { "Cancel", Style::Cancel } }, 0, "Return", "Retry" },
        { "no cancel among two", AlertControllerStyle::Alert, { { "Yes", Style::Default }, { "No", Style::Default } }, {}, "Escape", "" },
        { "sheet, Return", AlertControllerStyle::ActionSheet, { { "Cancel", Style::Cancel }, { "Files", Style::Default }, { "Drive", Style::Default } }, {}, "Return", "Files" },
        { "sheet, Escape", AlertControllerStyle::ActionSheet, { { "Cancel", Style::Cancel }, { "Files", Style::Default }, { "Drive", Style::Default } }, {}, "Escape", "Cancel" },
    };
    std::vector<std::string> pressed;
    auto present = [&](AlertControllerStyle kind, const std::vector<Action>& actions, std::optional<size_t> preferred) {
        auto alert = std::make_unique<AlertController>("Failed", "The restore failed", kind);
        for (const Action& a : actions)
            alert->addAction({ a.title, a.style, [&pressed, title = std::string(a.title)] { pressed.push_back(title); } });
        alert->preferredAction = preferred;
        screen->present(std::move(alert), true);
        driver.advance(1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressed.clear();
        // The mouse has the window: nothing has the keyboard focus.
        driver.tap(Point { 300, 600 });
        ASSERT_EQ(window.keyFocus(), nullptr);
        present(c.kind, c.actions, c.preferred);
        if (std::string(c.key) == " ")
            window.sendText(" ");
        else
            window.sendKey(c.key);
        driver.advance(1);
        EXPECT_EQ(pressed, std::string(c.pressed).empty() ? std::vector<std::string> {} : std::vector<std::string> { c.pressed });
        EXPECT_EQ(screen->presentedViewController() == nullptr, !std::string(c.pressed).empty());
        if (auto* left = screen->presentedViewController())
            left->dismiss(false);
        driver.advance(1);
    }

    // From the keyboard as well: the default button has the focus, not the first one, and the
    // button that opened the alert gets it back.
    auto* open = button(screen->view(), "open", { 100, 30, 80, 40 }, [&] {
        present(AlertControllerStyle::Alert, { { "Cancel", Style::Cancel }, { "Delete", Style::Destructive } }, {});
    });
    window.layoutIfNeeded();
    pressed.clear();
    driver.tap(Point { 300, 600 });
    EXPECT_EQ(walk("Tab", 2), (std::vector<std::string> { "back", "open" }));
    window.sendKey("Return");
    driver.advance(1);
    ASSERT_NE(screen->presentedViewController(), nullptr);
    EXPECT_EQ(focused(), "alert.action.0") << "Return alone never deletes";
    window.sendKey("Tab");
    EXPECT_EQ(focused(), "alert.action.1");
    window.sendKey("Return");
    driver.advance(1);
    EXPECT_EQ(pressed, std::vector<std::string> { "Delete" });
    EXPECT_EQ(window.keyFocus(), open);
    // Opened by a click and answered by a key: the keyboard takes up at the button clicked, not
    // at the first stop (a back button one more Return would press).
    pressed.clear();
    driver.tap(*open);
    driver.advance(1);
    ASSERT_NE(screen->presentedViewController(), nullptr);
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_EQ(pressed, std::vector<std::string> { "Cancel" });
    EXPECT_EQ(window.keyFocus(), open);
    // Another click meanwhile, on what the press brought up, leaves that as it was.
    pressed.clear();
    driver.tap(*open);
    driver.advance(1);
    ASSERT_NE(screen->presentedViewController(), nullptr);
    driver.tap(Point { 160, 60 });
    window.sendKey("Tab");
    ASSERT_EQ(focused(), "alert.action.0");
    window.sendKey("Return");
    driver.advance(1);
    EXPECT_EQ(pressed, std::vector<std::string> { "Cancel" });
    EXPECT_EQ(window.keyFocus(), open);
    // A drag that began on the button presses nothing: the keyboard takes up at the last stop a
    // tap pressed.
    driver.tap(*back);
    driver.drag(open->convertTo(open->bounds(), nullptr).center(), Point { 300, 600 });
    present(AlertControllerStyle::Alert, { { "OK", Style::Default } }, {});
    window.sendKey("Return");
    driver.advance(1);
    EXPECT_EQ(window.keyFocus(), back);

    auto* text = field(screen->view(), "text", { 20, 200, 200, 30 });
    window.layoutIfNeeded();
    ASSERT_TRUE(text->becomeFirstResponder());
    driver.type("ab");
    pressed.clear();
    present(AlertControllerStyle::Alert, { { "OK", Style::Default } }, {});
    EXPECT_EQ(window.firstResponder(), nullptr) << "the alert has the keyboard";
    window.sendKey("Return");
    driver.advance(1);
    EXPECT_EQ(pressed, std::vector<std::string> { "OK" });
    EXPECT_EQ(window.firstResponder(), text);
    driver.type("c");
    EXPECT_EQ(text->text(), "abc");
}

// Escape that no control takes closes the sheet on top as a swipe down does (one that may not go
// is only told), else goes back a screen as the back button does; also from a field being edited.
// A screen whose back button is its own, or hidden, stays.
TEST_F(FocusOrderTest, EscapeClosesTheSheetOnTopElseGoesBackAScreen)
{
    struct Refusing final : AdaptivePresentationDelegate {
        int attempts = 0;
        bool presentationControllerShouldDismiss(ViewController&) override { return false; }
        void presentationControllerDidAttemptToDismiss(ViewController&) override { ++attempts; }
    } refusing;
    auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
    auto* stack = navigation.get();
    setRootViewController(window, std::move(navigation));
    window.layoutIfNeeded();
    auto push = [&](const std::string& name) {
        auto screen = std::make_unique<ViewController>();
        auto* raw = screen.get();
        stack->pushViewController(std::move(screen), false);
        driver.advance(1);
        auto* typed = field(raw->view(), name, { 20, 200, 200, 30 });
        window.layoutIfNeeded();
        return std::pair { raw, typed };
    };
    auto sheet = [&](AdaptivePresentationDelegate* delegate) {
        auto page = std::make_unique<ViewController>();
        page->modalPresentationStyle = ModalPresentationStyle::PageSheet;
        page->presentationDelegate = delegate;
        auto* raw = page.get();
        stack->topViewController()->present(std::move(page), false);
        driver.advance(1);
        return raw;
    };

    auto* second = push("second").first;
    sheet(&refusing);
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_EQ(refusing.attempts, 1);
    ASSERT_NE(second->presentedViewController(), nullptr) << "a sheet that may not go stays";
    second->presentedViewController()->dismiss(false);
    driver.advance(1);
    sheet(nullptr);
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_EQ(second->presentedViewController(), nullptr);
    EXPECT_EQ(stack->viewControllers().size(), 2u) << "one Escape, one step";

    ASSERT_TRUE(push("third").second->becomeFirstResponder());
    driver.type("ab");
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 2u) << "from a field being edited too";

    second->navigationItem().hidesBackButton = true;
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    second->navigationItem().hidesBackButton = false;
    second->navigationItem().setLeftItems({ BarButtonItem {} });
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    second->navigationItem().setLeftItems({});
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    window.sendKey("Escape");
    driver.advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

// The app's own build: a stack holding the tab bar alone, each tab a stack of its own. Escape goes
// back in the selected tab by the same rules, and a screen pushed over the tab bar goes first.
// Nothing goes back under a mark laid over the screens.
TEST_F(FocusOrderTest, EscapeGoesBackInTheSelectedTabsOwnStack)
{
    std::vector<std::unique_ptr<ViewController>> stacks;
    stacks.push_back(std::make_unique<NavigationController>(std::make_unique<ViewController>()));
    stacks.push_back(std::make_unique<NavigationController>(std::make_unique<ViewController>()));
    auto* first = static_cast<NavigationController*>(stacks[0].get());
    auto* second = static_cast<NavigationController*>(stacks[1].get());
    auto tabs = std::make_unique<TabBarController>();
    auto* tabBar = tabs.get();
    tabs->setViewControllers(std::move(stacks));
    auto root = std::make_unique<NavigationController>(std::move(tabs));
    auto* outer = root.get();
    outer->setNavigationBarHidden(true);
    setRootViewController(window, std::move(root));
    window.layoutIfNeeded();
    auto push = [&](NavigationController& stack) {
        stack.pushViewController(std::make_unique<ViewController>(), false);
        driver.advance(1);
        return stack.topViewController();
    };
    auto escape = [&] {
        window.sendKey("Escape");
        driver.advance(1);
    };

    ViewController* sub = push(*first);
    push(*first);
    escape();
    EXPECT_EQ(first->viewControllers().size(), 2u) << "one Escape, one step";
    sub->navigationItem().hidesBackButton = true;
    escape();
    EXPECT_EQ(first->viewControllers().size(), 2u) << "no back button: the screen stays";
    sub->navigationItem().hidesBackButton = false;
    sub->navigationItem().setLeftItems({ BarButtonItem {} });
    escape();
    EXPECT_EQ(first->viewControllers().size(), 2u) << "a back button of its own: the screen stays";
    sub->navigationItem().setLeftItems({});
    auto* mark = window.addSubview(std::make_unique<View>(window.bounds()));
    mark->addGesture(std::make_unique<TapGestureRecognizer>([&](GestureRecognizer&) { mark->setHidden(true); }));
    escape();
    EXPECT_EQ(first->viewControllers().size(), 2u) << "under a mark laid over the screens: the screen stays";
    mark->setHidden(true);

    tabBar->setSelectedIndex(1);
    push(*second);
    escape();
    EXPECT_EQ(second->viewControllers().size(), 1u);
    EXPECT_EQ(first->viewControllers().size(), 2u) << "the tab not shown is left as it is";

    tabBar->setSelectedIndex(0);
    push(*outer);
    escape();
    EXPECT_EQ(outer->viewControllers().size(), 1u);
    EXPECT_EQ(first->viewControllers().size(), 2u);
    escape();
    EXPECT_EQ(first->viewControllers().size(), 1u);
    escape();
    EXPECT_EQ(first->viewControllers().size(), 1u);
    EXPECT_EQ(outer->viewControllers().size(), 1u);
}

// A screen whose bar scrolls its list back to the top when tapped: the bar is reached through its
// buttons, never as a stop of its own, by Tab or when an alert opened by a click has closed.
TEST_F(FocusOrderTest, ANavigationBarThatTakesATapIsNoStop)
{
    auto screen = std::make_unique<ViewController>();
    auto* raw = screen.get();
    auto navigation = std::make_unique<NavigationController>(std::move(screen));
    NavigationBar& bar = navigation->navigationBar();
    setRootViewController(window, std::move(navigation));
    int barTaps = 0;
    bar.addGestureRecognizer(std::make_unique<TapGestureRecognizer>([&](GestureRecognizer&) { ++barTaps; }));
    raw->navigationItem().setTitle("Words");
    raw->navigationItem().setRightItems({ BarButtonItem { .title = "Edit", .action = [] { }, .accessibilityIdentifier = "edit" } });
    auto* open = raw->view().addSubview(std::make_unique<Button>("Open"));
    open->setFrame({ 20, 200, 120, 40 });
    open->setAccessibilityIdentifier("open");
    open->onTap([&] {
        auto alert = std::make_unique<AlertController>("Error", "No words found");
        alert->addAction({ "OK", AlertActionStyle::Default, [] { } });
        raw->present(std::move(alert), true);
    });
    window.layoutIfNeeded();

    EXPECT_EQ(walk("Tab", 3), (std::vector<std::string> { "edit", "open", "edit" }));
    driver.tap(*open);
    driver.advance(1);
    ASSERT_NE(raw->presentedViewController(), nullptr);
    window.sendKey("Return");
    driver.advance(1);
    ASSERT_EQ(raw->presentedViewController(), nullptr);
    EXPECT_NE(window.keyFocus(), &bar);
    for (int i = 0; i < 3; ++i) {
        window.sendKey("Tab");
        EXPECT_NE(window.keyFocus(), &bar);
    }
    EXPECT_EQ(barTaps, 0);
}

} // namespace

namespace {

// Going back from a screen pushed from the keyboard gives the focus back to what pushed it, not to
// the bar above; so does a screen pushed once something presented over the first one has gone (a
// file chosen in a picker opens the next step).
TEST_F(FocusOrderTest, GoingBackGivesTheFocusToWhatPushedTheScreen)
{
    struct Case {
        const char* name;
        bool throughPicker;
    };
    for (const Case c : { Case { "pushed at once", false }, Case { "pushed after a picker", true } }) {
        SCOPED_TRACE(c.name);
        NavigationController* navigation = nullptr;
        ViewController* menu = newStack(navigation);
        menu->navigationItem().setLeftItems({ BarButtonItem { .title = "Close", .action = [] { }, .accessibilityIdentifier = "close" } });
        auto push = [navigation] {
            auto next = std::make_unique<ViewController>();
            auto* import = next->view().addSubview(std::make_unique<Button>("Import"));
            import->setFrame({ 20, 300, 200, 44 });
            import->setAccessibilityIdentifier("import");
            navigation->pushViewController(std::move(next), true);
        };
        for (const char* name : { "file", "csv" }) {
            auto* row = menu->view().addSubview(std::make_unique<Button>(name));
            row->setFrame({ 20, std::string(name) == "file" ? 100.0 : 200.0, 280, 44 });
            row->setAccessibilityIdentifier(name);
            row->onTap([&, menu, push] {
                if (!c.throughPicker)
                    return push();
                auto picker = std::make_unique<ViewController>();
                picker->modalPresentationStyle = ModalPresentationStyle::PageSheet;
                auto* file = picker->view().addSubview(std::make_unique<Button>("words.csv"));
                file->setFrame({ 20, 100, 280, 44 });
                file->setAccessibilityIdentifier("words.csv");
                file->onTap([menu, push] { menu->dismiss(true, push); });
                menu->present(std::move(picker), true);
            });
        }
        driver.advance(1);
        EXPECT_EQ(walk("Tab", 3), (std::vector<std::string> { "close", "file", "csv" }));
        window.sendKey("Return");
        driver.advance(1);
        if (c.throughPicker) {
            ASSERT_EQ(focused(), "words.csv");
            window.sendKey("Return");
            driver.advance(1);
        }
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        window.sendKey("Escape");
        driver.advance(1);
        ASSERT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_EQ(focused(), "csv");
    }
}

} // namespace

namespace {

// A screen that comes forward from the keyboard rings its own first stop, not a button of its bar
// (back, close) that one more Return would press to leave it; a screen whose bar holds its only
// stops rings the bar.
TEST_F(FocusOrderTest, AScreenThatComesForwardRingsItsOwnFirstStopNotItsBar)
{
    struct Case {
        const char* name;
        bool sheet;
        bool content;
        const char* ringed;
    };
    for (const Case c : { Case { "pushed", false, true, "import" }, Case { "sheet with a close button", true, true, "import" },
             Case { "pushed, bar only", false, false, "nav.back" } }) {
        SCOPED_TRACE(c.name);
        NavigationController* navigation = nullptr;
        ViewController* menu = newStack(navigation);
        auto* open = menu->view().addSubview(std::make_unique<Button>("open"));
        open->setFrame({ 20, 200, 280, 44 });
        open->setAccessibilityIdentifier("open");
        open->onTap([&, menu, navigation] {
            auto next = std::make_unique<ViewController>();
            if (c.content) {
                auto* import = next->view().addSubview(std::make_unique<Button>("Import"));
                import->setFrame({ 20, 300, 200, 44 });
                import->setAccessibilityIdentifier("import");
            }
            if (!c.sheet)
                return navigation->pushViewController(std::move(next), true);
            next->navigationItem().setLeftItems({ BarButtonItem { .title = "Close", .action = [] { }, .accessibilityIdentifier = "close" } });
            auto sheet = std::make_unique<NavigationController>(std::move(next));
            sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
            menu->present(std::move(sheet), true);
        });
        driver.advance(1);
        EXPECT_EQ(walk("Tab", 1), (std::vector<std::string> { "open" }));
        window.sendKey("Return");
        driver.advance(1);
        EXPECT_EQ(focused(), c.ringed);
    }
}

} // namespace
