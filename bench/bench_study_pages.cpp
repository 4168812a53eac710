// The learning screen's extras offscreen on a 390 × 844 window at scale 2 over the large learning
// database (50,000 words): revealing a card with ten examples and the frames of opening one, the
// menu click to the action sheet's first frame with 100 copy targets, a message page hosted and
// drawn, the paged learn/review view's first frame and a segment switch, and the badge query.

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
#include "platform/kit/TableView.h"
#include "platform/kit/Window.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/DesktopSpeechSynthesizer.h"
#include "platform/media/SpeechSynthesizer.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "study/PagedWordViewController.h"
#include "study/WordController.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "ui/CustomNavigationController.h"
#include "ui/SegmentedControls.h"
#include "ui/ShowcaseView.h"
#include "words/AudioPlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform::kit;

namespace {

// Shared state for every benchmark in this file, reached through fixture(). Members are built in
// declaration order before the constructor body runs, so the window and painter already exist when
// makeKey() is called.
struct Fixture {
    Fixture()
    {
        bench::startScreens();
        // The learner, the daily goal and the coach-mark flags are written before any screen is
        // created, because screens are only built later by openSmart() and screen().
        bench::useRussianLearner(prefs.standard());
        prefs.standard().setString("daily_goal", "20");
        // Coach marks seen: nothing covers the screens.
        for (const char* key : { WordController::kSwipeLeftShowcaseKey, WordController::kSwipeRightShowcaseKey,
                 WordController::kKeyboardInputShowcaseKey, WordController::kGuessingGameShowcaseKey, WordController::kInputCheckShowcaseKey })
            prefs.standard().setBool(key, true);
        // Background work goes to the immediate scheduler for as long as the fixture lives. The
        // destructor puts nullptr back, and BM_PlayWordBySpeechToFirstSamples swaps it out and
        // restores it around its own run.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        window.makeKey();
    }
    ~Fixture() { rx::schedulers::setBackground(nullptr); }

    LearningDatabase database { "bench_study_pages", "BENCH_STUDY_KEEP_DB" };
    platform::ScopedMemoryPreferences prefs;
    // The virtual clock starts at LearningDatabase::kNow. settle(), the animation loop and
    // runUntilIdle() move only this clock, never the wall clock.
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    SettingsDefaults settings { &SettingsRepository::shared() };
    Window window { *DeviceProfile::named("phone-notch") };
    // The painter has the window's size at scale 2, the same scale frame() passes to renderFrame,
    // so one painter serves every frame.
    ImagePainter image { window.bounds().size, 2 };

    // Builds the presenter's dependencies from the fixture's database and settings. The daily-goal
    // lambda captures this and reads settings.dailyGoal() on each call, so a presenter must not
    // outlive the fixture.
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
    // Each call makes a new controller with its own presenter; nothing is shared between two
    // screens except the fixture's services.
    std::unique_ptr<WordController> screen(WordCardsAppearanceMode mode)
    {
        return std::make_unique<WordController>(mode, std::make_unique<WordPresenter>(services()));
    }
    // Replaces the window's root with a new Smart screen and returns a reference into the
    // controller the window now owns. The reference stays valid only until the root is replaced
    // again, as BM_PagedViewFirstFrameAndSwitch does. The layout, settle and first frame run
    // before any timing starts.
    WordController& openSmart()
    {
        auto controller = screen(WordCardsAppearanceMode::Smart);
        auto* raw = controller.get();
        setRootViewController(window, std::move(controller));
        window.layoutIfNeeded();
        settle();
        frame();
        return *raw;
    }
    void frame()
    {
        // Layout runs first so that changes made since the last frame are laid out and drawn
        // inside this call, and so are counted in its time.
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }
    // Gives pending time-driven work from the previous step 1.5 virtual seconds; no real time
    // passes.
    void settle() { time.advanceSeconds(1.5); }
};

Fixture& fixture() { return bench::fixture<Fixture>(); }

using bench::Clock;
using bench::millisecondsOf;
using bench::percentile;

// The shown word with ten examples of two lines each.
std::shared_ptr<WordCardData> tenExamples(const std::shared_ptr<WordCardData>& shown)
{
    // Copies the Word so the card's own data is left unchanged; only the copy gets the ten
    // examples.
    Word word = *shown->word;
    std::vector<Example> examples;
    for (int i = 0; i < 10; ++i)
        examples.emplace_back("Das ist der #" + std::to_string(i) + ".# Beispielsatz mit einem etwas längeren Ende, damit er umbricht.",
            "Это пример номер " + std::to_string(i) + " с переводом.");
    word.setExamples(examples, NativeLanguage::Russian);
    // A fresh WordCardData in Recognition mode that keeps the shown card's categories and
    // selection variants, so only the examples differ.
    return std::make_shared<WordCardData>(word, WordCardMode::Recognition, shown->categoriesToShowOnCard, shown->allWordCategories,
        shown->selectionVariants);
}

// Each iteration reloads the ten-example data and draws it with the timer paused, so the timed
// part is only showTranslation(true) and the frame it causes.
void BM_RevealTenExamples(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.openSmart();
    auto* card = screen.shownWordCard();
    // The benchmark is skipped when no card is shown, since there would be nothing to reveal.
    if (!card) {
        state.SkipWithError("no card");
        return;
    }
    const auto data = tenExamples(card->wordData());
    for (auto _ : state) {
        state.PauseTiming();
        card->setWordData(data, false, true);
        f.frame();
        state.ResumeTiming();
        card->showTranslation(true);
        f.frame();
    }
}

void BM_OpenExampleFrames(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.openSmart();
    auto* card = screen.shownWordCard();
    if (!card) {
        state.SkipWithError("no card");
        return;
    }
    // Loading the ten examples and drawing once happen before the loop, so the first toggle starts
    // from a drawn card.
    card->setWordData(tenExamples(card->wordData()), true, true);
    f.frame();
    std::vector<double> frames;
    for (auto _ : state) {
        // The same example is toggled on every iteration, so iterations alternate between opening
        // and closing it. The 20 iterations give 10 of each.
        card->toggleExampleExpanded(0);
        // The frames of the opening (or closing) animation, 60 a second.
        for (int i = 0; i < 20; ++i) {
            state.PauseTiming();
            // One 60th of a second per frame over 20 frames advances the clock by a third of a
            // second per toggle. 20 iterations × 20 frames give 400 samples in frames.
            f.time.advanceSeconds(1.0 / 60);
            state.ResumeTiming();
            frames.push_back(millisecondsOf([&] { f.frame(); }));
        }
    }
    state.counters["frame_p95_ms"] = percentile(frames, 0.95);
    // The 1.0 percentile is the slowest sample.
    state.counters["frame_max_ms"] = percentile(frames, 1.0);
    // The same screen drawn with nothing moving, for comparison.
    std::vector<double> idle;
    // These 20 frames run after the loop with the clock not advanced, so they sit outside the
    // benchmark's own timing.
    for (int i = 0; i < 20; ++i)
        idle.push_back(millisecondsOf([&] { f.frame(); }));
    state.counters["idle_frame_median_ms"] = percentile(idle, 0.5);
}

// The 100 targets have ids "target0" to "target99"; only the id and nameRus are filled. Each
// iteration times showWordActions and one frame, then dismisses without animation and settles with
// the timer paused, so every presentation starts from a screen with nothing presented.
void BM_MenuToActionSheetWithHundredTargets(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.openSmart();
    auto data = screen.presenter().wordData;
    if (!data) {
        state.SkipWithError("no card");
        return;
    }
    std::vector<Category> targets;
    for (int i = 0; i < 100; ++i) {
        Category c;
        c.id = "target" + std::to_string(i);
        c.nameRus = "Категория " + std::to_string(i);
        targets.push_back(c);
    }
    for (auto _ : state) {
        screen.showWordActions(data, targets, true);
        f.frame();
        state.PauseTiming();
        // If nothing was presented there is nothing to dismiss, and the loop simply settles.
        if (auto* sheet = screen.presentedViewController())
            sheet->dismiss(false);
        f.settle();
        state.ResumeTiming();
    }
}

void BM_MessagePageHostedAndDrawn(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.openSmart();
    // Flips every iteration, so each render shows a different message from the one before. The
    // iterations alternate between the two keys.
    bool other = false;
    for (auto _ : state) {
        auto message = std::make_shared<StateMessage>(localized(other ? "state_no_words_for_review" : "state_no_new_words"),
            WordCardStateHelper::MessageAction::LearnNewWords, true);
        other = !other;
        // The previous state is passed as nullptr.
        screen.render(nullptr, message);
        f.frame();
    }
}

// Each iteration times building the learn/review pair, making it the root inside a navigation
// controller, and its first frame. The segment switch is then measured separately with
// millisecondsOf while the benchmark timer is paused.
void BM_PagedViewFirstFrameAndSwitch(benchmark::State& state)
{
    auto& f = fixture();
    std::vector<double> switches;
    for (auto _ : state) {
        auto paged = std::make_unique<PagedWordViewController>(nullptr, f.screen(WordCardsAppearanceMode::NewOnly),
            f.screen(WordCardsAppearanceMode::ReviewOnly));
        // The raw pointer stays usable only while the navigation controller holding it is the
        // window's root; the blank root set at the end of the iteration drops it.
        auto* raw = paged.get();
        setRootViewController(f.window, std::make_unique<CustomNavigationController>(std::move(paged)));
        // Runs queued work on the virtual clock before drawing, so work the controllers schedule
        // on appearing is counted in the first frame.
        f.time.runUntilIdle();
        f.frame();
        state.PauseTiming();
        f.settle();
        switches.push_back(millisecondsOf([&] {
            raw->segmentedControl()->setSelectedIndex(PagedWordViewController::kReviewIndex);
            f.time.runUntilIdle();
            f.frame();
        }));
        // A blank root releases the paged controller and both of its screens before the next
        // iteration builds new ones.
        setRootViewController(f.window, std::make_unique<ViewController>());
        f.settle();
        state.ResumeTiming();
    }
    state.counters["switch_median_ms"] = percentile(switches, 0.5);
}

using bench::residentKb;

// The card and a message page in turn, each settled and drawn: what stays in memory after 200
// alternations beyond what the first ten left.
void BM_CardPageAlternations(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.openSmart();
    auto data = screen.presenter().wordData;
    if (!data) {
        state.SkipWithError("no card");
        return;
    }
    // The state for the card uses the word data the opened screen already holds, so switching back
    // needs no new query.
    const auto card = std::make_shared<StateWord>(data, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    const auto page = std::make_shared<StateMessage>(localized("state_no_new_words"), WordCardStateHelper::MessageAction::LearnNewWords, true);
    // previous starts as the card, so the first render goes from card to page.
    std::shared_ptr<ScreenState> previous = card;
    // One call renders the page and then the card, each from the previous state, with a settle and
    // a frame after each. It is two renders per call.
    auto alternate = [&] {
        for (const auto& next : { std::static_pointer_cast<ScreenState>(page), std::static_pointer_cast<ScreenState>(card) }) {
            screen.render(previous.get(), next);
            previous = next;
            f.settle();
            f.frame();
        }
    };
    long addedKb = 0;
    for (auto _ : state) {
        // Ten warm-up alternations (20 renders) come first, so memory that is allocated once is
        // not counted. Then 190 more complete the 200, and only their growth in resident memory is
        // kept.
        for (int i = 0; i < 10; ++i)
            alternate();
        const long before = residentKb();
        for (int i = 10; i < 200; ++i)
            alternate();
        addedKb = residentKb() - before;
    }
    state.counters["added_rss_mb"] = double(addedKb) / 1024.0;
    // After each alternation the card is rendered last, so 1 is expected here.
    state.counters["card_shown"] = screen.shownWordCard() ? 1 : 0;
}

// A sink that notes when the first samples arrive and hears everything at once.
class FirstSamplesSink final : public platform::media::AudioSink {
public:
    // The flag is owned by the benchmark and only referenced here, so it must outlive every sink
    // the output creates.
    explicit FirstSamplesSink(std::atomic<bool>& arrived) : m_arrived(arrived) { }
    // Any format is accepted and stored, so format() reports back whatever the output asked for.
    bool open(const platform::media::AudioFormat& format, std::string*) override
    {
        m_format = format;
        return true;
    }
    platform::media::AudioFormat format() const override { return m_format; }
    // The samples are dropped; the first write only raises the flag the benchmark is polling.
    bool write(const int16_t*, size_t) override
    {
        m_arrived.store(true);
        return true;
    }
    void drain() override { }
    void flush() override { }
    void close() override { }
    double volume() override { return 1; }
    std::string name() const override { return "bench"; }

private:
    std::atomic<bool>& m_arrived;
    platform::media::AudioFormat m_format;
};

// `playWord` for a word without recordings, from the call to the first spoken samples at the
// output: the recordings' look-up in the background, its answer on the main loop, the speech.
void BM_PlayWordBySpeechToFirstSamples(benchmark::State& state)
{
    auto& f = fixture();
    rx::schedulers::setBackground(nullptr); // the look-up's timeout needs a real background
    std::atomic<bool> arrived { false };
    // The output builds its sink through this factory, so every sink it makes reports to the same
    // flag.
    platform::media::AudioOutput output([&arrived] { return std::make_unique<FirstSamplesSink>(arrived); });
    platform::media::DesktopSpeechSynthesizer synth(output);
    // The synthesizer is registered globally here and unregistered at the end, before synth leaves
    // scope.
    platform::media::setSpeechSynthesizer(&synth);
    {
        // The player lives in its own block, so it is destroyed before the synthesizer is
        // unregistered and the scheduler restored.
        AudioPlayer player(f.settings, *f.database.repository);
        const Word word = runSingle(f.database.repository->getWord(1234));
        auto playOnce = [&] {
            arrived.store(false);
            const double ms = millisecondsOf([&] {
                player.playWord(word, nullptr, false);
                // Polls the flag while running the virtual clock's pending work, which delivers
                // the look-up's answer on the main loop. Yielding lets the background and audio
                // threads progress.
                while (!arrived.load()) {
                    f.time.runUntilIdle();
                    std::this_thread::yield();
                }
            });
            // Stopping and waiting for the output to go idle happen outside the measured span.
            // This way the next call starts with a silent output.
            player.stopAudio();
            output.waitUntilIdle();
            return ms;
        };
        const double firstUse = playOnce(); // loads the speech engine and the voice
        std::vector<double> times;
        for (auto _ : state)
            times.push_back(playOnce());
        state.counters["first_use_ms"] = firstUse;
        state.counters["median_ms"] = percentile(times, 0.5);
    }
    platform::media::setSpeechSynthesizer(nullptr);
    // Puts back the immediate scheduler the fixture's constructor installed, for the benchmarks
    // that run after this one.
    rx::schedulers::setBackground(rx::schedulers::immediate());
}

void BM_BadgeQuery(benchmark::State& state)
{
    auto& f = fixture();
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(f.database.repository->getWordsForReviewInfo()); }));
    state.counters["median_ms"] = percentile(times, 0.5);
}

} // namespace

BENCHMARK(BM_RevealTenExamples)->Unit(benchmark::kMillisecond);
// The fixed iteration counts keep the sample sets (here 20 × 20 frames) the same from run to run.
BENCHMARK(BM_OpenExampleFrames)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MenuToActionSheetWithHundredTargets)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MessagePageHostedAndDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagedViewFirstFrameAndSwitch)->Unit(benchmark::kMillisecond)->Iterations(10);
// One iteration is enough, since the loop body itself runs 200 alternations.
BENCHMARK(BM_CardPageAlternations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlayWordBySpeechToFirstSamples)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BadgeQuery)->Unit(benchmark::kMillisecond)->Iterations(30);
// The runner receives the Fixture type along with the command line.
int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
