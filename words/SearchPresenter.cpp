/*
 * Turns typed queries and refresh signals into a single list section, and keeps the paged search
 * result that the screen shows. attach wires querySubject and refreshSubject into a pipeline. Each
 * result from that pipeline replaces the rows and the cursor, then calls show. loadMore appends
 * the next page to those rows, and a generation counter drops any page that arrives after a newer
 * result. show renders the rows through the static section and records the shown query and row
 * count under a lock, because the search closure reads them off the main thread to size a refresh.
 * Row taps and copies load from the repository and report back through the view.
 */
#include "words/SearchPresenter.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Log.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Maybe.h"
#include "platform/rx/Scheduler.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"
#include "words/WordAdapterDelegate.h"

#include <algorithm>
#include <tuple>

SearchPresenter::SearchPresenter(DataRepository& dataRepository)
    : m_dataRepository(dataRepository)
{
}

// Uses the repository handed out by RepositoryDI.
SearchPresenter::SearchPresenter()
    : SearchPresenter(RepositoryDI::dataRepository())
{
}

rx::Single<DataRepository::SearchPage> SearchPresenter::search(const DataRepository::SearchCursor& from, int limit) const
{
    // Passes the cursor and the row limit on to the repository unchanged.
    return m_dataRepository.searchWordsPage(from, limit);
}

SectionItem SearchPresenter::section(const std::string& query, const std::vector<SearchWord>& results)
{
    // A section without rows makes show hide the add-word button.
    if (query.empty())
        return SectionItem({}, "initial");
    if (results.empty()) {
        std::vector<ListItemPtr> rows;
        rows.push_back(makeItem<SpaceAdapterDelegate::Item>("space", 50, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false));
        rows.push_back(makeItem<TextAdapterDelegate::Item>("empty_result", Fonts::mediumText(), localized("search_nothing_found"),
            std::nullopt, ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(), platform::kit::TextAlignment::Center,
            16, 16, false));
        // This section has two rows, so show leaves the add-word button visible even when nothing
        // was found.
        return SectionItem(std::move(rows), "empty");
    }
    std::vector<ListItemPtr> rows;
    rows.reserve(results.size());
    // The row id joins the word id and the category id, so the same word listed under two
    // categories gets two distinct ids. For example, word 7 in category "c1" gives "word_7_c1".
    // The SearchWord itself goes along as the payload that the screen's row click reads back.
    for (const SearchWord& r : results)
        rows.push_back(makeItem<WordAdapterDelegate::Item>("word_" + std::to_string(r.id) + "_" + r.categoryId, r.categoryName,
            platform::kit::AttributedText(r.word), r.translation, r));
    return SectionItem(std::move(rows), "result_" + query);
}

void SearchPresenter::attach(SearchView& view)
{
    Presenter::attach(view);
    // Equal consecutive queries are dropped before the debounce. Re-sending unchanged text, as
    // each appearance of the screen does, therefore neither restarts the 400 ms wait nor searches
    // again.
    auto queries = querySubject.asObservable()
                       .distinctUntilChanged()
                       .debounce(platform::milliseconds(kDebounceMs), rx::schedulers::background());
    // Each search runs on the background queue; the debounced pipeline reports on the main loop and
    // is bound to the attachment, so the search closure may hold the presenter.
    auto results = toMainLoop(rx::combineLatest(queries, refreshSubject.asObservable())
                     .flatMapLatest([this](const std::tuple<std::string, int>& pair) {
                         // combineLatest emits on a new query or on a refresh. The refresh value
                         // is always kRefresh and is ignored. flatMapLatest drops the search of an
                         // older emission when a newer one arrives.
                         const std::string query = std::get<0>(pair);
                         // An empty query makes no repository call; its empty page clears the rows
                         // and the cursor.
                         if (query.empty())
                             return rx::Observable<Result>::just(Result { query, {} });
                         // A refresh of the shown query reads as many rows as are shown.
                         size_t rows = kFirstPageRows;
                         {
                             // This closure runs on the background scheduler the debounce delivers
                             // on, while show writes these fields on the main loop. For example,
                             // with 130 rows of "haus" shown, a refresh of "haus" reads 130 rows,
                             // while a new query reads 40.
                             std::lock_guard lock(m_shownLock);
                             if (query == m_shownQuery)
                                 rows = std::max(rows, m_shownRows);
                         }
                         // One failed search is logged and shows nothing new; the next query
                         // still runs.
                         return inBackground(search(DataRepository::SearchCursor::start(query), int(rows))
                                                 .map([query](const DataRepository::SearchPage& page) { return Result { query, page }; })
                                                 .asObservable())
                             .catchError([query](const rx::Error& error) {
                                 // The catch sits inside flatMapLatest, so only this inner stream
                                 // ends and the outer pipeline stays alive.
                                 platform::log("word search failed: " + error.message());
                                 return rx::Observable<Result>::empty();
                             });
                     }));
    observe(results, [this](const Result& result) {
        // A new generation makes any page still being read for the previous result be ignored when
        // it arrives.
        ++m_generation;
        // Cleared here so the new result can page on even if an older page read never finished.
        m_readingMore = false;
        m_rows = result.page.words;
        m_next = result.page.next;
        show(result.query);
    });
}

void SearchPresenter::show(const std::string& query)
{
    // loadMore re-shows under this query after appending rows.
    m_query = query;
    {
        std::lock_guard lock(m_shownLock);
        m_shownQuery = query;
        // Recorded after every replacement or append. For example, 40 first rows plus one page of
        // 100 record 140.
        m_shownRows = m_rows.size();
    }
    SearchView* v = this->view();
    // The state above is recorded even without a view, so a later refresh is still sized right.
    if (!v)
        return;
    const SectionItem shown = section(query, m_rows);
    // This is false only for an empty query; both results and the nothing-found section count as
    // rows.
    const bool hasRows = !shown.items.empty();
    v->showSections({ shown });
    v->setAddWordButtonVisible(hasRows);
}

void SearchPresenter::loadMore()
{
    // No cursor means the last page had nothing after it. m_readingMore allows only one page read
    // at a time, since scrolling calls this repeatedly.
    if (!isAttached() || !m_next || m_readingMore)
        return;
    m_readingMore = true;
    // The generation is captured so each callback can tell whether its result is still the one
    // shown.
    const uint64_t generation = m_generation;
    run(
        search(*m_next, kNextPageRows),
        [this, generation](const DataRepository::SearchPage& page) {
            if (generation != m_generation)
                return; // another result took the list's place meanwhile
            m_readingMore = false;
            // New rows go after the shown ones. For example, 40 rows plus a page of 100 makes 140.
            m_rows.insert(m_rows.end(), page.words.begin(), page.words.end());
            m_next = page.next;
            show(m_query);
        },
        [this, generation](const rx::Error& error) {
            platform::log("word search: the next rows failed: " + error.message());
            // If a newer result arrived meanwhile, the flag belongs to it and is left alone. The
            // cursor is kept, so a later scroll tries the same page again.
            if (generation == m_generation)
                m_readingMore = false;
        });
}

void SearchPresenter::onWordClicked(const SearchWord& result)
{
    if (!isAttached())
        return;
    // The copy targets leave out the standard categories and the row's own category.
    DataRepository::CategoriesOptions targets;
    targets.includeStandard = false;
    targets.excludedIds = { result.categoryId };
    // The row may show a word deleted since the list was read: the learner hears that it has gone
    // and the list is read again.
    auto word = m_dataRepository.getWordOptional(result.id)
                    .map([](const Word& w) { return std::optional<Word>(w); })
                    .defaultIfEmpty(std::nullopt);
    // zip emits once all three loads have delivered; a missing word arrives as nullopt rather than
    // as no value. A failure of any of the three only logs.
    run(
        rx::zip(word, m_dataRepository.getCategory(result.categoryId, false), m_dataRepository.getCategories(targets)),
        [this](const std::tuple<std::optional<Word>, Category, std::vector<Category>>& loaded) {
            SearchView* v = this->view();
            if (!std::get<0>(loaded)) {
                // Re-reads the shown query with its row count, so the removed word leaves the
                // list.
                refresh();
                if (v)
                    v->showWordGone();
                return;
            }
            if (v)
                v->showWordActions(*std::get<0>(loaded), std::get<1>(loaded), std::get<2>(loaded));
        },
        [](const rx::Error& error) { platform::log("word search: loading the word's actions failed: " + error.message()); });
}

void SearchPresenter::copyWordToCategory(const Word& word, const std::string& categoryId)
{
    // A word without an id cannot be copied; the call returns without a message.
    if (!isAttached() || !word.id)
        return;
    run(
        m_dataRepository.copyWordsToCategory({ *word.id }, categoryId),
        [this] {
            // Re-reads the shown query so the new copy appears in the list.
            refresh();
            if (SearchView* v = this->view())
                v->showCopySucceeded();
        },
        [](const rx::Error& error) { platform::log("word search: copy failed: " + error.message()); });
}
