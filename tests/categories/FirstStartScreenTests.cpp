/*
 * Tests the first-start flow of ChooseLanguageViewController. The flow goes from a language step
 * to a categories step for that language, then to a daily goal step, and ends by opening the main
 * screen through makeMainScreen. The fixture wraps the flow in a navigation controller with a
 * hidden bar, makes it the root of a key window, and reaches later steps by tapping rows and the
 * finish button through the driver. Rows are read through screen.rows(), where each row's kind and
 * index point into languages or categories. Stored results are checked in preferences, database
 * rows and the analytics recorder that CategoriesTest provides.
 */
#include "CategoriesFixture.h"

#include "categories/CategoryAdapterDelegate.h"
#include "categories/ChooseLanguageViewController.h"
#include "categories/ChosenCategoriesCell.h"
#include "categories/DailyGoalCell.h"
#include "categories/LanguageCell.h"
#include "core/Localization.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "settings/ui/DailyGoalValueCell.h"
#include "ui/ActionFab.h"
#include "ui/CustomNavigationController.h"
#include "ui/TextRows.h"

using namespace platform::kit;
using Kind = ChooseLanguageViewController::RowKind;
using Step = ChooseLanguageViewController::Step;

namespace {

// Stands in for the main screen that follows the flow.
class MainScreenStandIn : public ViewController {
};

class FirstStartScreenTest : public CategoriesTest {
protected:
    // russianOnly is passed to the base fixture; RussianOnlyScreenTest sets it to build data where
    // only one language has names.
    explicit FirstStartScreenTest(bool russianOnly = false)
        : CategoriesTest(russianOnly)
    {
    }
    // Dismisses anything a test left presented over the root, such as an error alert, and runs the
    // clock so it finishes closing.
    ~FirstStartScreenTest() override
    {
        if (auto* root = rootViewController(window); root && root->presentedViewController())
            root->dismiss(false);
        driver.advance(1);
    }

    ChooseLanguageViewController& open(bool shouldChooseLanguage = true)
    {
        auto flow = std::make_unique<ChooseLanguageViewController>(*repository, *settings);
        flow->shouldChooseLanguage = shouldChooseLanguage;
        flow->makeMainScreen = [this] {
            ++mainScreens;
            return std::make_unique<MainScreenStandIn>();
        };
        auto* raw = flow.get();
        auto navigation = std::make_unique<CustomNavigationController>(std::move(flow));
        navigation->setNavigationBarHidden(true);
        window.makeKey();
        setRootViewController(window, std::move(navigation));
        window.layoutIfNeeded();
        driver.advance(1);
        return *raw;
    }

    std::vector<Kind> kinds(const ChooseLanguageViewController& screen) const
    {
        std::vector<Kind> result;
        for (const auto& row : screen.rows())
            result.push_back(row.kind);
        return result;
    }
    // Lays out the table first, so the cell lookup sees the current rows.
    TableViewCell* cell(ChooseLanguageViewController& screen, int row)
    {
        screen.tableView->layoutIfNeeded();
        return screen.tableView->cellForRow({ 0, row });
    }
    // Taps a row and lets its animations end.
    void tapRow(ChooseLanguageViewController& screen, int row)
    {
        auto* c = cell(screen, row);
        ASSERT_TRUE(c) << row;
        screen.tableView->scrollToRow({ 0, row }, ScrollPosition::Middle, false);
        screen.tableView->layoutIfNeeded();
        ASSERT_TRUE(driver.tap(*c)) << row;
        driver.advance(1);
    }
    // Maps a language to its table row through each row's index into screen.languages; gives −1 if
    // no row shows it.
    int rowOfLanguage(ChooseLanguageViewController& screen, NativeLanguage language)
    {
        for (int i = 0; i < int(screen.rows().size()); ++i)
            if (screen.rows()[size_t(i)].kind == Kind::Language && screen.languages[size_t(screen.rows()[size_t(i)].index)] == language)
                return i;
        return -1;
    }
    // Gives −1 when the category is not offered in the current step.
    int rowOfCategory(ChooseLanguageViewController& screen, const std::string& id)
    {
        for (int i = 0; i < int(screen.rows().size()); ++i) {
            const auto& row = screen.rows()[size_t(i)];
            if (row.kind == Kind::Category && screen.categories[size_t(row.index)]->id == id)
                return i;
        }
        return -1;
    }
    // Ids come back in the order of screen.categories, not in the order they were ticked.
    std::vector<std::string> tickedIds(const ChooseLanguageViewController& screen) const
    {
        std::vector<std::string> ids;
        for (const auto& category : screen.categories)
            if (screen.selectedCategories.contains(category))
                ids.push_back(category->id.value_or(""));
        return ids;
    }
    // A button that is still fading counts as not shown, because full opacity is required as well.
    bool nextShown(const ChooseLanguageViewController& screen) const
    {
        return !screen.finishButton->isHidden() && screen.finishButton->alpha() == 1;
    }
    void pressNext(ChooseLanguageViewController& screen)
    {
        ASSERT_TRUE(driver.tap(*screen.finishButton));
        driver.advance(1);
    }
    // Gives a sentinel when row 0 is not a title cell, so a comparison fails with a readable value
    // instead of a null dereference.
    std::string titleText(ChooseLanguageViewController& screen)
    {
        auto* title = dynamic_cast<TitleCell*>(cell(screen, 0));
        return title ? title->titleView->text() : "<none>";
    }
    ChooseLanguageViewController& openAtCategories()
    {
        auto& screen = open();
        tapRow(screen, rowOfLanguage(screen, NativeLanguage::Russian));
        return screen;
    }
    ChooseLanguageViewController& openAtGoal()
    {
        auto& screen = openAtCategories();
        pressNext(screen);
        return screen;
    }
    // Scrolls the goal row to the bottom so its cell exists; gives null outside the goal step.
    DailyGoalCell* goalCell(ChooseLanguageViewController& screen)
    {
        for (int i = 0; i < int(screen.rows().size()); ++i)
            if (screen.rows()[size_t(i)].kind == Kind::Goal) {
                screen.tableView->scrollToRow({ 0, i }, ScrollPosition::Bottom, false);
                return dynamic_cast<DailyGoalCell*>(cell(screen, i));
            }
        return nullptr;
    }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    int mainScreens = 0;
};

class RussianOnlyScreenTest : public FirstStartScreenTest {
protected:
    RussianOnlyScreenTest()
        : FirstStartScreenTest(true)
    {
    }
};

} // namespace

// The language step shows a title row and one row per language, each with the choice margin, and
// keeps Next hidden.
TEST_F(FirstStartScreenTest, LanguageStepShowsTitleAndOneRowPerOfferedLanguage)
{
    auto& screen = open();
    EXPECT_EQ(screen.step(), Step::Languages);
    EXPECT_EQ(kinds(screen), (std::vector<Kind> { Kind::Title, Kind::Language, Kind::Language }));
    EXPECT_EQ(titleText(screen), localized("choose_language_title"));
    auto* russian = dynamic_cast<LanguageCell*>(cell(screen, rowOfLanguage(screen, NativeLanguage::Russian)));
    ASSERT_TRUE(russian);
    EXPECT_EQ(russian->textView->text(), "Русский");
    EXPECT_FALSE(russian->iconView->image().isNull());
    EXPECT_EQ(russian->iconMargin, LanguageCell::kChoiceMargin);
    EXPECT_TRUE(screen.finishButton->isHidden());
}

// The language is stored as soon as it is tapped, before time advances. The categories step then
// shows the chosen language, offers only categories named in it, and ticks the preselected one. A
// category with words shows its count, and an empty one hides it.
TEST_F(FirstStartScreenTest, TappingALanguageStoresItAndShowsItsCategories)
{
    auto& screen = open();
    const int row = rowOfLanguage(screen, NativeLanguage::Russian);
    auto* tapped = dynamic_cast<LanguageCell*>(cell(screen, row));
    ASSERT_TRUE(driver.tap(*tapped));
    // Stored at once, in both places.
    EXPECT_EQ(preference("native_language"), "RUS");
    EXPECT_EQ(rowText("native_language"), "RUS");
    driver.advance(1);

    EXPECT_EQ(screen.step(), Step::Categories);
    EXPECT_EQ(kinds(screen), (std::vector<Kind> { Kind::Title, Kind::ChosenLanguage, Kind::Category, Kind::Category, Kind::Category }));
    auto* chosen = dynamic_cast<LanguageCell*>(cell(screen, 1));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->iconMargin, LanguageCell::kChosenMargin);
    EXPECT_EQ(chosen->textView->text(), "Русский");
    EXPECT_EQ(titleText(screen), localized("choose_categories_title"));
    auto* title = dynamic_cast<TitleCell*>(cell(screen, 0));
    EXPECT_FALSE(title->subtitleView->isHidden());
    EXPECT_EQ(title->subtitleView->text(), localized("choose_categories_subtitle"));

    // "custom" and the category without a Russian name are not offered; the preselected one is ticked.
    EXPECT_EQ(rowOfCategory(screen, "custom"), -1);
    EXPECT_EQ(rowOfCategory(screen, "eng_only"), -1);
    EXPECT_EQ(tickedIds(screen), std::vector<std::string> { "top100" });
    EXPECT_TRUE(nextShown(screen));
    auto* top = dynamic_cast<CategoryAdapterDelegateCell*>(cell(screen, rowOfCategory(screen, "top100")));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->titleView->text(), "Топ 100");
    EXPECT_EQ(top->wordsCountView->text(), localizedFormat("n_words", 2));
    EXPECT_FALSE(top->wordsCountView->isHidden());
    EXPECT_EQ(top->checkBox->state(), CheckState::On);
    EXPECT_FALSE(top->iconView->isHidden());
    EXPECT_FALSE(top->iconView->image().isNull());
    auto* empty = dynamic_cast<CategoryAdapterDelegateCell*>(cell(screen, rowOfCategory(screen, "empty_one")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->wordsCountView->isHidden());
    EXPECT_EQ(empty->checkBox->state(), CheckState::Off);
    EXPECT_EQ(analytics.userProperties().at("native_language"), "RUS");
}

// Tapping the check box toggles the row once. Unticking the last row hides Next, tapping the title
// changes nothing, and ticking a row again shows Next.
TEST_F(FirstStartScreenTest, OneTapAnywhereOnARowTogglesItOnceAndTheLastUntickHidesNext)
{
    auto& screen = openAtCategories();
    const int animals = rowOfCategory(screen, "animals_basic");
    auto* row = dynamic_cast<CategoryAdapterDelegateCell*>(cell(screen, animals));
    ASSERT_TRUE(row);
    // On the check box itself: the row toggles, the box does not toggle a second time.
    ASSERT_TRUE(driver.tap(*row->checkBox));
    driver.advance(1);
    EXPECT_EQ(row->checkBox->state(), CheckState::On);
    EXPECT_EQ(tickedIds(screen), (std::vector<std::string> { "top100", "animals_basic" }));

    tapRow(screen, animals);
    EXPECT_EQ(row->checkBox->state(), CheckState::Off);
    tapRow(screen, rowOfCategory(screen, "top100"));
    EXPECT_TRUE(tickedIds(screen).empty());
    EXPECT_TRUE(screen.finishButton->isHidden());

    // The title row and a tap with nothing ticked change nothing.
    tapRow(screen, 0);
    EXPECT_EQ(screen.step(), Step::Categories);
    tapRow(screen, animals);
    EXPECT_TRUE(nextShown(screen));
}

// Tapping the chosen language row goes back to the language step. The language is cleared in the
// preference and set to NULL in the database, and the category list and ticks are cleared.
TEST_F(FirstStartScreenTest, BackToLanguagesFromCategoriesForgetsLanguageAndTicks)
{
    auto& screen = openAtCategories();
    tapRow(screen, 1);
    EXPECT_EQ(screen.step(), Step::Languages);
    EXPECT_EQ(kinds(screen), (std::vector<Kind> { Kind::Title, Kind::Language, Kind::Language }));
    EXPECT_EQ(preference("native_language"), std::nullopt);
    EXPECT_EQ(rowText("native_language"), "<NULL>");
    EXPECT_TRUE(screen.selectedCategories.empty());
    EXPECT_TRUE(screen.categories.empty());
    EXPECT_TRUE(screen.finishButton->isHidden());
    EXPECT_EQ(titleText(screen), localized("choose_language_title"));
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<LanguageCell*>(cell(screen, i))->iconMargin, LanguageCell::kChoiceMargin);

    // The flow goes on again with the other language.
    tapRow(screen, rowOfLanguage(screen, NativeLanguage::English));
    EXPECT_EQ(preference("native_language"), "ENG");
    EXPECT_EQ(screen.step(), Step::Categories);
    EXPECT_NE(rowOfCategory(screen, "eng_only"), -1);
}

// Next writes the ticks to the database and clears the previously selected custom category. It
// logs one event per ticked category; the event order is not fixed, so the ids are sorted before
// comparing.
TEST_F(FirstStartScreenTest, NextStoresTheTicksAndOpensTheGoalStep)
{
    auto& screen = openAtCategories();
    tapRow(screen, rowOfCategory(screen, "animals_basic"));
    pressNext(screen);

    EXPECT_EQ(screen.step(), Step::Goal);
    EXPECT_EQ(kinds(screen), (std::vector<Kind> { Kind::Title, Kind::ChosenLanguage, Kind::ChosenCategories, Kind::Goal }));
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "animals_basic", "top100" })); // "custom" cleared
    auto events = selectedEventIds();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string> { "animals_basic", "top100" }));
    EXPECT_EQ(titleText(screen), localized("onboarding_goal_title"));
    auto* chosen = dynamic_cast<ChosenCategoriesCell*>(cell(screen, 2));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->countView->text(), "2");
    EXPECT_EQ(chosen->labelView->text(), localizedFormat("onboarding_selected_categories", 2));

    auto* goal = goalCell(screen);
    ASSERT_TRUE(goal);
    // The goal preselects 10, and the hint shows goal × 30 = 300.
    EXPECT_EQ(goal->chosenGoal(), 10);
    EXPECT_EQ(goal->bottomLabel->text(), localizedFormat("onboarding_goal_hint", 300));
    EXPECT_TRUE(nextShown(screen));
}

// The hint shows goal × 30, so index 7 (60) gives 1800 and index 0 (5) gives 150. No goal, or a
// custom goal with nothing typed yet, shows the not-set text.
TEST_F(FirstStartScreenTest, GoalHintFollowsTheChoice)
{
    auto& screen = openAtGoal();
    auto* goal = goalCell(screen);
    ASSERT_TRUE(goal);
    struct Case {
        const char* name;
        int index;
        std::string hint;
    };
    const Case cases[] = {
        { "60 a day", 7, localizedFormat("onboarding_goal_hint", 1800) },
        { "no goal", 9, localized("stats_goal_not_set_short") },
        { "custom, still empty", 8, localized("stats_goal_not_set_short") },
        { "5 a day", 0, localizedFormat("onboarding_goal_hint", 150) },
    };
    for (const auto& c : cases) {
        goal->goalSelectionView->onGoalSelected(c.index);
        EXPECT_EQ(goal->bottomLabel->text(), c.hint) << c.name;
    }
}

// In the goal step, row 2 is the chosen-categories row, and tapping it goes back with the ticks
// and Next kept. Pressing Next again logs the single tick a second time, so there are two events.
TEST_F(FirstStartScreenTest, BackFromGoalToCategoriesKeepsTheTicksAndNext)
{
    auto& screen = openAtGoal();
    tapRow(screen, 2);
    EXPECT_EQ(screen.step(), Step::Categories);
    EXPECT_EQ(tickedIds(screen), std::vector<std::string> { "top100" });
    EXPECT_TRUE(nextShown(screen));
    auto* top = dynamic_cast<CategoryAdapterDelegateCell*>(cell(screen, rowOfCategory(screen, "top100")));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->checkBox->state(), CheckState::On);
    // Next again stores the choice again and opens the goal once more.
    pressNext(screen);
    EXPECT_EQ(screen.step(), Step::Goal);
    EXPECT_EQ(selectedEventIds().size(), 2u);
}

// Going back from the goal step to languages also clears the goal flag along with the language and
// the ticks.
TEST_F(FirstStartScreenTest, BackFromGoalToLanguagesForgetsLanguageAndTicks)
{
    auto& screen = openAtGoal();
    tapRow(screen, 1);
    EXPECT_EQ(screen.step(), Step::Languages);
    EXPECT_EQ(kinds(screen), (std::vector<Kind> { Kind::Title, Kind::Language, Kind::Language }));
    EXPECT_EQ(preference("native_language"), std::nullopt);
    EXPECT_EQ(rowText("native_language"), "<NULL>");
    EXPECT_TRUE(screen.selectedCategories.empty());
    EXPECT_FALSE(screen.goalShown);
    EXPECT_TRUE(screen.finishButton->isHidden());
}

TEST_F(FirstStartScreenTest, NextInTheGoalStepStoresTheGoalAndOpensTheMainScreenOnce)
{
    auto& screen = openAtGoal();
    auto* goal = goalCell(screen);
    goal->goalSelectionView->onGoalSelected(7);
    ASSERT_TRUE(driver.tap(*screen.finishButton));
    // A second press while the main screen dissolves in does nothing.
    driver.tap(*screen.finishButton);
    EXPECT_EQ(preference("daily_goal"), "60");
    EXPECT_EQ(rowText("daily_goal"), "60");
    driver.advance(0.35);
    EXPECT_EQ(mainScreens, 1);
    EXPECT_TRUE(dynamic_cast<MainScreenStandIn*>(dynamic_cast<NavigationController*>(rootViewController(window))->topViewController()));
    const auto names = eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "onboarding_choose_daily_goal"), 1);
}

// Index 9 is stored as none, and the goal event carries none as its parameter.
TEST_F(FirstStartScreenTest, NoGoalIsStoredAsNone)
{
    auto& screen = openAtGoal();
    goalCell(screen)->goalSelectionView->onGoalSelected(9);
    pressNext(screen);
    EXPECT_EQ(preference("daily_goal"), "none");
    const auto events = analytics.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "onboarding_choose_daily_goal");
    EXPECT_EQ(events.back().parameters, (platform::AnalyticsParameters { { "goal", std::string("none") } }));
}

// Two taps and a direct call add up to one save and one goal row, and the main screen is not
// opened.
TEST_F(FirstStartScreenTest, NextPressedTwiceSavesOnceAndOpensOneGoalStep)
{
    auto& screen = openAtCategories();
    ASSERT_TRUE(driver.tap(*screen.finishButton));
    driver.tap(*screen.finishButton);
    screen.onFinishClicked();
    driver.advance(1);
    EXPECT_EQ(screen.step(), Step::Goal);
    EXPECT_EQ(selectedEventIds().size(), 1u);
    const auto rows = kinds(screen);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), Kind::Goal), 1);
    EXPECT_EQ(mainScreens, 0);
}

// When the category update fails, the step, the ticks and the stored selection all stay as they
// were, no events are logged, and an error is shown. Once the trigger is dropped, the same Next
// succeeds.
TEST_F(FirstStartScreenTest, AFailedSaveKeepsTheCategoryStepAndNextWorksAgain)
{
    auto& screen = openAtCategories();
    tapRow(screen, rowOfCategory(screen, "animals_basic"));
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON category BEGIN SELECT RAISE(ABORT, 'refused'); END");
    pressNext(screen);
    EXPECT_EQ(screen.step(), Step::Categories);
    EXPECT_EQ(tickedIds(screen), (std::vector<std::string> { "top100", "animals_basic" }));
    EXPECT_TRUE(selectedEventIds().empty());
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "custom", "top100" })); // nothing changed
    ASSERT_TRUE(rootViewController(window)->presentedViewController()); // the error is shown
    rootViewController(window)->dismiss(false);
    driver.advance(1);

    execute("DROP TRIGGER refuse");
    pressNext(screen);
    EXPECT_EQ(screen.step(), Step::Goal);
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "animals_basic", "top100" }));
}

// The language tap starts a table batch update. Lists that arrive during the batch are not applied
// one by one, and once it ends only the last list shows, with its selected category ticked.
TEST_F(FirstStartScreenTest, LatestListWinsAfterABatch)
{
    auto& screen = open();
    // The language tap starts the category batch; two lists arrive while it runs.
    const int row = rowOfLanguage(screen, NativeLanguage::Russian);
    ASSERT_TRUE(driver.tap(*cell(screen, row)));
    driver.advance(0.01);
    ASSERT_TRUE(screen.isUpdatingTable);
    Category first;
    first.id = "first";
    first.nameRus = "Первая";
    Category second;
    second.id = "second";
    second.nameRus = "Вторая";
    second.isSelected = 1;
    screen.showCategories({ first });
    screen.showCategories({ second });
    driver.advance(2);
    EXPECT_FALSE(screen.isUpdatingTable);
    EXPECT_EQ(screen.categories.size(), 1u);
    EXPECT_EQ(screen.categories.front()->id, "second");
    EXPECT_EQ(tickedIds(screen), std::vector<std::string> { "second" });
    EXPECT_EQ(kinds(screen), (std::vector<Kind> { Kind::Title, Kind::ChosenLanguage, Kind::Category }));
}

// Without the language step there is no chosen-language row, so categories start at row 1. The
// first Next opens the goal and the second opens the main screen.
TEST_F(FirstStartScreenTest, WithoutLanguageStepCategoriesStartAtRowOne)
{
    settings->setNativeLanguage(NativeLanguage::Russian);
    auto& screen = open(false);
    EXPECT_EQ(screen.step(), Step::Categories);
    EXPECT_EQ(kinds(screen), (std::vector<Kind> { Kind::Title, Kind::Category, Kind::Category, Kind::Category }));
    EXPECT_EQ(screen.rows()[1].kind, Kind::Category);
    tapRow(screen, rowOfCategory(screen, "animals_basic"));
    EXPECT_EQ(screen.step(), Step::Categories);
    EXPECT_EQ(screen.selectedCategories.size(), 2u);
    pressNext(screen);
    pressNext(screen);
    EXPECT_EQ(mainScreens, 1);
}

TEST_F(FirstStartScreenTest, ConfiguredRegionsWithoutOfferedOnesGoStraightToCategories)
{
    // Regions are configured, but the flow keeps none of them and goes on to the categories step.
    prefs.standard().setString("capability_regions", "1,2");
    auto& screen = openAtCategories();
    EXPECT_EQ(screen.step(), Step::Categories);
    EXPECT_TRUE(screen.regions.empty());
}

// With only the custom category left, the categories step shows a hint row and keeps Next hidden.
// Calling finish or tapping the hint does nothing, and the chosen-language row still goes back.
TEST_F(FirstStartScreenTest, AnEmptyCategoryListShowsAHintAndTheBackStepWorks)
{
    execute("DELETE FROM category WHERE id != 'custom'");
    auto& screen = open();
    ASSERT_NE(rowOfLanguage(screen, NativeLanguage::Russian), -1);
    tapRow(screen, rowOfLanguage(screen, NativeLanguage::Russian));
    EXPECT_EQ(kinds(screen), (std::vector<Kind> { Kind::Title, Kind::ChosenLanguage, Kind::EmptyHint }));
    EXPECT_EQ(titleText(screen), localized("choose_categories_title"));
    EXPECT_EQ(cell(screen, 2)->textLabel().text(), localized("choose_categories_empty"));
    EXPECT_TRUE(screen.finishButton->isHidden());
    screen.onFinishClicked();
    tapRow(screen, 2);
    EXPECT_EQ(screen.step(), Step::Categories);
    tapRow(screen, 1);
    EXPECT_EQ(screen.step(), Step::Languages);
}

// With only Russian names in the data, Russian is the only language offered.
TEST_F(RussianOnlyScreenTest, OnlyTheLanguageWithNamesIsOffered)
{
    auto& screen = open();
    EXPECT_EQ(screen.languages, std::vector<NativeLanguage> { NativeLanguage::Russian });
}

// Typing 25 into the custom goal cell at index 8 gives the hint 25 × 30 = 750. The keyboard lifts
// Next to 16 points above its top edge and keeps the goal row from ending below it.
TEST_F(FirstStartScreenTest, CustomGoalKeyboardLiftsNextAndShowsTheGoalRow)
{
    setKeyboardHeight(window, 216);
    auto& screen = openAtGoal();
    auto* goal = goalCell(screen);
    ASSERT_TRUE(goal);
    goal->goalSelectionView->collectionView().layoutIfNeeded();
    auto* custom = goal->goalSelectionView->collectionView().cellForItem({ 0, 8 });
    ASSERT_TRUE(custom);
    ASSERT_TRUE(driver.tap(*custom));
    driver.advance(1);
    ASSERT_TRUE(window.firstResponder());
    driver.type("25");
    driver.advance(1);
    EXPECT_EQ(goal->chosenGoal(), 25);
    EXPECT_EQ(goal->bottomLabel->text(), localizedFormat("onboarding_goal_hint", 750));

    // Top of the keyboard in window coordinates: the window height minus the keyboard frame
    // height.
    const double keyboardTop = window.bounds().height() - window.keyboardFrame().height();
    const Rect next = screen.finishButton->convertTo(screen.finishButton->bounds(), nullptr);
    EXPECT_NEAR(next.maxY(), keyboardTop - 16, 0.5);
    const Rect goalRow = goal->convertTo(goal->bounds(), nullptr);
    EXPECT_LE(goalRow.maxY(), keyboardTop + 0.5);

    pressNext(screen);
    EXPECT_EQ(preference("daily_goal"), "25");
    EXPECT_EQ(mainScreens, 1);
}

// Next sits 16 points above the bottom safe inset, and once the keyboard has come and gone it is
// back at the same height.
TEST_F(FirstStartScreenTest, NextKeepsItsPlaceAboveTheSafeAreaBeforeAndAfterTheKeyboard)
{
    auto& screen = openAtGoal();
    const double safeBottom = window.bounds().height() - window.windowSafeAreaInsets().bottom;
    ASSERT_GT(window.windowSafeAreaInsets().bottom, 0);
    const Rect before = screen.finishButton->convertTo(screen.finishButton->bounds(), nullptr);
    EXPECT_NEAR(before.maxY(), safeBottom - 16, 0.5);

    auto* goal = goalCell(screen);
    ASSERT_TRUE(goal);
    goal->goalSelectionView->collectionView().layoutIfNeeded();
    auto* custom = goal->goalSelectionView->collectionView().cellForItem({ 0, 8 });
    ASSERT_TRUE(custom);
    ASSERT_TRUE(driver.tap(*custom));
    driver.advance(1);
    ASSERT_TRUE(window.firstResponder());
    // Ends editing so the keyboard goes away, then checks that Next has come back down.
    window.firstResponder()->resignFirstResponder();
    driver.advance(1);
    const Rect after = screen.finishButton->convertTo(screen.finishButton->bounds(), nullptr);
    EXPECT_NEAR(after.minY(), before.minY(), 0.5);
}
