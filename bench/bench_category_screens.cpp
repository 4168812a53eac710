// The vocabulary tab and the category screen offscreen on a 390 × 844 window at scale 2 over the
// large learning database (50,000 words in 100 categories) with one more category of 5,000 words:
// the tab's first show and its reload (split into the main thread's share and the read), a tick in
// the selection sheet; the category screen from the tap to its words drawn, the order switches, a
// selection toggle, removing all 5,000 selected words, and the memory the open screen adds.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "categories/CategoriesSelectionController.h"
#include "categories/CategoriesVocabularyController.h"
#include "categories/CategoryAdapterDelegate.h"
#include "categories/CategoryViewController.h"
#include "core/Localization.h"
#include "core/UiCacheDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/TableView.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "tests/support/fixtures/TestData.h"
#include "ui/CustomNavigationController.h"
#include "ui/DiffDataSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

using bench::residentKb;

using bench::millisecondsOf;
using bench::percentile;

// Background work held until `drain`, so that the main thread's share of a load can be timed apart
// from the read. Timers go to the main loop, as with the immediate scheduler.
class HeldScheduler : public rx::Scheduler {
public:
    rx::Disposable schedule(rx::Task task) override
    {
        m_tasks.push_back(std::move(task));
        return rx::Disposable::empty();
    }
    rx::Disposable scheduleAfter(rx::Duration delay, rx::Task task) override { return m_timers->scheduleAfter(delay, std::move(task)); }
    rx::Disposable schedulePeriodically(rx::Duration interval, rx::Task task) override
    {
        return m_timers->schedulePeriodically(interval, std::move(task));
    }
    rx::TimePoint now() const override { return m_timers->now(); }

    size_t pending() const { return m_tasks.size(); }
    void drain()
    {
        while (!m_tasks.empty()) {
            auto tasks = std::move(m_tasks);
            m_tasks.clear();
            for (auto& task : tasks)
                task();
        }
    }

private:
    rx::SchedulerPtr m_timers = rx::schedulers::immediate();
    std::vector<rx::Task> m_tasks;
};

// Every 10th word, all statuses, in one custom category.
constexpr const char* kBigCategory = "bench_category_5000";

void fillBigCategory()
{
    testdata::linkEveryNthWord(kBigCategory, 10, 3, testdata::ExistingLinks::Skip);
}

struct Fixture {
    Fixture()
    {
        bench::startScreens();
        bench::useRussianLearner(prefs.standard());
        // The work runs where it would in the application's background, timed with the rest.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        window.makeKey();
        auto& db = SQLiteBase::shared();
        db.execute("BEGIN TRANSACTION");
        testdata::addCategory({ .id = kBigCategory, .nameRus = "Пять тысяч слов", .isSelected = true, .isCustom = true });
        fillBigCategory();
        db.execute("COMMIT TRANSACTION");
        for (const auto& category : runSingle(database.repository->getCategories({ .withWordsCount = true, .onlyIds = { kBigCategory } })))
            bigCategory = category;
    }
    ~Fixture()
    {
        setRootViewController(window, nullptr);
        rx::schedulers::setBackground(nullptr);
    }

    LearningDatabase database { "bench_category_screens", "BENCH_CATEGORY_SCREENS_KEEP_DB" };
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    SettingsDefaults settings { &SettingsRepository::shared() };
    UiCacheDefaults uiCache;
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };
    Category bigCategory;

    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }
    void settle() { time.advanceSeconds(1.5); }
    void clearScreen()
    {
        setRootViewController(window, std::make_unique<ViewController>());
        settle();
        frame();
    }
    CategoriesVocabularyController& openVocabulary()
    {
        auto tab = std::make_unique<CategoriesVocabularyController>(*database.repository, settings, uiCache);
        auto* raw = tab.get();
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(tab)));
        time.runUntilIdle();
        frame();
        return *raw;
    }
    // The tab's row tap opens the screen this way: pushed onto the tab's stack.
    CategoryViewController& openCategory(CategoriesVocabularyController& tab)
    {
        tab.openCategory(bigCategory);
        time.runUntilIdle();
        frame();
        auto* screen = dynamic_cast<CategoryViewController*>(tab.navigationController()->topViewController());
        if (!screen)
            std::abort();
        return *screen;
    }
};

Fixture& fixture() { return bench::fixture<Fixture>(); }

size_t shownRows(TableView& table)
{
    size_t rows = 0;
    for (int s = 0; s < table.numberOfSections(); ++s)
        rows += size_t(table.numberOfRows(s));
    return rows;
}

void BM_VocabularyFirstShow(benchmark::State& state)
{
    auto& f = fixture();
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.clearScreen();
        state.ResumeTiming();
        auto& tab = f.openVocabulary();
        state.PauseTiming();
        rows = shownRows(tab.tableView());
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

// A reload as the tab's reappearance starts it: the old list stays while the read runs.
void BM_VocabularyReload(benchmark::State& state)
{
    auto& f = fixture();
    auto& tab = f.openVocabulary();
    auto held = std::make_shared<HeldScheduler>();
    rx::schedulers::setBackground(held);
    std::vector<double> totals, mainThread, reads, frames;
    size_t rowsMeanwhile = 0;
    for (auto _ : state) {
        double start = 0, read = 0, deliver = 0, frame = 0;
        start = millisecondsOf([&] { tab.viewWillAppear(false); });
        rowsMeanwhile = std::min(rowsMeanwhile == 0 ? SIZE_MAX : rowsMeanwhile, held->pending() > 0 ? shownRows(tab.tableView()) : 0);
        read = millisecondsOf([&] { held->drain(); });
        deliver = millisecondsOf([&] { f.time.runUntilIdle(); });
        frame = millisecondsOf([&] { f.frame(); });
        totals.push_back(start + read + deliver + frame);
        mainThread.push_back(start + deliver);
        reads.push_back(read);
        frames.push_back(frame);
    }
    rx::schedulers::setBackground(rx::schedulers::immediate());
    state.counters["reload_ms"] = percentile(totals, 0.5);
    state.counters["main_thread_ms"] = percentile(mainThread, 0.5);
    state.counters["read_ms"] = percentile(reads, 0.5);
    state.counters["frame_ms"] = percentile(frames, 0.5);
    state.counters["old_rows_meanwhile"] = double(rowsMeanwhile);
}

void BM_SelectionSheetTick(benchmark::State& state)
{
    auto& f = fixture();
    auto sheet = CategoriesSelectionController::create(*f.database.repository, f.settings, [] { });
    auto* screen = dynamic_cast<CategoriesSelectionController*>(sheet->topViewController());
    setRootViewController(f.window, std::move(sheet));
    f.time.runUntilIdle();
    f.frame();
    // A visible category row, ticked on and off in turn.
    ListItemPtr row;
    for (const auto& section : screen->adapter().dataSource()->sections())
        for (const auto& item : section.items)
            if (!row && dynamic_cast<const CategoryAdapterDelegate::Item*>(item.get()))
                row = item;
    if (!row) {
        state.SkipWithError("no category row");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(millisecondsOf([&] {
            screen->onItemClick(*row);
            f.time.runUntilIdle();
            f.frame();
        }));
    }
    // The stored flip alone, which the tick waits for before it redraws the box.
    const auto* category = dynamic_cast<const CategoryAdapterDelegate::Item*>(row.get())->category();
    std::vector<double> writes;
    for (int i = 0; i < 10; ++i)
        writes.push_back(millisecondsOf([&] { runSingle(f.database.repository->setCategorySelected(*category->id)); }));
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["write_ms"] = percentile(writes, 0.5);
}

void BM_CategoryTapToWordsDrawn(benchmark::State& state)
{
    auto& f = fixture();
    auto& tab = f.openVocabulary();
    size_t rows = 0, cells = 0;
    long addedKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tab.navigationController()->popToRootViewController(false);
        f.settle();
        f.frame();
        const long before = residentKb();
        state.ResumeTiming();
        auto& screen = f.openCategory(tab);
        state.PauseTiming();
        f.settle();
        f.frame();
        rows = shownRows(screen.tableView());
        cells = screen.tableView().visibleCells().size();
        addedKb = std::max(addedKb, residentKb() - before);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["cells"] = double(cells);
    state.counters["added_rss_mb"] = double(addedKb) / 1024.0;
}

void orderSwitch(benchmark::State& state, CategoryWordOrder order)
{
    auto& f = fixture();
    auto& tab = f.openVocabulary();
    auto& screen = f.openCategory(tab);
    f.settle();
    bool other = false;
    std::vector<double> times;
    for (auto _ : state) {
        // Between two orders, so that every switch is a change.
        const auto target = other ? CategoryWordOrder::Default : order;
        other = !other;
        const double ms = millisecondsOf([&] {
            screen.presenter.setWordOrder(target);
            f.time.runUntilIdle();
            f.frame();
        });
        if (target == order)
            times.push_back(ms);
    }
    // The read of the words in the new order alone; the rest is the list's rebuild, diff and frame.
    std::vector<double> reads;
    for (int i = 0; i < 5; ++i)
        reads.push_back(millisecondsOf([&] { runSingle(f.database.repository->getCategoryWords(kBigCategory, order)); }));
    state.counters["read_ms"] = percentile(reads, 0.5);
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["max_ms"] = percentile(times, 1.0);
}

void BM_OrderSwitchAlphabetical(benchmark::State& state) { orderSwitch(state, CategoryWordOrder::Alphabetical); }
void BM_OrderSwitchByStatus(benchmark::State& state) { orderSwitch(state, CategoryWordOrder::ByStatus); }
void BM_OrderSwitchNewestFirst(benchmark::State& state) { orderSwitch(state, CategoryWordOrder::NewestFirst); }
void BM_OrderSwitchDefault(benchmark::State& state)
{
    // From Newest first back to the default order.
    auto& f = fixture();
    auto& tab = f.openVocabulary();
    auto& screen = f.openCategory(tab);
    f.settle();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        screen.presenter.setWordOrder(CategoryWordOrder::NewestFirst);
        f.time.runUntilIdle();
        f.frame();
        state.ResumeTiming();
        times.push_back(millisecondsOf([&] {
            screen.presenter.setWordOrder(CategoryWordOrder::Default);
            f.time.runUntilIdle();
            f.frame();
        }));
    }
    // The read of the words in the new order alone; the rest is the list's rebuild, diff and frame.
    std::vector<double> reads;
    for (int i = 0; i < 5; ++i)
        reads.push_back(millisecondsOf([&] { runSingle(f.database.repository->getCategoryWords(kBigCategory, CategoryWordOrder::Default)); }));
    state.counters["read_ms"] = percentile(reads, 0.5);
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["max_ms"] = percentile(times, 1.0);
}

// Every word of the screen toggled on one by one: the rebinding of its row and the frame. The list
// is never rebuilt: the first row's cell stays the same cell.
void BM_SelectionToggle(benchmark::State& state)
{
    auto& f = fixture();
    auto& tab = f.openVocabulary();
    auto& screen = f.openCategory(tab);
    f.settle();
    f.frame();
    std::vector<int64_t> ids;
    for (const auto& word : *screen.presenter.words)
        ids.push_back(*word.id);
    auto& table = screen.tableView();
    auto* firstCell = table.visibleCells().empty() ? nullptr : table.visibleCells().front();
    bool sameCell = true;
    size_t n = 0;
    std::vector<double> rebinds, frames;
    for (auto _ : state) {
        const int64_t id = ids[n++ % ids.size()];
        rebinds.push_back(millisecondsOf([&] {
            screen.presenter.toggleWordSelection(id);
            f.window.layoutIfNeeded();
        }));
        frames.push_back(millisecondsOf([&] { f.window.renderFrame(f.image.painter(), 2, true); }));
        state.PauseTiming();
        sameCell = sameCell && !table.visibleCells().empty() && table.visibleCells().front() == firstCell;
        state.ResumeTiming();
    }
    state.counters["toggled"] = double(n);
    state.counters["selected"] = double(screen.presenter.selectedWordsIds.size());
    state.counters["rebind_median_ms"] = percentile(rebinds, 0.5);
    state.counters["rebind_p95_ms"] = percentile(rebinds, 0.95);
    state.counters["frame_median_ms"] = percentile(frames, 0.5);
    state.counters["list_kept"] = sameCell ? 1 : 0;
}

// All 5,000 words selected, the removal confirmed, to the redrawn list; the words go back into the
// category between runs.
void BM_RemoveAllSelected(benchmark::State& state)
{
    auto& f = fixture();
    auto& tab = f.openVocabulary();
    size_t removed = 0, left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tab.navigationController()->popToRootViewController(false);
        fillBigCategory();
        f.settle();
        auto& screen = f.openCategory(tab);
        f.settle();
        for (const auto& word : *screen.presenter.words)
            screen.presenter.selectedWordsIds.insert(*word.id);
        screen.presenter.isMultiSelectMode = true;
        screen.setMultiSelectMode(true);
        f.settle();
        f.frame();
        removed = screen.presenter.selectedWordsIds.size();
        std::vector<int64_t> ids(screen.presenter.selectedWordsIds.begin(), screen.presenter.selectedWordsIds.end());
        state.ResumeTiming();
        // What the confirmation's destructive action runs.
        screen.presenter.removeWords(ids);
        f.time.runUntilIdle();
        f.frame();
        state.PauseTiming();
        left = screen.presenter.words ? screen.presenter.words->size() : 0;
        state.ResumeTiming();
    }
    state.counters["removed"] = double(removed);
    state.counters["words_left"] = double(left);
}

} // namespace

BENCHMARK(BM_CategoryTapToWordsDrawn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VocabularyFirstShow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_VocabularyReload)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SelectionSheetTick)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OrderSwitchAlphabetical)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OrderSwitchByStatus)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OrderSwitchNewestFirst)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OrderSwitchDefault)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SelectionToggle)->Unit(benchmark::kMillisecond)->Iterations(5000);
BENCHMARK(BM_RemoveAllSelected)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
