#pragma once

#include "persistence/RepositoryRecords.h"
#include "persistence/repository/DataRepository.h"
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Single.h"
#include "ui/ListItem.h"
#include "ui/Presenter.h"
#include "words/SearchView.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Finds words by the German word or the translation while the learner types: a query goes on only
// after it stayed unchanged for 400 ms, a repeated query is dropped, a newer query cancels a running
// search, and a failed search is logged and leaves the list as it was. Pushing kRefresh into
// refreshSubject re-runs the current query at once (as many rows as were shown). A search reads the
// first rows of its result (kFirstPageRows) and the next ones (kNextPageRows) each time the screen
// asks for more as the list nears the end of those it has. Owned by the search screen; main thread,
// the searches run in the background.
class SearchPresenter : public Presenter<SearchView> {
public:
    explicit SearchPresenter(DataRepository& dataRepository);
    SearchPresenter();

    static constexpr int kDebounceMs = 400;
    static constexpr int kRefresh = 42;
    // The rows of a result read at first (a few screenfuls), and read each time the list nears the
    // end of those it has.
    static constexpr int kFirstPageRows = 40;
    static constexpr int kNextPageRows = 100;

    void attach(SearchView& view) override;
    void onWordClicked(const SearchWord& result);
    void copyWordToCategory(const Word& word, const std::string& categoryId);
    void refresh() { refreshSubject.onNext(kRefresh); }
    // Reads the result's next rows when there are more and none are being read; they are added to
    // the shown section.
    void loadMore();
    bool hasMore() const { return m_next.has_value(); }

    // The one section shown for `query` and its results: "initial" for an empty query, "empty"
    // (a spacer and the nothing-found text) without results, else "result_" + query.
    static SectionItem section(const std::string& query, const std::vector<SearchWord>& results);

    rx::BehaviorSubject<std::string> querySubject { std::string() };
    rx::BehaviorSubject<int> refreshSubject { kRefresh };

protected:
    // One page of a search of the repository; tests replace it to script failures.
    virtual rx::Single<DataRepository::SearchPage> search(const DataRepository::SearchCursor& from, int limit) const;

private:
    struct Result {
        std::string query;
        DataRepository::SearchPage page;
    };
    void show(const std::string& query);

    DataRepository& m_dataRepository;
    // The shown result (main thread): its rows, where it goes on, whether more rows are being read,
    // and which result a page being read belongs to.
    std::string m_query;
    std::vector<SearchWord> m_rows;
    std::optional<DataRepository::SearchCursor> m_next;
    bool m_readingMore = false;
    uint64_t m_generation = 0;
    // The query shown and its row count, read where a refresh starts its search.
    mutable std::mutex m_shownLock;
    std::string m_shownQuery;
    size_t m_shownRows = 0;
};
