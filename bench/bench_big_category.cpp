// The category screen of one custom category of 200,000 words (as a large CSV file imported as a
// new category leaves it), offscreen on a tablet at scale 2 over a small learning database:
//
// - the tap on the category to its words drawn, split into the main thread's share (the push and
//   the delivery of the list, with the frames) and the read on the background queue. Goals: the
//   whole under 5 s (the read of 200,000 words takes 2.5 to 4 s; a spinner shows meanwhile), and no
//   stretch of the main thread over 500 ms, so that Back keeps working
//   while the list loads;
// - the end of the program begun while the read runs, to the read given up. Goal: under 200 ms,
//   well inside the time the shutdown waits for background work.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "categories/CategoriesVocabularyController.h"
#include "categories/CategoryViewController.h"
#include "core/UiCacheDefaults.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Shutdown.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/TableView.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "tests/support/fixtures/TestData.h"
#include "ui/CustomNavigationController.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform::kit;

namespace {

using bench::millisecondsOf;
using bench::percentile;

constexpr const char* kBigCategory = "bench_category_200000";
constexpr int kBigCategoryWords = 200000;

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

struct Fixture {
    Fixture()
    {
        bench::startScreens();
        bench::useRussianLearner(prefs.standard());
        window.makeKey();
        auto& db = SQLiteBase::shared();
        db.execute("BEGIN TRANSACTION");
        testdata::addCategory({ .id = kBigCategory, .nameRus = "Двести тысяч слов", .isSelected = true, .isCustom = true });
        // Imported words with a Russian translation, in every status, a tenth of them learnt with
        // a review to come.
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kBigCategoryWords)
            + ") INSERT INTO word (word, rus, q_rec, q_rep, t_rec, t_rep, i_rec, i_rep)"
              " SELECT 'Importwort ' || i, 'слово ' || i, i % 5, i % 5,"
              " CASE WHEN i % 5 = 2 THEN " + std::to_string(LearningDatabase::kNow) + " - i % 7200 END,"
              " CASE WHEN i % 5 = 2 THEN " + std::to_string(LearningDatabase::kNow) + " - i % 3600 END,"
              " CASE WHEN i % 5 = 2 THEN (i % 30) * 86400 + 600 END, CASE WHEN i % 5 = 2 THEN (i % 20) * 3600 + 60 END FROM n");
        db.execute("INSERT INTO word_category (word_id, category_id) SELECT id, ? FROM word WHERE word LIKE 'Importwort %' ORDER BY id",
            SQLParams { std::string(kBigCategory) });
        db.execute("COMMIT TRANSACTION");
        for (const auto& category : runSingle(database.repository->getCategories({ .withWordsCount = true, .onlyIds = { kBigCategory } })))
            bigCategory = category;
    }
    ~Fixture()
    {
        setRootViewController(window, nullptr);
        rx::schedulers::setBackground(nullptr);
    }

    LearningDatabase database { "bench_big_category", "BENCH_BIG_CATEGORY_KEEP_DB", 2000 };
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    SettingsDefaults settings { &SettingsRepository::shared() };
    UiCacheDefaults uiCache;
    Window window { *DeviceProfile::named("tablet") };
    ImagePainter image { window.bounds().size, 2 };
    Category bigCategory;

    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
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
};

Fixture& fixture() { return bench::fixture<Fixture>(); }

size_t shownRows(TableView& table)
{
    size_t rows = 0;
    for (int s = 0; s < table.numberOfSections(); ++s)
        rows += size_t(table.numberOfRows(s));
    return rows;
}

void BM_BigCategoryTapToWordsDrawn(benchmark::State& state)
{
    auto& f = fixture();
    rx::schedulers::setBackground(rx::schedulers::immediate());
    auto& tab = f.openVocabulary();
    auto held = std::make_shared<HeldScheduler>();
    rx::schedulers::setBackground(held);
    std::vector<double> totals, taps, reads, deliveries;
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tab.navigationController()->popToRootViewController(false);
        f.time.advanceSeconds(1.5);
        f.frame();
        state.ResumeTiming();
        const double tap = millisecondsOf([&] {
            tab.openCategory(f.bigCategory);
            f.time.runUntilIdle();
            f.frame();
        });
        const double read = millisecondsOf([&] { held->drain(); });
        const double delivery = millisecondsOf([&] {
            f.time.runUntilIdle();
            f.frame();
        });
        totals.push_back(tap + read + delivery);
        taps.push_back(tap);
        reads.push_back(read);
        deliveries.push_back(delivery);
        state.PauseTiming();
        // The push animation ends before the screen is popped again.
        f.time.advanceSeconds(1.5);
        if (auto* screen = dynamic_cast<CategoryViewController*>(tab.navigationController()->topViewController()))
            rows = shownRows(screen->tableView());
        state.ResumeTiming();
    }
    rx::schedulers::setBackground(rx::schedulers::immediate());
    state.counters["rows"] = double(rows);
    state.counters["total_ms"] = percentile(totals, 0.5);
    state.counters["tap_ms"] = percentile(taps, 0.5);
    state.counters["read_ms"] = percentile(reads, 0.5);
    state.counters["delivery_ms"] = percentile(deliveries, 0.5);
    state.counters["main_thread_max_ms"] = std::max(percentile(taps, 1.0), percentile(deliveries, 1.0));
    bench::goal(state, "total_ms", 5000);
    bench::goal(state, "main_thread_max_ms", 500);
}

// The read on a thread of its own; the end of the program begins once it is under way, and the time
// to the read's end is measured.
void BM_BigCategoryEndDuringRead(benchmark::State& state)
{
    auto& f = fixture();
    std::vector<double> ends;
    for (auto _ : state) {
        std::atomic<bool> done { false };
        std::atomic<bool> cancelled { false };
        std::thread reader([&] {
            try {
                f.database.repository->selectCategoryWords(kBigCategory, CategoryWordOrder::Default);
            } catch (const platform::ShutdownCancelled&) {
                cancelled = true;
            }
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const auto begun = bench::Clock::now();
        platform::beginShutdown();
        reader.join();
        ends.push_back(std::chrono::duration<double, std::milli>(bench::Clock::now() - begun).count());
        platform::resetShutdownForTesting();
        if (!cancelled)
            state.SkipWithError("the read ran to its end");
    }
    state.counters["end_median_ms"] = percentile(ends, 0.5);
    state.counters["end_max_ms"] = percentile(ends, 1.0);
    bench::goal(state, "end_max_ms", 200);
}

} // namespace

BENCHMARK(BM_BigCategoryTapToWordsDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BigCategoryEndDuringRead)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
