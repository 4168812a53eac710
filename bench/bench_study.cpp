// The learning screen offscreen on a 390 × 844 window at scale 2 over the large learning database
// (50,000 words, about 1,000,000 log rows): a swipe from release to the next card's first frame,
// with and without a coach mark up, and when the next card was not computed ahead (goals: median
// under 25 ms, 95th percentile under 40 ms), undo to the restored card drawn, a card's setWordData
// and reveal, one drag frame, and the view tree and memory after 1,000 swipes.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "core/DI.h"
#include "core/Localization.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "study/WordController.h"
#include "tests/support/fixtures/LearningDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace platform::kit;

namespace {

using bench::residentKb;

size_t countViews(const View& view)
{
    size_t n = 1;
    for (const auto& child : view.subviews())
        n += countViews(*child);
    return n;
}

struct Fixture {
    Fixture()
    {
        bench::startScreens();
        bench::useRussianLearner(prefs.standard());
        prefs.standard().setString("daily_goal", "20");
        // The work runs where it would in the application's background, timed with the rest.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        window.makeKey();
    }
    ~Fixture() { rx::schedulers::setBackground(nullptr); }

    LearningDatabase database { "bench_study", "BENCH_STUDY_KEEP_DB" };
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    SettingsDefaults settings { &SettingsRepository::shared() };
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };
    WordController* screen = nullptr;

    WordPresenter::Services services()
    {
        WordPresenter::Services s;
        s.dataRepository = database.repository.get();
        s.settings = &settings;
        s.ratingPreferences = &DI::ratingDefaults();
        s.remoteConfig = &DI::remoteConfig();
        s.dailyGoalSetting = [this] { return settings.dailyGoal(); };
        return s;
    }
    WordController& open()
    {
        auto controller = std::make_unique<WordController>(WordCardsAppearanceMode::Smart, std::make_unique<WordPresenter>(services()));
        screen = controller.get();
        setRootViewController(window, std::move(controller));
        window.layoutIfNeeded();
        settle();
        frame();
        return *screen;
    }
    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }
    // Lets the fly-off and appear animations run out (virtual time; not part of a measurement).
    void settle() { time.advanceSeconds(1.5); }
    // One answer by code, up to the next card drawn; false when no card could be swiped.
    bool swipe(bool left)
    {
        if (!(left ? screen->swipeLeft() : screen->swipeRight()))
            return false;
        time.runUntilIdle();
        frame();
        return true;
    }
};

Fixture& fixture() { return bench::fixture<Fixture>(); }

using bench::Clock;
using bench::millisecondsOf;
using bench::percentile;

bool hasCoachMark(const View& view)
{
    if (std::string(view.className()) == "ShowcaseView")
        return true;
    for (const auto& child : view.subviews())
        if (hasCoachMark(*child))
            return true;
    return false;
}

// Runs the main loop until `done` holds, the background working in real time meanwhile; false
// after ten seconds.
bool runUntil(Fixture& f, const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        f.time.runUntilIdle();
        std::this_thread::yield();
    }
    return true;
}

// The i-th swipe of a run (two left, one right) up to the next card's first frame: its time in
// milliseconds, or nothing when no next card was drawn.
std::optional<double> timedSwipe(Fixture& f, int i)
{
    View* before = f.screen->kolodaView()->mainCard();
    bool drawn = false;
    const double ms = millisecondsOf([&] {
        if (!(i % 3 != 0 ? f.screen->swipeLeft() : f.screen->swipeRight()))
            return;
        drawn = runUntil(f, [&] {
            View* now = f.screen->kolodaView()->mainCard();
            return now && now != before;
        });
        f.frame();
    });
    return drawn ? std::optional<double>(ms) : std::nullopt;
}

// Release to the next card's first frame, over 100 swipes, the work running in the background as
// in the application (the answer's commit, the preparation of the next answers). Between swipes
// the animations run out and the background finishes (not measured). Arg 1: a coach mark stays up
// over the screen; 0: every mark has been seen.
void BM_SwipeToNextCardDrawn(benchmark::State& state)
{
    auto& f = fixture();
    const bool coachMark = state.range(0) != 0;
    for (const char* key : { WordController::kSwipeLeftShowcaseKey, WordController::kSwipeRightShowcaseKey,
             WordController::kKeyboardInputShowcaseKey, WordController::kGuessingGameShowcaseKey, WordController::kInputCheckShowcaseKey }) {
        if (coachMark)
            f.prefs.standard().remove(key);
        else
            f.prefs.standard().setBool(key, true);
    }
    rx::schedulers::setBackground(nullptr);
    f.open();
    auto idle = [&] { return !f.screen->presenter().isFetchingNow && !f.screen->presenter().isPreparingAnswers(); };
    std::vector<double> times;
    int prepared = 0;
    int underMark = 0;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < 100; ++i) {
            state.PauseTiming();
            // The last answer's commit and the next answers' preparation finish; the animations
            // they started run out.
            if (!runUntil(f, idle) || (f.settle(), !runUntil(f, idle))) {
                state.SkipWithError("the background did not finish");
                break;
            }
            f.frame();
            prepared += f.screen->presenter().preparedAnswerCount() > 0 ? 1 : 0;
            underMark += hasCoachMark(f.window) ? 1 : 0;
            state.ResumeTiming();
            const auto ms = timedSwipe(f, i);
            if (!ms) {
                state.SkipWithError("no next card drawn");
                break;
            }
            times.push_back(*ms);
        }
    }
    // After the timed loop: nothing below is measured.
    f.settle();
    runUntil(f, idle);
    rx::schedulers::setBackground(rx::schedulers::immediate());
    bench::reportTimes(state, times, { .medianMs = 25, .p95Ms = 40 });
    state.counters["prepared_share"] = times.empty() ? 0 : double(prepared) / double(times.size());
    state.counters["coach_mark_share"] = times.empty() ? 0 : double(underMark) / double(times.size());
}

// Release to the next card's first frame when the next card was not computed ahead: each swipe comes
// as soon as the last answer is stored, while the next answers are still being prepared in the
// background (a learner swiping again within a few milliseconds). 100 swipes, the work running in
// the background as in the application; only those that found no next card prepared are timed, and
// "prepared_share" tells how many found one all the same.
void BM_SwipeUnprepared(benchmark::State& state)
{
    auto& f = fixture();
    for (const char* key : { WordController::kSwipeLeftShowcaseKey, WordController::kSwipeRightShowcaseKey,
             WordController::kKeyboardInputShowcaseKey, WordController::kGuessingGameShowcaseKey, WordController::kInputCheckShowcaseKey })
        f.prefs.standard().setBool(key, true);
    rx::schedulers::setBackground(nullptr);
    f.open();
    auto stored = [&] { return !f.screen->presenter().isFetchingNow; };
    auto idle = [&] { return stored() && !f.screen->presenter().isPreparingAnswers(); };
    std::vector<double> times;
    int prepared = 0;
    int swipes = 0;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < 100; ++i) {
            state.PauseTiming();
            // The learner swipes again as soon as the last answer is stored: its animations run out
            // in virtual time, and the preparation of the next answers has barely begun.
            if (!runUntil(f, stored)) {
                state.SkipWithError("the answer was not stored");
                break;
            }
            f.settle();
            const bool wasPrepared = f.screen->presenter().preparedAnswerCount() > 0;
            prepared += wasPrepared ? 1 : 0;
            ++swipes;
            state.ResumeTiming();
            const auto ms = timedSwipe(f, i);
            if (!ms) {
                state.SkipWithError("no next card drawn");
                break;
            }
            // Only the swipes whose next card was not ready count.
            if (!wasPrepared)
                times.push_back(*ms);
        }
    }
    // After the timed loop: nothing below is measured.
    f.settle();
    runUntil(f, idle);
    rx::schedulers::setBackground(rx::schedulers::immediate());
    if (times.empty() && swipes > 0)
        state.SkipWithError("every swipe found its next card prepared");
    bench::reportTimes(state, times, { .medianMs = 25, .p95Ms = 40 });
    state.counters["prepared_share"] = swipes == 0 ? 0 : double(prepared) / double(swipes);
}

void BM_UndoToRestoredCardDrawn(benchmark::State& state)
{
    auto& f = fixture();
    f.open();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        f.swipe(false);
        f.settle();
        state.ResumeTiming();
        times.push_back(millisecondsOf([&] {
            f.screen->undo();
            f.time.runUntilIdle();
            f.frame();
        }));
        state.PauseTiming();
        f.settle();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(times, 0.5);
}

std::shared_ptr<WordCardData> richCard(Fixture& f)
{
    std::shared_ptr<WordCardData> data = std::make_shared<WordCardData>();
    auto load = f.database.repository->getLearningWords(std::nullopt, 20, 0, {}).subscribe(
        [&](const std::shared_ptr<WordCardData>& loaded) { data = loaded; });
    if (!data->word)
        return data;
    Word word = *data->word;
    word.transcription = "ˈbaɪ̯ʃpiːl";
    word.pictureId = 1;
    word.queueRecognition = word.queueReproduction = 1;
    std::vector<Word> variants = data->selectionVariants.values();
    while (variants.size() < 4)
        variants.push_back(word);
    variants.resize(4);
    return std::make_shared<WordCardData>(word, WordCardMode::Reproduction, data->categoriesToShowOnCard, data->allWordCategories, variants);
}

void BM_CardSetWordData(benchmark::State& state)
{
    auto& f = fixture();
    f.prefs.standard().setString("enable_words_keyboard_input", "both");
    f.prefs.standard().setString("enable_guessing_game", "both");
    const auto data = richCard(f);
    WordCardView card(Rect { 0, 0, 358, 640 }, &f.settings);
    for (auto _ : state) {
        card.setWordData(data, false, true);
        card.layoutIfNeeded();
    }
}

void BM_CardReveal(benchmark::State& state)
{
    auto& f = fixture();
    const auto data = richCard(f);
    WordCardView card(Rect { 0, 0, 358, 640 }, &f.settings);
    for (auto _ : state) {
        state.PauseTiming();
        card.setWordData(data, false, true);
        state.ResumeTiming();
        card.showTranslation(true);
        card.layoutIfNeeded();
    }
}

void BM_DragFrame(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.open();
    auto* card = screen.kolodaView()->mainCard();
    const Point start = card->convertTo(card->bounds().center(), nullptr);
    f.window.sendTouch(TouchPhase::Began, start);
    double x = start.x;
    for (auto _ : state) {
        x -= 1;
        if (x < start.x - 15)
            x = start.x - 2;
        f.window.sendTouch(TouchPhase::Moved, { x, start.y });
        f.frame();
    }
    f.window.sendTouch(TouchPhase::Moved, start);
    f.window.sendTouch(TouchPhase::Ended, start);
    f.settle();
}

void BM_ThousandSwipesMemory(benchmark::State& state)
{
    auto& f = fixture();
    // Without a daily goal the screen keeps showing cards: a reached goal would end the run on the
    // goal page after a few hundred swipes, before the figure means anything.
    f.prefs.standard().setString("daily_goal", "none");
    runSingle(f.database.repository->setTodayGoal(std::nullopt, std::nullopt));
    f.open();
    long after20 = 0;
    long after1000 = 0;
    // SQLite's own heap, mostly its page cache: it fills up to the connection's cache size as the
    // swipes read more of the file, which is growth by design, not a leak.
    int64_t sqliteAfter20 = 0;
    int64_t sqliteAfter1000 = 0;
    size_t cardsInStack = 0;
    int swipes = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            if (!f.swipe(i % 2 == 0))
                break;
            ++swipes;
            f.settle();
            if (i == 19) {
                after20 = residentKb();
                sqliteAfter20 = sqlite3_memory_used();
            }
        }
        after1000 = residentKb();
        sqliteAfter1000 = sqlite3_memory_used();
        cardsInStack = f.screen->kolodaView()->subviews().size();
    }
    if (swipes < 1000)
        state.SkipWithError("the screen ran out of cards before 1,000 swipes");
    state.counters["swipes"] = swipes;
    state.counters["cards_in_stack"] = double(cardsInStack);
    state.counters["views_in_window"] = double(countViews(f.window));
    state.counters["rss_growth_kb_20_to_1000"] = double(after1000 - after20);
    state.counters["sqlite_growth_kb_20_to_1000"] = double(sqliteAfter1000 - sqliteAfter20) / 1024.0;
}

} // namespace

BENCHMARK(BM_SwipeToNextCardDrawn)->Arg(0)->Arg(1)->ArgName("coach_mark")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SwipeUnprepared)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UndoToRestoredCardDrawn)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_CardSetWordData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardReveal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandSwipesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
