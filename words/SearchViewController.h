#pragma once

#include "platform/base/WeakPtr.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/SearchController.h"
#include "ui/ActionFab.h"
#include "ui/MvpTableController.h"
#include "words/EditWordViewController.h"
#include "words/SearchPresenter.h"
#include "words/SearchView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SearchListener;

namespace platform::kit {
class View;
class ViewController;
} // namespace platform::kit

// What word search opens in folders above this one; app/ fills it at start. An empty entry opens
// nothing (the fallback noted at each entry applies).
struct SearchOpeners {
    // The category screen for `categoryId`, scrolled to the word `jumpToWordId`, with no result
    // listener. Search hands it to its listener's push.
    std::function<std::unique_ptr<platform::kit::ViewController>(const std::string& categoryId, int64_t jumpToWordId)> categoryScreen;
};
SearchOpeners& searchOpeners();

// Word search: the results screen of the vocabulary tab's search bar. The tab creates it, makes
// itself the `listener`, and hands it to a platform::kit::SearchController as its results screen and
// results updater with automatic showing switched off: this screen fades itself in while there is
// text. A row opens the word's actions (or says that its word has gone); the floating button opens
// the add-word form with the typed text. The list holds the rows read so far and asks for more as it
// is scrolled towards its end; it reads its result again each time it shows again.
// Owned by the search controller of the vocabulary tab; main thread.
class SearchViewController : public MvpTableController<SearchView, SearchPresenter>,
                             public SearchView,
                             public platform::kit::SearchResultsUpdating,
                             public EditWordViewControllerDelegate {
public:
    explicit SearchViewController(std::unique_ptr<SearchPresenter> presenter = nullptr);
    ~SearchViewController() override;

    static constexpr double kFadeDuration = 0.3;
    static constexpr double kButtonFadeDuration = 0.4;
    static constexpr double kKeyboardLayoutDuration = 0.5;
    static constexpr double kFabMargin = 16;

    // Weak: the vocabulary tab, which owns this screen through its search controller.
    SearchListener* listener = nullptr;

    SearchPresenter& presenter() { return *m_presenter; }
    const std::string& lastSearchQuery() const { return m_lastSearchQuery; }
    ActionFab* addWordFab() const { return m_addWordFab; }
    // The button's bottom gap above the safe area (16, or above the keyboard).
    double addWordFabBottomMargin() const;

    // MvpTableController
    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void onItemClick(const ListItem& item) override;
    using MvpTableController::onItemClick;
    // Within two screenfuls of the last row read, the presenter reads the next ones.
    void onScroll() override;

    // The text of the search bar, on every change.
    void updateSearchResults(platform::kit::SearchController& searchController) override;
    // The same for a text given directly (what updateSearchResults does with the bar's text).
    void updateSearchText(const std::string& text);

    void onAddWordClicked();
    void keyboardWillShow(platform::kit::Rect endFrame);
    void keyboardWillHide();

    // SearchView
    void showSections(std::vector<SectionItem> sections) override;
    void setAddWordButtonVisible(bool visible) override;
    void showWordActions(const Word& word, const Category& category, const std::vector<Category>& targetCategories) override;
    void showWordGone() override;
    void showCopySucceeded() override;

    // EditWordViewControllerDelegate: a word saved or copied from the form re-runs the query.
    void onWordSaved(const Word& word) override;
    void onExistingWordCopied(const Word& word, const std::string& categoryId) override;

    void openCategory(const std::string& categoryId, int64_t wordId);

    platform::WeakPtr<SearchViewController> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    void observeKeyboard();
    void setFabBottomMargin(double margin);

    std::unique_ptr<SearchPresenter> m_presenter;
    std::string m_lastSearchQuery;
    ActionFab* m_addWordFab = nullptr;
    ActionFab::BottomConstraint* m_addWordFabBottom = nullptr;
    platform::kit::KeyboardSubscription m_keyboard;
    bool m_buttonVisible = false;
    platform::WeakPtrFactory<SearchViewController> m_weakFactory { this }; // last member
};
