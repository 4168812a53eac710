/*
 * Keeps the search state for one screen. The bar's text, editing and Cancel handlers call
 * textChanged, setActive and cancel, and these drive the delegate, the results updater and the
 * automatic showing of the results screen. setActive and setSearchBarCollapsed change state, then
 * call notifyOwner, which installs this controller into the owner's navigation item again so the
 * strip shows the change. The results view is added to the owner's view on show and detached on
 * hide, so install must give a live owner first. The bar can be lent out with takeSearchBar and
 * handed back with returnSearchBar, while m_barRaw keeps pointing at it.
 */
#include "platform/kit/SearchController.h"

#include "platform/kit/ScrollView.h"
#include "platform/kit/SearchBar.h"
#include "platform/kit/TextField.h"
#include "platform/kit/ViewController.h"

namespace platform::kit {

namespace {
// How far the content must scroll down before the strip folds away.
constexpr double kCollapseOffset = 1;
} // namespace

// m_barRaw is read from m_bar before any lending, so it stays usable while the bar is out; this
// relies on m_bar being declared before it.
SearchController::SearchController(std::unique_ptr<ViewController> searchResultsController)
    : m_bar(std::make_unique<SearchBar>())
    , m_barRaw(m_bar.get())
    , m_results(std::move(searchResultsController))
{
    // The bar is owned by this controller (or lent to a navigation bar that the owning screen's
    // stack outlives it with); its handlers are guarded because a lent bar may outlive it briefly.
    m_barRaw->onTextChanged = platform::guard(*this, [this](const std::string&) { textChanged(); });
    // Editing can begin after setActive(true) has already focused the field, so only a begin on an
    // inactive search activates it.
    m_barRaw->onEditingBegan = platform::guard(*this, [this] {
        if (!m_active)
            setActive(true);
    });
    m_barRaw->onCancel = platform::guard(*this, [this] { cancel(); });
}

SearchController::~SearchController()
{
    // The offset observer is removed from a scroll view that is still alive, then the results view
    // is taken out of the owner's view if it is showing.
    stopFollowing();
    if (m_results && m_resultsVisible)
        setSearchResultsControllerVisible(false);
}

void SearchController::install(ViewController& owner)
{
    m_owner = owner.weakPtr();
    // Later state changes reach the navigation bar through this same call, which notifyOwner
    // repeats.
    owner.navigationItem().setSearchController(this);
}

void SearchController::notifyOwner()
{
    if (auto* owner = m_owner.get())
        owner->navigationItem().setSearchController(this); // shows the strip's new state
}

void SearchController::setActive(bool active)
{
    // A call with the current state fires no delegate callbacks and no updater call.
    if (active == m_active)
        return;
    if (delegate)
        active ? delegate->willPresentSearchController(*this) : delegate->willDismissSearchController(*this);
    m_active = active;
    m_barRaw->setShowsCancelButton(active && automaticallyShowsCancelButton);
    if (active) {
        // An active search always shows the strip. It is unfolded before the owner is told, and
        // the scroll observer ignores offsets while active.
        m_collapsed = false;
        notifyOwner();
        // Focus is requested only when not already held, which covers activation that came from
        // onEditingBegan.
        if (!m_barRaw->textField().isFirstResponder())
            m_barRaw->textField().becomeFirstResponder();
    } else {
        m_barRaw->textField().resignFirstResponder();
        // Results are hidden on deactivation whatever automaticallyShowsSearchResultsController
        // says; the text stays in the bar.
        setSearchResultsControllerVisible(false);
    }
    // The results screen is shown or hidden before the updater hears of the change, and the
    // did-callbacks come last.
    updateAutomaticResults();
    if (searchResultsUpdater)
        searchResultsUpdater->updateSearchResults(*this);
    if (delegate)
        active ? delegate->didPresentSearchController(*this) : delegate->didDismissSearchController(*this);
}

void SearchController::textChanged()
{
    updateAutomaticResults();
    if (searchResultsUpdater)
        searchResultsUpdater->updateSearchResults(*this);
}

void SearchController::cancel()
{
    // Clearing in code is not reported by the bar, so the updater is told here, and only if there
    // was text; setActive then tells it once more.
    const bool hadText = !m_barRaw->text().empty();
    m_barRaw->setText("");
    if (hadText && searchResultsUpdater)
        searchResultsUpdater->updateSearchResults(*this);
    setActive(false);
}

void SearchController::updateAutomaticResults()
{
    // Example: active with text "ab" shows the results, while empty text or deactivation hides
    // them. With the flag off or no results screen, visibility is left to the caller.
    if (automaticallyShowsSearchResultsController && m_results)
        setSearchResultsControllerVisible(m_active && !m_barRaw->text().empty());
}

void SearchController::setSearchResultsControllerVisible(bool visible)
{
    if (!m_results || visible == m_resultsVisible)
        return;
    ViewController* owner = m_owner.get();
    // Showing needs a live owner. Returning before m_resultsVisible is set lets a later call try
    // again.
    if (visible && !owner)
        return;
    m_resultsVisible = visible;
    if (visible) {
        View& host = owner->view();
        // The results view moves into the owner's view, covers its bounds and stretches with them.
        View* v = host.addSubview(m_results->takeView());
        v->setFrame(host.bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        m_results->beginAppearanceTransition(true, Transition {});
        m_results->endAppearanceTransition();
    } else {
        // On hide the appearance transition begins before the view is detached and ends after it.
        m_results->beginAppearanceTransition(false, Transition {});
        m_results->detachView();
        m_results->endAppearanceTransition();
    }
}

void SearchController::followScrolling(ScrollView& scrollView)
{
    stopFollowing();
    m_followed = scrollView.weakPtr();
    m_followId = scrollView.addOffsetObserver(platform::guard(*this, [this](Point, Point offset) {
        if (!hidesSearchBarWhenScrolling || m_active)
            return;
        auto* scroll = dynamic_cast<ScrollView*>(m_followed.get());
        // top is the offset where content sits at its inset top. With an inset of 100, the strip
        // folds once offset.y exceeds -99 and unfolds at -99 or less.
        const double top = scroll ? -scroll->adjustedContentInset().top : 0;
        setSearchBarCollapsed(offset.y > top + kCollapseOffset);
    }));
}

void SearchController::stopFollowing()
{
    // The observer is removed only if the view is alive and an id is held. The pointer and id are
    // reset either way, so a second call does nothing.
    if (auto* followed = dynamic_cast<ScrollView*>(m_followed.get()); followed && m_followId >= 0)
        followed->removeOffsetObserver(m_followId);
    m_followed = nullptr;
    m_followId = -1;
}

void SearchController::setSearchBarCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    notifyOwner();
}

std::unique_ptr<SearchBar> SearchController::takeSearchBar() { return std::move(m_bar); }

void SearchController::returnSearchBar(std::unique_ptr<SearchBar> bar)
{
    // Only the bar that was taken is kept; any other bar is destroyed with the argument.
    if (bar.get() == m_barRaw)
        m_bar = std::move(bar);
}

} // namespace platform::kit
