#pragma once

#include "persistence/RepositoryRecords.h"
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Single.h"
#include "ui/ListItem.h"
#include "ui/Presenter.h"
#include "words/SearchView.h"

#include <string>
#include <vector>

class DataRepository;

// Finds words by the German word or the translation while the learner types: a query goes on only
// after it stayed unchanged for 400 ms, a repeated query is dropped, a newer query cancels a running
// search, and a failed search is logged and leaves the list as it was. Pushing kRefresh into
// refreshSubject re-runs the current query at once. Owned by the search screen; main thread, the
// searches run in the background.
class SearchPresenter : public Presenter<SearchView> {
public:
    explicit SearchPresenter(DataRepository& dataRepository);
    SearchPresenter();

    static constexpr int kDebounceMs = 400;
    static constexpr int kRefresh = 42;

    void attach(SearchView& view) override;
    void onWordClicked(const SearchWord& result);
    void copyWordToCategory(const Word& word, const std::string& categoryId);
    void refresh() { refreshSubject.onNext(kRefresh); }

    // The one section shown for `query` and its results: "initial" for an empty query, "empty"
    // (a spacer and the nothing-found text) without results, else "result_" + query.
    static SectionItem section(const std::string& query, const std::vector<SearchWord>& results);

    rx::BehaviorSubject<std::string> querySubject { std::string() };
    rx::BehaviorSubject<int> refreshSubject { kRefresh };

protected:
    // One search of the repository; tests replace it to script failures.
    virtual rx::Single<std::vector<SearchWord>> search(const std::string& query) const;

private:
    DataRepository& m_dataRepository;
};
