#pragma once

#include "categories/CategoriesController.h"
#include "categories/CategoriesOpeners.h"
#include "categories/CategoryView.h"
#include "categories/EditCategoryView.h"
#include "platform/kit/SearchController.h"

#include <memory>

class UiCacheDefaults;

namespace platform::kit {
class SearchController;
}

// The vocabulary tab of the main screen: every category with its progress, the add-category row,
// the import button, the word search and the add-word button. Opens a category's screen on the
// application's root stack. Lives as long as the main screen; main thread.
class CategoriesVocabularyController : public CategoriesController,
                                       public CategoriesVocabularyView,
                                       public CategoryViewControllerResultListener,
                                       public EditCategoryViewControllerDelegate,
                                       public platform::kit::SearchControllerDelegate {
public:
    CategoriesVocabularyController(DataRepository& dataRepository, SettingsDefaults& settings, UiCacheDefaults& uiCache);
    ~CategoriesVocabularyController() override;

    bool searchIsActive = false;
    double biggestTopSafeAreaInset = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onItemClick(const ListItem& item) override;
    void updateTexts() override;

    void push(std::unique_ptr<platform::kit::ViewController> screen);
    void openAddWord();
    void onImportClicked();
    void onSearchClicked();
    void refreshList();
    void scrollToTop();
    void onCancelSearchClicked();

    // The search bar in the navigation item, with word search as its results; none when the
    // application offers no results screen.
    platform::kit::SearchController* searchController() const { return m_searchController.get(); }
    // SearchControllerDelegate
    void willPresentSearchController(platform::kit::SearchController& controller) override;
    void didDismissSearchController(platform::kit::SearchController& controller) override;

    // CategoriesVocabularyView
    void openCategory(const Category& category) override;
    void openCreateCategory() override;
    // CategoryViewControllerResultListener
    void onCategoryScreenClosed(const std::string& categoryId) override;
    // EditCategoryViewControllerDelegate
    void onCategorySaved(const Category& category) override;

protected:
    std::unique_ptr<CategoriesPresenter> createPresenter() override;
    void setupTabBarItem() override;
    void setupAddWordButton() override;

private:
    void installSearch();
    void showImportItem();

    UiCacheDefaults& m_uiCache;
    std::unique_ptr<platform::kit::SearchController> m_searchController;
    CategoriesOpeners::Handle m_openedScreen; // keeps the reporting adapter of the last opened sub-screen
};
