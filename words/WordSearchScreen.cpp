/*
 * Wraps word search in a screen. The constructor hands a results controller to a search controller
 * and registers this screen as its listener, as the results updater and as the controller's
 * delegate. viewDidLoad sets the bar's texts and installs the search, and each appearance turns
 * the search on. Results show only between the delegate's present and dismiss callbacks.
 */
#include "words/WordSearchScreen.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/Button.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/SearchBar.h"

using namespace platform::kit;

WordSearchScreen::WordSearchScreen(std::function<void()> onClosed)
    : m_onClosed(std::move(onClosed))
{
    auto results = std::make_unique<SearchViewController>();
    results->listener = this;
    // Kept before ownership moves into m_search.
    m_results = results.get();
    m_search = std::make_unique<SearchController>(std::move(results));
    m_search->searchResultsUpdater = m_results;
    m_search->delegate = this;
    // Automatic showing is off, so the two delegate callbacks below show and hide the results.
    m_search->automaticallyShowsSearchResultsController = false;
    m_search->hidesSearchBarWhenScrolling = true;
}

WordSearchScreen::~WordSearchScreen()
{
    // Runs once, when the screen is destroyed.
    if (m_onClosed)
        m_onClosed();
}

void WordSearchScreen::viewDidLoad()
{
    setTitle(localized("search_words"));
    view().setBackgroundColor(ColorScheme::mainBackground());
    m_search->searchBar().setPlaceholder(localized("search_words"));
    m_search->searchBar().cancelButton().setTitle(localized("common_cancel"));
    m_search->install(*this);
}

void WordSearchScreen::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    m_search->setActive(true);
}

void WordSearchScreen::willPresentSearchController(SearchController& controller) { controller.setSearchResultsControllerVisible(true); }

void WordSearchScreen::didDismissSearchController(SearchController& controller) { controller.setSearchResultsControllerVisible(false); }

void WordSearchScreen::push(std::unique_ptr<ViewController> screen)
{
    // Without a navigation controller the screen is not shown and is destroyed here.
    if (auto* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}
