// The application shell on the large learning database (54,000 words, about 1,000,000 log rows),
// offscreen on a notched phone of 390 × 844 points at scale 2: the splash's first frame, the main
// screen up to its painted start list (warm, and cold from a file in no cache), a start-tab refresh
// (five loads, build, diff), the switch to all-time statistics, a tick of the review countdown, the
// first frame after a tab switch, and a reset of all progress. Reports the process's peak memory.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "core/Localization.h"
#include "persistence/ConnectionSettings.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Window.h"
#include "platform/rx/Rx.h"
#include "platform/rx/TestScheduler.h"
#include "shell/MainViewController.h"
#include "shell/SplashViewController.h"
#include "shell/StartMenuController.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "ui/CustomNavigationController.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace platform::kit;

namespace {

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Fixture {
    Fixture()
    {
        setenv("LEXAFY_BUNDLE", LEXAFY_BENCH_BUNDLE, 0);
        bench::startScreens();
        platform::PreferenceStore::standard().setString("ui_language", "en");
        platform::PreferenceStore::standard().setString("daily_goal", "20");
        time.loop().bindToCurrentThread();
        window.makeKey();
    }
    // The size of a learner's file the start-up goal is set for: 54,000 words, about 1,000,000 log rows.
    LearningDatabase database { "bench_shell", "BENCH_SHELL_KEEP_DB", 54000 };
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    rx::BackgroundOnMainLoop background;
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };
    MainViewController* main = nullptr;

    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }
    MainViewController& showMain()
    {
        auto screen = MainViewController::create(std::nullopt, std::nullopt);
        main = screen.get();
        auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
        navigation->setNavigationBarHidden(true);
        setRootViewController(window, std::move(navigation));
        window.layoutIfNeeded();
        time.runUntilIdle();
        frame();
        return *main;
    }
    MainViewController& mainScreen() { return main ? *main : showMain(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void SplashFirstFrame(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto splash = SplashViewController::create(std::nullopt, std::nullopt);
        splash->presenter().prepareDatabase = [] { };
        auto navigation = std::make_unique<CustomNavigationController>(std::move(splash));
        navigation->setNavigationBarHidden(true);
        setRootViewController(f.window, std::move(navigation));
        f.frame();
        state.PauseTiming();
        f.main = nullptr;
        setRootViewController(f.window, nullptr);
        f.time.runUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(SplashFirstFrame)->Unit(benchmark::kMillisecond);

void MainScreenWithStartList(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(&f.showMain());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(MainScreenWithStartList)->Iterations(5)->Unit(benchmark::kMillisecond);

// Evicts the file's pages from the system's page cache, as after a reboot.
void dropFromPageCache(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// A start from a closed file that is in no cache: the connection opened as the application opens it,
// then the main screen up to its painted start list.
void ColdStartToMainScreen(benchmark::State& state)
{
    auto& f = fixture();
    auto& db = SQLiteBase::shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.main = nullptr;
        setRootViewController(f.window, nullptr);
        f.time.runUntilIdle();
        db.execute("UPDATE log SET flags = flags WHERE id = 1"); // nothing kept from earlier reads
        db.close();
        dropFromPageCache(f.database.path);
        state.ResumeTiming();
        db.open(f.database.path.string());
        ConnectionSettings::apply(db);
        Schema::createOwnIndexes(db);
        benchmark::DoNotOptimize(&f.showMain());
    }
    bench::goal(state, bench::kTimePerIteration, 500);
}
BENCHMARK(ColdStartToMainScreen)->Iterations(3)->Unit(benchmark::kMillisecond);

void StartTabRefresh(benchmark::State& state)
{
    auto& f = fixture();
    auto& main = f.mainScreen();
    for (auto _ : state) {
        main.startMenuController->refresh();
        f.time.runUntilIdle();
        f.window.layoutIfNeeded();
    }
}
BENCHMARK(StartTabRefresh)->Unit(benchmark::kMillisecond);

void SwitchToAllTimeStatistics(benchmark::State& state)
{
    auto& f = fixture();
    auto& main = f.mainScreen();
    for (auto _ : state) {
        main.startMenuController->presenter().selectPeriod(3);
        f.time.runUntilIdle();
        f.frame();
        state.PauseTiming();
        main.startMenuController->presenter().selectPeriod(0);
        f.time.runUntilIdle();
        f.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(SwitchToAllTimeStatistics)->Unit(benchmark::kMillisecond);

void ReviewCountdownTick(benchmark::State& state)
{
    auto& f = fixture();
    f.mainScreen();
    for (auto _ : state) {
        f.time.advanceSeconds(10);
        f.window.layoutIfNeeded();
    }
}
BENCHMARK(ReviewCountdownTick)->Unit(benchmark::kMillisecond);

void FirstFrameAfterTabSwitch(benchmark::State& state)
{
    auto& f = fixture();
    auto& main = f.mainScreen();
    int tab = 0;
    for (auto _ : state) {
        tab = tab == 0 ? MainViewController::kMenuTab : 0;
        main.selectTab(tab);
        f.frame();
    }
}
BENCHMARK(FirstFrameAfterTabSwitch)->Unit(benchmark::kMillisecond);

// Last: it clears the learning state of the database.
void ResetAllProgress(benchmark::State& state)
{
    auto& f = fixture();
    f.mainScreen();
    for (auto _ : state) {
        std::optional<rx::Error> failure;
        auto subscription = RepositoryDI::dataRepository().resetAllProgress().subscribe([] { }, [&](const rx::Error& e) { failure = e; });
        f.time.runUntilIdle();
        if (failure)
            state.SkipWithError(failure->message().c_str());
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ResetAllProgress)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
