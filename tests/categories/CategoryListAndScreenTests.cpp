/*
 * Drives the category list presenter, the vocabulary tab, the selection sheet and the
 * single-category screen through a window, a test driver and virtual time. The tests check the ids
 * of the built rows, database effects, analytics events, preferences and on-screen positions.
 * CategoryScreensTest puts a navigation controller with a blank root into a phone window and
 * offers helpers to push screens, create or read categories through the repository, and confirm
 * alerts. CategoryScreenOperationsTest adds SQL word inserts, scrolling and mutable row lookup.
 * Tests that replace hooks in `categoriesOpeners()` or the background scheduler put them back
 * before they end. Some tests hide word_category behind a view over a custom SQL function so that
 * reads fail, or so that shutdown starts mid-read.
 */
#include "CategoriesFixture.h"

#include "categories/CategoriesOpeners.h"
#include "categories/CategoriesPresenter.h"
#include "categories/CategoriesSelectionController.h"
#include "categories/CategoriesVocabularyController.h"
#include "categories/CategoryViewController.h"
#include "categories/CategoryWordAdapterDelegate.h"
#include "core/Localization.h"
#include "core/UiCacheDefaults.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "platform/base/Shutdown.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Label.h"
#include "platform/kit/Button.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/SearchBar.h"
#include "platform/kit/SearchController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "ui/ButtonRows.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffDataSource.h"
#include "ui/LayoutRows.h"
#include "ui/UiUtils.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <thread>

using namespace platform::kit;

namespace {

// Collects, in order, the item ids of every section whose id matches. The result is empty when no
// section matches.
std::vector<std::string> ids(const std::vector<SectionItem>& sections, const std::string& sectionId)
{
    std::vector<std::string> result;
    for (const auto& section : sections)
        if (section.id == sectionId)
            for (const auto& item : section.items)
                result.push_back(item->id);
    return result;
}

// Returns the first item with this id across all sections, or null. The pointer is owned by the
// sections and stays valid only while they live.
const ListItem* findItem(const std::vector<SectionItem>& sections, const std::string& id)
{
    for (const auto& section : sections)
        for (const auto& item : section.items)
            if (item->id == id)
                return item.get();
    return nullptr;
}

class CategoryScreensTest : public CategoriesTest {
protected:
    CategoryScreensTest()
    {
        // With a Russian native language, category rows get ids that end in "_RUS", which the
        // tests below expect.
        settings->setNativeLanguage(NativeLanguage::Russian);
        window.makeKey();
        auto root = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        navigation = root.get();
        setRootViewController(window, std::move(root));
        window.layoutIfNeeded();
    }
    ~CategoryScreensTest() override
    {
        // An alert or sheet still shown is dismissed before the driver lets pending transitions
        // finish.
        if (navigation->presentedViewController())
            navigation->dismiss(false);
        driver.advance(1);
    }
    template <class T>
    T& push(std::unique_ptr<T> screen)
    {
        // The reference is taken before the move. The navigation controller then owns the screen,
        // and the reference stays valid only while the screen stays on the stack.
        auto& raw = *screen;
        navigation->pushViewController(std::move(screen), false);
        // One second of driven time lets the push and the screen's first load settle.
        driver.advance(1);
        return raw;
    }
    Category customCategory(const std::string& name)
    {
        Category result;
        // The subscription lives until the return. `runUntilIdle` runs the queued work so that
        // `result` is filled; if nothing is emitted, a default Category comes back.
        auto subscription = repository->createCategory(name, std::string("cat_ic_dog")).subscribe([&](const Category& c) { result = c; });
        time.runUntilIdle();
        return result;
    }
    Category stored(const std::string& id)
    {
        Category result;
        // Nothing is run here: the result is filled only because the fixture's background work is
        // immediate. Under a held scheduler this returns a default Category.
        auto subscription = repository->getCategory(id, true).subscribe([&](const Category& c) { result = c; });
        return result;
    }
    void confirmAlert()
    {
        // The alert is looked for on the top screen, not on the navigation controller itself.
        auto* alert = dynamic_cast<AlertController*>(navigation->topViewController()->presentedViewController());
        ASSERT_NE(alert, nullptr);
        // The first action is copied before the dismissal. Its handler runs only after the
        // dismissal has had half a second, and its result then gets one more second.
        auto action = alert->actions().front();
        alert->dismiss(false);
        driver.advance(0.5);
        action.handler();
        driver.advance(1);
    }

    // Every screen test runs in the "phone-notch" device profile; `driver` sends taps and advances
    // time for this window.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    NavigationController* navigation = nullptr;
};

} // namespace

// Percentages are truncated, not rounded: 0.999 gives "99 %". Anything below one percent, such as
// 0.004 or 0, gives an empty text, and 1 gives "100 %".
TEST(CategoriesPresenterTexts, PercentIsTruncatedAndHiddenBelowOne)
{
    const struct {
        double progress;
        const char* text;
    } cases[] = { { 0.42, "42 %" }, { 0.999, "99 %" }, { 0.004, "" }, { 0, "" }, { 1, "100 %" } };
    for (const auto& c : cases)
        EXPECT_EQ(CategoriesPresenter::percentText(c.progress), c.text) << c.progress;
}

TEST_F(CategoryScreensTest, VocabularyTabListsTheButtonAndCustomCategoriesFirst)
{
    // The custom category is created before the tab opens, so its first load already includes it.
    const auto custom = customCategory("Kitchen");
    auto& tab = push(std::make_unique<CategoriesVocabularyController>(*repository, *settings, UiCacheDefaults::shared()));
    const auto& sections = tab.adapter().dataSource()->sections();
    ASSERT_EQ(sections.size(), 2u);
    // The custom section lists the add button first, then each custom category as "cat_<id>_RUS".
    EXPECT_EQ(ids(sections, "custom_words_add"), (std::vector<std::string> { "add_category", "cat_" + *custom.id + "_RUS" }));
    const auto standard = ids(sections, "default_words");
    ASSERT_FALSE(standard.empty());
    EXPECT_EQ(standard.front(), "cat_top100_RUS");
    auto* top = dynamic_cast<const CategoryAdapterDelegate::Item*>(findItem(sections, "cat_top100_RUS"));
    ASSERT_NE(top, nullptr);
    // top100 has words 1 and 2 linked by the fixture, hence a count of 2.
    EXPECT_EQ(top->wordsCount, 2);
    EXPECT_EQ(top->selectionType, CategoryAdapterDelegate::SelectionType::NONE);
    EXPECT_NE(std::find(eventNames().begin(), eventNames().end(), "category_list_open"), eventNames().end());
}

TEST_F(CategoryScreensTest, WithoutNativeLanguageRowIdsEndInAnUnderscore)
{
    // Overwrites the stored native language with a value that matches no language. The row id
    // built below then ends in a bare underscore, which shows the presenter reads the preference
    // when it builds.
    prefs.standard().setString("native_language", "XYZ");
    CategoriesPresenter presenter(*repository, *settings, { .allowSelection = true });
    Category category;
    category.id = "top100";
    category.isCustom = 0;
    // Sections are built straight from one standard category, without attaching a view or reading
    // the database.
    const auto sections = presenter.buildSections({ category }, {});
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(ids(sections, "default_words"), std::vector<std::string> { "cat_top100_" });
}

TEST_F(CategoryScreensTest, SelectionSheetTickTwiceReturnsToTheFirstStateWithoutReload)
{
    int dismissed = 0;
    // `create` wraps the screen in a navigation controller. The raw pointer is taken before that
    // controller moves into `present`.
    auto sheet = CategoriesSelectionController::create(*repository, *settings, [&] { ++dismissed; });
    auto* screen = dynamic_cast<CategoriesSelectionController*>(sheet->topViewController());
    navigation->present(std::move(sheet), false);
    driver.advance(1);
    const auto& sections = screen->adapter().dataSource()->sections();
    EXPECT_TRUE(ids(sections, "custom_words_add").empty());
    // The item is looked up again on every call, because a toggle replaces the toggled row's item
    // and an older pointer would show the old state.
    auto row = [&] { return dynamic_cast<const CategoryAdapterDelegate::Item*>(findItem(screen->adapter().dataSource()->sections(), "cat_animals_basic_RUS")); };
    ASSERT_NE(row(), nullptr);
    EXPECT_FALSE(row()->selected);
    screen->onItemClick(*row());
    driver.advance(1);
    EXPECT_TRUE(row()->selected);
    // `stored` reads the database directly, so each tap must already have been written.
    EXPECT_EQ(stored("animals_basic").isSelected, 1);
    screen->onItemClick(*row());
    driver.advance(1);
    EXPECT_FALSE(row()->selected);
    EXPECT_EQ(stored("animals_basic").isSelected, 0);
    // Done calls the dismissal callback once; the counter shows it was not called twice.
    screen->onDoneClicked();
    driver.advance(1);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(CategoryScreensTest, StandardCategoryListsWordsAndKeepsTheChosenOrder)
{
    // No word to jump to and a null last argument.
    auto& screen = push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), stored("top100"), std::nullopt, nullptr));
    const auto& sections = screen.adapter().dataSource()->sections();
    EXPECT_EQ(ids(sections, "category_buttons"), std::vector<std::string> { "category_reset" });
    EXPECT_EQ(ids(sections, "word_buttons"), (std::vector<std::string> { "words_add", "words_import" }));
    EXPECT_EQ(ids(sections, "words"), (std::vector<std::string> { "wrd_1", "wrd_2" }));
    auto* order = dynamic_cast<const SelectAdapterDelegate::Item*>(findItem(sections, "category_word_order"));
    ASSERT_NE(order, nullptr);
    // top100's default order is titled as frequent-first, unlike other categories (see
    // OrderTitlesDependOnTheCategory...).
    EXPECT_EQ(order->subtitle, "Most frequent first");
    // Three orders are offered.
    EXPECT_EQ(screen.presenter.orders().size(), 3u);

    screen.presenter.setWordOrder(CategoryWordOrder::Alphabetical);
    driver.advance(1);
    // The choice is stored under a key that carries the category id.
    EXPECT_EQ(preference("category_word_order_top100"), "alphabetical");
    // A stored text that is no order gives the default again.
    prefs.standard().setString("category_word_order_top100", "sideways");
    EXPECT_EQ(screen.presenter.currentOrder(), CategoryWordOrder::Default);
}

TEST_F(CategoryScreensTest, MultiSelectRemovesTheSelectedWordsAfterTheConfirm)
{
    auto& screen = push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), stored("top100"), std::nullopt, nullptr));
    // The long press needs a mutable shared pointer, so the fourth section's first item is
    // const-cast. Here that item is word 1.
    screen.onItemLongClick(std::const_pointer_cast<ListItem>(std::shared_ptr<const ListItem>(
        screen.adapter().dataSource()->sections()[3].items[0])));
    driver.advance(1);
    // A long press enters multi-select mode with the pressed word selected.
    EXPECT_TRUE(screen.presenter.isMultiSelectMode);
    auto* row = dynamic_cast<const CategoryWordAdapterDelegate::Item*>(findItem(screen.adapter().dataSource()->sections(), "wrd_1"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected);
    // Removing the selection asks first; `confirmAlert` runs the alert's first action.
    screen.multiRemoveClicked();
    driver.advance(1);
    confirmAlert();
    // Of top100's two links only word 2's remains.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'top100'"), 1);
    EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words"), std::vector<std::string> { "wrd_2" });
    EXPECT_FALSE(screen.presenter.isMultiSelectMode);
}

TEST_F(CategoryScreensTest, ASelectionToggleReplacesOnlyTheToggledRow)
{
    auto& screen = push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), stored("top100"), std::nullopt, nullptr));
    auto item = [&](const char* id) { return findItem(screen.adapter().dataSource()->sections(), id); };
    auto selected = [&](const char* id) { return dynamic_cast<const CategoryWordAdapterDelegate::Item*>(item(id))->isSelected; };
    // Items of untouched rows are captured before any toggle so that identity can be compared
    // after each rebuild.
    const ListItem* untouched = item("wrd_2");
    const ListItem* orderRow = item("category_word_order");
    const struct {
        bool wordSelected;
        bool multiSelect;
    } steps[] = { { true, true }, { false, false } };
    for (const auto& step : steps) {
        screen.presenter.toggleWordSelection(1);
        driver.advance(1);
        EXPECT_EQ(selected("wrd_1"), step.wordSelected);
        EXPECT_EQ(screen.presenter.isMultiSelectMode, step.multiSelect);
        // The right bar items exist only while multi-select is on.
        EXPECT_EQ(!screen.navigationItem().rightItems().empty(), step.multiSelect);
        // The other rows are the very items of the first build: the list was not built again.
        EXPECT_EQ(item("wrd_2"), untouched);
        EXPECT_EQ(item("category_word_order"), orderRow);
    }
    EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words"), (std::vector<std::string> { "wrd_1", "wrd_2" }));
}

TEST_F(CategoryScreensTest, DeletingACustomCategoryPopsOnlyItsOwnScreenOnce)
{
    const auto custom = customCategory("Kitchen");
    // A blank screen sits below, so popping more than once would leave the blank root on top
    // instead of `below`.
    auto& below = push(std::make_unique<ViewController>());
    auto& screen = push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), custom, std::nullopt, nullptr));
    const auto& sections = screen.adapter().dataSource()->sections();
    EXPECT_EQ(ids(sections, "category_buttons"),
        (std::vector<std::string> { "category_reset", "category_edit", "category_clear", "category_delete" }));
    // A newly created custom category has no words, so the no_words section is shown.
    EXPECT_FALSE(ids(sections, "no_words").empty());
    // Called twice on purpose: only one pop and one deletion may follow.
    screen.presenter.deleteCategory();
    screen.presenter.deleteCategory();
    driver.advance(2);
    EXPECT_EQ(navigation->topViewController(), &below);
    EXPECT_EQ(count("SELECT COUNT(*) FROM category WHERE id = '" + *custom.id + "'"), 0);
}

TEST_F(CategoryScreensTest, ClosingTheScreenWhileItsWorkIsInFlightRunsNothingOfIt)
{
    const auto custom = customCategory("Kitchen");
    auto& root = *navigation->topViewController();
    auto& screen = push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), custom, std::nullopt, nullptr));
    // From here on background work waits on the main loop: it is still queued when the screen goes.
    rx::schedulers::setBackground(rx::schedulers::main());
    // Asks for a reload that skips the cache; with the main-loop scheduler it stays queued.
    screen.presenter.reloadSkipCacheSubject.onNext(true);
    screen.presenter.deleteCategory(); // logs once now and once more when it has deleted
    // Captured after `deleteCategory`'s immediate log, so only later steps of the closed presenter
    // could change the list.
    const auto events = eventNames();
    navigation->popViewController(false);
    driver.advance(2);
    // Immediate work is restored so that the teardown does not wait on the main loop.
    rx::schedulers::setBackground(rx::schedulers::immediate());

    EXPECT_EQ(navigation->topViewController(), &root);
    EXPECT_EQ(eventNames(), events) << "no step of the closed screen's presenter ran";
}

TEST_F(CategoryScreensTest, ConcurrentSelectionFlipsEndWhereTheyStarted)
{
    // Two taps each flip once; run from two threads many times, an even number of flips in all.
    auto flip = [this] {
        for (int i = 0; i < 50; ++i) {
            // Each subscription flips the flag once and is dropped at the end of the iteration.
            // Two threads make 100 flips in all, so a flag starting at 0 ends at 0 unless a flip
            // is lost.
            auto subscription = repository->setCategorySelected("animals_basic").subscribe();
        }
    };
    std::thread a(flip);
    std::thread b(flip);
    a.join();
    b.join();
    // The query's single value, here the flag itself, must be 0.
    EXPECT_EQ(count("SELECT is_selected FROM category WHERE id = 'animals_basic'"), 0);
}

TEST_F(CategoryScreensTest, FailedRemovalShowsTheErrorAndKeepsWordsAndSelection)
{
    auto& screen = push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), stored("top100"), std::nullopt, nullptr));
    screen.presenter.toggleWordSelection(1);
    driver.advance(1);
    // The trigger aborts every delete on word_category, so `removeWords` fails in the database.
    execute("CREATE TRIGGER refuse BEFORE DELETE ON word_category BEGIN SELECT RAISE(ABORT, 'refused'); END");
    screen.presenter.removeWords({ 1 });
    driver.advance(1);
    auto* alert = dynamic_cast<AlertController*>(screen.presentedViewController());
    ASSERT_NE(alert, nullptr);
    // The failure is shown as an alert titled with the localized "error" text.
    EXPECT_EQ(alert->title(), localized("error"));
    EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words"), (std::vector<std::string> { "wrd_1", "wrd_2" }));
    EXPECT_TRUE(screen.presenter.isMultiSelectMode);
    // The failed removal leaves the selection and multi-select as they were.
    EXPECT_EQ(screen.presenter.selectedWordsIds, std::set<int64_t> { 1 });
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'top100'"), 2);
    // The alert is dismissed so that the teardown starts with nothing presented.
    alert->dismiss(false);
    driver.advance(1);
}

TEST_F(CategoryScreensTest, TheWordSheetOffersTheActionsThatFitTheWord)
{
    std::vector<CategoryWordActions> offered;
    // The hook records each offered action set instead of showing a sheet.
    categoriesOpeners().wordActions = [&](ViewController&, View&, NativeLanguage, CategoryWordActions actions) {
        offered.push_back(std::move(actions));
    };
    // A no-op opener for reporting mistakes is installed for the test and cleared at its end.
    categoriesOpeners().reportMistake = [](ViewController&, const std::string&, const std::string&) { };
    auto& screen = push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), stored("top100"), std::nullopt, nullptr));
    Word fresh;
    fresh.id = 1;
    fresh.setWord("der Hund");
    Word learnt = fresh;
    // Both queue counters at 2 make the word a learnt one: it is offered reset instead of learn
    // and mark-as-known.
    learnt.queueRecognition = learnt.queueReproduction = 2;
    screen.showWordActions(fresh);
    screen.showWordActions(learnt);
    ASSERT_EQ(offered.size(), 2u);
    const struct {
        const char* name;
        const CategoryWordActions& actions;
        bool learn;
        bool reset;
    } cases[] = { { "new word", offered[0], true, false }, { "learnt word", offered[1], false, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.actions.edit);
        EXPECT_EQ(bool(c.actions.learn), c.learn);
        EXPECT_EQ(bool(c.actions.markAlreadyKnown), c.learn);
        EXPECT_EQ(bool(c.actions.reset), c.reset);
        EXPECT_TRUE(c.actions.reportMistake); // a standard category
        EXPECT_TRUE(c.actions.remove);
    }
    // Removing still asks first.
    offered[0].remove();
    driver.advance(0.5);
    confirmAlert();
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'top100' AND word_id = 1"), 0);
    // Both hooks are emptied so that later tests do not call into this test's captured locals.
    categoriesOpeners().wordActions = {};
    categoriesOpeners().reportMistake = {};
}

namespace {

// The category screen over "top100" with `extra` more words linked after the fixture's two.
class CategoryScreenOperationsTest : public CategoryScreensTest {
protected:
    // Gives the words ids 100, 101 and so on, with texts "Wort0", "Wort1" and so on, linked to
    // `categoryId`. Sixty extra words make top100 list 62.
    void addWords(int extra, const std::string& categoryId = "top100")
    {
        for (int i = 0; i < extra; ++i) {
            const int id = 100 + i;
            execute("INSERT INTO word (id, word, rus, eng) VALUES (" + std::to_string(id) + ", 'Wort" + std::to_string(i)
                + "', 'слово', 'word')");
            execute("INSERT INTO word_category (word_id, category_id) VALUES (" + std::to_string(id) + ", '" + categoryId + "')");
        }
    }
    CategoryViewController& open(const Category& category, std::optional<int64_t> jumpTo = std::nullopt)
    {
        // `jumpTo` is the id of a word the screen should scroll to when it opens.
        return push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), category, jumpTo, nullptr));
    }
    // The vocabulary tab at the root of its own navigation stack in `deviceWindow`, made the key
    // window, laid out and loaded.
    CategoriesVocabularyController& openVocabularyTab(Window& deviceWindow)
    {
        // Making this window key takes focus from the fixture's window; callers make that one key
        // again when they are done.
        deviceWindow.makeKey();
        auto root = std::make_unique<NavigationController>(
            std::make_unique<CategoriesVocabularyController>(*repository, *settings, UiCacheDefaults::shared()));
        // The reference is taken before the navigation controller moves into the window.
        auto& tab = dynamic_cast<CategoriesVocabularyController&>(*root->topViewController());
        setRootViewController(deviceWindow, std::move(root));
        deviceWindow.layoutIfNeeded();
        driver.advance(1);
        return tab;
    }
    static void scrollTo(CategoryViewController& screen, double y)
    {
        auto& table = screen.tableView();
        // Programmatic scrolling is switched on only for this one offset change and then switched
        // off again.
        table.programmaticalScrollDisabled = false;
        table.setContentOffset({ 0, y }, false);
        table.programmaticalScrollDisabled = true;
    }
    // Returns the item as a mutable shared pointer, or null when no row has this id; callers
    // dereference it unchecked.
    static ListItemPtr row(CategoryViewController& screen, const std::string& id)
    {
        for (const auto& section : screen.adapter().dataSource()->sections())
            for (const auto& item : section.items)
                if (item->id == id)
                    return std::const_pointer_cast<ListItem>(item);
        return nullptr;
    }
};

} // namespace

TEST_F(CategoryScreenOperationsTest, CopyingTheSelectionLinksTheWordsAndLeavesMultiSelect)
{
    const auto custom = customCategory("Kitchen");
    auto& screen = open(stored("top100"));
    // The long press starts multi-select with word 1; the following click adds word 2 to the
    // selection.
    screen.onItemLongClick(row(screen, "wrd_1"));
    screen.onItemClick(*row(screen, "wrd_2"));
    driver.advance(1);
    ASSERT_EQ(screen.presenter.selectedWordsIds, (std::set<int64_t> { 1, 2 }));
    screen.presenter.copyWords({ 1, 2 }, *custom.id);
    driver.advance(1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = '" + *custom.id + "'"), 2);
    // Copying only adds links: the source category keeps its words.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'top100'"), 2) << "the source keeps its words";
    EXPECT_FALSE(screen.presenter.isMultiSelectMode);
    EXPECT_TRUE(screen.presenter.selectedWordsIds.empty());
}

TEST_F(CategoryScreenOperationsTest, ClearingACustomCategoryAfterTheConfirmEmptiesItsList)
{
    const auto custom = customCategory("Kitchen");
    // Links words 1 and 2 to the custom category by SQL before the screen opens, so its first load
    // lists both.
    execute("INSERT INTO word_category (word_id, category_id) VALUES (1, '" + *custom.id + "'), (2, '" + *custom.id + "')");
    auto& screen = open(custom);
    ASSERT_EQ(ids(screen.adapter().dataSource()->sections(), "words").size(), 2u);
    // Tapping the clear row asks first; `confirmAlert` answers with the alert's first action.
    screen.onItemClick(*row(screen, "category_clear"));
    driver.advance(1);
    confirmAlert();
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = '" + *custom.id + "'"), 0);
    EXPECT_TRUE(ids(screen.adapter().dataSource()->sections(), "words").empty());
    EXPECT_FALSE(ids(screen.adapter().dataSource()->sections(), "no_words").empty());
    // Clearing removes only the links: the word rows themselves stay.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE id IN (1, 2)"), 2) << "words of other categories stay";
}

TEST_F(CategoryScreenOperationsTest, ResettingWhileTheListIsReadAgainResetsEveryWord)
{
    // Raises both counters so that a reset is visible as a return to 0.
    execute("UPDATE word SET q_rec = 3, q_rep = 3 WHERE id IN (1, 2)");
    auto& screen = open(stored("top100"));
    // A new order empties the cached words until the new list arrives; the reset reads them itself.
    screen.presenter.setWordOrder(CategoryWordOrder::Alphabetical);
    screen.presenter.resetProgress();
    driver.advance(1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE id IN (1, 2) AND q_rec = 0 AND q_rep = 0"), 2);
    // Word 3 belongs to animals_basic only, and the check expects its recognition counter at 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE id = 3 AND q_rec = 0"), 1);
}

TEST_F(CategoryScreenOperationsTest, OrderTitlesDependOnTheCategoryAndTheChoiceIsKeptPerCategory)
{
    const struct {
        const char* id;
        const char* defaultKey;
    } cases[] = { { "top100", "category_word_order_option_frequent_first" }, { "animals_basic", "category_word_order_option_default" } };
    for (const auto& c : cases) {
        // A presenter built without a screen or view is enough to read titles and the current
        // order.
        CategoryPresenter presenter(stored(c.id), *repository, *settings, UiCacheDefaults::shared());
        EXPECT_EQ(presenter.orderTitle(CategoryWordOrder::Default), localized(c.defaultKey)) << c.id;
        EXPECT_EQ(presenter.currentOrder(), CategoryWordOrder::Default) << c.id;
    }
    auto& screen = open(stored("top100"));
    screen.presenter.setWordOrder(CategoryWordOrder::Alphabetical);
    driver.advance(1);
    // The alphabetical order Haus, Hund equals the default order here, so the stored preference is
    // what shows the change.
    EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words"), (std::vector<std::string> { "wrd_1", "wrd_2" })) << "Haus, Hund";
    EXPECT_EQ(preference("category_word_order_top100"), "alphabetical");
    // The choice is kept per category: animals_basic has no stored order.
    EXPECT_EQ(preference("category_word_order_animals_basic"), std::nullopt);
}

TEST_F(CategoryScreenOperationsTest, AJumpScrollsTheWordIntoTheMiddleOnce)
{
    // Sixty more words push word 150 ("Wort50") well below the first screenful.
    addWords(60);
    auto& screen = open(stored("top100"), 150);
    driver.advance(1);
    screen.tableView().layoutIfNeeded();
    auto* cell = screen.adapter().cellForItem("wrd_150");
    ASSERT_NE(cell, nullptr) << "the word's row is on screen";
    const Rect inView = cell->convertTo(cell->bounds(), &screen.view());
    // The row's middle must lie within one row height of the screen's middle.
    EXPECT_NEAR(inView.midY(), screen.view().bounds().midY(), inView.height());
    // The jump target is cleared once used, so later loads do not scroll again.
    EXPECT_FALSE(screen.jumpToWordId.has_value()) << "the jump happens once";
}

TEST_F(CategoryScreenOperationsTest, ATapOnTheBarScrollsUpWhileItsButtonsKeepTheirActions)
{
    addWords(60);
    NavigationBar& bar = navigation->navigationBar();
    // The bar is counted before the screen is pushed; the screen adds exactly one recognizer while
    // it shows.
    const size_t recognizersBefore = bar.gestureRecognizers().size();
    auto& screen = open(stored("top100"));
    scrollTo(screen, 800);
    ASSERT_EQ(screen.tableView().contentOffset().y, 800);
    const Rect barFrame = bar.convertTo(bar.bounds(), nullptr);
    // The tap lands 10 points above the bar's bottom edge, in window coordinates, away from the
    // bar's buttons.
    driver.tap({ barFrame.midX(), barFrame.maxY() - 10 });
    driver.advance(1);
    // Scrolled to the top means an offset equal to minus the top safe-area inset.
    EXPECT_EQ(screen.tableView().contentOffset().y, -screen.view().safeAreaInsets().top);

    // In multi-select mode the remove button of the bar still asks to remove, and scrolls nothing.
    scrollTo(screen, 800);
    // The long press enters multi-select mode, which puts the remove button in the bar.
    screen.onItemLongClick(row(screen, "wrd_1"));
    driver.advance(1);
    View* remove = driver.find("multi_remove");
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(driver.tap(*remove));
    driver.advance(1);
    EXPECT_NE(dynamic_cast<AlertController*>(screen.presentedViewController()), nullptr);
    // The button tap did not also scroll to the top.
    EXPECT_EQ(screen.tableView().contentOffset().y, 800);
    screen.presentedViewController()->dismiss(false);
    driver.advance(1);

    // The bar is shared with the screens above: the tap is on it only while this screen shows.
    EXPECT_EQ(bar.gestureRecognizers().size(), recognizersBefore + 1);
    push(std::make_unique<ViewController>());
    // The screen pushed above removes the recognizer, and popping back adds it again.
    EXPECT_EQ(bar.gestureRecognizers().size(), recognizersBefore);
    navigation->popViewController(false);
    driver.advance(1);
    EXPECT_EQ(bar.gestureRecognizers().size(), recognizersBefore + 1);
}

TEST_F(CategoryScreenOperationsTest, TheSpeechButtonHandsTheRowsWordToTheOpener)
{
    std::vector<std::string> spoken;
    // The real opener is kept and restored before the checks run.
    auto saved = categoriesOpeners().speakWord;
    categoriesOpeners().speakWord = [&](platform::kit::ViewController&, const Word& word) { spoken.push_back(word.word()); };
    auto& screen = open(stored("top100"));
    screen.onTtsClicked(*row(screen, "wrd_2"));
    // A row that is not a word is ignored, so only "Hund" (word 2) is handed over.
    screen.onTtsClicked(*row(screen, "category_word_order")); // not a word row
    categoriesOpeners().speakWord = saved;
    EXPECT_EQ(spoken, std::vector<std::string> { "Hund" });
}

TEST_F(CategoryScreenOperationsTest, AnInterfaceLanguageChangeRetitlesTheVocabularyTab)
{
    auto& tab = push(std::make_unique<CategoriesVocabularyController>(*repository, *settings, UiCacheDefaults::shared()));
    const std::string english = tab.navigationItem().title();
    // Switching to Russian must change the title; English is set back so later tests start in
    // English.
    settings->setUiLanguage(UiLanguage::RU);
    driver.advance(1);
    EXPECT_NE(tab.navigationItem().title(), english);
    EXPECT_EQ(tab.navigationItem().title(), localized("main_bottom_navigation_title_vocabulary"));
    settings->setUiLanguage(UiLanguage::EN);
    driver.advance(1);
}

namespace {

// A results screen that counts the texts it is told about.
class FakeSearchResults final : public ViewController, public SearchResultsUpdating {
public:
    // Counts calls only; the test needs a results screen, not results.
    void updateSearchResults(SearchController&) override { ++updates; }
    int updates = 0;
};

std::vector<std::string> rightItemIds(ViewController& screen)
{
    std::vector<std::string> result;
    for (const auto& item : screen.navigationItem().rightItems())
        result.push_back(item.accessibilityIdentifier);
    return result;
}

} // namespace

TEST_F(CategoryScreenOperationsTest, TheTabsSearchBarSwapsTheImportButtonOnlyOnATablet)
{
    auto saved = categoriesOpeners().searchResults;
    categoriesOpeners().searchResults = [](ViewController&) -> std::unique_ptr<ViewController> { return std::make_unique<FakeSearchResults>(); };
    const struct {
        const char* device;
        bool cancelButton;
    } cases[] = { { "phone-notch", false }, { "tablet", UiUtils::usesIOS26Design() } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // Each device gets its own window and its own navigation stack for the tab.
        Window deviceWindow { *DeviceProfile::named(c.device) };
        auto& tab = openVocabularyTab(deviceWindow);
        ASSERT_NE(tab.searchController(), nullptr);
        EXPECT_TRUE(tab.navigationItem().leftItems().empty()) << "no search button beside the bar";
        EXPECT_EQ(rightItemIds(tab), std::vector<std::string> { "import_button" });

        tab.searchController()->setActive(true);
        driver.advance(1);
        EXPECT_TRUE(tab.searchIsActive);
        EXPECT_TRUE(tab.searchController()->isSearchResultsControllerVisible());
        EXPECT_EQ(rightItemIds(tab), std::vector<std::string> { c.cancelButton ? "cancel_search_button" : "import_button" });
        // Exactly one Cancel shows: the bar's own Cancel is shown just when there is no Cancel bar
        // item.
        EXPECT_NE(tab.searchController()->searchBar().showsCancelButton(), c.cancelButton) << "one Cancel, in the field or in the bar";

        // Counts the list-open events so far; cancelling the search must not log another.
        auto listOpens = [this] {
            const auto names = eventNames();
            return std::count(names.begin(), names.end(), "category_list_open");
        };
        const auto opens = listOpens();
        tab.onCancelSearchClicked();
        driver.advance(1);
        EXPECT_FALSE(tab.searchIsActive);
        EXPECT_FALSE(tab.searchController()->isSearchResultsControllerVisible());
        EXPECT_EQ(rightItemIds(tab), std::vector<std::string> { "import_button" });
        EXPECT_EQ(listOpens(), opens);
        // The tab's stack is replaced by a blank screen before the next device's window is made.
        setRootViewController(deviceWindow, std::make_unique<ViewController>());
        driver.advance(1);
    }
    // The fixture's window is made key again, as the teardown and later tests expect.
    window.makeKey();
    categoriesOpeners().searchResults = saved;
}

// The search bar's Cancel speaks the interface language, and follows a change of it.
TEST_F(CategoryScreenOperationsTest, TheTabsSearchCancelFollowsTheInterfaceLanguage)
{
    auto saved = categoriesOpeners().searchResults;
    categoriesOpeners().searchResults = [](ViewController&) -> std::unique_ptr<ViewController> { return std::make_unique<FakeSearchResults>(); };
    Window deviceWindow { *DeviceProfile::named("phone-small") };
    auto& tab = openVocabularyTab(deviceWindow);
    ASSERT_NE(tab.searchController(), nullptr);
    const Button& cancel = tab.searchController()->searchBar().cancelButton();
    // An English interface gives the English title.
    EXPECT_EQ(cancel.currentTitle(), "Cancel");
    // A Turkish interface must retitle the same button object without rebuilding it.
    settings->setUiLanguage(UiLanguage::TR);
    driver.advance(1);
    EXPECT_EQ(cancel.currentTitle(), "İptal");
    settings->setUiLanguage(UiLanguage::EN);
    driver.advance(1);
    setRootViewController(deviceWindow, std::make_unique<ViewController>());
    driver.advance(1);
    window.makeKey();
    categoriesOpeners().searchResults = saved;
}

namespace {

// A category list screen that keeps every list it is shown.
class RecordingCategoriesView final : public CategoriesView {
public:
    // One list handed to the view, with whether it was to replace the shown list without
    // animation.
    struct Shown {
        std::vector<SectionItem> sections;
        bool replaced;
    };
    // Texts are not checked here.
    void updateTexts() override { }
    void showSections(std::vector<SectionItem> sections, bool replaceWithoutAnimation) override
    {
        shown.push_back({ std::move(sections), replaceWithoutAnimation });
    }
    std::vector<Shown> shown;
};

} // namespace

TEST_F(CategoryScreensTest, ARefreshOrALanguageChangeShowsTheNewListOnce)
{
    RecordingCategoriesView view;
    CategoriesPresenter presenter(*repository, *settings, { .allowsAddCategories = true });
    presenter.attach(view);
    // Runs the first load, which must reach the view exactly once.
    time.runUntilIdle();
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_TRUE(view.shown[0].replaced) << "the first list follows the current language";

    const auto custom = customCategory("Kitchen");
    const std::vector<std::string> withKitchen { "add_category", "cat_" + *custom.id + "_RUS" };
    const struct {
        const char* name;
        std::function<void()> change;
        bool replaced;
    } cases[] = {
        { "refresh", [&] { presenter.refreshSubject.onNext(true); }, false },
        { "language", [&] { settings->setUiLanguage(UiLanguage::RU); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.shown.clear();
        c.change();
        time.runUntilIdle();
        // One list, read after the change: the previous one is not shown again first.
        ASSERT_EQ(view.shown.size(), 1u);
        EXPECT_EQ(ids(view.shown[0].sections, "custom_words_add"), withKitchen);
        EXPECT_EQ(view.shown[0].replaced, c.replaced);
    }
    // The selection still changes the list in place, without reading it again.
    view.shown.clear();
    // The selection subject rebuilds the list synchronously, without running any queued work.
    presenter.selectedCategoryIdsSubject.onNext({ "animals_basic" });
    ASSERT_EQ(view.shown.size(), 1u);
    auto* row = dynamic_cast<const CategoryAdapterDelegate::Item*>(findItem(view.shown[0].sections, "cat_animals_basic_RUS"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->selected);
    EXPECT_FALSE(view.shown[0].replaced);
    // The view is detached before the language goes back, so the reset reaches no recorder.
    presenter.detach();
    settings->setUiLanguage(UiLanguage::EN);
}

namespace {

// While set, every read of word_category fails as a damaged page does.
bool g_readsFail = false;

// Returns 0 normally, so the view's WHERE keeps every row; while `g_readsFail` is set it reports
// SQLITE_CORRUPT and the read fails.
void damageWhileSet(sqlite3_context* context, int, sqlite3_value**)
{
    if (g_readsFail)
        sqlite3_result_error_code(context, SQLITE_CORRUPT);
    else
        sqlite3_result_int(context, 0);
}

} // namespace

TEST_F(CategoryScreensTest, AFailedLoadLeavesTheListsAsTheyAreAndTheNextChangeLoadsAgain)
{
    // The function is registered on the shared connection; SQLITE_INNOCUOUS lets the view below
    // call it.
    sqlite3_create_function_v2(SQLiteBase::shared().handle(), "damage_while_set", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
        damageWhileSet, nullptr, nullptr, nullptr);
    // The real table is renamed and a view takes its name, so every read of word_category goes
    // through `damage_while_set`.
    execute("ALTER TABLE word_category RENAME TO word_category_kept");
    execute("CREATE VIEW word_category AS SELECT * FROM word_category_kept WHERE damage_while_set() = 0");

    RecordingCategoriesView view;
    CategoriesPresenter presenter(*repository, *settings, { .allowsAddCategories = true });
    presenter.attach(view);
    auto& screen = push(CategoryViewController::create(*repository, *settings, UiCacheDefaults::shared(), stored("top100"), std::nullopt, nullptr));
    time.runUntilIdle();
    const auto listed = [&] { return ids(screen.adapter().dataSource()->sections(), "words"); };
    ASSERT_EQ(listed(), (std::vector<std::string> { "wrd_1", "wrd_2" }));
    view.shown.clear();

    g_readsFail = true;
    {
        platform::LogCapture log;
        // With reads failing, both the list presenter and the category screen try to reload.
        presenter.refreshSubject.onNext(true);
        screen.presenter.reloadSkipCacheSubject.onNext(true);
        driver.advance(1);
        // Each presenter logs its failure under its own prefix.
        EXPECT_TRUE(log.contains("Categories: "));
        EXPECT_TRUE(log.contains("Category: "));
    }
    g_readsFail = false;
    // A failed load shows no new list at all.
    EXPECT_TRUE(view.shown.empty());
    EXPECT_EQ(listed(), (std::vector<std::string> { "wrd_1", "wrd_2" })) << "the screen keeps its last list";

    execute("INSERT INTO word (id, word, rus, eng) VALUES (7, 'Baum', 'дерево', 'tree')");
    // Inserts go into the renamed table, which the view lists again now that reads pass.
    execute("INSERT INTO word_category_kept (word_id, category_id) VALUES (7, 'top100')");
    presenter.refreshSubject.onNext(true);
    screen.presenter.reloadSkipCacheSubject.onNext(true);
    driver.advance(1);
    ASSERT_EQ(view.shown.size(), 1u);
    auto* top = dynamic_cast<const CategoryAdapterDelegate::Item*>(findItem(view.shown[0].sections, "cat_top100_RUS"));
    ASSERT_NE(top, nullptr);
    // top100 now counts words 1, 2 and 7.
    EXPECT_EQ(top->wordsCount, 3);
    EXPECT_EQ(listed().size(), 3u);
    presenter.detach();
}

TEST_F(CategoryScreenOperationsTest, TheCurrentOrderChosenAgainChangesAndReadsNothing)
{
    auto& screen = open(stored("top100"));
    addWords(1); // only a new read would list it
    // Choosing the current order stores nothing and does not read again, so the extra word is not
    // listed.
    screen.presenter.setWordOrder(CategoryWordOrder::Default);
    driver.advance(1);
    EXPECT_EQ(preference("category_word_order_top100"), std::nullopt);
    EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words"), (std::vector<std::string> { "wrd_1", "wrd_2" }));
    screen.presenter.setWordOrder(CategoryWordOrder::ByStatus);
    driver.advance(1);
    // A different order is stored as "status" and reads again, listing the three words.
    EXPECT_EQ(preference("category_word_order_top100"), "status");
    EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words").size(), 3u);
}

TEST_F(CategoryScreenOperationsTest, ResettingAndClearingAreLoggedWithTheCategoryType)
{
    const auto custom = customCategory("Kitchen");
    const struct {
        const char* name;
        Category category;
        std::function<void(CategoryPresenter&)> action;
        const char* event;
        const char* type;
    } cases[] = {
        { "reset standard", stored("top100"), [](CategoryPresenter& p) { p.resetProgress(); }, "category_reset_progress", "standard" },
        { "reset custom", custom, [](CategoryPresenter& p) { p.resetProgress(); }, "category_reset_progress", "custom" },
        { "clear custom", custom, [](CategoryPresenter& p) { p.clearCategory(); }, "category_clear", "custom" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screen = open(c.category);
        // Events are counted just before the action, so exactly one new event must follow it.
        const size_t before = analytics.events().size();
        c.action(screen.presenter);
        driver.advance(1);
        const auto events = analytics.events();
        ASSERT_EQ(events.size(), before + 1);
        EXPECT_EQ(events.back().name, c.event);
        ASSERT_TRUE(events.back().parameters);
        // The single parameter is the category type: "standard" for top100 and "custom" for the
        // created one.
        EXPECT_EQ(*events.back().parameters, (platform::AnalyticsParameters { { "type", std::string(c.type) } }));
        // Each case pops its screen so that the next one opens on a fresh stack top.
        navigation->popViewController(false);
        driver.advance(1);
    }
}

TEST_F(CategoryScreenOperationsTest, AnEmptyCategoryShowsItsHintBetweenTwoSpacers)
{
    auto& screen = open(customCategory("Kitchen"));
    const auto& sections = screen.adapter().dataSource()->sections();
    // An empty category's section holds the hint between two spacer rows, in that order.
    EXPECT_EQ(ids(sections, "no_words"), (std::vector<std::string> { "no_words_space_1", "no_words", "no_words_space_2" }));
    for (const char* id : { "no_words_space_1", "no_words_space_2" }) {
        auto* space = dynamic_cast<const SpaceAdapterDelegate::Item*>(findItem(sections, id));
        ASSERT_NE(space, nullptr) << id;
        // Each spacer is 16 high, on the background style and without dividers.
        EXPECT_EQ(space->height, 16);
        EXPECT_EQ(space->backgroundStyle, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND);
        EXPECT_FALSE(space->hasDividers);
    }
    // A cell for the first spacer means the spacer is really laid out, not just listed.
    EXPECT_NE(screen.adapter().cellForItem("no_words_space_1"), nullptr) << "the screen shows the spacer rows";
}

TEST_F(CategoryScreenOperationsTest, SelectingAWordThatIsNotListedChangesOnlyTheSelection)
{
    auto& screen = open(stored("top100"));
    const ListItem* first = row(screen, "wrd_1").get();
    const ListItem* orderRow = row(screen, "category_word_order").get();
    addWords(1); // a rebuild from the database would list it
    // Word 100 was linked after the load and is not listed; selecting it changes only the
    // selection set.
    screen.presenter.toggleWordSelection(100);
    driver.advance(1);
    EXPECT_EQ(screen.presenter.selectedWordsIds, std::set<int64_t> { 100 });
    EXPECT_TRUE(screen.presenter.isMultiSelectMode);
    EXPECT_EQ(row(screen, "wrd_1").get(), first) << "the list was not built again";
    EXPECT_EQ(row(screen, "category_word_order").get(), orderRow);
    EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words"), (std::vector<std::string> { "wrd_1", "wrd_2" }));
}

TEST_F(CategoryScreenOperationsTest, TheWordFormsReportReadsTheWordsAgainUnlessAWordWentElsewhere)
{
    CategoriesOpeners::WordChanged report;
    auto saved = categoriesOpeners().wordEditor;
    categoriesOpeners().wordEditor = [&](ViewController&, std::optional<std::string>, std::optional<Word>,
                                         CategoriesOpeners::WordChanged onChanged) -> CategoriesOpeners::Handle {
        // No form is shown: the test keeps the report and sends it by hand.
        report = std::move(onChanged);
        return nullptr;
    };
    auto& screen = open(stored("top100"));
    // Tapping the add row opens the word form.
    screen.onItemClick(*row(screen, "words_add"));
    ASSERT_TRUE(report);
    const struct {
        const char* name;
        std::optional<std::string> addedTo;
        size_t listed;
    } cases[] = {
        { "an existing word added to another category", std::string("animals_basic"), 2 },
        { "an existing word added to this category", std::string("top100"), 4 },
        { "a word saved", std::nullopt, 5 },
    };
    int64_t next = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One more word in the category each time; only a new read lists it.
        const std::string id = std::to_string(next++);
        execute("INSERT INTO word (id, word, rus, eng) VALUES (" + id + ", 'Neu" + id + "', 'новое', 'new')");
        execute("INSERT INTO word_category (word_id, category_id) VALUES (" + id + ", 'top100')");
        report(c.addedTo);
        driver.advance(1);
        EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words").size(), c.listed);
    }
    categoriesOpeners().wordEditor = saved;
}

namespace {

// Where a word's row sits on screen, or nothing when it has no cell.
std::optional<double> rowTopOnScreen(CategoryViewController& screen, const std::string& id)
{
    // Returns the top of the word's cell in window coordinates, or nothing when the row has no
    // cell.
    auto* cell = screen.adapter().cellForItem(id);
    if (!cell)
        return std::nullopt;
    return cell->convertTo(cell->bounds(), nullptr).minY();
}

// The first word row whose top is on screen, below the bar.
std::string firstShownWord(CategoryViewController& screen)
{
    auto& table = screen.tableView();
    // The first visible row line sits at the content offset plus the adjusted top inset, that is
    // just below the bar.
    const double top = table.contentOffset().y + table.adjustedContentInset().top;
    std::string first;
    double firstY = 0;
    for (auto* cell : table.visibleCells()) {
        auto path = table.indexPathForCell(*cell);
        // Cells without a path, or whose top lies above that line, are skipped.
        if (!path || cell->frame().minY() < top)
            continue;
        const auto& item = screen.adapter().dataSource()->sections()[size_t(path->section)].items[size_t(path->row)];
        // Only word rows count, and the one with the smallest top wins.
        if (item->id.starts_with("wrd_") && (first.empty() || cell->frame().minY() < firstY)) {
            first = item->id;
            firstY = cell->frame().minY();
        }
    }
    return first;
}

} // namespace

// A word edited or removed in the middle of a long category: the list, read again, stays where it was.
TEST_F(CategoryScreenOperationsTest, AnEditOrARemovalInALongCategoryKeepsTheListWhereItWas)
{
    // 400 more words make 402 in all, so an offset of 9000 lands in the middle of the list.
    addWords(400);
    CategoriesOpeners::WordChanged report;
    auto saved = categoriesOpeners().wordEditor;
    // The editor as the opener shows it: pushed over the list, closed on saving, then the report.
    categoriesOpeners().wordEditor = [&](ViewController& from, std::optional<std::string>, std::optional<Word>,
                                         CategoriesOpeners::WordChanged onChanged) -> CategoriesOpeners::Handle {
        report = std::move(onChanged);
        from.navigationController()->pushViewController(std::make_unique<ViewController>(), true);
        return nullptr;
    };
    auto& screen = open(stored("top100"));
    scrollTo(screen, 9000);
    driver.advance(1);
    const std::string first = firstShownWord(screen);
    ASSERT_FALSE(first.empty());
    const double firstY = *rowTopOnScreen(screen, first);
    // A word a few rows further down, and the one after it.
    const auto words = ids(screen.adapter().dataSource()->sections(), "words");
    // The edited word is four rows below the first shown one; `next` is the row after it.
    const auto at = std::find(words.begin(), words.end(), first) - words.begin() + 4;
    const std::string edited = words[size_t(at)];
    const std::string next = words[size_t(at) + 1];
    const double editedY = *rowTopOnScreen(screen, edited);
    auto* row = dynamic_cast<const CategoryWordAdapterDelegate::Item*>(findItem(screen.adapter().dataSource()->sections(), edited));
    ASSERT_NE(row, nullptr);
    // The word is copied from the row's payload so that the edit and removal act on its id.
    const Word word = *row->wordPayload();

    screen.wordActionsFor(word).edit();
    driver.advance(1);
    // The word's row changes in the database while the form is shown.
    execute("UPDATE word SET rus = 'новое слово' WHERE id = " + std::to_string(*word.id));
    navigation->popViewController(true);
    // The report comes after the pop has started, as when a form closes on saving.
    report(std::nullopt);
    driver.advance(1);
    EXPECT_EQ(firstShownWord(screen), first) << "after saving";
    EXPECT_EQ(rowTopOnScreen(screen, first), firstY);
    // The edited row keeps its screen position after the read.
    EXPECT_EQ(rowTopOnScreen(screen, edited), editedY);

    // Removing asks first, half a second later `confirmAlert` answers it.
    screen.wordActionsFor(word).remove();
    driver.advance(0.5);
    confirmAlert();
    driver.advance(1);
    EXPECT_EQ(firstShownWord(screen), first) << "after removing";
    EXPECT_EQ(rowTopOnScreen(screen, first), firstY);
    EXPECT_EQ(rowTopOnScreen(screen, edited), std::nullopt);
    EXPECT_EQ(rowTopOnScreen(screen, next), editedY) << "the next word takes the removed one's place";
    categoriesOpeners().wordEditor = saved;
}

namespace {

// Background work held until `drain`: a read that is still running while the test looks.
class HeldBackground : public rx::Scheduler {
public:
    // Tasks are only queued. The empty disposable means a queued task cannot be cancelled, and it
    // runs on `drain`.
    rx::Disposable schedule(rx::Task task) override
    {
        m_tasks.push_back(std::move(task));
        return rx::Disposable::empty();
    }
    // Delayed and periodic work goes to an immediate scheduler; only plain tasks are held.
    rx::Disposable scheduleAfter(rx::Duration delay, rx::Task task) override { return m_timers->scheduleAfter(delay, std::move(task)); }
    rx::Disposable schedulePeriodically(rx::Duration interval, rx::Task task) override
    {
        return m_timers->schedulePeriodically(interval, std::move(task));
    }
    rx::TimePoint now() const override { return m_timers->now(); }
    void drain()
    {
        while (!m_tasks.empty()) {
            // The queue is moved out before running so that tasks scheduled while it runs land in
            // a fresh queue; the loop repeats until none are left. The moved-from vector is
            // cleared because its state after a move is unspecified.
            auto tasks = std::move(m_tasks);
            m_tasks.clear();
            for (auto& task : tasks)
                task();
        }
    }

private:
    rx::SchedulerPtr m_timers = rx::schedulers::immediate();
    std::vector<rx::Task> m_tasks;
};

// Begins the end of the program when the row g_endAtRow of word_category is read (never for 0).
int64_t g_rowsSeen = 0;
int64_t g_endAtRow = 0;

void endProgramAtRow(sqlite3_context* context, int, sqlite3_value**)
{
    // The counter is incremented first, so it is at least 1 and `g_endAtRow` = 0 never matches.
    // Every row still passes with 0.
    if (++g_rowsSeen == g_endAtRow)
        platform::beginShutdown();
    sqlite3_result_int(context, 0);
}

} // namespace

TEST_F(CategoryScreenOperationsTest, AReadThatLastsShowsASpinnerUntilTheWordsArriveAndAQuickOneNone)
{
    auto held = std::make_shared<HeldBackground>();
    rx::schedulers::setBackground(held);
    auto& screen = open(stored("top100"));
    // With background work held, the screen's first read has not run, so the spinner is shown and
    // no words are listed.
    ASSERT_NE(screen.loadingIndicator(), nullptr);
    EXPECT_TRUE(screen.loadingIndicator()->isAnimating());
    EXPECT_FALSE(screen.loadingIndicator()->isHidden());
    EXPECT_TRUE(ids(screen.adapter().dataSource()->sections(), "words").empty());

    held->drain();
    driver.advance(1);
    // Immediate work comes back only after the held reads ran and were driven.
    rx::schedulers::setBackground(rx::schedulers::immediate());
    EXPECT_FALSE(screen.loadingIndicator()->isAnimating());
    EXPECT_TRUE(screen.loadingIndicator()->isHidden());
    EXPECT_EQ(ids(screen.adapter().dataSource()->sections(), "words"), (std::vector<std::string> { "wrd_1", "wrd_2" }));

    // With immediate work the read finishes inside this call, so no spinner ever appears.
    screen.presenter.setWordOrder(CategoryWordOrder::Alphabetical);
    driver.advance(1);
    EXPECT_TRUE(screen.loadingIndicator()->isHidden()) << "a read done at once shows no spinner";
}

TEST_F(CategoryScreenOperationsTest, AResetGivenUpBecauseTheProgramIsEndingChangesNothingAndShowsNoError)
{
    execute("UPDATE word SET q_rec = 3, q_rep = 3 WHERE id IN (1, 2)");
    // Registered like `damage_while_set`, but it starts shutdown instead of failing the read.
    sqlite3_create_function_v2(SQLiteBase::shared().handle(), "end_program_at_row", 0, SQLITE_UTF8, nullptr, endProgramAtRow, nullptr,
        nullptr, nullptr);
    execute("ALTER TABLE word_category RENAME TO word_category_kept");
    execute("CREATE VIEW word_category AS SELECT * FROM word_category_kept WHERE end_program_at_row() = 0");
    g_rowsSeen = 0;
    // Zero keeps shutdown away while the screen's first load reads.
    g_endAtRow = 0;
    auto& screen = open(stored("top100"));
    ASSERT_EQ(ids(screen.adapter().dataSource()->sections(), "words").size(), 2u);

    // The reset reads the category's words first; the end begins during that read.
    g_rowsSeen = 0;
    // The first row that the reset reads starts shutdown.
    g_endAtRow = 1;
    screen.presenter.resetProgress();
    driver.advance(1);
    const bool ending = platform::isShuttingDown();
    // The shutdown state is read and then reset so that later tests run normally.
    platform::resetShutdownForTesting();
    g_endAtRow = 0;
    EXPECT_TRUE(ending);
    EXPECT_EQ(screen.presentedViewController(), nullptr) << "no error alert";
    // Both words keep their raised counters.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE id IN (1, 2) AND q_rec = 3 AND q_rep = 3"), 2) << "nothing was reset";
}

namespace {

// The word row whose cell is under a window point, and the word its cell shows.
struct RowUnderPoint {
    std::string id;
    std::string shown;
};

// Finds the first visible cell that contains the window point. It returns an empty result when
// that cell is not a word cell or has no path, and when no cell contains the point.
RowUnderPoint rowUnder(CategoryViewController& screen, Point windowPoint)
{
    auto& table = screen.tableView();
    for (auto* cell : table.visibleCells()) {
        if (!cell->convertTo(cell->bounds(), nullptr).contains(windowPoint))
            continue;
        auto* wordCell = dynamic_cast<CategoryWordAdapterDelegateCell*>(cell);
        auto path = table.indexPathForCell(*cell);
        if (!wordCell || !path)
            return {};
        return { screen.adapter().dataSource()->itemAt(*path)->id, wordCell->wordLabel->text() };
    }
    return {};
}

// The word sheet and the word form stand in while it lives: the sheet's actions are kept, the form
// is a bare screen, pushed or presented, and its report of a change is kept for the test to send.
struct StubbedWordOpeners {
    enum class Form { Pushed, Presented };
    // The saved hooks are taken in the initializer list, and the destructor puts them back.
    // Copying is deleted because both lambdas capture `this`.
    explicit StubbedWordOpeners(Form form)
        : savedActions(categoriesOpeners().wordActions)
        , savedEditor(categoriesOpeners().wordEditor)
    {
        categoriesOpeners().wordActions = [this](ViewController&, View&, NativeLanguage, CategoryWordActions actions) {
            offered.push_back(std::move(actions));
        };
        categoriesOpeners().wordEditor = [this, form](ViewController& from, std::optional<std::string>, std::optional<Word>,
                                             CategoriesOpeners::WordChanged onChanged) -> CategoriesOpeners::Handle {
            report = std::move(onChanged);
            // `Pushed` puts a blank screen on the navigation stack, and `Presented` presents it
            // modally over the list.
            if (form == Form::Pushed)
                from.navigationController()->pushViewController(std::make_unique<ViewController>(), true);
            else
                from.present(std::make_unique<ViewController>(), true);
            return nullptr;
        };
    }
    ~StubbedWordOpeners()
    {
        categoriesOpeners().wordActions = savedActions;
        categoriesOpeners().wordEditor = savedEditor;
    }
    StubbedWordOpeners(const StubbedWordOpeners&) = delete;
    StubbedWordOpeners& operator=(const StubbedWordOpeners&) = delete;

    std::vector<CategoryWordActions> offered;
    CategoriesOpeners::WordChanged report;
    decltype(categoriesOpeners().wordActions) savedActions;
    decltype(categoriesOpeners().wordEditor) savedEditor;
};

} // namespace

// The screen opened on a word, its cells handed out again by scrolling and the word edited: a tap on
// the word's row and its sheet's remove act on that word, and on nothing else.
TEST_F(CategoryScreenOperationsTest, ARowsRemoveDeletesTheWordTheRowShowsAfterAJumpAScrollAndAnEdit)
{
    addWords(60);
    StubbedWordOpeners stubs(StubbedWordOpeners::Form::Pushed);
    auto& offered = stubs.offered;
    auto& report = stubs.report;
    // Jumps to word 130, that is extra word 30, whose text is "Wort30".
    auto& screen = open(stored("top100"), 130);
    // Past the found row's flash, which holds taps off it.
    driver.advance(2);
    auto* jumped = screen.adapter().cellForItem("wrd_130");
    ASSERT_NE(jumped, nullptr);
    // The jumped row's center in window coordinates stays the tap point for the whole test.
    const Point target = jumped->convertTo(jumped->bounds(), nullptr).center();
    ASSERT_EQ(rowUnder(screen, target).shown, "Wort30");
    driver.tap(target);
    driver.advance(0.5);
    ASSERT_EQ(offered.size(), 1u);
    // Scroll far enough that every cell is re-used, then back.
    scrollTo(screen, screen.tableView().contentOffset().y + 2000);
    driver.advance(1);
    scrollTo(screen, screen.tableView().contentOffset().y - 2000);
    driver.advance(1);
    offered.back().edit();
    driver.advance(1);
    execute("UPDATE word SET rus = 'новое слово' WHERE id = 130");
    navigation->popViewController(true);
    // The report comes after the pop, so the list is read again while the form goes away.
    report(std::nullopt);
    driver.advance(1);

    const RowUnderPoint shown = rowUnder(screen, target);
    ASSERT_EQ(shown.id, "wrd_130") << "the list stayed where it was";
    ASSERT_EQ(shown.shown, "Wort30");
    driver.tap(target);
    driver.advance(0.5);
    ASSERT_EQ(offered.size(), 2u);
    offered.back().remove();
    driver.advance(0.5);
    confirmAlert();
    EXPECT_EQ(count("SELECT COUNT(*) FROM word WHERE id = 130"), 0);
    // 62 words minus the removed one leaves 61 links.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'top100'"), 61) << "only that word went";
}

// With the keyboard: the row of the word that had the focus when the word was edited has it again
// once the list is read anew, wherever the edit moved the word in the alphabetical order (scrolled
// into view), so Return and the sheet's remove reach that word and no other; once the word has gone
// no row of the list has the focus.
TEST_F(CategoryScreenOperationsTest, TheKeyboardFocusStaysOnTheEditedWordsRowAfterTheListIsReadAgain)
{
    addWords(60);
    // The alphabetical order is stored before the first screen opens, so every pass lists the
    // words alphabetically.
    UiCacheDefaults::shared().setCategoryWordOrder("top100", CategoryWordOrder::Alphabetical);
    StubbedWordOpeners stubs(StubbedWordOpeners::Form::Presented);
    auto& offered = stubs.offered;
    auto& report = stubs.report;
    enum class At { First, Middle, Last };
    const struct {
        const char* name;
        At at;
        std::string change; // SQL assignments to the word's row
        const char* shows;
    } edits[] = {
        { "the translation changes", At::Middle, "rus = 'новое слово'", nullptr },
        { "the first word moves to the end", At::First, "word = 'Zitrone'", "Zitrone" },
        { "a middle word moves to the top", At::Middle, "word = 'Apfel'", "Apfel" },
        { "the last word moves to the middle", At::Last, "word = 'Wort3x'", "Wort3x" },
    };
    // 2 fixture words plus 60 extra. Each pass removes one word, so the count is lowered after
    // each removal.
    int64_t listed = 62;
    for (const auto& edit : edits)
        for (const bool readWhileTheFormShows : { false, true }) {
            SCOPED_TRACE(std::string(edit.name) + (readWhileTheFormShows ? ", read while the form still shows" : ", read after the form closed"));
            offered.clear();
            auto& screen = open(stored("top100"));
            const auto listedIds = ids(screen.adapter().dataSource()->sections(), "words");
            ASSERT_EQ(int64_t(listedIds.size()), listed);
            // The row to edit is picked by its position in the list: first, last or middle.
            const std::string rowId = edit.at == At::First ? listedIds.front()
                : edit.at == At::Last                      ? listedIds.back()
                                                           : listedIds[listedIds.size() / 2];
            // The word id is the row id without its "wrd_" prefix.
            const std::string wordId = rowId.substr(std::string("wrd_").size());
            auto& table = screen.tableView();
            table.programmaticalScrollDisabled = false;
            table.scrollToRow(*DiffDataSource::indexPath(rowId, screen.adapter().dataSource()->sections()), ScrollPosition::Middle, false);
            table.programmaticalScrollDisabled = true;
            driver.advance(1);
            auto* cell = screen.adapter().cellForItem(rowId);
            ASSERT_NE(cell, nullptr);
            // The focused cell takes Return, which opens the word sheet through the stubbed hook.
            window.setKeyFocus(cell);
            window.sendKey("Return");
            driver.advance(0.5);
            ASSERT_EQ(offered.size(), 1u);
            offered.back().edit();
            driver.advance(1);
            execute("UPDATE word SET " + edit.change + " WHERE id = " + wordId);
            // Each edit is tried twice: read while the presented form still shows, and read after
            // it has been dismissed.
            if (readWhileTheFormShows) {
                report(std::nullopt);
                driver.advance(1);
            }
            screen.presentedViewController()->dismiss(true);
            driver.advance(1);
            if (!readWhileTheFormShows) {
                report(std::nullopt);
                driver.advance(1);
            }
            // A changed word text moves the word in the alphabetical order, so the list order must
            // differ.
            if (edit.shows) {
                ASSERT_NE(ids(screen.adapter().dataSource()->sections(), "words"), listedIds) << "the word moved";
            }

            auto* focused = dynamic_cast<CategoryWordAdapterDelegateCell*>(window.keyFocus());
            ASSERT_NE(focused, nullptr);
            auto path = table.indexPathForCell(*focused);
            ASSERT_TRUE(path);
            EXPECT_EQ(screen.adapter().dataSource()->itemAt(*path)->id, rowId);
            if (edit.shows) {
                EXPECT_EQ(focused->wordLabel->text(), edit.shows);
            }
            const Rect list = table.convertTo(table.bounds(), nullptr);
            const Rect row = focused->convertTo(focused->bounds(), nullptr);
            EXPECT_TRUE(list.contains(row.center())) << "the row is scrolled into view";
            window.sendKey("Return");
            driver.advance(0.5);
            ASSERT_EQ(offered.size(), 2u);
            offered.back().remove();
            driver.advance(0.5);
            confirmAlert();
            EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'top100' AND word_id = " + wordId), 0);
            // The expected count is the count before this removal minus one.
            EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'top100'"), --listed) << "only that word went";
            View* after = window.keyFocus();
            // With its row removed, focus must not stay on any view inside the table.
            EXPECT_TRUE(!after || !after->isDescendantOf(&table)) << "no row has the focus once its word has gone";
            // Each of the eight passes, four edits read two ways, pops its screen and opens a
            // fresh one.
            navigation->popViewController(false);
            driver.advance(1);
        }
}
