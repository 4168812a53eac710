#include "categories/CategoriesVocabularyController.h"

#include "categories/CategoryViewController.h"
#include "categories/EditCategoryViewController.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/Image.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TabBarController.h"
#include "ui/ActionFab.h"
#include "ui/ProgressHud.h"

#include <algorithm>

using namespace platform::kit;

CategoriesVocabularyController::CategoriesVocabularyController(DataRepository& dataRepository, SettingsDefaults& settings,
    UiCacheDefaults& uiCache)
    : CategoriesController(dataRepository, settings)
    , m_uiCache(uiCache)
{
    setupTabBarItem();
    updateTexts();
}

std::unique_ptr<CategoriesPresenter> CategoriesVocabularyController::createPresenter()
{
    return std::make_unique<CategoriesPresenter>(m_dataRepository, m_settings,
        CategoriesPresenter::Options { .allowSelection = false, .allowsAddCategories = true });
}

void CategoriesVocabularyController::setupTabBarItem()
{
    setTabBarItem(TabBarItem { .title = localized("main_bottom_navigation_title_vocabulary"), .image = Image::named("ic_vocabulary_filled") });
}

void CategoriesVocabularyController::updateTexts()
{
    navigationItem().setTitle(localized("main_bottom_navigation_title_vocabulary"));
    if (addWordButton)
        addWordButton->setTitle(localized("btn_add_word_fab"));
    std::vector<BarButtonItem> right;
    right.push_back(BarButtonItem { .title = localized("add_word_import_import_btn"),
        .action = platform::guard(*this, [this] { onImportClicked(); }),
        .accessibilityIdentifier = "import_button" });
    navigationItem().setRightItems(std::move(right));
    // The word search opens from the left until the search field of the navigation bar is wired.
    if (categoriesOpeners().wordSearch)
        navigationItem().setLeftItems({ BarButtonItem { .image = Image::named("ic_search"),
            .action = platform::guard(*this, [this] { onSearchClicked(); }),
            .accessibilityIdentifier = "search_button" } });
}

void CategoriesVocabularyController::viewDidLoad()
{
    auto inset = tableView().contentInset();
    inset.bottom = 50;
    tableView().setContentInset(inset);
    CategoriesController::viewDidLoad();
    if (auto* navigation = navigationController())
        navigation->navigationBar().setPrefersLargeTitles(true);
    updateTexts();
}

void CategoriesVocabularyController::setupAddWordButton()
{
    auto fab = std::make_unique<ActionFab>();
    addWordButton = view().addSubview(std::move(fab));
    addWordButton->attach(view(), ActionFab::Layout::Centered);
    addWordButton->setAppearance(ActionFab::Appearance::Accent, true);
    addWordButton->setAccessibilityIdentifier("add_word_button");
    addWordButton->setTitle(localized("btn_add_word_fab"));
    addWordButton->setIcon("ic_plus_bold");
    addWordButton->listener = platform::guard(*this, [this] { openAddWord(); });
}

void CategoriesVocabularyController::viewWillAppear(bool animated)
{
    CategoriesController::viewWillAppear(animated);
    biggestTopSafeAreaInset = std::max(biggestTopSafeAreaInset, view().safeAreaInsets().top);
    if (searchIsActive)
        return;
    Analytics::logEvent("category_list_open");
}

void CategoriesVocabularyController::onItemClick(const ListItem& item) { presenter().onItemClicked(item); }

void CategoriesVocabularyController::push(std::unique_ptr<ViewController> screen)
{
    // The application's root stack holds the main screen, so the pushed screen covers the tab bar.
    NavigationController* navigation = nullptr;
    if (auto* tabs = tabBarController())
        navigation = tabs->navigationController();
    if (!navigation)
        navigation = navigationController();
    if (!navigation)
        return;
    navigation->pushViewController(std::move(screen), true);
    navigation->setNavigationBarHidden(false);
}

void CategoriesVocabularyController::openCategory(const Category& category)
{
    push(CategoryViewController::create(m_dataRepository, m_settings, m_uiCache, category, std::nullopt, this));
}

void CategoriesVocabularyController::openCreateCategory()
{
    present(EditCategoryViewController::create(m_dataRepository, m_settings, std::nullopt, this), true);
}

void CategoriesVocabularyController::openAddWord()
{
    Analytics::logEvent("word_add_fab_click_categories");
    if (auto& open = categoriesOpeners().wordEditor)
        m_openedScreen = open(*this, std::nullopt, std::nullopt, platform::guard(*this, [this] { refreshList(); }));
}

void CategoriesVocabularyController::onImportClicked()
{
    Analytics::logEvent("vocab_import_clicked");
    if (auto& open = categoriesOpeners().importMenu)
        m_openedScreen = open(*this, std::nullopt, platform::guard(*this, [this] { refreshList(); }));
}

void CategoriesVocabularyController::onSearchClicked()
{
    if (auto& open = categoriesOpeners().wordSearch) {
        searchIsActive = true;
        m_openedScreen = open(*this, platform::guard(*this, [this] {
            searchIsActive = false;
            refreshList();
        }));
    }
}

void CategoriesVocabularyController::refreshList() { presenter().refreshSubject.onNext(true); }

void CategoriesVocabularyController::scrollToTop()
{
    const double inset = searchIsActive ? view().safeAreaInsets().top : std::max(biggestTopSafeAreaInset, view().safeAreaInsets().top);
    // The list refuses scrolls made in code unless asked on purpose.
    auto& table = tableView();
    table.programmaticalScrollDisabled = false;
    table.setContentOffset({ 0, -inset }, true);
    table.programmaticalScrollDisabled = true;
}

void CategoriesVocabularyController::onCategoryScreenClosed(const std::string&) { refreshList(); }

void CategoriesVocabularyController::onCategorySaved(const Category&)
{
    ProgressHud::shared().flash(true, 0.3);
    refreshList();
}

CategoriesOpeners& categoriesOpeners()
{
    static CategoriesOpeners openers;
    return openers;
}
