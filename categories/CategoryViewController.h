#pragma once

#include "categories/CategoriesOpeners.h"
#include "categories/CategoryPresenter.h"
#include "categories/CategoryWordAdapterDelegate.h"
#include "categories/EditCategoryView.h"
#include "platform/base/RunLoop.h"
#include "platform/base/WeakPtr.h"
#include "ui/MvpTableController.h"

#include <memory>
#include <optional>

namespace platform::kit {
class ActivityIndicator;
class GestureRecognizer;
class View;
}

class UiCacheDefaults;

// One category's screen: its menu, the word order and the words, with multi-select, copy and
// remove. Pushed onto the application's root stack; owns its presenter; the listener is not owned.
// Main thread.
class CategoryViewController final : public MvpTableController<CategoryView, CategoryPresenter>,
                                     public CategoryView,
                                     public TtsClickedListener,
                                     public EditCategoryViewControllerDelegate {
public:
    CategoryViewController(DataRepository& dataRepository, SettingsDefaults& settings, UiCacheDefaults& uiCache, Category category);
    ~CategoryViewController() override;

    // `jumpToWordId`: a word to scroll to and flash once in the first list.
    static std::unique_ptr<CategoryViewController> create(DataRepository& dataRepository, SettingsDefaults& settings,
        UiCacheDefaults& uiCache, Category category, std::optional<int64_t> jumpToWordId, CategoryViewControllerResultListener* listener);

private:
    std::unique_ptr<CategoryPresenter> m_presenter; // the one owner; `presenter` names it

public:
    CategoryPresenter& presenter;
    CategoryViewControllerResultListener* listener = nullptr;
    std::optional<int64_t> jumpToWordId;
    std::vector<platform::kit::BarButtonItem> navBarMultiButtons;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void onItemClick(const ListItem& item) override;
    void onItemLongClick(const ListItemPtr& item) override;
    void navBarClicked();
    void multiCopyClicked();
    void multiRemoveClicked();

    // CategoryView
    void setSections(std::vector<SectionItem> sections, bool hasCopyTargets, bool hasWords, bool firstTime) override;
    void setMultiSelectMode(bool on) override;
    void setLoading(bool loading) override;
    // The spinner of a read that has lasted more than kLoadingIndicatorDelay; null before the first.
    platform::kit::ActivityIndicator* loadingIndicator() const { return m_loadingIndicator; }
    static constexpr double kLoadingIndicatorDelay = 0.3;
    void updateWordRow(ListItemPtr item) override;
    void confirm(const std::string& actionTitle, const std::string& message, std::function<void()> action) override;
    void showWordOrderPicker(std::vector<CategoryWordOrder> orders, CategoryWordOrder selected) override;
    void openAddWord() override;
    void openEditCategory() override;
    void openImport() override;
    void openExport() override;
    void showWordActions(const Word& word) override;
    // The actions the word's sheet offers (the shared sheet or the plain one).
    CategoryWordActions wordActionsFor(const Word& word);
    void showCopyToCategorySheet(const std::vector<Category>& targets) override;
    void flashSuccess(std::function<void()> then) override;
    void showError(const std::string& message) override;
    void close() override;

    void onTtsClicked(const ListItem& item) override;
    void onCategorySaved(const Category& category) override;

    bool isClosed() const { return m_closed; }

private:
    // What the word form reports: the words are read again, unless an existing word went to
    // another category.
    CategoriesOpeners::WordChanged reloadAfterWordForm();

    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;
    CategoriesOpeners::Handle m_openedScreen; // keeps the reporting adapter of the last opened sub-screen
    bool m_closed = false;
    // The scroll-to-top tap on the stack's navigation bar while this screen shows.
    platform::kit::GestureRecognizer* m_navBarTap = nullptr;
    platform::WeakPtr<platform::kit::View> m_navBar;
    platform::kit::ActivityIndicator* m_loadingIndicator = nullptr; // owned by the screen's view
    platform::Cancellable m_showLoading;
};
