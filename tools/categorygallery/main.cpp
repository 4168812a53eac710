// The categories gallery: each page shows one screen of the first start or of category editing over
// a throwaway in-memory database and preference store, in a desktop window or photographed offscreen.
//
//   categorygallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]

#include "categories/CategoriesSelectionController.h"
#include "categories/CategoriesVocabularyController.h"
#include "categories/CategoryViewController.h"
#include "categories/ChooseCategoryViewController.h"
#include "categories/ChooseLanguageViewController.h"
#include "categories/DailyGoalCell.h"
#include "categories/EditCategoryViewController.h"
#include "core/UiCacheDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/CollectionView.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/rx/TestScheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/TestData.h"
#include "tools/gallerycommon/GalleryCommon.h"
#include "ui/CustomNavigationController.h"
#include "ui/UiUtils.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

// Set by --ui-language during parsing. The fixture copies it into preferences once, in its
// constructor.
std::string g_uiLanguage = "en";

// A few shipped categories with their names, words for some of them, and one custom category.
struct Fixture {
    // settings and repository are optional so they can be built in the constructor body, after the
    // database has been opened and filled.
    platform::ScopedMemoryPreferences prefs;
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;

    Fixture()
    {
        // The in-memory database is opened before any rows are inserted.
        testdata::openMemoryDatabase();
        // Nine categories are added: custom and top100 are selected, my_music is the one custom
        // category with its own icon, and weather, time_months and custom get no words.
        testdata::addCategories({
            { .id = "custom", .nameRus = "Мои слова", .nameEng = "My words", .isSelected = true },
            { .id = "top100", .nameRus = "Топ 100", .nameEng = "Top 100", .isSelected = true },
            { .id = "animals_basic", .nameRus = "Животные", .nameEng = "Animals" },
            { .id = "food_fruits", .nameRus = "Фрукты", .nameEng = "Fruits" },
            { .id = "colors", .nameRus = "Цвета", .nameEng = "Colours" },
            { .id = "weather", .nameRus = "Погода", .nameEng = "Weather" },
            { .id = "transport_train", .nameRus = "Поезд", .nameEng = "Train" },
            { .id = "time_months", .nameRus = "Месяцы", .nameEng = "Months" },
            { .id = "my_music", .nameRus = "Музыка", .nameEng = "Music", .isCustom = true, .customIcon = "music" },
        });
        testdata::addWords({
            { .text = "Haus", .rus = "дом", .eng = "house", .id = 1 },
            { .text = "Hund", .rus = "собака", .eng = "dog", .id = 2 },
            { .text = "Apfel", .rus = "яблоко", .eng = "apple", .id = 3 },
            { .text = "rot", .rus = "красный", .eng = "red", .id = 4 },
            { .text = "Zug", .rus = "поезд", .eng = "train", .id = 5 },
        });
        // The links map word ids to category ids. top100 holds words 1 and 2, word 2 is also in
        // animals_basic, and word 3 is in both food_fruits and my_music.
        testdata::addLinks({ { 1, "top100" }, { 2, "top100" }, { 2, "animals_basic" }, { 3, "food_fruits" }, { 4, "colors" },
                             { 5, "transport_train" }, { 3, "my_music" } });
        settings.emplace(&SettingsRepository::shared());
        prefs.standard().setString("ui_language", g_uiLanguage);
        // The repository is built last because it is given the settings.
        repository.emplace(*settings);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

ChooseLanguageViewController* g_flow = nullptr;

std::unique_ptr<ViewController> firstStart()
{
    // Clears the native language so the flow starts with none chosen.
    fixture().settings->setNativeLanguage(std::nullopt);
    auto flow = std::make_unique<ChooseLanguageViewController>(*fixture().repository, *fixture().settings);
    g_flow = flow.get();
    // Finishing the flow leads to an empty controller.
    flow->makeMainScreen = [] { return std::make_unique<ViewController>(); };
    auto navigation = std::make_unique<CustomNavigationController>(std::move(flow));
    navigation->setNavigationBarHidden(true);
    return navigation;
}

// The table is laid out first so cellForRow can return the row's cell. A row without a cell is not
// tapped, but one second passes either way.
void tapRow(TestDriver& driver, int row)
{
    g_flow->tableView->layoutIfNeeded();
    if (auto* cell = g_flow->tableView->cellForRow({ 0, row }))
        driver.tap(*cell);
    driver.advance(1);
}

// Scans the rows for the Language row whose index picks Russian in languages, then taps it and
// stops. If no row matches, nothing is tapped.
void chooseRussian(TestDriver& driver)
{
    for (int i = 0; i < int(g_flow->rows().size()); ++i)
        if (g_flow->rows()[size_t(i)].kind == ChooseLanguageViewController::RowKind::Language
            && g_flow->languages[size_t(g_flow->rows()[size_t(i)].index)] == NativeLanguage::Russian) {
            tapRow(driver, i);
            return;
        }
}

std::unique_ptr<ViewController> plainRoot()
{
    fixture().settings->setNativeLanguage(NativeLanguage::English);
    return std::make_unique<NavigationController>(std::make_unique<ViewController>());
}

// Keeps the editor pointer before present takes the sheet. An existing category re-sends its
// current name, while a new one is given "Travel plans". Then the icon is chosen.
void presentEditor(ViewController& root, TestDriver& driver, std::optional<Category> category, const std::string& icon)
{
    auto sheet = EditCategoryViewController::create(*fixture().repository, *fixture().settings, std::move(category), nullptr);
    auto* screen = dynamic_cast<EditCategoryViewController*>(sheet->topViewController());
    root.present(std::move(sheet), true);
    driver.advance(1);
    screen->onTextChanged("name_input", screen->category ? screen->presenter.nameSubject.value() : "Travel plans");
    screen->onIconSelected(icon);
    driver.advance(1);
}

Category storedCategory(const std::string& id)
{
    Category result;
    // result is filled by the callback while the main loop runs until idle. If nothing arrives, a
    // default Category is returned.
    auto subscription = fixture().repository->getCategory(id, false).subscribe([&](const Category& c) { result = c; });
    platform::RunLoop::main().runUntilIdle();
    return result;
}

std::unique_ptr<ViewController> vocabularyTab()
{
    fixture().settings->setNativeLanguage(NativeLanguage::Russian);
    return std::make_unique<CustomNavigationController>(
        std::make_unique<CategoriesVocabularyController>(*fixture().repository, *fixture().settings, UiCacheDefaults::shared()));
}

CategoryViewController* g_category = nullptr;

std::unique_ptr<ViewController> categoryScreenOf(const std::string& id)
{
    fixture().settings->setNativeLanguage(NativeLanguage::Russian);
    auto screen = CategoryViewController::create(*fixture().repository, *fixture().settings, UiCacheDefaults::shared(),
        storedCategory(id), std::nullopt, nullptr);
    // Kept so stage functions can reach the presenter after the navigation controller takes
    // ownership.
    g_category = screen.get();
    return std::make_unique<CustomNavigationController>(std::move(screen));
}

std::unique_ptr<ViewController> categoryScreen() { return categoryScreenOf("top100"); }

struct Page {
    std::string name;
    std::string title;
    std::function<std::unique_ptr<ViewController>()> make;
    std::function<void(ViewController& root, TestDriver& driver)> stage;
};

const std::vector<Page>& pages()
{
    static const std::vector<Page> all {
        { "first-start-language", "First start: native language", firstStart, {} },
        { "first-start-categories", "First start: categories", firstStart,
            [](ViewController&, TestDriver& driver) { chooseRussian(driver); } },
        { "first-start-goal", "First start: daily goal, custom goal typed", firstStart,
            [](ViewController&, TestDriver& driver) {
                // After Russian is chosen and finish is tapped, each Goal row's DailyGoalCell is
                // laid out.
                chooseRussian(driver);
                driver.tap(*g_flow->finishButton);
                driver.advance(1);
                for (int i = 0; i < int(g_flow->rows().size()); ++i)
                    if (g_flow->rows()[size_t(i)].kind == ChooseLanguageViewController::RowKind::Goal) {
                        g_flow->tableView->layoutIfNeeded();
                        auto* goal = dynamic_cast<DailyGoalCell*>(g_flow->tableView->cellForRow({ 0, i }));
                        if (!goal)
                            continue;
                        goal->goalSelectionView->collectionView().layoutIfNeeded();
                        // Taps item 8 of section 0 in the goal collection if that item has a cell.
                        // It then types 25, with a second passing after each step.
                        if (auto* custom = goal->goalSelectionView->collectionView().cellForItem({ 0, 8 }))
                            driver.tap(*custom);
                        driver.advance(1);
                        driver.type("25");
                        driver.advance(1);
                    }
            } },
        { "edit-category", "Edit category: new, icon chosen", plainRoot,
            [](ViewController& root, TestDriver& driver) { presentEditor(root, driver, std::nullopt, "cat_ic_animals"); } },
        { "edit-category-edit", "Edit category: existing custom category", plainRoot,
            [](ViewController& root, TestDriver& driver) { presentEditor(root, driver, storedCategory("my_music"), "cat_ic_music"); } },
        { "vocabulary", "Vocabulary tab", vocabularyTab, {} },
        { "selection", "Category selection sheet", plainRoot,
            [](ViewController& root, TestDriver& driver) {
                fixture().settings->setNativeLanguage(NativeLanguage::Russian);
                root.present(CategoriesSelectionController::create(*fixture().repository, *fixture().settings, {}), true);
                driver.advance(1);
            } },
        { "category", "Category screen: top100", categoryScreen, {} },
        { "category-empty", "Category screen: no words", [] { return categoryScreenOf("weather"); }, {} },
        { "category-multi-select", "Category screen: one word selected", categoryScreen,
            [](ViewController&, TestDriver& driver) {
                driver.advance(1);
                // One second for loading first, then toggleWordSelection is called with 1.
                g_category->presenter.toggleWordSelection(1);
                driver.advance(1);
            } },
        { "category-order", "Category screen: order picker", categoryScreen,
            [](ViewController&, TestDriver& driver) {
                driver.advance(1);
                g_category->showWordOrderPicker(g_category->presenter.orders(), g_category->presenter.currentOrder());
                driver.advance(1);
            } },
        { "category-confirm", "Category screen: reset confirm", categoryScreen,
            [](ViewController&, TestDriver& driver) {
                driver.advance(1);
                // The confirm action is empty, so accepting does nothing.
                g_category->confirm("custom_category_menu_reset_progress", "custom_category_reset_progress_question", [] { });
                driver.advance(1);
            } },
        { "choose-category", "Choose category", plainRoot,
            [](ViewController& root, TestDriver& driver) {
                // Pushes only when root is a navigation controller, which plainRoot always
                // returns.
                if (auto* navigation = dynamic_cast<NavigationController*>(&root))
                    ChooseCategoryViewController::push(*navigation, *fixture().repository, *fixture().settings, "animals_basic", nullptr);
                driver.advance(1);
            } },
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    // Captures nothing because the language goes into a global. --ui-language with a value returns
    // 2, so two arguments are consumed.
    const auto own = [](const std::string& flag, const char* value) {
        if (flag == "--ui-language" && value) {
            g_uiLanguage = value;
            return 2;
        }
        return 0;
    };
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: categorygallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]",
            options, pages(), page, own))
        return *status;

    gallery::GalleryWindow galleryWindow(argc, argv, options);
    // The bars look as in the application: the back button shows its chevron alone.
    UiUtils::setupNavigationBarAppearance();
    Window& window = galleryWindow.window();
    window.makeKey();
    // The page's make and stage go to the shared page runner along with the window title.
    return gallery::showGalleryPage(galleryWindow, options, { page->make, page->stage }, "Lexafy Categories Gallery");
}
