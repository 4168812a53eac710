// Word search and the word lists offscreen on a 390 × 844 window at scale 2 over the large learning
// database (50,000 words): a search from its debounced query to the result rows drawn, for three
// letters and for one; the word list of about 5,000 words from the start tap to its first frame, a
// frame while flinging through it, revealing one row, and the memory the open list adds; on the
// setup, a new status choice to its rows drawn.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "core/Localization.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "ui/CustomNavigationController.h"
#include "ui/DiffDataSource.h"
#include "words/SearchPresenter.h"
#include "words/SearchViewController.h"
#include "words/WordListController.h"
#include "words/WordListSetupController.h"
#include "words/WordListSetupDefaults.h"
#include "words/WordReviewAdapterDelegate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

using bench::residentKb;

using bench::Clock;
using bench::millisecondsOf;
using bench::percentile;

// The list screen selects the first this-many category ids of the fixture database.
constexpr int kListCategories = 10; // about 5,000 words

// Holds the state that every benchmark in this file shares: the database, memory-backed
// preferences, virtual time, the settings, a notched-phone window and a scale-2 image that frames
// are drawn into.
struct Fixture {
    Fixture()
    {
        bench::startScreens();
        bench::useRussianLearner(prefs.standard());
        // The work runs where it would in the application's background, timed with the rest.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        window.makeKey();
        // This indexes categoryIds without a bounds check, so the database must hold at least
        // kListCategories categories.
        for (int i = 0; i < kListCategories; ++i)
            listCategories.push_back(database.categoryIds[size_t(i)]);
    }
    ~Fixture()
    {
        // The root screen is removed first, while the immediate background scheduler is still set;
        // only then is the scheduler cleared.
        setRootViewController(window, nullptr);
        rx::schedulers::setBackground(nullptr);
    }

    // Members are built in this order before the constructor body runs, so the database and time
    // exist before the settings, the window and the image.
    LearningDatabase database { "bench_words", "BENCH_WORDS_KEEP_DB" };
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    SettingsDefaults settings { &SettingsRepository::shared() };
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };
    std::vector<std::string> listCategories;

    // Lays out first, so the render draws the current layout and not a stale one.
    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }
    // Moves the virtual clock 1.5 seconds, so delayed work such as the search debounce fires
    // without any real waiting.
    void settle() { time.advanceSeconds(1.5); }

    // Replaces whatever screen was the root. The returned reference belongs to the window's
    // navigation controller and is valid only until the root is replaced again.
    SearchViewController& openSearch()
    {
        auto screen = std::make_unique<SearchViewController>(std::make_unique<SearchPresenter>(*database.repository));
        auto* raw = screen.get();
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(screen)));
        settle();
        frame();
        return *raw;
    }
    // Shows every word status of the chosen categories, in alphabetical order. Pending work is
    // drained with runUntilIdle rather than a fixed clock step, so the list is loaded before the
    // frame. The reference is valid until the next open call.
    WordListController& openList(WordListTranslationMode mode = WordListTranslationMode::ShowOnClick)
    {
        auto list = std::make_unique<WordListController>(std::make_unique<WordListPresenter>(*database.repository, NativeLanguage::Russian));
        list->wordStatuses = std::vector<WordStatus>(kWordStatusAllCases.begin(), kWordStatusAllCases.end());
        list->selectedCategoriesIds = listCategories;
        list->showTranslationMode = mode;
        list->order = WordListOrder::Alphabet;
        auto* raw = list.get();
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(list)));
        time.runUntilIdle();
        frame();
        return *raw;
    }
};

Fixture& fixture() { return bench::fixture<Fixture>(); }

// Adds the rows of all sections together. For example, sections of 3 and 5 rows give 8, and an
// empty table gives 0.
size_t shownRows(TableView& table)
{
    size_t rows = 0;
    for (int s = 0; s < table.numberOfSections(); ++s)
        rows += size_t(table.numberOfRows(s));
    return rows;
}

// What the presenter does once the debounce has passed: the query, its section, the update of the
// list and the frame that draws it.
void searchToRowsDrawn(benchmark::State& state, std::vector<std::string> queries)
{
    auto& f = fixture();
    SearchViewController& search = f.openSearch();
    search.updateSearchText("x"); // the results show while there is text
    f.settle();
    // n cycles through the queries. With four texts, the fifth iteration uses "ber" again.
    size_t n = 0;
    size_t rows = 0;
    size_t cells = 0;
    std::vector<double> query, update, frame;
    for (auto _ : state) {
        const std::string& text = queries[n++ % queries.size()];
        std::vector<SearchWord> results;
        // The query, the table update and the frame are timed apart, so each gets its own median.
        query.push_back(millisecondsOf([&] { results = runSingle(f.database.repository->searchWords(text)); }));
        update.push_back(millisecondsOf([&] { search.showSections({ SearchPresenter::section(text, results) }); }));
        frame.push_back(millisecondsOf([&] { f.frame(); }));
        // Untimed: the counts from this iteration are kept, then the results are cleared and
        // drawn. The next update then starts from an empty list instead of diffing against the
        // previous results.
        state.PauseTiming();
        rows = results.size();
        cells = search.tableView().visibleCells().size();
        search.showSections({ SearchPresenter::section("", {}) });
        f.frame();
        state.ResumeTiming();
    }
    // Both counts come from the last iteration only.
    state.counters["result_rows"] = double(rows);
    state.counters["cells_built"] = double(cells);
    state.counters["query_ms"] = percentile(query, 0.5);
    state.counters["rows_ms"] = percentile(update, 0.5);
    state.counters["frame_ms"] = percentile(frame, 0.5);
}

void BM_SearchThreeLettersToRowsDrawn(benchmark::State& state) { searchToRowsDrawn(state, { "ber", "ang", "sch", "ein" }); }
void BM_SearchOneLetterToRowsDrawn(benchmark::State& state) { searchToRowsDrawn(state, { "a", "e" }); }

// Each iteration swaps in a blank screen and draws it, notes resident memory, then times the whole
// open: build, load and first frame.
void BM_WordListStartToFirstFrame(benchmark::State& state)
{
    auto& f = fixture();
    size_t rows = 0;
    long addedKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setRootViewController(f.window, std::make_unique<ViewController>());
        f.frame();
        const long before = residentKb();
        state.ResumeTiming();
        WordListController& list = f.openList();
        state.PauseTiming();
        rows = shownRows(list.tableView());
        // The largest growth seen over the iterations is kept. For example, 20,480 kB is reported
        // as 20.0 MB.
        addedKb = std::max(addedKb, residentKb() - before);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["added_rss_mb"] = double(addedKb) / 1024.0;
}

// Each iteration scrolls 60 points further and times the offset change together with one frame.
void BM_WordListFlingFrame(benchmark::State& state)
{
    auto& f = fixture();
    WordListController& list = f.openList();
    TableView& table = list.tableView();
    std::vector<double> times;
    double y = 0;
    for (auto _ : state) {
        y += 60; // a fast fling: 60 points a frame
        // bottom is the largest offset that still fills the window. Once y passes it, the scroll
        // starts again from the top. For example, with content 10,000 points high and bounds 844,
        // the wrap happens after y exceeds 9,156.
        const double bottom = table.contentSize().height - table.bounds().height();
        if (y > bottom)
            y = 0;
        times.push_back(millisecondsOf([&] {
            table.setContentOffset({ 0, y });
            f.frame();
        }));
    }
    // Both the median and the 99th percentile are taken over all the frame times.
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
}

// Collects the word rows of the open list, then reveals one row's translation per iteration.
void BM_WordListRevealOneRow(benchmark::State& state)
{
    auto& f = fixture();
    WordListController& list = f.openList();
    std::vector<ListItemPtr> rows;
    for (const auto& section : list.adapter().dataSource()->sections())
        for (const auto& item : section.items)
            if (dynamic_cast<const WordReviewAdapterDelegate::Item*>(item.get()))
                rows.push_back(item);
    size_t n = 0;
    std::vector<double> diff, frame;
    for (auto _ : state) {
        // Untimed: once every collected row has been revealed, a list is opened again and the
        // index starts over at the first row.
        if (n >= rows.size()) {
            state.PauseTiming();
            f.openList();
            n = 0;
            state.ResumeTiming();
        }
        diff.push_back(millisecondsOf([&] {
            list.presenter().showTranslation(*rows[n++]);
            // Layout is timed with the presenter's change. The render is timed apart and calls
            // renderFrame directly, because frame() would lay out a second time.
            f.window.layoutIfNeeded();
        }));
        frame.push_back(millisecondsOf([&] { f.window.renderFrame(f.image.painter(), 2, true); }));
    }
    state.counters["rows"] = double(rows.size());
    state.counters["diff_ms"] = percentile(diff, 0.5);
    state.counters["frame_ms"] = percentile(frame, 0.5);
}

void BM_SetupStatusChoiceToRowsDrawn(benchmark::State& state)
{
    auto& f = fixture();
    auto setup = std::make_unique<WordListSetupController>(
        std::make_unique<WordListSetupPresenter>(*f.database.repository, WordListSetupDefaults::shared(), NativeLanguage::Russian));
    auto* screen = setup.get();
    setRootViewController(f.window, std::make_unique<CustomNavigationController>(std::move(setup)));
    f.settle();
    f.frame();
    // Each choice differs from the one before it, including when the third wraps back to the
    // first, so every iteration changes the selection.
    const std::vector<std::set<WordStatus>> choices { { WordStatus::NEW }, { WordStatus::LEARNED, WordStatus::NEW_IN_PROGRESS },
        { WordStatus::NEW, WordStatus::LEARNED, WordStatus::ALREADY_KNOWN } };
    size_t n = 0;
    for (auto _ : state) {
        // Each iteration applies one choice, drains the work it starts, then draws the rows.
        screen->onStatusesSelected(choices[n++ % choices.size()]);
        f.time.runUntilIdle();
        f.frame();
    }
}

} // namespace

BENCHMARK(BM_SearchThreeLettersToRowsDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOneLetterToRowsDrawn)->Unit(benchmark::kMillisecond);
// The run is held to five iterations, since each one builds and loads a whole list.
BENCHMARK(BM_WordListStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
// 600 flings of 60 points each scroll 36,000 points in all, minus any wraps back to the top.
BENCHMARK(BM_WordListFlingFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_WordListRevealOneRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupStatusChoiceToRowsDrawn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
