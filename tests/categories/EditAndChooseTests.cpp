/*
 * Tests the category icon grid geometry, the category editor sheet in create and edit modes, and
 * the screen that picks one category. EditCategoryTest sets the native language to Russian and
 * builds a key window whose root is a navigation controller over a blank screen. The editor is
 * presented over that root as a sheet, and its alerts are presented over the sheet. The chooser is
 * pushed onto the same stack. RecordingOwner collects every delegate callback, and the database is
 * read back through customCount and stored to check what a save wrote. Each step is followed by
 * driver.advance so that animations and presentations finish before the asserts.
 */
#include "CategoriesFixture.h"

#include "categories/AllAssets.h"
#include "categories/ChooseCategoryViewController.h"
#include "categories/EditCategoryViewController.h"
#include "categories/IconSelectionAdapterDelegate.h"
#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/CheckBox.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextView.h"
#include "platform/kit/Window.h"
#include "ui/DiffAdapter.h"

using namespace platform::kit;

// The expected numbers fit columns = floor(width / 50), rows = ceil(122 / columns) and height =
// rows × width / columns. For example, 700 gives 14 columns, ceil(122 / 14) = 9 rows and 9 × 50 =
// 450.
TEST(IconGrid, GeometryFollowsTheWidth)
{
    struct Case {
        const char* name;
        double width;
        int columns;
        int rows;
        double height;
    };
    const Case cases[] = {
        { "phone width", 320, 6, 21, 1120 },
        { "exactly one column", 50, 1, 122, 50 * 122 },
        { "wide", 700, 14, 9, 450 },
    };
    for (const auto& c : cases) {
        // The real icon count is passed in, so the cases hold only while there are 122 icons; the
        // one-column case needs exactly 122 rows.
        const auto m = IconGridMetrics::forWidth(c.width, AllAssets::categoryIconNames().size());
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->columns, c.columns) << c.name;
        EXPECT_EQ(m->rows, c.rows) << c.name;
        EXPECT_NEAR(m->height, c.height, 1e-9) << c.name;
        // Each icon is one point narrower than its column, e.g. 320 / 6 − 1 ≈ 52.33.
        EXPECT_NEAR(m->itemSide, c.width / c.columns - 1, 1e-9) << c.name;
    }
    // Narrower than one column: no geometry, nothing divides by zero.
    EXPECT_FALSE(IconGridMetrics::forWidth(49.9, 122));
    // A zero width gives no geometry either, rather than a zero column count.
    EXPECT_FALSE(IconGridMetrics::forWidth(0, 122));
}

namespace {

// One object serves as delegate for both screens, so tests can count saves, closes and choices
// without caring which screen reported them.
class RecordingOwner : public EditCategoryViewControllerDelegate, public ChooseCategoryViewControllerDelegate {
public:
    std::vector<Category> saved;
    int closed = 0;
    std::vector<std::string> chosen;
    void onCategorySaved(const Category& category) override { saved.push_back(category); }
    void onEditCategoryClosed() override { ++closed; }
    void onCategoryChosen(const std::string& id) override { chosen.push_back(id); }
};

// Stands in for the grid's listener and keeps every name it reports, including the empty name sent
// when the chosen icon is tapped again.
class IconRecorder : public IconSelectionAdapterDelegateListener {
public:
    std::vector<std::string> reported;
    void onIconSelected(const std::string& name) override { reported.push_back(name); }
};

class EditCategoryTest : public CategoriesTest {
protected:
    EditCategoryTest()
    {
        // Saved names are read from nameRus below, so the language is set before any screen is
        // built.
        settings->setNativeLanguage(NativeLanguage::Russian);
        window.makeKey();
        // A blank screen under the navigation controller gives the editor something to be
        // presented over and the chooser something to pop back to.
        auto root = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        navigation = root.get();
        setRootViewController(window, std::move(root));
        window.layoutIfNeeded();
    }
    // Dismisses a sheet a test left open and runs the clock, so no presentation is still in flight
    // when the window goes away.
    ~EditCategoryTest() override
    {
        if (navigation->presentedViewController())
            navigation->dismiss(false);
        driver.advance(1);
    }

    // create returns a navigation sheet with the editor on top. The editor pointer is taken before
    // the sheet is moved into present, and the returned reference lives only as long as the sheet
    // stays presented.
    EditCategoryViewController& openEditor(std::optional<Category> category)
    {
        auto sheet = EditCategoryViewController::create(*repository, *settings, std::move(category), &owner);
        auto* screen = dynamic_cast<EditCategoryViewController*>(sheet->topViewController());
        navigation->present(std::move(sheet), false);
        driver.advance(1);
        return *screen;
    }
    // The subscription has to deliver before it is dropped at return; if nothing arrives, a
    // default Category comes back.
    Category stored(const std::string& id)
    {
        Category result;
        auto subscription = repository->getCategory(id, false).subscribe([&](const Category& c) { result = c; });
        return result;
    }
    // runUntilIdle lets the creation finish while the subscription is still held, so result holds
    // the stored category with its id.
    Category customCategory(const std::string& name, std::optional<std::string> icon)
    {
        Category result;
        auto subscription = repository->createCategory(name, icon).subscribe([&](const Category& c) { result = c; });
        time.runUntilIdle();
        return result;
    }
    bool editorShown() const { return navigation->presentedViewController() != nullptr; }
    // Looks one level past the sheet, because error alerts are presented by the sheet rather than
    // by the navigation controller; gives null when no sheet or no alert is up.
    AlertController* alert()
    {
        auto* sheet = navigation->presentedViewController();
        return sheet ? dynamic_cast<AlertController*>(sheet->presentedViewController()) : nullptr;
    }
    // Counts only rows marked custom, so the shipped categories from the fixture never enter the
    // totals.
    int64_t customCount() const { return count("SELECT COUNT(*) FROM category WHERE is_custom = 1"); }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    NavigationController* navigation = nullptr;
    RecordingOwner owner;
};

} // namespace

// In create mode the editor uses the add title and gives the keyboard to the name field. A save
// stores the name, the icon and the custom flag, closes the sheet, and logs the open event and
// then the save event.
TEST_F(EditCategoryTest, CreateModeFocusesTheNameAndStoresNameAndIcon)
{
    auto& screen = openEditor(std::nullopt);
    EXPECT_EQ(screen.navigationItem().title(), localized("add_category_activity_title"));
    EXPECT_TRUE(window.firstResponder()); // the name field took the keyboard
    screen.onTextChanged("name_input", "Моя категория");
    screen.onIconSelected("cat_ic_music");
    screen.onSaveClicked();
    driver.advance(1);
    ASSERT_EQ(owner.saved.size(), 1u);
    EXPECT_EQ(owner.saved[0].nameRus, "Моя категория");
    EXPECT_EQ(owner.saved[0].customIcon, "cat_ic_music");
    EXPECT_EQ(owner.saved[0].isCustom, 1);
    EXPECT_EQ(customCount(), 1);
    EXPECT_FALSE(editorShown());
    const auto names = eventNames();
    EXPECT_EQ(names, (std::vector<std::string> { "category_add_open", "category_add_save" }));
}

TEST_F(EditCategoryTest, MissingNameOrIconShakesAndStoresNothing)
{
    auto& screen = openEditor(std::nullopt);
    screen.onSaveClicked();
    driver.advance(0.05);
    auto* nameCell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(screen.adapter().cellForItem("name_input"));
    ASSERT_TRUE(nameCell);
    EXPECT_FALSE(nameCell->textView->animationKeys().empty());
    driver.advance(1);

    // Spaces and line breaks alone are no name.
    screen.onTextChanged("name_input", " \n ");
    screen.onSaveClicked();
    driver.advance(0.05);
    EXPECT_FALSE(nameCell->textView->animationKeys().empty());
    driver.advance(1);

    // This padded name is accepted, so now the icon grid shakes instead; the save at the end shows
    // the spaces were trimmed.
    screen.onTextChanged("name_input", "  Дом ");
    screen.onSaveClicked();
    driver.advance(0.05);
    auto* iconCell = dynamic_cast<IconSelectionAdapterDelegateCell*>(screen.adapter().cellForItem("icons"));
    ASSERT_TRUE(iconCell);
    EXPECT_FALSE(iconCell->collectionView->animationKeys().empty());
    driver.advance(1);

    // Choosing an icon and tapping it again clears it: saving still asks for one.
    screen.onIconSelected("cat_ic_music");
    // The empty name is what the grid reports when the chosen icon is tapped a second time.
    screen.onIconSelected("");
    screen.onSaveClicked();
    driver.advance(1);
    EXPECT_EQ(customCount(), 0);
    EXPECT_TRUE(owner.saved.empty());
    EXPECT_TRUE(editorShown());
    // Failed saves log nothing; only the open event is there.
    EXPECT_EQ(eventNames(), std::vector<std::string> { "category_add_open" });

    screen.onIconSelected("cat_ic_music");
    screen.onSaveClicked();
    driver.advance(1);
    ASSERT_EQ(owner.saved.size(), 1u);
    EXPECT_EQ(owner.saved[0].nameRus, "Дом");
}

// The name holds one line: Return ends it instead of adding a line, and a name with line breaks or
// spaces around it is stored without them and clashes with the category of that name.
TEST_F(EditCategoryTest, ReturnEndsTheNameAndTheClashIsCheckedOnWhatIsStored)
{
    // Creates the existing category that the new name must clash with.
    customCategory("Мои слова", "cat_ic_home");
    auto& screen = openEditor(std::nullopt);
    auto* nameCell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(screen.adapter().cellForItem("name_input"));
    ASSERT_TRUE(nameCell);
    ASSERT_TRUE(nameCell->textView->isFirstResponder());
    // The line break is not inserted. It ends editing, and the presenter receives the name without
    // it.
    driver.type("Мои слова\n");
    EXPECT_EQ(nameCell->textView->text(), "Мои слова");
    EXPECT_FALSE(nameCell->textView->isFirstResponder());
    EXPECT_EQ(screen.presenter.nameSubject.value(), "Мои слова");
    screen.onIconSelected("cat_ic_music");
    screen.onSaveClicked();
    driver.advance(1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), localized("edit_category_title_exists_message"));
    navigation->presentedViewController()->dismiss(false);
    driver.advance(1);

    // Line breaks, spaces and a CR LF pair around the name are trimmed before the clash check, so
    // each pasted form still brings up the alert.
    for (const char* pasted : { "\nМои слова\n", " Мои слова \r\n" }) {
        screen.onTextChanged("name_input", pasted);
        screen.onSaveClicked();
        driver.advance(1);
        ASSERT_TRUE(alert()) << pasted;
        navigation->presentedViewController()->dismiss(false);
        driver.advance(1);
    }
    screen.onTextChanged("name_input", "\nМои новые слова\n");
    screen.onSaveClicked();
    driver.advance(1);
    ASSERT_EQ(owner.saved.size(), 1u);
    // The category is stored in its trimmed form.
    EXPECT_EQ(stored(*owner.saved[0].id).nameRus, "Мои новые слова");
    // Two custom rows: the one created at the start and the one just saved.
    EXPECT_EQ(customCount(), 2);
}

TEST_F(EditCategoryTest, NamesAreStoredExactly)
{
    // The names hold quotes, a percent sign, an emoji, right-to-left script, 5000 characters, and
    // SQL quotes with a statement separator. Each must read back from the database unchanged.
    const std::string names[] = { "\"quoted\" 100% 🐶", "קטגוריה", std::string(5000, 'a'), "Robert'); DROP TABLE category;--" };
    for (const auto& name : names) {
        // A new editor is opened for each name, because a successful save closes the sheet.
        auto& screen = openEditor(std::nullopt);
        screen.onTextChanged("name_input", name);
        screen.onIconSelected("cat_ic_music");
        screen.onSaveClicked();
        driver.advance(1);
        ASSERT_FALSE(owner.saved.empty());
        EXPECT_EQ(stored(*owner.saved.back().id).nameRus, name);
    }
    EXPECT_EQ(customCount(), 4);
}

// On a clash the presenter keeps both the name and the icon, so only the name needs changing
// before trying again.
TEST_F(EditCategoryTest, DuplicateNameFailsAndKeepsTheScreenWithItsValues)
{
    customCategory("Дом", "cat_ic_home");
    auto& screen = openEditor(std::nullopt);
    screen.onTextChanged("name_input", "Дом");
    screen.onIconSelected("cat_ic_music");
    screen.onSaveClicked();
    driver.advance(1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), localized("edit_category_title_exists_message"));
    EXPECT_TRUE(owner.saved.empty());
    EXPECT_EQ(screen.presenter.nameSubject.value(), "Дом");
    EXPECT_EQ(screen.presenter.selectedIconSubject.value(), "cat_ic_music");
    // The duplicate check is exact: another case is another name.
    navigation->presentedViewController()->dismiss(false);
    driver.advance(1);
    // A name that differs only in letter case does not clash and saves.
    screen.onTextChanged("name_input", "дом");
    screen.onSaveClicked();
    driver.advance(1);
    EXPECT_EQ(owner.saved.size(), 1u);
}

TEST_F(EditCategoryTest, SavePressedTwiceStoresOneCategory)
{
    // The background work is routed to the main scheduler, so the first save is still pending when
    // the second tap comes. The immediate scheduler is put back at the end for the other tests.
    rx::schedulers::setBackground(rx::schedulers::main());
    auto& screen = openEditor(std::nullopt);
    screen.onTextChanged("name_input", "Twice");
    screen.onIconSelected("cat_ic_music");
    // Lets the name and the icon settle before the two taps come back to back.
    driver.advance(1);
    screen.onSaveClicked();
    screen.onSaveClicked();
    driver.advance(1);
    EXPECT_EQ(customCount(), 1);
    EXPECT_EQ(owner.saved.size(), 1u);
    rx::schedulers::setBackground(rx::schedulers::immediate());
}

TEST_F(EditCategoryTest, EditModePreselectsNameAndIconAndRenamesToItself)
{
    struct Case {
        const char* name;
        std::optional<std::string> customIcon;
        std::string preselected;
    };
    // A stored full icon name is used as is, and a short one gets the cat_ic_ prefix. An icon
    // found in neither form preselects nothing.
    const Case cases[] = {
        { "full icon", "cat_ic_anki", "cat_ic_anki" },
        { "short icon", "csv", "cat_ic_csv" },
        { "short name of a listed icon", "music", "cat_ic_music" },
        { "icon in neither form", "rocket", "" },
    };
    int n = 0;
    for (const auto& c : cases) {
        // Numbered names keep the categories from clashing with each other.
        auto category = customCategory("Категория " + std::to_string(++n), c.customIcon);
        auto& screen = openEditor(category);
        EXPECT_EQ(screen.navigationItem().title(), localized("edit_category_activity_title")) << c.name;
        EXPECT_EQ(screen.presenter.selectedIconSubject.value(), c.preselected) << c.name;
        EXPECT_EQ(screen.presenter.nameSubject.value(), *category.nameRus) << c.name;
        // Saving the unchanged name succeeds, since a category's own name is no clash. With no
        // icon preselected, the save fails like a missing icon, so the test dismisses the editor
        // itself.
        screen.onSaveClicked();
        driver.advance(1);
        if (c.preselected.empty()) {
            EXPECT_TRUE(editorShown()) << c.name;
            navigation->dismiss(false);
            driver.advance(1);
        } else {
            EXPECT_FALSE(editorShown()) << c.name;
        }
    }
    EXPECT_EQ(eventNames(), std::vector<std::string> {}); // edit mode logs nothing

    // A shipped category without custom icon: its own icon.
    auto& shipped = openEditor(stored("top100"));
    EXPECT_EQ(shipped.presenter.selectedIconSubject.value(), "cat_ic_top100");
}

// A stored category opens with the cursor at the end of its name, as a new one does in its empty
// name: typing goes on from there.
TEST_F(EditCategoryTest, EditModePutsTheCursorAtTheEndOfTheName)
{
    auto category = customCategory("Мои слова", std::string("cat_ic_music"));
    auto& screen = openEditor(category);
    // The field holding the keyboard is the name input.
    auto* name = dynamic_cast<TextInput*>(window.firstResponder());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Мои слова");
    // The selection starts at the length text() reports, which puts the cursor after the last
    // character.
    EXPECT_EQ(name->selectedRange().location, name->text().size());
    driver.type(" и фразы");
    EXPECT_EQ(screen.presenter.nameSubject.value(), "Мои слова и фразы");
}

// Renaming to another category's name brings up the alert. After the category's own row is deleted
// under the open editor, the update also fails with an alert, and the typed name stays in the
// presenter.
TEST_F(EditCategoryTest, RenamingToAnotherCategorysNameOrAMissingCategoryFails)
{
    customCategory("Первая", "cat_ic_music");
    auto second = customCategory("Вторая", "cat_ic_music");
    auto& screen = openEditor(second);
    screen.onTextChanged("name_input", "Первая");
    screen.onSaveClicked();
    driver.advance(1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), localized("edit_category_title_exists_message"));
    navigation->presentedViewController()->dismiss(false);
    driver.advance(1);

    // Removes the row behind the open editor, so the next update has nothing to change.
    execute("DELETE FROM category WHERE id = '" + *second.id + "'");
    screen.onTextChanged("name_input", "Третья");
    screen.onSaveClicked();
    driver.advance(1);
    EXPECT_TRUE(alert());
    EXPECT_TRUE(owner.saved.empty());
    EXPECT_EQ(screen.presenter.nameSubject.value(), "Третья");
}

TEST_F(EditCategoryTest, AFailedUpdateIsAnError)
{
    auto category = customCategory("Имя", "cat_ic_music");
    // The trigger aborts every UPDATE on the category table, which makes the editor's save fail;
    // the stored name stays unchanged.
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON category BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto& screen = openEditor(category);
    screen.onTextChanged("name_input", "Новое имя");
    screen.onSaveClicked();
    driver.advance(1);
    EXPECT_TRUE(alert());
    EXPECT_TRUE(owner.saved.empty());
    EXPECT_EQ(stored(*category.id).nameRus, "Имя");
}

// Cancel closes the editor once through the delegate, even with a filled-in draft, and writes
// nothing.
TEST_F(EditCategoryTest, CancelClosesWithoutSaving)
{
    auto& screen = openEditor(std::nullopt);
    screen.onTextChanged("name_input", "Draft");
    screen.onIconSelected("cat_ic_music");
    screen.onCancelClicked();
    driver.advance(1);
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(owner.closed, 1);
    EXPECT_TRUE(owner.saved.empty());
    EXPECT_EQ(customCount(), 0);
}

// With no icon chosen, every icon is fully opaque. After a choice, the chosen icon stays at alpha
// 1 and the others drop to 0.3.
TEST_F(EditCategoryTest, IconGridReportsTapsAndDimsTheOthers)
{
    auto& screen = openEditor(std::nullopt);
    IconRecorder recorder;
    auto* grid = dynamic_cast<IconSelectionAdapterDelegateCell*>(screen.adapter().cellForItem("icons"));
    ASSERT_TRUE(grid);
    // The cell's height matches the metrics for the grid's actual width with 122 icons.
    EXPECT_NEAR(grid->collectionViewHeight, IconGridMetrics::forWidth(grid->collectionView->bounds().width(), 122)->height, 1e-6);
    // With the recorder as listener, a tap is only reported and does not change the screen's
    // selection.
    grid->listener = &recorder;
    grid->collectionView->layoutIfNeeded();
    auto* first = dynamic_cast<IconSelectionCollectionCell*>(grid->collectionView->cellForItem({ 0, 0 }));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->iconView->alpha(), 1);
    // Item 3 of section 0 is expected to be cat_ic_animals, so the test depends on the order of
    // the icon list.
    grid->didSelectItem(*grid->collectionView, { 0, 3 });
    EXPECT_EQ(recorder.reported, std::vector<std::string> { "cat_ic_animals" });

    // The screen listens again, so the real selection goes through the presenter and redraws the
    // grid.
    grid->listener = &screen;
    screen.onIconSelected("cat_ic_animals");
    driver.advance(1);
    // The earlier cell pointer is not reused after the update.
    grid = dynamic_cast<IconSelectionAdapterDelegateCell*>(screen.adapter().cellForItem("icons"));
    grid->collectionView->layoutIfNeeded();
    EXPECT_EQ(dynamic_cast<IconSelectionCollectionCell*>(grid->collectionView->cellForItem({ 0, 3 }))->iconView->alpha(), 1);
    EXPECT_EQ(dynamic_cast<IconSelectionCollectionCell*>(grid->collectionView->cellForItem({ 0, 0 }))->iconView->alpha(), 0.3);
    // Tapping the chosen icon again clears the choice.
    grid->listener = &recorder;
    grid->didSelectItem(*grid->collectionView, { 0, 3 });
    EXPECT_EQ(recorder.reported.back(), "");
}

namespace {

class ChooseCategoryTest : public EditCategoryTest {
protected:
    ChooseCategoryViewController& openChooser(const std::string& current)
    {
        // push adds the chooser to the fixture's navigation stack and returns a reference to the
        // pushed screen.
        auto& screen = ChooseCategoryViewController::push(*navigation, *repository, *settings, current, &owner);
        driver.advance(1);
        return screen;
    }
    // Walks every section and collects the ids of category rows marked selected; rows of other
    // types fail the cast and are skipped.
    std::vector<std::string> markedIds(ChooseCategoryViewController& screen)
    {
        std::vector<std::string> ids;
        for (const auto& section : screen.adapter().dataSource()->sections())
            for (const auto& item : section.items)
                if (auto* row = dynamic_cast<const CategoryAdapterDelegate::Item*>(item.get()); row && row->selected)
                    ids.push_back(row->id);
        return ids;
    }
};

} // namespace

// Every row is a single-choice category row with no word count or right text. Row ids carry a
// category prefix in front of the category id, and only the current category is marked.
TEST_F(ChooseCategoryTest, ListsEveryNamedCategoryWithTheCurrentOneMarked)
{
    auto& screen = openChooser("animals_basic");
    const auto& sections = screen.adapter().dataSource()->sections();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].id, "categories");
    std::vector<std::string> ids;
    for (const auto& item : sections[0].items) {
        ids.push_back(item->id);
        auto* row = dynamic_cast<const CategoryAdapterDelegate::Item*>(item.get());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->wordsCount, 0);
        EXPECT_EQ(row->rightText, "");
        EXPECT_EQ(row->selectionType, CategoryAdapterDelegate::SelectionType::SINGLE);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string> { "categoryanimals_basic", "categorycustom", "categoryempty_one", "categorytop100" }));
    EXPECT_EQ(markedIds(screen), std::vector<std::string> { "categoryanimals_basic" });
    EXPECT_EQ(screen.navigationItem().title(), localized("edit_word_choose_category"));
}

// An empty or unknown current id marks no row. Each chooser is popped before the next one is
// pushed.
TEST_F(ChooseCategoryTest, NoRowIsMarkedForAnUnknownOrEmptyId)
{
    for (const char* id : { "", "no_such_category" }) {
        auto& screen = openChooser(id);
        EXPECT_TRUE(markedIds(screen).empty()) << id;
        navigation->popViewController(false);
        driver.advance(1);
    }
}

TEST_F(ChooseCategoryTest, ATapReportsOnceAndPopsOnlyTheChooser)
{
    auto& screen = openChooser("top100");
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    // The items are copied, so the pointer taken into them stays valid whatever the data source
    // does after the tap.
    const auto items = screen.adapter().dataSource()->sections()[0].items;
    const ListItemPtr* top = nullptr;
    for (const auto& item : items)
        if (item->id == "categorytop100")
            top = &item;
    ASSERT_TRUE(top);
    // The marked row still reports; a second tap while leaving does nothing.
    screen.onItemClick(**top);
    screen.onItemClick(**top);
    driver.advance(1);
    // The delegate gets the bare category id without the row prefix. Only the chooser is popped,
    // so the blank root is left.
    EXPECT_EQ(owner.chosen, std::vector<std::string> { "top100" });
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}
