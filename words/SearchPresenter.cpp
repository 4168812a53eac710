#include "words/SearchPresenter.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Log.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Scheduler.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"
#include "words/WordAdapterDelegate.h"

#include <tuple>

SearchPresenter::SearchPresenter(DataRepository& dataRepository)
    : m_dataRepository(dataRepository)
{
}

SearchPresenter::SearchPresenter()
    : SearchPresenter(RepositoryDI::dataRepository())
{
}

rx::Single<std::vector<SearchWord>> SearchPresenter::search(const std::string& query) const
{
    return m_dataRepository.searchWords(query);
}

SectionItem SearchPresenter::section(const std::string& query, const std::vector<SearchWord>& results)
{
    if (query.empty())
        return SectionItem({}, "initial");
    if (results.empty()) {
        std::vector<ListItemPtr> rows;
        rows.push_back(makeItem<SpaceAdapterDelegate::Item>("space", 50, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false));
        rows.push_back(makeItem<TextAdapterDelegate::Item>("empty_result", Fonts::mediumText(), localized("search_nothing_found"),
            std::nullopt, ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(), platform::kit::TextAlignment::Center,
            16, 16, false));
        return SectionItem(std::move(rows), "empty");
    }
    std::vector<ListItemPtr> rows;
    rows.reserve(results.size());
    for (const SearchWord& r : results)
        rows.push_back(makeItem<WordAdapterDelegate::Item>("word_" + std::to_string(r.id) + "_" + r.categoryId, r.categoryName,
            platform::kit::AttributedText(r.word), r.translation, r));
    return SectionItem(std::move(rows), "result_" + query);
}

void SearchPresenter::attach(SearchView& view)
{
    Presenter::attach(view);
    auto queries = querySubject.asObservable()
                       .distinctUntilChanged()
                       .debounce(platform::milliseconds(kDebounceMs), rx::schedulers::background());
    // Each search runs on the background queue; the debounced pipeline reports on the main loop and
    // is bound to the attachment, so the search closure may hold the presenter.
    auto sections = toMainLoop(rx::combineLatest(queries, refreshSubject.asObservable())
                     .flatMapLatest([this](const std::tuple<std::string, int>& pair) {
                         const std::string query = std::get<0>(pair);
                         if (query.empty())
                             return rx::Observable<SectionItem>::just(section(query, {}));
                         // One failed search is logged and shows nothing new; the next query
                         // still runs.
                         return inBackground(search(query)
                                                 .map([query](const std::vector<SearchWord>& results) { return section(query, results); })
                                                 .asObservable())
                             .catchError([query](const rx::Error& error) {
                                 platform::log("word search failed: " + error.message());
                                 return rx::Observable<SectionItem>::empty();
                             });
                     }));
    observe(sections, [this](const SectionItem& section) {
        SearchView* v = this->view();
        if (!v)
            return;
        const bool hasRows = !section.items.empty();
        v->showSections({ section });
        v->setAddWordButtonVisible(hasRows);
    });
}

void SearchPresenter::onWordClicked(const SearchWord& result)
{
    if (!isAttached())
        return;
    DataRepository::CategoriesOptions targets;
    targets.includeStandard = false;
    targets.excludedIds = { result.categoryId };
    run(
        rx::zip(m_dataRepository.getWord(result.id), m_dataRepository.getCategory(result.categoryId, false),
            m_dataRepository.getCategories(targets)),
        [this](const std::tuple<Word, Category, std::vector<Category>>& loaded) {
            if (SearchView* v = this->view())
                v->showWordActions(std::get<0>(loaded), std::get<1>(loaded), std::get<2>(loaded));
        },
        [](const rx::Error& error) { platform::log("word search: loading the word's actions failed: " + error.message()); });
}

void SearchPresenter::copyWordToCategory(const Word& word, const std::string& categoryId)
{
    if (!isAttached() || !word.id)
        return;
    run(
        m_dataRepository.copyWordsToCategory({ *word.id }, categoryId),
        [this] {
            refresh();
            if (SearchView* v = this->view())
                v->showCopySucceeded();
        },
        [](const rx::Error& error) { platform::log("word search: copy failed: " + error.message()); });
}
