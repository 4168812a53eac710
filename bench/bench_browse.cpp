// Browse mode offscreen on a 390 × 844 window at scale 2 over the large learning database (50,000
// words): the start tap to the first card drawn, for a new session of 2,000 words with guessing
// variants and for a resumed one of 2,000 stored ids; a page turn once the page settles; on the
// setup, a new status choice to its rows drawn; and the memory a loaded session of 10,000 cards adds.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Application.h"
#include "platform/kit/CollectionView.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "study/BrowseFlashcardsController.h"
#include "study/BrowseFlashcardsPresenter.h"
#include "study/BrowseFlashcardsSetupController.h"
#include "study/BrowseFlashcardsSetupPresenter.h"
#include "study/BrowseFlashcardsStateDefaults.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "tests/support/fixtures/TestData.h"
#include "ui/CustomNavigationController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

using bench::residentKb;

using bench::millisecondsOf;
using bench::percentile;

// Two custom categories over every status: every 25th word (2,000) and every 5th word (10,000).
constexpr const char* kSessionCategory = "bench_browse_2000";
constexpr const char* kLargeCategory = "bench_browse_10000";
constexpr BrowseFlashcardsMode kMode = BrowseFlashcardsMode::Manual;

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
        for (auto [id, step] : { std::pair { kSessionCategory, 25 }, std::pair { kLargeCategory, 5 } }) {
            testdata::addCategory({ .id = id, .nameRus = id, .isSelected = true, .isCustom = true });
            testdata::linkEveryNthWord(id, step);
        }
        db.execute("COMMIT TRANSACTION");
    }
    ~Fixture()
    {
        setRootViewController(window, nullptr);
        rx::schedulers::setBackground(nullptr);
    }

    LearningDatabase database { "bench_browse", "BENCH_BROWSE_KEEP_DB" };
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    SettingsDefaults settings { &SettingsRepository::shared() };
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };
    BrowseFlashcardsStateDefaults state;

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

    // What the start button does: the browse screen over the categories given, on the stack, to the
    // frame that shows its first card (the cards fade in; the first frame of the fade draws them).
    BrowseFlashcardsController& start(const std::string& categoryId)
    {
        auto browse = std::make_unique<BrowseFlashcardsController>(std::make_unique<BrowseFlashcardsPresenter>(*database.repository));
        browse->mode = kMode;
        browse->wordStatuses = std::vector<WordStatus>(kWordStatusAllCases.begin(), kWordStatusAllCases.end());
        browse->categoriesIds = { categoryId };
        browse->wordCardMode = WordCardMode::Recognition;
        browse->showTranslationAtOnce = false; // guessing variants on every card
        browse->autoTtsEnabled = false;
        auto* raw = browse.get();
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(browse)));
        time.runUntilIdle();
        frame();
        return *raw;
    }
};

Fixture& fixture() { return bench::fixture<Fixture>(); }

void BM_NewSessionStartToFirstCard(benchmark::State& state)
{
    auto& f = fixture();
    size_t cards = 0;
    bool drawn = false;
    for (auto _ : state) {
        state.PauseTiming();
        f.clearScreen();
        f.state.clear(kMode);
        state.ResumeTiming();
        auto& browse = f.start(kSessionCategory);
        state.PauseTiming();
        cards = browse.words.size();
        drawn = browse.currentCard() != nullptr;
        state.ResumeTiming();
    }
    state.counters["cards"] = double(cards);
    state.counters["card_drawn"] = drawn ? 1 : 0;
}

void BM_ResumedSessionStartToFirstCard(benchmark::State& state)
{
    auto& f = fixture();
    // A session left at its middle page.
    f.state.clear(kMode);
    auto& first = f.start(kSessionCategory);
    const auto ids = f.state.loadedWordIds(kMode);
    const auto middle = first.words[first.words.size() / 2];
    size_t cards = 0;
    int position = -1;
    for (auto _ : state) {
        state.PauseTiming();
        f.clearScreen();
        f.state.setLoadedWordIds(ids, kMode);
        f.state.setCurrentWordId(*middle->word->id, kMode);
        f.state.setCurrentWordPos(int64_t(ids.size() / 2), kMode);
        state.ResumeTiming();
        auto& browse = f.start(kSessionCategory);
        state.PauseTiming();
        cards = browse.words.size();
        position = browse.currentPos;
        state.ResumeTiming();
    }
    state.counters["stored_ids"] = double(ids.size());
    state.counters["cards"] = double(cards);
    state.counters["position"] = position;
}

// The turn once the page has settled: position, header and stored position, the next card built,
// laid out and drawn. The frames of the slide itself are counted apart.
void BM_PageTurn(benchmark::State& state)
{
    auto& f = fixture();
    f.state.clear(kMode);
    auto* browse = &f.start(kSessionCategory);
    f.settle();
    f.frame();
    std::vector<double> turns, slideFrames;
    for (auto _ : state) {
        if (browse->currentPos + 2 >= int(browse->words.size())) {
            state.PauseTiming();
            f.state.clear(kMode);
            browse = &f.start(kSessionCategory);
            f.settle();
            f.frame();
            state.ResumeTiming();
        }
        const int next = browse->currentPos + 1;
        turns.push_back(millisecondsOf([&] {
            browse->scrollToPosition(next, false);
            f.frame();
        }));
        state.PauseTiming();
        // One animated turn, 60 frames a second, for comparison.
        browse->scrollToNext();
        for (int i = 0; i < 24; ++i) {
            f.time.advanceSeconds(1.0 / 60);
            slideFrames.push_back(millisecondsOf([&] { f.frame(); }));
        }
        f.settle();
        f.frame();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(turns, 0.5);
    state.counters["p95_ms"] = percentile(turns, 0.95);
    state.counters["slide_frame_median_ms"] = percentile(slideFrames, 0.5);
    state.counters["slide_frame_p95_ms"] = percentile(slideFrames, 0.95);
}

void BM_SetupStatusChoiceToRowsDrawn(benchmark::State& state)
{
    auto& f = fixture();
    auto setup = std::make_unique<BrowseFlashcardsSetupController>(
        std::make_unique<BrowseFlashcardsSetupPresenter>(*f.database.repository, NativeLanguage::Russian));
    setup->mode = kMode;
    auto* screen = setup.get();
    setRootViewController(f.window, std::make_unique<CustomNavigationController>(std::move(setup)));
    f.settle();
    f.frame();
    const std::vector<std::set<WordStatus>> choices { { WordStatus::NEW }, { WordStatus::LEARNED, WordStatus::NEW_IN_PROGRESS },
        { WordStatus::NEW, WordStatus::LEARNED, WordStatus::ALREADY_KNOWN } };
    size_t n = 0;
    std::vector<double> times, frames;
    for (auto _ : state) {
        times.push_back(millisecondsOf([&] {
            screen->onWordStatusesSelected(choices[n++ % choices.size()]);
            f.time.runUntilIdle();
            frames.push_back(millisecondsOf([&] { f.frame(); }));
        }));
    }
    state.counters["frame_ms"] = percentile(frames, 0.5);
    // The three reads of a choice on their own: the categories with their counts, the count of the
    // chosen statuses and the count of completely learned words.
    std::vector<double> categoriesRead, countRead, learnedRead;
    for (const auto& choice : choices) {
        const std::vector<WordStatus> statuses(choice.begin(), choice.end());
        categoriesRead.push_back(millisecondsOf(
            [&] { runSingle(f.database.repository->getCategories({ .withWordsCount = true, .statuses = statuses })); }));
        countRead.push_back(millisecondsOf([&] { runSingle(f.database.repository->countWordsWithStatuses(statuses)); }));
        learnedRead.push_back(
            millisecondsOf([&] { runSingle(f.database.repository->countWordsWithStatuses({ WordStatus::COMPLETELY_LEARNED })); }));
    }
    state.counters["categories_read_ms"] = percentile(categoriesRead, 0.5);
    state.counters["count_read_ms"] = percentile(countRead, 0.5);
    state.counters["learned_read_ms"] = percentile(learnedRead, 0.5);
    state.counters["categories"] = double(screen->presenter().categories.size());
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["max_ms"] = percentile(times, 1.0);
}

void BM_LoadedSessionMemory(benchmark::State& state)
{
    auto& f = fixture();
    size_t cards = 0;
    long addedKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.clearScreen();
        f.state.clear(kMode);
        const long before = residentKb();
        state.ResumeTiming();
        auto& browse = f.start(kLargeCategory);
        state.PauseTiming();
        f.settle();
        f.frame();
        cards = browse.words.size();
        addedKb = std::max(addedKb, residentKb() - before);
        state.ResumeTiming();
    }
    state.counters["cards"] = double(cards);
    state.counters["added_rss_mb"] = double(addedKb) / 1024.0;
}

// The cards of the 10,000-word session alone, as the repository hands them over, with and without
// the guessing variants (run each in its own process: freed memory is not returned).
void sessionDataMemory(benchmark::State& state, bool withVariants)
{
    auto& f = fixture();
    long addedKb = 0;
    size_t cards = 0;
    for (auto _ : state) {
        const long before = residentKb();
        auto data = runSingle(f.database.repository->getBrowseWords(std::nullopt,
            std::vector<WordStatus>(kWordStatusAllCases.begin(), kWordStatusAllCases.end()), { kLargeCategory }, BrowseWordsOrder::Random,
            withVariants, WordCardMode::Recognition));
        addedKb = std::max(addedKb, residentKb() - before);
        cards = data.size();
    }
    state.counters["cards"] = double(cards);
    state.counters["added_rss_mb"] = double(addedKb) / 1024.0;
    state.counters["word_bytes"] = double(sizeof(Word));
    state.counters["category_bytes"] = double(sizeof(Category));
}
void BM_SessionDataMemoryWithVariants(benchmark::State& state) { sessionDataMemory(state, true); }
void BM_SessionDataMemoryWithoutVariants(benchmark::State& state) { sessionDataMemory(state, false); }

} // namespace

BENCHMARK(BM_SessionDataMemoryWithVariants)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SessionDataMemoryWithoutVariants)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadedSessionMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NewSessionStartToFirstCard)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ResumedSessionStartToFirstCard)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_SetupStatusChoiceToRowsDrawn)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
