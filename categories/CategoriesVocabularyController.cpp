/*
 * Runs the vocabulary tab: the category list with its add row, plus the sub-screens it opens
 * through categoriesOpeners(), which is defined here. Word search is either a search bar, whose
 * results screen comes from searchResults, or a left button that opens wordSearch; searchIsActive
 * tracks both. Closing a search or a category screen, an import, a saved word and a saved category
 * all end in refreshList, which pushes onto the presenter's refreshSubject. m_openedScreen keeps
 * the handle of the last reporting screen, replacing the one before.
 */
#include "categories/CategoriesVocabularyController.h"

#include "categories/CategoryViewController.h"
#include "categories/EditCategoryViewController.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TabBarController.h"
#include "platform/kit/SearchBar.h"
#include "ui/ActionFab.h"
#include "ui/ButtonRows.h"
#include "ui/UiUtils.h"
#include "ui/ProgressHud.h"

#include <algorithm>

using namespace platform::kit;

CategoriesVocabularyController::CategoriesVocabularyController(DataRepository& dataRepository, SettingsDefaults& settings,
    UiCacheDefaults& uiCache)
    : CategoriesController(dataRepository, settings)
    , m_uiCache(uiCache)
{
    // Setting these at construction gives the tab its title before its view has loaded.
    setupTabBarItem();
    updateTexts();
}

CategoriesVocabularyController::~CategoriesVocabularyController()
{
    // The item lets go of the search bar before its controller goes.
    if (m_searchController)
        navigationItem().setSearchController(nullptr);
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
    // The add-word button and the search bar only exist after viewDidLoad. Before that, only the
    // title and the right item are set.
    if (addWordButton)
        addWordButton->setTitle(localized("btn_add_word_fab"));
    if (m_searchController) {
        m_searchController->searchBar().setPlaceholder(localized("search_words"));
        m_searchController->searchBar().cancelButton().setTitle(localized("common_cancel"));
    }
    // While searching, the right slot may hold the Cancel item from willPresentSearchController,
    // so it is left in place.
    if (!searchIsActive)
        showImportItem();
    // Without a search bar the word search opens from a button on the left.
    if (m_searchController)
        navigationItem().setLeftItems({});
    else if (categoriesOpeners().wordSearch)
        navigationItem().setLeftItems({ BarButtonItem { .image = Image::named("ic_search"),
            .action = platform::guard(*this, [this] { onSearchClicked(); }),
            .accessibilityIdentifier = "search_button" } });
}

void CategoriesVocabularyController::showImportItem()
{
    navigationItem().setRightItems({ BarButtonItem { .title = localized("add_word_import_import_btn"),
        .action = platform::guard(*this, [this] { onImportClicked(); }),
        .accessibilityIdentifier = "import_button" } });
}

void CategoriesVocabularyController::installSearch()
{
    auto& open = categoriesOpeners().searchResults;
    // Installs the search bar at most once, and not at all when no results opener is set.
    if (!open || m_searchController)
        return;
    auto results = open(*this);
    // The results screen must also be a SearchResultsUpdating. Otherwise no bar is installed, and
    // updateTexts then offers the search button instead.
    auto* updater = dynamic_cast<SearchResultsUpdating*>(results.get());
    if (!results || !updater)
        return;
    m_searchController = std::make_unique<SearchController>(std::move(results));
    m_searchController->searchResultsUpdater = updater;
    m_searchController->delegate = this;
    // The results screen is not shown automatically; willPresentSearchController and
    // didDismissSearchController show and hide it.
    m_searchController->automaticallyShowsSearchResultsController = false;
    m_searchController->hidesSearchBarWhenScrolling = true;
    // Where the navigation bar offers Cancel while searching, the field shows none of its own.
    m_searchController->automaticallyShowsCancelButton = !(UiUtils::usesIOS26Design() && isTabletDevice());
    m_searchController->searchBar().setPlaceholder(localized("search_words"));
    m_searchController->searchBar().cancelButton().setTitle(localized("common_cancel"));
    m_searchController->install(*this);
    m_searchController->followScrolling(tableView());
}

void CategoriesVocabularyController::willPresentSearchController(SearchController& controller)
{
    searchIsActive = true;
    // The results become visible as soon as search begins, even before any text is typed.
    controller.setSearchResultsControllerVisible(true);
    // On a tablet the newest design has no cancel button in the search field: the bar offers one.
    if (UiUtils::usesIOS26Design() && isTabletDevice())
        navigationItem().setRightItems({ BarButtonItem { .title = localized("common_cancel"),
            .action = platform::guard(*this, [this] { onCancelSearchClicked(); }),
            .accessibilityIdentifier = "cancel_search_button" } });
}

void CategoriesVocabularyController::didDismissSearchController(SearchController& controller)
{
    searchIsActive = false;
    controller.setSearchResultsControllerVisible(false);
    // Puts Import back in place of any Cancel item and reloads the list.
    showImportItem();
    refreshList();
}

void CategoriesVocabularyController::onCancelSearchClicked()
{
    if (m_searchController)
        m_searchController->setActive(false);
}

void CategoriesVocabularyController::viewDidLoad()
{
    auto inset = tableView().contentInset();
    // Leaves 50 points of scroll room below the last row; this is set before the base class's
    // viewDidLoad runs.
    inset.bottom = 50;
    tableView().setContentInset(inset);
    CategoriesController::viewDidLoad();
    if (auto* navigation = navigationController())
        navigation->navigationBar().setPrefersLargeTitles(true);
    // The bar is installed before updateTexts, so updateTexts sees whether a bar exists and
    // chooses between bar and button.
    installSearch();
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
    // Remembers the largest top safe-area inset seen when the tab appears; scrollToTop uses it
    // when no search is active.
    biggestTopSafeAreaInset = std::max(biggestTopSafeAreaInset, view().safeAreaInsets().top);
    // Reappearing while a search is active logs no list-open event.
    if (searchIsActive)
        return;
    Analytics::logEvent("category_list_open");
}

void CategoriesVocabularyController::onItemClick(const ListItem& item) { presenter().onItemClicked(item); }

void CategoriesVocabularyController::push(std::unique_ptr<ViewController> screen)
{
    // The application's root stack holds the main screen, so the pushed screen covers the tab bar.
    NavigationController* navigation = nullptr;
    // The tab bar controller's navigation controller is tried first, then this screen's own; with
    // neither, the screen is dropped.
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
    // Passing this as result listener makes onCategoryScreenClosed reload the list.
    push(CategoryViewController::create(m_dataRepository, m_settings, m_uiCache, category, std::nullopt, this));
}

void CategoriesVocabularyController::openCreateCategory()
{
    // Passing this as delegate routes the save to onCategorySaved.
    present(EditCategoryViewController::create(m_dataRepository, m_settings, std::nullopt, this), true);
}

void CategoriesVocabularyController::openAddWord()
{
    Analytics::logEvent("word_add_fab_click_categories");
    // The word form opens with no category and no word, so it adds a new word. Its callback
    // ignores the category id and only reloads.
    if (auto& open = categoriesOpeners().wordEditor)
        m_openedScreen = open(*this, std::nullopt, std::nullopt,
            platform::guard(*this, [this](const std::optional<std::string>&) { refreshList(); }));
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
        // The flag is set before the search opens, so viewWillAppear skips its event. The onClosed
        // callback clears the flag and reloads.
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
    // While searching, the current inset is used; otherwise the largest one seen. For example,
    // with 140 seen before and 100 now, the list scrolls to an offset of -140.
    const double inset = searchIsActive ? view().safeAreaInsets().top : std::max(biggestTopSafeAreaInset, view().safeAreaInsets().top);
    // The list refuses scrolls made in code unless asked on purpose.
    auto& table = tableView();
    // Code-driven scrolling is switched on only around this one animated call.
    table.programmaticalScrollDisabled = false;
    table.setContentOffset({ 0, -inset }, true);
    table.programmaticalScrollDisabled = true;
}

void CategoriesVocabularyController::onCategoryScreenClosed(const std::string&) { refreshList(); }

void CategoriesVocabularyController::onCategorySaved(const Category&)
{
    // A brief 0.3 success flash, then a reload so the saved category shows.
    ProgressHud::shared().flash(true, 0.3);
    refreshList();
}

CategoriesOpeners& categoriesOpeners()
{
    // One set of openers for the whole process; every entry stays empty until filled.
    static CategoriesOpeners openers;
    return openers;
}
