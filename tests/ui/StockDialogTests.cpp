/*
 * Tests the stock bottom dialogs: the value picker, the row menu, number input, the bottom alert
 * and the action sheet. Each is built and set up through its public fields, then passed to the
 * templated present(), which hands it to presentPanModal, advances one second and returns a typed
 * reference. The cell and item helpers find a row by id. item goes through the adapter's data
 * source sections, so it works without a laid-out cell. A dialog counts as closed when the root
 * controller has no presented controller.
 */
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "ui/ActionSheetDialogController.h"
#include "ui/BottomAlertViewController.h"
#include "ui/ButtonRows.h"
#include "platform/kit/ImageView.h"
#include "ui/BottomSheetMenuDialogController.h"
#include "ui/NumberInputDialogController.h"
#include "ui/PanModalPresentationController.h"
#include "ui/PickerDialogController.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform::kit;

namespace {

class StockDialogTest : public ::testing::Test {
protected:
    StockDialogTest()
    {
        Application::ensure();
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
    }
    // D must be a controller type that presentPanModal accepts. The returned reference points at
    // the dialog, which the presentation now owns.
    template <class D>
    D& present(std::unique_ptr<D> dialog)
    {
        D* d = dialog.get();
        presentPanModal(*rootViewController(window), std::move(dialog));
        driver.advance(1);
        return *d;
    }
    bool isShown() { return rootViewController(window)->presentedViewController() != nullptr; }
    // Fetches the adapter's cell for a row id. The tests assert the result before they tap it.
    TableViewCell* cell(BaseBottomDialog& d, const std::string& id) { return d.dialogDelegate().adapter()->cellForItem(id); }
    const ListItem* item(BaseBottomDialog& d, const std::string& id)
    {
        const auto& sections = d.dialogDelegate().adapter()->dataSource()->sections();
        auto p = DiffDataSource::indexPath(id, sections);
        // indexPath yields an empty optional for an unknown id, and then item returns nullptr, as
        // for "note" in PickerEdgeCases.
        return p ? sections[size_t(p->section)].items[size_t(p->row)].get() : nullptr;
    }

    platform::VirtualTime time;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

// Each value v gets the title "Value v", and each reported value is appended to *reported, which
// must outlive the dialog.
std::unique_ptr<PickerDialogController<int>> picker(std::vector<int> values, std::optional<int> selected, std::vector<int>* reported)
{
    auto p = std::make_unique<PickerDialogController<int>>();
    p->dialogTitle = "Pick";
    p->values = values;
    for (int v : values)
        p->titles.push_back("Value " + std::to_string(v));
    p->selectedValue = selected;
    p->callback = [reported](const int& v) { reported->push_back(v); };
    return p;
}

// True only for a selection-option item with checked set. A null item or any other row type gives
// false.
bool checked(BaseBottomDialog& d, const ListItem* i)
{
    (void)d;
    auto* option = dynamic_cast<const SelectionOptionAdapterDelegate::Item*>(i);
    return option && option->checked;
}

} // namespace

// Option ids are indexes as strings, so "1" is 20, the preselected value, and "2" is 30. The check
// mark moves on the tap, but the value is reported only after a short delay, and then the picker
// closes.
TEST_F(StockDialogTest, PickerReportsTheTappedValueAfterAMomentAndCloses)
{
    std::vector<int> reported;
    auto& p = present(picker({ 10, 20, 30 }, 20, &reported));
    EXPECT_TRUE(checked(p, item(p, "1")));
    ASSERT_TRUE(cell(p, "2"));
    driver.tap(*cell(p, "2"));
    EXPECT_TRUE(checked(p, item(p, "2"))) << "the check mark moves at once";
    EXPECT_TRUE(reported.empty());
    driver.advance(0.3);
    EXPECT_EQ(reported, std::vector<int> { 30 });
    driver.advance(1);
    EXPECT_FALSE(isShown());
}

TEST_F(StockDialogTest, PickerEdgeCases)
{
    std::vector<int> reported;
    // 99 is not among the values, so the selection falls back to index 0. There is no "note" row.
    // Tapping the title row does nothing, and a dim tap closes the picker without reporting.
    auto& p = present(picker({ 10, 20 }, 99, &reported));
    EXPECT_EQ(p.currentSelectedIndex, 0u);
    EXPECT_EQ(item(p, "note"), nullptr);
    driver.tap(*cell(p, "title")); // not an option
    driver.advance(1);
    EXPECT_TRUE(isShown());
    driver.tap({ 100, 60 }); // the dim: closes, reports nothing
    driver.advance(1);
    EXPECT_FALSE(isShown());
    EXPECT_TRUE(reported.empty());
}

// The menu passes each tapped row's id to its listener and stays open, leaving any closing to the
// listener.
TEST_F(StockDialogTest, MenuForwardsTappedRows)
{
    auto menu = std::make_unique<BottomSheetMenuDialogController>();
    menu->rowDelegates = std::vector<DiffAdapterDelegatePtr> { std::make_shared<TitleAdapterDelegate>() };
    menu->items = std::vector<SectionItem> { SectionItem({ makeItem<TitleAdapterDelegate::Item>("a", "Menu row") }, "s") };
    std::vector<std::string> taps;
    menu->itemSelectionListener = [&](const ListItemPtr& i, BottomSheetMenuDialogController&) { taps.push_back(i->id); };
    auto& m = present(std::move(menu));
    driver.tap(*cell(m, "a"));
    driver.advance(1);
    EXPECT_EQ(taps, std::vector<std::string> { "a" });
    EXPECT_TRUE(isShown());
}

// With an initial and current value of 7 and a range of 1 to 999, a valid changed number is
// reported and closes the dialog. An unchanged number closes it silently. Out-of-range, empty or
// non-numeric text keeps it open and reports nothing.
TEST_F(StockDialogTest, NumberInputReportsOnlyValidChangedValues)
{
    struct Case {
        const char* name;
        std::string typed;
        std::optional<int64_t> reported;
        bool staysOpen;
    };
    const Case cases[] = {
        { "valid and changed", "42", 42, false },
        { "equal to the initial value", "7", std::nullopt, false },
        { "below the minimum", "0", std::nullopt, true },
        { "above the maximum", "1000", std::nullopt, true },
        { "empty", "", std::nullopt, true },
        { "not a number", "4x", std::nullopt, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = std::make_unique<NumberInputDialogController>();
        dialog->dialogTitle = "Days";
        dialog->initialValue = 7;
        dialog->currentValue = 7;
        dialog->minValue = 1;
        dialog->maxValue = 999;
        std::optional<int64_t> reported;
        dialog->onNumberSelectedListener = [&](int64_t v) { reported = v; };
        auto& d = present(std::move(dialog));
        // The field length follows the digits of maxValue: 999 has 3.
        EXPECT_EQ(d.maxLength(), 3);
        d.onTextChanged("input_field", c.typed);
        // The right button is the confirm action. It is called directly, so typed text is judged
        // without a tap.
        d.onRightButtonClick(TwinActionButtonsAdapterDelegate::Item("buttons", "", ""));
        driver.advance(1);
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(isShown(), c.staysOpen);
        // An open dialog is cleared so the next case presents a fresh one.
        if (isShown()) {
            rootViewController(window)->dismiss(false);
            driver.advance(1);
        }
    }
}

// A maximum of 0 still allows 1 character. With max -5 and min -120 the limit is 4, the length of
// "-120", so the minus sign counts and the longer bound wins.
TEST_F(StockDialogTest, NumberInputGuardsAMaximumOfZeroOrBelow)
{
    NumberInputDialogController d;
    d.maxValue = 0;
    EXPECT_EQ(d.maxLength(), 1);
    d.maxValue = -5;
    d.minValue = -120;
    EXPECT_EQ(d.maxLength(), 4);
}

// The three ways are the primary button with no action, a tap outside and a dismissal by the
// presenter. Each must call onDismissed exactly once.
TEST_F(StockDialogTest, BottomAlertCallsOnDismissedOnceWhicheverWayItGoes)
{
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto alert = std::make_unique<BottomAlertViewController>();
        alert->titleString = "Well done";
        alert->text = AttributedText("You learnt your first word");
        alert->primaryButtonTitle = "Continue";
        int dismissed = 0;
        alert->onDismissed = [&] { ++dismissed; };
        auto& a = present(std::move(alert));
        if (way == 0)
            a.onButtonClick("primary_button"); // no action: closes itself
        else if (way == 1)
            driver.tap({ 100, 60 }); // outside
        else
            rootViewController(window)->dismiss(false); // by its presenter
        driver.advance(1);
        EXPECT_FALSE(isShown());
        EXPECT_EQ(dismissed, 1);
    }
}

TEST_F(StockDialogTest, BottomAlertRowsAndButtonActions)
{
    auto alert = std::make_unique<BottomAlertViewController>();
    alert->titleString = "No voice";
    alert->text = AttributedText("Install a voice");
    alert->primaryButtonTitle = "OK";
    alert->secondaryButtonTitle = "Later";
    int secondary = 0;
    alert->onSecondaryButtonClicked = [&](BottomAlertViewController&) { ++secondary; };
    // Row ids must be unique. A secondary button title brings in a "space_secondary" row.
    auto rows = alert->sections()[0].items;
    std::set<std::string> ids;
    for (const auto& r : rows)
        EXPECT_TRUE(ids.insert(r->id).second) << "duplicate id " << r->id;
    EXPECT_EQ(ids.count("space_secondary"), 1u);
    auto& a = present(std::move(alert));
    // A secondary button with an action runs it once and leaves the sheet open.
    a.onButtonClick("secondary_button");
    driver.advance(1);
    EXPECT_EQ(secondary, 1);
    EXPECT_TRUE(isShown()) << "an action leaves closing to itself";
}

// From the keyboard the alert is its buttons: Tab goes round them and passes the title and text.
TEST_F(StockDialogTest, TabReachesOnlyTheBottomAlertsButtons)
{
    auto alert = std::make_unique<BottomAlertViewController>();
    alert->titleString = "Das erste Wort";
    alert->text = AttributedText("Ein Wort ist gelernt.");
    alert->primaryButtonTitle = "OK";
    alert->secondaryButtonTitle = "Later";
    present(std::move(alert));
    View* ok = driver.findText("OK");
    View* later = driver.findText("Later");
    ASSERT_TRUE(ok && later);
    // Focus may land on a button that contains the label, so a label counts when it is the focus
    // or lies inside it.
    auto holds = [](View* focus, View* label) { return focus && (label == focus || label->isDescendantOf(focus)); };
    std::vector<std::string> reached;
    // Four Tabs must go round the two buttons twice. Any other stop is recorded by class name, or
    // as "-" when nothing has focus, and fails the comparison.
    for (int i = 0; i < 4; ++i) {
        window.sendKey("Tab");
        View* focus = window.keyFocus();
        reached.push_back(holds(focus, ok) ? "OK" : holds(focus, later) ? "Later" : focus ? focus->className() : "-");
    }
    EXPECT_EQ(reached, (std::vector<std::string> { "OK", "Later", "OK", "Later" }));
}

TEST_F(StockDialogTest, NumberInputShowsTheCurrentValue)
{
    auto dialog = std::make_unique<NumberInputDialogController>();
    dialog->dialogTitle = "Days";
    dialog->currentValue = 30;
    dialog->minValue = 1;
    dialog->maxValue = 999;
    auto& d = present(std::move(dialog));
    auto* cell = dynamic_cast<TextFieldAdapterDelegateCell*>(d.dialogDelegate().adapter()->cellForItem("input_field"));
    ASSERT_TRUE(cell);
    // With no initialValue set, the field still shows currentValue as text.
    EXPECT_EQ(cell->textField->text(), "30");
    EXPECT_EQ(d.currentValue, 30);
}

// The example-count sheet of the print options on the smallest phone: its field takes the focus, room
// is kept for a keyboard, and the Cancel/Save row still stands whole inside the sheet's list and the
// window, before and after a number is typed.
TEST_F(StockDialogTest, NumberInputKeepsItsButtonsWholeOnTheSmallPhone)
{
    // This test uses its own small window, root controller and driver instead of the fixture's.
    Window small(*DeviceProfile::named("phone-small"));
    small.makeKey();
    setRootViewController(small, std::make_unique<ViewController>());
    TestDriver smallDriver(small);
    auto dialog = std::make_unique<NumberInputDialogController>();
    dialog->dialogTitle = "Maximum number of examples per word";
    dialog->initialValue = 3;
    dialog->currentValue = 3;
    dialog->placeholder = "";
    dialog->minValue = 0;
    dialog->maxValue = 10;
    auto* d = dialog.get();
    presentPanModal(*rootViewController(small), std::move(dialog));
    smallDriver.advance(1);
    small.layoutIfNeeded();
    EXPECT_NE(dynamic_cast<TextInput*>(small.firstResponder()), nullptr);
    // The field holds first responder while keyboardFrame stays empty, so the button checks run
    // with no keyboard on screen.
    EXPECT_TRUE(small.keyboardFrame().isEmpty());

    // Half a point of slack on each edge allows for fractional layout.
    const auto inside = [](const Rect& outer, const Rect& inner) {
        return inner.minX() >= outer.minX() - 0.5 && inner.maxX() <= outer.maxX() + 0.5 && inner.minY() >= outer.minY() - 0.5
            && inner.maxY() <= outer.maxY() + 0.5;
    };
    const auto expectButtonsWhole = [&] {
        auto* buttons = d->dialogDelegate().adapter()->cellForItem("buttons");
        ASSERT_TRUE(buttons);
        // Both rects are converted to window coordinates so the window bounds and the list can be
        // compared directly.
        const Rect frame = buttons->convertTo(buttons->bounds(), nullptr);
        auto& table = d->dialogDelegate().tableView();
        const Rect list = table.convertTo(table.bounds(), nullptr);
        EXPECT_GT(frame.height(), 40);
        EXPECT_TRUE(inside(small.bounds(), frame)) << frame.minY() << "-" << frame.maxY() << " in " << small.bounds().maxY();
        EXPECT_TRUE(inside(list, frame)) << frame.minY() << "-" << frame.maxY() << " in " << list.minY() << "-" << list.maxY();
    };
    {
        SCOPED_TRACE("opened");
        expectButtonsWhole();
    }
    // The typed "5" is appended to the shown "3", so currentValue becomes 35, above maxValue 10;
    // the text is taken as it stands.
    smallDriver.type("5");
    smallDriver.advance(1);
    small.layoutIfNeeded();
    EXPECT_EQ(d->currentValue, 35);
    {
        SCOPED_TRACE("typed");
        expectButtonsWhole();
    }
    rootViewController(small)->dismiss(false);
    smallDriver.advance(1);
}

// The action sheet does not scroll, and its height is the table content height less 1 plus 68. A
// tapped action goes to the listener and leaves the sheet open. The cancel id closes the sheet
// without reaching the listener.
TEST_F(StockDialogTest, ActionSheetForwardsActionsAndCancelOnlyCloses)
{
    auto row = [](std::string id) {
        return makeItem<ActionSheetButtonAdapterDelegate::Item>(id, "Action " + id, ColorScheme::textNormal(), "ic_edit", ContentMode::Center);
    };
    std::vector<std::string> taps;
    auto sheet = ActionSheetDialogController::create({ row("edit"), row("delete") },
        [&](const ListItemPtr& item, ActionSheetDialogController&) { taps.push_back(item->id); }, {});
    auto* s = sheet.get();
    presentPanModal(*rootViewController(window), std::move(sheet));
    driver.advance(1);
    EXPECT_FALSE(s->scrollableContent);
    // For a content height of 120, the sheet is 120 - 1 + 68 = 187.
    EXPECT_DOUBLE_EQ(s->sheetHeight(), s->tableView().contentSize().height - 1 + 68);
    auto* edit = s->adapter()->cellForItem("edit");
    ASSERT_TRUE(edit);
    driver.tap(*edit);
    driver.advance(1);
    EXPECT_EQ(taps, std::vector<std::string> { "edit" });
    EXPECT_TRUE(isShown());
    s->onItemClick(makeItem<ListItem>(ActionSheetDialogController::kCancelId));
    driver.advance(1);
    EXPECT_FALSE(isShown());
    EXPECT_EQ(taps.size(), 1u);
}
