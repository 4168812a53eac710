/*
 * Shows the word search results and links the search bar, the presenter and the screens that
 * search opens. Text from the search bar is trimmed and pushed into the presenter's querySubject,
 * and the presenter answers through the SearchView methods. Those methods update the diffed list,
 * fade the add-word button, and show the word actions dialog or alerts. Each appearance re-sends
 * the last query and asks for a refresh, and scrolling near the end asks for more rows. A jump
 * from the dialog builds a category screen through searchOpeners and pushes it on the listener.
 * Keyboard notifications move the floating button's bottom constraint.
 */
#include "words/SearchViewController.h"

#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Animation.h"
#include "platform/kit/ProgressOverlay.h"
#include "platform/kit/SearchBar.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "ui/AlertFactory.h"
#include "ui/DiffDataSource.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"
#include "words/SearchListener.h"
#include "words/TextTrim.h"
#include "words/WordAdapterDelegate.h"
#include "words/WordActionsDialogBuilder.h"

using namespace platform::kit;

SearchOpeners& searchOpeners()
{
    // A function-local static, created on first use and shared by every search screen.
    static SearchOpeners openers;
    return openers;
}

SearchViewController::SearchViewController(std::unique_ptr<SearchPresenter> presenter)
    : m_presenter(presenter ? std::move(presenter) : std::make_unique<SearchPresenter>())
{
}

SearchViewController::~SearchViewController()
{
    // The keyboard handlers capture this, so they are stopped before anything else is torn down.
    m_keyboard.stop();
    detachPresenter();
}

std::vector<DiffAdapterDelegatePtr> SearchViewController::delegates()
{
    // There is one delegate for each row kind that SearchPresenter::section builds: word rows, the
    // nothing-found text and the spacer.
    return { std::make_shared<WordAdapterDelegate>(), std::make_shared<TextAdapterDelegate>(), std::make_shared<SpaceAdapterDelegate>(false) };
}

void SearchViewController::viewDidLoad()
{
    MvpTableController::viewDidLoad();
    setTitle(localized("search_screen_title"));
    view().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setBackgroundColor(ColorScheme::mainBackground());
    tableView().setContentInset({ 0, 0, 48, 0 });

    auto fab = std::make_unique<ActionFab>();
    fab->setAccessibilityIdentifier("search_add_word");
    // The view owns the button; only a raw pointer is kept here.
    m_addWordFab = view().addSubview(std::move(fab));
    m_addWordFabBottom = m_addWordFab->attach(view(), ActionFab::Layout::Centered);
    m_addWordFab->setAppearance(ActionFab::Appearance::Accent, true);
    m_addWordFab->setIcon("ic_plus_bold");
    m_addWordFab->setTitle(localized("btn_add_word_fab"));
    // The screen owns the button, so its action may hold the screen.
    m_addWordFab->listener = [this] { onAddWordClicked(); };
    // The button starts hidden and transparent; setAddWordButtonVisible fades it in once a section
    // with rows is shown.
    m_addWordFab->setHidden(true);
    m_addWordFab->setAlpha(0);
    // The initial gap is 16 above the safe area; the keyboard handlers change it later.
    setFabBottomMargin(kFabMargin);

    observeKeyboard();
    Analytics::logEvent("search_screen_open");
    // Attached last, so the button exists before any section the presenter shows can try to reach
    // it.
    attachPresenter(*m_presenter);
}

void SearchViewController::viewWillAppear(bool animated)
{
    MvpTableController::viewWillAppear(animated);
    // Observed again on each appearance, with whatever window the view is in at that time.
    observeKeyboard();
    // An unchanged query is dropped by the presenter's distinct filter, so the refresh below does
    // the actual re-read.
    m_presenter->querySubject.onNext(words::trimmed(m_lastSearchQuery));
    // A screen opened from a row may have changed or deleted its words: each time the list shows
    // again, its result is read again.
    m_presenter->refresh();
}

void SearchViewController::viewWillDisappear(bool animated)
{
    // Resigning the first responder closes the keyboard when the screen leaves.
    if (Window* window = view().window()) {
        if (platform::kit::View* responder = window->firstResponder())
            responder->resignFirstResponder();
    }
    MvpTableController::viewWillDisappear(animated);
}

void SearchViewController::observeKeyboard()
{
    // Removed when the screen goes.
    m_keyboard.observe(view().window(),
        keyboardHandler([this](Rect endFrame) { keyboardWillShow(endFrame); }, [this] { keyboardWillHide(); }));
}

void SearchViewController::updateSearchResults(SearchController& searchController)
{
    // The bar's raw text is passed on; trimming happens in updateSearchText.
    updateSearchText(searchController.searchBar().text());
}

void SearchViewController::updateSearchText(const std::string& text)
{
    // Automatic showing is off, so the screen unhides itself. It fades to 0 for empty text and to
    // 1 otherwise. Only a change animates: typing a second letter keeps alpha at 1 and starts
    // nothing.
    view().setHidden(false);
    const double target = text.empty() ? 0 : 1;
    if (view().alpha() != target) {
        AnimationOptions options;
        options.duration = kFadeDuration;
        options.curve = AnimationCurve::Linear;
        platform::kit::View* root = &view();
        animate(options, [root, target] { root->setAlpha(target); });
    }
    // The untrimmed text is kept to prefill the add-word form and to re-send on appearance. The
    // presenter gets the trimmed text, so " Haus " becomes "Haus".
    m_lastSearchQuery = text;
    m_presenter->querySubject.onNext(words::trimmed(text));
}

void SearchViewController::showSections(std::vector<SectionItem> sections)
{
    // Without a data source the sections are dropped.
    if (DiffDataSource* source = adapter().dataSource())
        source->update(std::move(sections), true);
}

void SearchViewController::setAddWordButtonVisible(bool visible)
{
    if (!m_addWordFab)
        return;
    // The completion checks this latest request rather than its own `visible`. That way a hide
    // whose fade ends after a later show does not hide the button again.
    m_buttonVisible = visible;
    // The button is unhidden first, so a fade-in can be seen.
    m_addWordFab->setHidden(false);
    AnimationOptions options;
    options.duration = kButtonFadeDuration;
    options.curve = AnimationCurve::Linear;
    ActionFab* fab = m_addWordFab;
    animate(options, [fab, visible] { fab->setAlpha(visible ? 1 : 0); },
        platform::guard(*this, [this](bool) {
            if (!m_buttonVisible && m_addWordFab)
                m_addWordFab->setHidden(true);
        }));
}

void SearchViewController::onItemClick(const ListItem& item)
{
    // Only word rows react to taps; the spacer and text rows are ignored.
    auto* row = dynamic_cast<const WordAdapterDelegate::Item*>(&item);
    if (!row)
        return;
    if (const auto* result = std::any_cast<SearchWord>(&row->payload))
        m_presenter->onWordClicked(*result);
}

void SearchViewController::onScroll()
{
    // Nothing left to read, so the table geometry is not checked.
    if (!m_presenter->hasMore())
        return;
    const TableView& table = tableView();
    const double height = table.bounds().height();
    // The check fires within two screen heights of the end. With a height of 600 and a content
    // height of 3000, it fires once the offset reaches 1200. Repeated firing while a page is being
    // read is dropped by the presenter.
    if (table.contentOffset().y + height >= table.contentSize().height - 2 * height)
        m_presenter->loadMore();
}

void SearchViewController::showWordActions(const Word& word, const Category& category, const std::vector<Category>& targetCategories)
{
    // Missing ids are passed on as "" and 0.
    const std::string categoryId = category.id.value_or("");
    const int64_t wordId = word.id.value_or(0);
    auto jump = platform::guard(*this, [this, categoryId, wordId] { openCategory(categoryId, wordId); });
    // The word is captured by value, so the copy works even after the dialog's data has gone.
    auto copy = platform::guard(*this, [this, word](const std::string& targetId) { m_presenter->copyWordToCategory(word, targetId); });
    // The native language selects the names shown for the categories.
    WordActionsDialogBuilder(SettingsDI::settingsDefaults().nativeLanguage(), *this, view())
        .addJumpToCategory(std::move(jump))
        .addCopy(targetCategories, std::move(copy))
        .show();
}

void SearchViewController::openCategory(const std::string& categoryId, int64_t wordId)
{
    // Without a listener or a category opener, the jump does nothing.
    if (!listener || !searchOpeners().categoryScreen)
        return;
    // A null screen from the opener pushes nothing.
    if (auto screen = searchOpeners().categoryScreen(categoryId, wordId))
        listener->push(std::move(screen));
}

void SearchViewController::showWordGone()
{
    present(AlertFactory::messageAlert(*this, view(), localized("search_word_gone"), {}), true);
}

void SearchViewController::showCopySucceeded()
{
    // The progress shown by the status dialog goes away before the success flash.
    statusDialogController().hideProgress();
    if (Window* window = view().window())
        ProgressOverlay::show(*window, 0).flash(ProgressOverlay::Mode::Success, 0.3);
}

void SearchViewController::onAddWordClicked()
{
    // The add-word form is prefilled with the untrimmed typed text, and this screen is its
    // delegate, so a save re-runs the search.
    EditWordViewController::show(*this, { .initialWordStr = m_lastSearchQuery, .delegate = this });
}

void SearchViewController::onWordSaved(const Word&) { m_presenter->refresh(); }

void SearchViewController::onExistingWordCopied(const Word&, const std::string&) { m_presenter->refresh(); }

double SearchViewController::addWordFabBottomMargin() const
{
    // The constraint stores the gap as a negative constant. For example, a constant of −16 gives a
    // margin of 16; with no constraint the margin is 0.
    return m_addWordFabBottom ? -m_addWordFabBottom->constant() : 0;
}

void SearchViewController::setFabBottomMargin(double margin)
{
    // Stored negated, matching what addWordFabBottomMargin reads back.
    if (m_addWordFabBottom)
        m_addWordFabBottom->setConstant(-margin);
}

void SearchViewController::keyboardWillShow(Rect endFrame)
{
    // The margin is measured above the safe area, so the safe-area bottom is taken out. A keyboard
    // 300 high with a safe bottom of 34 gives 300 + 16 − 34 = 282.
    const double margin = endFrame.height() + kFabMargin - view().safeAreaInsets().bottom;
    animate(kKeyboardLayoutDuration, [this, margin] { setFabBottomMargin(margin); });
}

void SearchViewController::keyboardWillHide()
{
    // Back to the resting gap of 16.
    animate(kKeyboardLayoutDuration, [this] { setFabBottomMargin(kFabMargin); });
}
