#pragma once

#include "platform/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::kit {

class ScrollView;
class SearchBar;
class SearchController;
class View;
class ViewController;

// Told on every change of the search text (typing, clearing, cancelling, setting it in code is not
// a change) and when the search becomes active or inactive.
class SearchResultsUpdating {
public:
    virtual ~SearchResultsUpdating() = default;
    virtual void updateSearchResults(SearchController& searchController) = 0;
};

// Told when the search is activated and deactivated. All methods have empty defaults.
class SearchControllerDelegate {
public:
    virtual ~SearchControllerDelegate() = default;
    virtual void willPresentSearchController(SearchController&) { }
    virtual void didPresentSearchController(SearchController&) { }
    virtual void willDismissSearchController(SearchController&) { }
    virtual void didDismissSearchController(SearchController&) { }
};

// A search bar for a navigation item, with an optional results screen shown over its owner's view.
// The screen that owns the search controller installs it into its own navigation item; the
// navigation bar of the stack then shows the search bar in a strip below its buttons. Tapping the
// field activates the search (the keyboard comes up on the field); Cancel clears the text and
// deactivates it. With `hidesSearchBarWhenScrolling`, scrolling a followed scroll view down folds
// the strip away while the search is not active, scrolling back to the top shows it again.
//
// Owned by the screen whose navigation item carries it (install), which outlives its use there.
// Main thread.
class SearchController {
public:
    explicit SearchController(std::unique_ptr<ViewController> searchResultsController = nullptr);
    ~SearchController();
    SearchController(const SearchController&) = delete;
    SearchController& operator=(const SearchController&) = delete;

    SearchBar& searchBar() const { return *m_barRaw; }
    ViewController* searchResultsController() const { return m_results.get(); }

    // Weak: the updater and the delegate are usually the owner.
    SearchResultsUpdating* searchResultsUpdater = nullptr;
    SearchControllerDelegate* delegate = nullptr;
    // Shows the results screen by itself while the search is active and the text is not empty.
    bool automaticallyShowsSearchResultsController = true;
    bool hidesSearchBarWhenScrolling = true;
    // The search bar shows its Cancel button while the search is active; off where the screen offers
    // its own way out.
    bool automaticallyShowsCancelButton = true;

    // Puts the search bar into `owner`'s navigation item; the results screen covers `owner`'s view.
    void install(ViewController& owner);

    bool isActive() const { return m_active; }
    // Activation focuses the field (the keyboard comes up); deactivation ends editing and hides the
    // results screen. The text is kept.
    void setActive(bool active);

    // The owner shows or hides the results screen (over the owner's view).
    void setSearchResultsControllerVisible(bool visible);
    bool isSearchResultsControllerVisible() const { return m_resultsVisible; }

    // Follows `scrollView` for hiding while scrolling; stops following at destruction or on a new call.
    void followScrolling(ScrollView& scrollView);
    // Whether the strip is folded away by scrolling.
    bool isSearchBarCollapsed() const { return m_collapsed; }
    void setSearchBarCollapsed(bool collapsed);

    // The navigation bar borrows the bar while it shows it.
    std::unique_ptr<SearchBar> takeSearchBar();
    void returnSearchBar(std::unique_ptr<SearchBar> bar);

    platform::WeakPtr<SearchController> weakPtr() { return m_weakFactory.weakPtr(); }

private:
    void textChanged();
    void cancel();
    void updateAutomaticResults();
    void stopFollowing();
    void notifyOwner();

    std::unique_ptr<SearchBar> m_bar;
    SearchBar* m_barRaw = nullptr;
    std::unique_ptr<ViewController> m_results;
    platform::WeakPtr<ViewController> m_owner;
    platform::WeakPtr<View> m_followed;
    int m_followId = -1;
    bool m_active = false;
    bool m_resultsVisible = false;
    bool m_collapsed = false;
    platform::WeakPtrFactory<SearchController> m_weakFactory { this }; // last member
};

} // namespace platform::kit
