/*
 * Runs the settings screens in a real window driven by a TestDriver: the daily-goal grid and its
 * dialog, the sleep-mode picker, the other-courses list and screen, the about screen and the full
 * settings screen. It also checks two helpers, the text formatter and the cache of category word
 * orders. The fixture hosts a blank root controller on a phone-shaped window. present() shows a
 * dialog as a pan modal, and the destructor dismisses whatever is still shown. Time advances
 * through the driver after each tap or presentation, so animations end before a check reads the
 * screen. Tests that install global openers or clients put them back at the end.
 */
#include "SettingsFixture.h"

#include "core/Environment.h"
#include "core/MiscHelper.h"
#include "core/UiCacheDefaults.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"
#include "platform/base/Bundle.h"
#include "platform/services/DesktopSystemActions.h"
#include "platform/services/RecordingSystemActions.h"
#include "settings/ui/AboutViewController.h"
#include "settings/ui/DailyGoalSelectionDialogController.h"
#include "settings/ui/NotificationsSleepModePicker.h"
#include "settings/ui/OtherLangsAdapterDelegate.h"
#include "settings/ui/OtherLangsPresenter.h"
#include "settings/ui/OtherLangsViewController.h"
#include "settings/ui/SettingsController.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DataRepository.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Slider.h"
#include "platform/rx/TestScheduler.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "ui/NumberInputDialogController.h"
#include "ui/PickerDialogController.h"
#include "settings/ui/TextFormat.h"
#include "ui/ActionFab.h"
#include "ui/ButtonRows.h"
#include "ui/PanModalPresentationController.h"
#include "ui/TableHeaderCell.h"
#include "ui/TextRows.h"
#include "ui/ValueRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

// Records each goal the grid reports, in order, including reports of no goal.
class Recorder : public DailyGoalSelectionViewListener {
public:
    std::vector<std::optional<int64_t>> reported;
    void onGoalValueSelected(std::optional<int64_t> goal) override { reported.push_back(goal); }
};

class SettingsScreensTest : public SettingsTest {
protected:
    SettingsScreensTest()
    {
        // The application must exist and the window must be key before views can take focus or
        // receive keys.
        Application::ensure();
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
    }
    ~SettingsScreensTest() override
    {
        // Dismisses any dialog a test left open, without animation, then advances so the dismissal
        // ends before the window goes.
        if (rootViewController(window)->presentedViewController())
            rootViewController(window)->dismiss(false);
        driver.advance(1);
    }
    // Adds a grid to the root view at the given width and lays out both the grid and its
    // collection view, so its cells exist before cellAt asks for them.
    DailyGoalSelectionView& hostGrid(double width, DailyGoalSelectionView::Style style)
    {
        auto* root = rootViewController(window);
        auto* grid = root->view().addSubview(std::make_unique<DailyGoalSelectionView>());
        grid->style = style;
        grid->listener = &recorder;
        // The height comes from sizeThatFits with a zero height, so the frame is exactly as tall
        // as the grid needs at this width.
        grid->setFrame({ 24, 100, width, grid->sizeThatFits({ width, 0 }).height });
        grid->layoutIfNeeded();
        grid->collectionView().layoutIfNeeded();
        return *grid;
    }
    DailyGoalValueCell& cellAt(DailyGoalSelectionView& grid, int i)
    {
        // The layout runs again so that a cell changed by the last action is current.
        grid.collectionView().layoutIfNeeded();
        auto* cell = dynamic_cast<DailyGoalValueCell*>(grid.collectionView().cellForItem({ 0, i }));
        EXPECT_TRUE(cell) << i;
        return *cell;
    }
    template <class D>
    D& present(std::unique_ptr<D> dialog)
    {
        // The raw pointer is taken before ownership moves to the presentation, and stays valid
        // while the dialog is shown.
        D* d = dialog.get();
        presentPanModal(*rootViewController(window), std::move(dialog));
        driver.advance(1);
        return *d;
    }
    bool isShown() { return rootViewController(window)->presentedViewController() != nullptr; }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    Recorder recorder;
};

TEST_F(SettingsScreensTest, GridMetrics)
{
    // The figures fit five tiles per row over two rows: 5 × 55.6 + 4 × 16 = 342 wide and 2 × 55.6
    // + 16 = 127.2 high, so the width is one point under the 343 offered.
    auto m = DailyGoalSelectionView::metricsFor(343, 16);
    EXPECT_NEAR(m.itemSize, 55.6, 1e-9);
    EXPECT_NEAR(m.width, 342, 1e-9);
    EXPECT_NEAR(m.height, 127.2, 1e-9);

    auto& plain = hostGrid(343, DailyGoalSelectionView::Style::Plain);
    EXPECT_EQ(plain.spacing(), 16);
    EXPECT_NEAR(plain.itemSize(), 55.6, 1e-9);
    EXPECT_NEAR(plain.intrinsicContentSize().height, 127.2, 1e-9);
    EXPECT_NEAR(plain.intrinsicContentSize().width, 342, 1e-9);

    // Inset styles: the gaps equal the side margins on a 390-point screen.
    auto& inset = hostGrid(358, DailyGoalSelectionView::Style::InsetGrouped);
    // At width 358 the inset style keeps the same 16-point gap.
    EXPECT_EQ(inset.spacing(), 16);
}

TEST_F(SettingsScreensTest, SetValueChoosesTheCellOfTheGoal)
{
    struct Case {
        const char* name;
        std::optional<int64_t> goal;
        int chosen;
        std::optional<int64_t> custom;
    };
    // Tile 3 holds 15, tile 8 is the custom cell that takes any other number, and tile 9 is no
    // goal.
    const Case cases[] = {
        { "a preset", 15, 3, std::nullopt },
        { "another number opens the custom cell", 25, 8, 25 },
        { "no goal chooses the infinity cell", std::nullopt, 9, std::nullopt },
    };
    auto& grid = hostGrid(342, DailyGoalSelectionView::Style::Plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid.setValue(c.goal);
        driver.advance(0.2);
        EXPECT_EQ(grid.selectedIndex(), c.chosen);
        EXPECT_EQ(grid.currentCustomValue(), c.custom);
        auto& custom = cellAt(grid, 8);
        // The custom cell shows its text field only when it is the chosen cell, and shows its icon
        // otherwise.
        EXPECT_EQ(custom.textField->isHidden(), c.chosen != 8);
        EXPECT_EQ(custom.icon->isHidden(), c.chosen == 8);
        EXPECT_EQ(custom.textField->text(), c.custom ? std::to_string(*c.custom) : "");
        // Choosing the custom cell also moves keyboard focus into its field.
        EXPECT_EQ(window.firstResponder() == custom.textField, c.chosen == 8);
        EXPECT_TRUE(cellAt(grid, c.chosen).selected());
        EXPECT_EQ(cellAt(grid, 9).label->text(), "∞");
    }
    // setValue only sets the state: none of the three cases reported anything to the listener.
    EXPECT_TRUE(recorder.reported.empty()) << "setValue reports nothing";
}

TEST_F(SettingsScreensTest, TapsAndTypingReportTheGoal)
{
    auto& grid = hostGrid(342, DailyGoalSelectionView::Style::Plain);
    // The goal starts at 10, so the first tap on tile 9 is a change.
    grid.setValue(10);
    driver.tap(cellAt(grid, 9).contentView());
    driver.tap(cellAt(grid, 9).contentView()); // the same cell again: nothing
    driver.tap(cellAt(grid, 8).contentView());
    driver.advance(0.2);
    ASSERT_EQ(window.firstResponder(), cellAt(grid, 8).textField);
    driver.type("12");
    driver.type("a"); // refused
    driver.type("34"); // the fourth digit is refused
    EXPECT_EQ(cellAt(grid, 8).textField->text(), "123");
    for (int i = 0; i < 3; ++i)
        driver.window().sendKey("Backspace");
    driver.type("0");
    EXPECT_EQ(cellAt(grid, 8).textField->text(), "0");
    // Trace: tile 9 reports none, the second tap adds nothing, and tile 8 reports none while its
    // field is empty. Then come 1, 12 and 123, with the letter and the fourth digit refused. Three
    // backspaces give 12, 1 and none. "0" reports none too, because zero is not a goal.
    EXPECT_EQ(recorder.reported,
        (std::vector<std::optional<int64_t>> { std::nullopt, std::nullopt, 1, 12, 123, 12, 1, std::nullopt, std::nullopt }));

    // A custom cell that is not chosen ignores its text.
    driver.tap(cellAt(grid, 0).contentView());
    // Once tile 0 is chosen, the custom cell's text is set and its change handler called directly,
    // and the listener hears nothing.
    recorder.reported.clear();
    cellAt(grid, 8).textField->setText("77");
    cellAt(grid, 8).customValueTextDidChange();
    EXPECT_TRUE(recorder.reported.empty());
}

// Space chooses the focused tile and the focus stays on it, so a second Space chooses nothing new.
TEST_F(SettingsScreensTest, SpaceOnAGoalTileKeepsTheFocusOnThatTile)
{
    struct Case {
        std::optional<int64_t> goal;
        int tile;
        std::optional<int64_t> chosen;
    };
    // Each case gives the goal set first, the tile focused, and what one Space reports. Tile 2
    // gives 10, tile 9 gives no goal, tile 0 gives 5 and tile 7 gives 60.
    const Case cases[] = {
        { 5, 2, 10 },
        { 10, 9, std::nullopt },
        { std::nullopt, 0, 5 },
        { 20, 7, 60 },
    };
    auto& grid = hostGrid(342, DailyGoalSelectionView::Style::Plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        grid.setValue(c.goal);
        driver.advance(0.2);
        recorder.reported.clear();
        window.setKeyFocus(&cellAt(grid, c.tile).contentView());
        ASSERT_EQ(window.keyFocus(), &cellAt(grid, c.tile).contentView());
        // The second press lands on the tile already chosen, so only one report is expected.
        for (int press = 0; press < 2; ++press) {
            window.sendText(" ");
            driver.advance(0.2);
            EXPECT_EQ(window.keyFocus(), &cellAt(grid, c.tile).contentView()) << "press " << press;
            EXPECT_EQ(grid.selectedIndex(), c.tile);
        }
        EXPECT_EQ(recorder.reported, (std::vector<std::optional<int64_t>> { c.chosen }));
    }
}

TEST_F(SettingsScreensTest, ReturnClosesTheCustomGoalKeypadAndKeepsTheGoal)
{
    auto& grid = hostGrid(342, DailyGoalSelectionView::Style::Plain);
    grid.setValue(10);
    driver.tap(cellAt(grid, 8).contentView());
    driver.advance(0.2);
    ASSERT_EQ(window.firstResponder(), cellAt(grid, 8).textField);
    // The window reports no keyboard frame while the field is being edited, and none after Return
    // either.
    EXPECT_TRUE(window.keyboardFrame().isEmpty());
    driver.type("42");
    window.sendKey("Return");
    EXPECT_EQ(window.firstResponder(), nullptr);
    EXPECT_TRUE(window.keyboardFrame().isEmpty());
    EXPECT_EQ(cellAt(grid, 8).textField->text(), "42");
    EXPECT_EQ(grid.currentCustomValue(), std::optional<int64_t>(42));
    // Return keeps the typed 42 as the goal and as the last report.
    EXPECT_EQ(recorder.reported.back(), std::optional<int64_t>(42));
}

TEST_F(SettingsScreensTest, CustomCellEditingRule)
{
    struct Case {
        const char* name;
        size_t length;
        size_t replaced;
        const char* replacement;
        bool allowed;
    };
    // A change is allowed when the replacement is all digits and the text stays at three digits or
    // fewer: length − replaced + added. For example, 3 − 1 + 1 = 3 is allowed, while 3 − 0 + 1 = 4
    // is refused.
    const Case cases[] = {
        { "third digit", 2, 0, "5", true },
        { "fourth digit", 3, 0, "5", false },
        { "a letter", 0, 0, "a", false },
        { "paste of digits and letters", 0, 0, "1a", false },
        { "paste of three digits", 0, 0, "123", true },
        { "deletion", 3, 1, "", true },
        { "replacing a digit when full", 3, 1, "9", true },
        { "a sign", 0, 0, "-", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DailyGoalValueCell::shouldChange(c.length, c.replaced, c.replacement), c.allowed) << c.name;
    // parseGoal gives none for empty text, zero or anything that is not a number; leading zeros
    // are dropped, so "007" gives 7.
    EXPECT_EQ(DailyGoalValueCell::parseGoal(""), std::nullopt);
    EXPECT_EQ(DailyGoalValueCell::parseGoal("0"), std::nullopt);
    EXPECT_EQ(DailyGoalValueCell::parseGoal("007"), 7);
    EXPECT_EQ(DailyGoalValueCell::parseGoal("9x"), std::nullopt);
}

class GoalDialogTest : public SettingsScreensTest {
protected:
    // Starts the dialog with the same initial and current goal, so "changed" means "different from
    // the goal it opened with".
    DailyGoalSelectionDialogController& open(std::optional<int64_t> goal)
    {
        auto dialog = std::make_unique<DailyGoalSelectionDialogController>();
        dialog->initialGoalValue = goal;
        dialog->currentGoalValue = goal;
        dialog->onGoalSelectedListener = [this](std::optional<int64_t> g) { saved.push_back(g); };
        return present(std::move(dialog));
    }
    DailyGoalSelectionView& grid(DailyGoalSelectionDialogController& d)
    {
        // The grid lives in the "goal" cell of the dialog's adapter.
        auto* cell = dynamic_cast<DailyGoalSelectionAdapterDelegateCell*>(d.dialogDelegate().adapter()->cellForItem("goal"));
        EXPECT_TRUE(cell);
        return *cell->goalSelectionView;
    }
    void tapGoal(DailyGoalSelectionDialogController& d, int index)
    {
        driver.tap(cellAt(grid(d), index).contentView());
        driver.advance(0.5);
    }
    std::string note(DailyGoalSelectionDialogController& d)
    {
        for (const auto& section : d.sections())
            for (const auto& item : section.items)
                if (auto* text = dynamic_cast<const TextAdapterDelegate::Item*>(item.get()); text && item->id == "note")
                    return text->text.value_or("");
        return "<none>";
    }
    void tapButton(DailyGoalSelectionDialogController& d, bool save)
    {
        auto* cell = dynamic_cast<TwinActionButtonsAdapterDelegateCell*>(d.dialogDelegate().adapter()->cellForItem("buttons"));
        ASSERT_TRUE(cell);
        // The right button saves and the left one cancels.
        driver.tap(save ? *cell->rightButton : *cell->leftButton);
        driver.advance(1);
    }
    std::vector<std::optional<int64_t>> saved;
};

TEST_F(GoalDialogTest, SaveReportsOnlyAChangedGoal)
{
    struct Case {
        const char* name;
        std::optional<int64_t> opened;
        std::vector<int> taps;
        bool save;
        std::vector<std::optional<int64_t>> reported;
    };
    // "back to the first" goes 10 → 15 → 10; Save then reports nothing, because the goal is again
    // the one the dialog opened with.
    const std::vector<Case> cases {
        { "unchanged", 10, {}, true, {} },
        { "a new preset", 10, { 3 }, true, { 15 } },
        { "back to the first", 10, { 3, 2 }, true, {} },
        { "from no goal", std::nullopt, { 4 }, true, { 20 } },
        { "to no goal", 20, { 9 }, true, { std::nullopt } },
        { "cancel", 10, { 3 }, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saved.clear();
        auto& d = open(c.opened);
        for (int t : c.taps)
            tapGoal(d, t);
        tapButton(d, c.save);
        // Each case must close the dialog, so the next open presents on a free root.
        EXPECT_FALSE(isShown());
        EXPECT_EQ(saved, c.reported);
    }
}

TEST_F(GoalDialogTest, TheNoteFollowsTheChoiceAndTheGridKeepsIt)
{
    auto& d = open(10);
    // The note scales the goal by thirty: 10 gives about 300 words, 25 about 750.
    EXPECT_EQ(note(d), "That is about 300 words a month");
    tapGoal(d, 8);
    // Choosing the empty custom cell counts as no goal until digits are typed.
    EXPECT_EQ(note(d), "No goal");
    // The typing reaches the custom field because the tap on tile 8 focused it.
    driver.type("25");
    driver.advance(0.5);
    EXPECT_EQ(note(d), "That is about 750 words a month");
    EXPECT_EQ(grid(d).selectedIndex(), 8);
    EXPECT_EQ(grid(d).currentCustomValue(), 25);
    tapButton(d, true);
    EXPECT_EQ(saved, (std::vector<std::optional<int64_t>> { 25 }));
}

// The note under the grid says what the goal gives and does nothing when tapped, so it is no
// keyboard stop: Tab goes from the grid's last tile straight to Cancel.
TEST_F(GoalDialogTest, TabGoesFromTheGridToCancelPastTheNote)
{
    auto& d = open(std::nullopt);
    const View* note = d.dialogDelegate().adapter()->cellForItem("note");
    auto* buttons = dynamic_cast<TwinActionButtonsAdapterDelegateCell*>(d.dialogDelegate().adapter()->cellForItem("buttons"));
    ASSERT_TRUE(note);
    ASSERT_TRUE(buttons);
    std::vector<View*> round;
    // Presses Tab at most forty times and stops on the first stop seen again, or when nothing
    // holds focus, so the list holds one full round.
    for (int i = 0; i < 40; ++i) {
        window.sendKey("Tab");
        // A focused text field is the first responder rather than the keyboard focus, so both are
        // consulted.
        View* at = window.keyFocus() ? window.keyFocus() : window.firstResponder();
        if (!at || (!round.empty() && at == round.front()))
            break;
        round.push_back(at);
    }
    for (const View* at : round)
        EXPECT_FALSE(at == note || at->isDescendantOf(note)) << at->className();
    // A stop counts as a control's when it is the control or lies inside it.
    auto on = [](const View* stop, const View* what) { return stop == what || stop->isDescendantOf(what); };
    const auto cancel = std::find_if(round.begin(), round.end(), [&](const View* at) { return on(at, buttons->leftButton); });
    ASSERT_NE(cancel, round.end());
    ASSERT_NE(cancel, round.begin());
    // The stop before Cancel belongs to the grid, so the note between them is skipped; Save
    // follows Cancel.
    EXPECT_TRUE(on(*(cancel - 1), &grid(d))) << (*(cancel - 1))->className();
    ASSERT_NE(std::next(cancel), round.end());
    EXPECT_TRUE(on(*std::next(cancel), buttons->rightButton)) << (*std::next(cancel))->className();
}

class SleepPickerTest : public SettingsScreensTest {
protected:
    NotificationsSleepModePicker& open(NotificationsSleepMode mode)
    {
        // value is the starting sleep mode, and callback receives the mode that Save hands back.
        auto picker = std::make_unique<NotificationsSleepModePicker>();
        picker->value = mode;
        picker->callback = [this](const NotificationsSleepMode& m) { handed.push_back(m); };
        return present(std::move(picker));
    }
    // Searches only the first section for the time row with this id, and returns nullptr when
    // there is none.
    const TimePickerAdapterDelegate::Item* timeRow(NotificationsSleepModePicker& p, const std::string& id)
    {
        for (const auto& item : p.sections().front().items)
            if (item->id == id)
                return dynamic_cast<const TimePickerAdapterDelegate::Item*>(item.get());
        return nullptr;
    }
    void tapButton(NotificationsSleepModePicker& p, bool save)
    {
        auto* cell = dynamic_cast<TwinActionButtonsAdapterDelegateCell*>(p.dialogDelegate().adapter()->cellForItem("buttons"));
        ASSERT_TRUE(cell);
        driver.tap(save ? *cell->rightButton : *cell->leftButton);
        driver.advance(1);
    }
    std::vector<NotificationsSleepMode> handed;
};

TEST_F(SleepPickerTest, SwitchingOffGreysTheTimesAndSaveKeepsThem)
{
    auto& p = open(NotificationsSleepMode(true, "22:00", "08:00"));
    ASSERT_TRUE(timeRow(p, "time_start"));
    EXPECT_TRUE(timeRow(p, "time_start")->enabled);
    p.onTimeSelected("time_start", "23:30");
    // A tap on the switch row outside the switch flips it too.
    View* switchRow = p.dialogDelegate().adapter()->cellForItem("sleep_mode");
    ASSERT_TRUE(switchRow);
    // The point (40, 20) in the row's own coordinates is turned into window coordinates, which
    // puts the tap on the row away from the switch.
    driver.tap(switchRow->convertTo(Point { 40, 20 }, nullptr));
    driver.advance(0.5);
    EXPECT_FALSE(timeRow(p, "time_start")->enabled);
    EXPECT_FALSE(timeRow(p, "time_end")->enabled);
    tapButton(p, true);
    // Switched off, the picker still keeps the edited start time of 23:30.
    EXPECT_EQ(handed, (std::vector<NotificationsSleepMode> { NotificationsSleepMode(false, "23:30", "08:00") }));
    EXPECT_FALSE(isShown());
}

TEST_F(SleepPickerTest, CancelHandsNothingBackAndSaveWithoutChangeGivesTheValue)
{
    const NotificationsSleepMode mode(true, "21:15", "07:45");
    auto& p = open(mode);
    // Edits made before Cancel, including one for an id that is no time row, hand nothing back.
    p.onTimeSelected("time_end", "09:00");
    p.onTimeSelected("other", "10:00");
    tapButton(p, false);
    EXPECT_TRUE(handed.empty());

    // A fresh picker opened on the same mode and saved at once hands that mode back.
    auto& q = open(mode);
    tapButton(q, true);
    EXPECT_EQ(handed, std::vector<NotificationsSleepMode> { mode });
}

// What the mouse wheel turns, the keyboard turns: Tab stops at each of the four wheels between the
// switch and the buttons, and the arrow keys choose the times that Save hands back.
TEST_F(SleepPickerTest, TabReachesTheFourWheelsAndKeysChooseTheTimes)
{
    auto& p = open(NotificationsSleepMode(true, "22:00", "08:00"));
    std::vector<std::string> stops;
    std::vector<View*> wheels;
    // Nine presses: one full round of eight stops, then the wrap back to the first.
    for (int i = 0; i < 9; ++i) {
        window.sendKey("Tab");
        View* focus = window.keyFocus();
        ASSERT_TRUE(focus);
        stops.push_back(focus->className());
        if (stops.back() == "TimePickerWheel")
            wheels.push_back(focus);
    }
    EXPECT_EQ(stops, (std::vector<std::string> { "SwitchAdapterDelegateCell", "Switch", "TimePickerWheel", "TimePickerWheel",
                         "TimePickerWheel", "TimePickerWheel", "ActionFab", "ActionFab", "SwitchAdapterDelegateCell" }));
    ASSERT_EQ(wheels.size(), 4u);

    // From the first stop to the start's hours, one row on; the end's minutes to their last row.
    window.sendKey("Tab");
    window.sendKey("Tab");
    ASSERT_EQ(window.keyFocus(), wheels[0]);
    // Down moves one row, so the hours go from 22 to 23.
    window.sendKey("Down");
    for (int i = 0; i < 3; ++i)
        window.sendKey("Tab");
    ASSERT_EQ(window.keyFocus(), wheels[3]);
    // End takes the end's minutes to their last row, so 08:00 becomes 08:59.
    window.sendKey("End");
    driver.advance(1);
    EXPECT_EQ(timeRow(p, "time_start")->time, "23:00");
    EXPECT_EQ(timeRow(p, "time_end")->time, "08:59");
    tapButton(p, true);
    EXPECT_EQ(handed, (std::vector<NotificationsSleepMode> { NotificationsSleepMode(true, "23:00", "08:59") }));
}

// The fixture is its own OtherLangsView, so the presenter's calls land in its members.
class OtherLangsTest : public SettingsScreensTest, public OtherLangsView {
protected:
    OtherLangsTest()
    {
        platform::setSystemActions(&actions);
        // Like the desktop's: only the schemes the bundle's Info.plist declares are asked about.
        otherLangsOpener().canOpenUrl = [this](const std::string& url) {
            const auto declared = platform::DesktopSystemActions::declaredSchemes(platform::Bundle::main().text("Info", "plist").value_or(""));
            const auto scheme = platform::DesktopSystemActions::scheme(url);
            return url == installed && scheme && std::find(declared.begin(), declared.end(), *scheme) != declared.end();
        };
        // Records each URL asked for and answers with opens, so tests can make every open succeed
        // or fail.
        otherLangsOpener().openUrl = [this](const std::string& url, std::function<void(bool)> result) {
            opened.push_back(url);
            result(opens);
        };
    }
    ~OtherLangsTest() override
    {
        // Detaching first keeps the presenter from reaching this fixture, and the opener and the
        // system actions are then reset so no later test sees them.
        presenter.detach();
        otherLangsOpener() = {};
        platform::setSystemActions(nullptr);
    }
    void updateSections(std::vector<SectionItem> s) override { sections = std::move(s); }
    void showCourseNotOpened(const std::string& courseName, const std::string& storeLink) override
    {
        notOpened.push_back(courseName + " " + storeLink);
    }
    // at() throws when the index is out of range, and the reference dynamic_cast throws
    // std::bad_cast when the item is of another type.
    const OtherLangsAdapterDelegate::Item& row(size_t i) { return dynamic_cast<const OtherLangsAdapterDelegate::Item&>(*sections.at(0).items.at(i)); }

    platform::RecordingSystemActions actions;
    // Only this URL counts as an installed course; tests replace it to change which one that is.
    std::string installed = "lexafy-fra://";
    std::vector<std::string> opened;
    bool opens = true;
    std::vector<std::string> notOpened;
    std::vector<SectionItem> sections;
    OtherLangsPresenter presenter;
};

TEST_F(OtherLangsTest, RowsShowTheInstalledStateAndTapsOpenTheCourseOrItsStorePage)
{
    presenter.attach(*this);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].id, "other_flavors");
    EXPECT_FALSE(sections[0].hasTitle());
    // Four course rows in one untitled section; the first is not installed, the second is.
    ASSERT_EQ(sections[0].items.size(), 4u);
    EXPECT_EQ(row(0).id, "lexafy-eng");
    EXPECT_EQ(row(0).title, "English");
    EXPECT_EQ(row(0).subtitle, "Tap to download");
    EXPECT_EQ(row(1).subtitle, "Installed");

    // The installed course opens through its own scheme. The other one opens its store web page,
    // whose address carries the query parameters that storeLink builds.
    presenter.onItemClicked(row(1));
    presenter.onItemClicked(row(0));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "lexafy-fra://");
    EXPECT_EQ(opened[1].rfind("https://lexafy.app/courses/eng?pt=", 0), 0u) << opened[1];
    EXPECT_NE(opened[1].find(".ios&mt=8"), std::string::npos) << opened[1];
}

TEST_F(OtherLangsTest, LinksAndSchemesAreChecked)
{
    // storeLink appends three query parameters to the base address, the second built from the app
    // id with a suffix.
    EXPECT_EQ(OtherLangsPresenter::storeLink("https://x.test/app", "123456789", "app.id"),
        "https://x.test/app?pt=123456789&ct=app.id.ios&mt=8");
    struct Case {
        const char* url;
        bool web;
    };
    // Only http and https addresses with a host and no spaces count as web addresses.
    const Case cases[] = { { "https://a.test/p", true }, { "http://a.test", true }, { "javascript:alert(1)", false },
        { "file:///etc/passwd", false }, { "https:///nohost", false }, { "https://a.test/with space", false }, { "not a url", false } };
    for (const auto& c : cases)
        EXPECT_EQ(OtherLangsPresenter::isWebAddress(c.url), c.web) << c.url;

    // A store link that is not a web address opens nothing; an undeclared scheme never counts as installed.
    installed = "evil://";
    presenter.onItemClicked(OtherLangsAdapterDelegate::Item("evil", "E", "", std::nullopt, "",
        OtherLangsPresenter::Payload { "javascript:alert(1)", "evil" }));
    EXPECT_TRUE(opened.empty());
    // An item that is not a course row is ignored.
    presenter.onItemClicked(SelectAdapterDelegate::Item("x", "", ""));
    EXPECT_TRUE(opened.empty());
}

// The desktop opens neither the course nor its page: the screen hears it on the main loop and says
// so, naming the course and showing the page's address; a screen gone by then says nothing.
TEST_F(OtherLangsTest, ACourseTheDesktopCannotOpenIsSaid)
{
    presenter.attach(*this);
    presenter.onItemClicked(row(0));
    // A course that opens produces no notice.
    driver.advance(0.1);
    EXPECT_TRUE(notOpened.empty());

    opens = false;
    presenter.onItemClicked(row(0));
    presenter.onItemClicked(row(1));
    // Failures are reported later, on the main loop, so nothing has arrived yet.
    EXPECT_TRUE(notOpened.empty()) << "told on the main loop, later";
    driver.advance(0.1);
    ASSERT_EQ(notOpened.size(), 2u);
    // Each notice joins the course name and its store link with a space, one notice per failed
    // click, in click order.
    EXPECT_EQ(notOpened[0].rfind("English https://lexafy.app/courses/eng?pt=", 0), 0u) << notOpened[0];
    EXPECT_EQ(notOpened[1].rfind("French https://lexafy.app/courses/fra?pt=", 0), 0u) << notOpened[1];

    presenter.onItemClicked(row(2));
    // The presenter is detached before the main loop runs, so the third failure reaches no screen.
    presenter.detach();
    driver.advance(0.1);
    EXPECT_EQ(notOpened.size(), 2u);
}

// The screen itself, with the desktop's open-URL service as the application wires it (the fake's
// desktop failing): an alert in the interface language, closed with OK.
TEST_F(SettingsScreensTest, TheCoursesScreenSaysWhenNothingOpensACourse)
{
    platform::RecordingSystemActions actions;
    platform::setSystemActions(&actions);
    // The opener is routed to the system actions, the way the application wires it, so that
    // setOpens drives the outcome.
    otherLangsOpener().openUrl = [](const std::string& url, std::function<void(bool)> result) {
        platform::systemActions().openUrl(url, std::move(result));
    };
    auto screen = std::make_unique<OtherLangsViewController>();
    setRootViewController(window, std::make_unique<NavigationController>(std::move(screen)));
    driver.advance(1);
    auto tapCourse = [this] {
        View* course = driver.findText("Spanish");
        ASSERT_NE(course, nullptr);
        ASSERT_TRUE(driver.tap(*course));
        driver.advance(1);
    };
    tapCourse();
    // A course that opens leaves nothing presented.
    EXPECT_EQ(rootViewController(window)->presentedViewController(), nullptr) << "opened: nothing to say";

    actions.setOpens(false);
    tapCourse();
    auto* alert = dynamic_cast<AlertController*>(rootViewController(window)->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Cannot open the course");
    EXPECT_NE(alert->message().find("Spanish"), std::string::npos) << alert->message();
    // The alert message puts the store link on its own line after the course name.
    EXPECT_NE(alert->message().find("\nhttps://lexafy.app/courses/spa?pt="), std::string::npos) << alert->message();
    View* ok = driver.findText("OK");
    ASSERT_NE(ok, nullptr);
    driver.tap(*ok);
    driver.advance(1);
    EXPECT_EQ(rootViewController(window)->presentedViewController(), nullptr);
    // Both taps tried to open the course, the failing one included.
    EXPECT_EQ(actions.openedUrls().size(), 2u);

    // The screen is replaced before the opener and the system actions are reset, so it is gone
    // before they are.
    setRootViewController(window, std::make_unique<ViewController>());
    driver.advance(1);
    otherLangsOpener() = {};
    platform::setSystemActions(nullptr);
}

TEST_F(SettingsScreensTest, AboutTextNamesTheVersionAndLinks)
{
    const std::string html = AboutViewController::aboutHtml();
    // The about text carries the app name in bold, its version, both links and a support contact.
    EXPECT_NE(html.find("<b>Lexafy</b>"), std::string::npos) << html;
    EXPECT_NE(html.find(Environment::appVersion()), std::string::npos);
    EXPECT_NE(html.find("<a href=\"" + MiscHelper::termsUrl() + "\">Terms of use</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"" + MiscHelper::privacyUrl() + "\">Privacy policy</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("support@lexafy.app"), std::string::npos);

    auto about = std::make_unique<AboutViewController>();
    auto* controller = about.get();
    setRootViewController(window, std::move(about));
    driver.advance(0.5);
    ASSERT_TRUE(controller->textView);
    EXPECT_GT(controller->textView->frame().width(), 300);
    // Once laid out, the text view is wider than 300 points and starts below the window's top
    // safe-area inset.
    EXPECT_GT(controller->textView->frame().y(), window.windowSafeAreaInsets().top);
}

// The links of the about text are stops of their own: Tab reaches them in turn and Return or Space
// opens one, as a click on it does.
TEST_F(SettingsScreensTest, AboutLinksAreTabStopsThatReturnAndSpaceOpen)
{
    std::vector<std::string> opened;
    // The link opener is global, so the previous one is saved here and put back at the end.
    auto saved = TextHtmlAdapterDelegate::linkOpener();
    TextHtmlAdapterDelegate::linkOpener() = [&](const std::string& url) { opened.push_back(url); };
    setRootViewController(window, std::make_unique<AboutViewController>());
    driver.advance(0.5);

    window.sendKey("Tab");
    ASSERT_TRUE(window.keyFocus());
    EXPECT_EQ(window.keyFocus()->accessibilityIdentifier(), MiscHelper::termsUrl());
    const View* terms = window.keyFocus();
    // Return opens the focused link, and Space opens the next one, so two URLs are recorded, in
    // order.
    window.sendKey("Return");
    window.sendKey("Tab");
    ASSERT_TRUE(window.keyFocus());
    EXPECT_EQ(window.keyFocus()->accessibilityIdentifier(), MiscHelper::privacyUrl());
    window.sendText(" ");
    driver.advance(0.5);
    EXPECT_EQ(opened, (std::vector<std::string> { MiscHelper::termsUrl(), MiscHelper::privacyUrl() }));

    // The stop lies over its link, so a click there opens the same link.
    driver.tap(terms->convertTo(terms->bounds().center(), nullptr));
    driver.advance(0.5);
    EXPECT_EQ(opened.back(), MiscHelper::termsUrl());
    // Third open: the earlier two plus the click.
    EXPECT_EQ(opened.size(), 3u);
    TextHtmlAdapterDelegate::linkOpener() = saved;
}

class SettingsFlowTest : public SettingsScreensTest {
protected:
    // Same data as the presenter tests, but the presenter runs inside a real SettingsController
    // inside a navigation controller.
    SettingsFlowTest()
    {
        platform::setAnalyticsClient(&analytics);
        store().setString("native_language", "ENG");
        SQLiteBase::shared().execute("INSERT INTO category (id, name_rus, name_eng) VALUES ('c', 'к', 'c')");
        auto controller = std::make_unique<SettingsController>(std::make_unique<SettingsPresenter>(repository, settings));
        screen = controller.get();
        setRootViewController(window, std::make_unique<NavigationController>(std::move(controller)));
        driver.advance(1);
    }
    ~SettingsFlowTest() override
    {
        // Replacing the root destroys the controller and its presenter while the repository and
        // settings they hold still exist; the analytics client is removed after that.
        setRootViewController(window, std::make_unique<ViewController>());
        driver.advance(1);
        platform::setAnalyticsClient(nullptr);
    }
    // Finds the item by id in the adapter's current sections; gives nullptr when the id is absent
    // or the item is not a select row.
    const SelectAdapterDelegate::Item* select(const std::string& id)
    {
        const auto& sections = screen->adapter().dataSource()->sections();
        auto p = DiffDataSource::indexPath(id, sections);
        return p ? dynamic_cast<const SelectAdapterDelegate::Item*>(sections[size_t(p->section)].items[size_t(p->row)].get()) : nullptr;
    }

    rx::BackgroundOnMainLoop background;
    platform::RecordingAnalyticsClient analytics;
    DataRepository repository { settings };
    SettingsController* screen = nullptr;
};

TEST_F(SettingsFlowTest, ChoosingDarkInTheAppearancePickerTurnsTheWindowDark)
{
    ASSERT_FALSE(analytics.events().empty());
    // Opening the screen logs settings_open before anything else.
    EXPECT_EQ(analytics.events().front().name, "settings_open");
    ASSERT_TRUE(select("night_mode"));
    EXPECT_EQ(select("night_mode")->subtitle, "Like the system");

    driver.tap(*screen->adapter().cellForItem("night_mode"));
    driver.advance(1);
    auto* picker = dynamic_cast<PickerDialogController<NightMode>*>(screen->presentedViewController());
    ASSERT_TRUE(picker);
    // Picker rows are keyed by their position as text, as the interface-language test also uses.
    driver.tap(*picker->dialogDelegate().adapter()->cellForItem("2"));
    driver.advance(1.5);
    EXPECT_FALSE(screen->presentedViewController());
    // Choosing a picker row closes the picker, forces the window dark, stores the mode and updates
    // the row.
    EXPECT_EQ(window.overrideUserInterfaceStyle(), UserInterfaceStyle::Dark);
    EXPECT_EQ(rowText("night_mode"), "1");
    EXPECT_EQ(select("night_mode")->subtitle, "Dark");

    screen->presenter().onNightModeChanged(NightMode::Auto);
    // Switching back to following the system clears the window's forced style.
    EXPECT_EQ(window.overrideUserInterfaceStyle(), UserInterfaceStyle::Unspecified);
}

TEST_F(SettingsFlowTest, ReviewIntervalSheetStoresTheNumberAndTheRowFollows)
{
    driver.tap(*screen->adapter().cellForItem("word_review_interval_completely_learned"));
    driver.advance(1);
    ASSERT_TRUE(dynamic_cast<NumberInputDialogController*>(screen->presentedViewController()));
    // Two backspaces erase the default "60" before the new number is typed.
    for (int i = 0; i < 2; ++i)
        window.sendKey("Backspace");
    driver.type("45");
    static_cast<NumberInputDialogController*>(screen->presentedViewController())->save();
    driver.advance(1.5);
    EXPECT_EQ(rowText("word_review_interval_completely_learned_days"), "45");
    EXPECT_EQ(select("word_review_interval_completely_learned")->subtitle, "45 days");
}

// The speech rate from the keyboard: Tab stops at its slider, after the toggle that pronounces words
// and before the reminders, and each arrow key moves the rate one stop and stores it, as a drag does.
TEST_F(SettingsFlowTest, TheSpeechRateSliderIsATabStopWhoseArrowKeysMoveItAStop)
{
    View* focus = nullptr;
    // Presses Tab up to eighty times, until the keyboard focus is a Slider.
    for (int i = 0; i < 80 && !(focus && std::string(focus->className()) == "Slider"); ++i) {
        window.sendKey("Tab");
        focus = window.keyFocus();
    }
    ASSERT_TRUE(focus && std::string(focus->className()) == "Slider");
    auto* cell = dynamic_cast<SliderAdapterDelegateCell*>(screen->adapter().cellForItem("tts_speed"));
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->sliderView, focus);
    const float start = settings.ttsSpeed();

    // Shift+Tab goes back into the auto_tts row, the stop just before the slider.
    window.sendKey("Shift+Tab");
    ASSERT_TRUE(window.keyFocus());
    EXPECT_TRUE(window.keyFocus()->isDescendantOf(screen->adapter().cellForItem("auto_tts")));
    window.sendKey("Tab");
    ASSERT_EQ(window.keyFocus(), cell->sliderView);

    window.sendKey("Right");
    driver.advance(1);
    // Each arrow key is one stop of 0.1: Right gives "1.1", and two Lefts give "0.9".
    EXPECT_NEAR(settings.ttsSpeed(), start + 0.1f, 0.001f);
    EXPECT_EQ(cell->valueView->text(), "1.1");
    window.sendKey("Left");
    window.sendKey("Left");
    driver.advance(1);
    EXPECT_NEAR(settings.ttsSpeed(), start - 0.1f, 0.001f);
    EXPECT_EQ(cell->valueView->text(), "0.9");
    EXPECT_EQ(window.keyFocus(), cell->sliderView);
}

// Choosing another interface language in its sheet: the section headers already shown change with
// the rows, without the screen being opened again.
TEST_F(SettingsFlowTest, TheSectionHeadersFollowANewInterfaceLanguageAtOnce)
{
    // Collects the header text of each section that has a table header cell.
    const auto headerTexts = [&] {
        std::vector<std::string> texts;
        for (int s = 0; s < screen->tableView().numberOfSections(); ++s)
            if (auto* header = dynamic_cast<TableHeaderCell*>(screen->tableView().headerView(s)))
                texts.push_back(header->headerTitleLabel->text());
        return texts;
    };
    ASSERT_FALSE(headerTexts().empty());
    EXPECT_EQ(headerTexts().front(), "Appearance");

    const auto& values = screen->presenter().uiLanguageValues;
    const auto russian = std::find(values.begin(), values.end(), UiLanguage::RU);
    ASSERT_NE(russian, values.end());
    driver.tap(*screen->adapter().cellForItem("ui_language"));
    driver.advance(1);
    auto* picker = dynamic_cast<PickerDialogController<UiLanguage>*>(screen->presentedViewController());
    ASSERT_TRUE(picker);
    // The Russian row is tapped by its position among the offered interface languages.
    driver.tap(*picker->dialogDelegate().adapter()->cellForItem(std::to_string(russian - values.begin())));
    driver.advance(1.5);
    ASSERT_FALSE(screen->presentedViewController());
    // The layout runs so the headers on screen are current before they are read.
    window.layoutIfNeeded();

    const auto shown = headerTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Оформление");
    const auto& sections = screen->adapter().dataSource()->sections();
    // Every header shown must match its section's title, an empty string standing for a section
    // without a title.
    for (int s = 0; s < screen->tableView().numberOfSections(); ++s) {
        if (auto* header = dynamic_cast<TableHeaderCell*>(screen->tableView().headerView(s))) {
            EXPECT_EQ(header->headerTitleLabel->text(), sections[size_t(s)].title.value_or("")) << s;
        }
    }
}

TEST(SettingsTextFormat, Placeholders)
{
    // "%n$@" takes argument n, a bare "%@" takes the next one in turn, and "%%" gives a single
    // "%".
    EXPECT_EQ(settings_ui::formatWithTexts("%1$@ and %2$@", { "a", "b" }), "a and b");
    EXPECT_EQ(settings_ui::formatWithTexts("%2$@ %1$@", { "a", "b" }), "b a");
    EXPECT_EQ(settings_ui::formatWithTexts("%@-%@ 100%%", { "x", "y" }), "x-y 100%");
    // A placeholder with no argument behind it gives empty text, so "%@ %3$@" with one argument
    // gives "x ".
    EXPECT_EQ(settings_ui::formatWithTexts("%@ %3$@", { "x" }), "x ");
}

TEST_F(SettingsScreensTest, CategoryWordOrderCache)
{
    UiCacheDefaults cache;
    // Nothing stored gives the fallback passed in.
    EXPECT_EQ(cache.categoryWordOrder("7", CategoryWordOrder::Alphabetical), CategoryWordOrder::Alphabetical);
    store().setString("category_word_order_7", "newest_first");
    store().setString("category_word_order_8", "sideways");
    // Orders are kept per category under their own key; a text that names no order, as for 8,
    // gives the fallback.
    EXPECT_EQ(cache.categoryWordOrder("7", CategoryWordOrder::Default), CategoryWordOrder::NewestFirst);
    EXPECT_EQ(cache.categoryWordOrder("8", CategoryWordOrder::ByStatus), CategoryWordOrder::ByStatus);
    cache.setCategoryWordOrder("8", CategoryWordOrder::ByStatus);
    // Storing writes the order's text form, and the other category's order stays as it was.
    EXPECT_EQ(store().getString("category_word_order_8"), "status");
    EXPECT_EQ(cache.categoryWordOrder("7", CategoryWordOrder::Default), CategoryWordOrder::NewestFirst);
}

} // namespace
