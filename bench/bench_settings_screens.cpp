// The settings screens offscreen on a 390 × 844 window at scale 2 over the large learning database
// (50,000 words): the list from push to its first frame with both loads, a switch tap to the
// redrawn row with both writes, the goal dialog from tap to its first frame, and a keystroke in the
// custom goal cell to the redrawn note.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "core/Localization.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/rx/TestScheduler.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/DailyGoalSelectionDialogController.h"
#include "settings/ui/SettingsController.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "ui/PanModalPresentable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace platform::kit;

namespace {

// The constructor body runs after all members, including the window, are built. Setting up the
// screens and the Russian learner therefore follows the window's creation.
struct Fixture {
    Fixture()
    {
        bench::startScreens();
        bench::useRussianLearner(prefs.standard());
        window.makeKey();
    }
    LearningDatabase database { "bench_settings_screens", "BENCH_SETTINGS_KEEP_DB" };
    platform::ScopedMemoryPreferences prefs;
    // Virtual time starts at kNow, the time the learning database's log is built around.
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    rx::BackgroundOnMainLoop background;
    SettingsDefaults settings { &SettingsRepository::shared() };
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    // The image has the window's size at scale 2, the same scale frame() passes to renderFrame.
    ImagePainter image { window.bounds().size, 2 };

    SettingsController& pushSettings()
    {
        // A new controller is made on every call. Installing it as the root replaces the previous
        // navigation stack.
        auto controller = std::make_unique<SettingsController>(std::make_unique<SettingsPresenter>(*database.repository, settings));
        // The pointer is taken before ownership moves into the navigation controller. It stays
        // valid only while that controller remains the window's root.
        SettingsController* screen = controller.get();
        setRootViewController(window, std::make_unique<NavigationController>(std::move(controller)));
        window.layoutIfNeeded();
        // Running until idle lets both loads finish before the first frame is drawn.
        time.runUntilIdle();
        frame();
        return *screen;
    }
    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }
};

// The fixture comes from bench::fixture, the same type that main passes to runBenchmarks.
Fixture& fixture() { return bench::fixture<Fixture>(); }

void BM_SettingsPushToFirstFrame(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(&f.pushSettings());
}

void BM_SwitchTapToRedrawnRow(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.pushSettings();
    for (auto _ : state) {
        // The cell is looked up again on every iteration. If the row is not laid out, the
        // benchmark stops with an error instead of tapping nothing.
        auto* cell = screen.adapter().cellForItem("inverted_swipes");
        if (!cell) {
            state.SkipWithError("the switch row is off screen");
            break;
        }
        f.driver.tap(*cell);
        f.time.runUntilIdle();
        f.frame();
    }
}

void BM_GoalDialogTapToFirstFrame(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.pushSettings();
    for (auto _ : state) {
        screen.showDailyGoalDialog();
        // Advancing 0.6 s of driver time before drawing means the measured frame is taken 0.6 s
        // after the tap.
        f.driver.advance(0.6);
        f.frame();
        // Dismissing the dialog and draining the loop are left out of the timing, so every
        // iteration starts from the bare list.
        state.PauseTiming();
        screen.dismiss(false);
        f.time.runUntilIdle();
        state.ResumeTiming();
    }
}

void BM_CustomGoalKeystrokeToRedrawnNote(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.pushSettings();
    // Presented once, outside the loop, with both goal values set to 125. Only the keystrokes are
    // timed.
    auto dialog = std::make_unique<DailyGoalSelectionDialogController>();
    dialog->initialGoalValue = 125;
    dialog->currentGoalValue = 125;
    presentPanModal(screen, std::move(dialog));
    f.driver.advance(1);
    for (auto _ : state) {
        // One deletion followed by one typed digit leaves the entry as long as it was, so the
        // iterations stay comparable.
        f.window.sendKey("Backspace");
        f.driver.type("5");
        f.time.runUntilIdle();
        f.frame();
    }
}

} // namespace

BENCHMARK(BM_SettingsPushToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchTapToRedrawnRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoalDialogTapToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomGoalKeystrokeToRedrawnNote)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
