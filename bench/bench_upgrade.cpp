// The first open of a file from an older build: the learning database of 50,000 and of 200,000
// words (about 20 log rows each) as an earlier build left it, without the objects of ours that keep
// its figures. Measures the start from the closed file to the main screen's start list drawn with
// its content, as the application starts: the database prepared as the splash prepares it, the
// build of those objects started beside it, then the main screen on a notched phone of 390 × 844
// points, its first frame, and its start list loaded and drawn while the build runs. Reports the
// start list's share ("start_list_ms", its statistics read from the log until the build is done)
// and how long the build takes ("build_s"), which no one waits for.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/CategoryLanguages.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Window.h"
#include "platform/rx/TestScheduler.h"
#include "shell/MainViewController.h"
#include "shell/SplashViewController.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "ui/CustomNavigationController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

using namespace platform::kit;
namespace fs = std::filesystem;

namespace {

// Takes out of the open file every object of ours: the file an earlier build left.
void dropOwnObjects(SQLiteBase& db)
{
    Schema::dropReviewFigures(db);
    for (const auto& row : db.query("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'index')"
                                    " AND (substr(name, 1, 11) = 'word_search' OR substr(name, 1, 10) = 'word_lower' OR substr(name, 1, 20) = 'category_word_counts'"
                                    " OR name IN ('log_timestamp', 'word_counts'))"))
        db.execute("DROP " + std::get<std::string>(row.at("type")) + " " + std::get<std::string>(row.at("name")));
    db.execute("DROP TABLE IF EXISTS word_search");
    db.execute("DROP TABLE IF EXISTS category_word_counts");
    db.execute("DROP TABLE IF EXISTS word_lower");
    db.execute("VACUUM");
}

struct Fixture {
    explicit Fixture(int words)
        : database("bench_upgrade_" + std::to_string(words), "BENCH_UPGRADE_KEEP_DB", words)
    {
        bench::startScreens();
        platform::PreferenceStore::standard().setString("ui_language", "en");
        platform::PreferenceStore::standard().setString("daily_goal", "20");
        time.loop().bindToCurrentThread();
        window.makeKey();
        dropOwnObjects(SQLiteBase::shared());
        SQLiteBase::shared().close();
        older = database.folder / "older.db";
        fs::rename(database.path, older);
        DatabaseManager::setEnvironment(DatabaseEnvironment { database.folder / "support", database.folder / "documents", LEXAFY_BENCH_BUNDLE, nullptr });
    }
    ~Fixture()
    {
        setRootViewController(window, nullptr);
        time.runUntilIdle();
        DatabaseManager::shared().reset();
        DatabaseManager::setEnvironment(std::nullopt);
    }

    // The older file in the application's place, nothing open.
    void putOlderFileInPlace()
    {
        setRootViewController(window, nullptr);
        time.runUntilIdle();
        DatabaseManager::shared().reset();
        SQLiteBase::shared().close();
        fs::create_directories(database.folder / "support");
        const fs::path target = database.folder / "support" / DatabaseManager::kFileName;
        fs::remove(target.string() + "-journal");
        fs::copy_file(older, target, fs::copy_options::overwrite_existing);
    }

    // The start-up's reads, the build started once they passed, then the main screen's first frame.
    void start()
    {
        SplashPresenter::prepareSharedDatabase();
        benchmark::DoNotOptimize(nativeLanguagesWithCategories());
        DatabaseManager::shared()->buildOwnObjectsInBackground();
        auto screen = MainViewController::create(std::nullopt, std::nullopt);
        auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
        navigation->setNavigationBarHidden(true);
        setRootViewController(window, std::move(navigation));
        frame();
    }

    // The start list loaded and drawn.
    void fillStartList()
    {
        time.runUntilIdle();
        frame();
    }

    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }

    LearningDatabase database;
    fs::path older;
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    rx::BackgroundOnMainLoop background;
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };
};

// One size at a time: they share the connection. Gone before the process's other statics (main).
Fixture& fixture(int words)
{
    auto& f = bench::fixtureSlot<Fixture>();
    if (!f || f->database.words != words) {
        f.reset();
        f = std::make_unique<Fixture>(words);
    }
    return *f;
}

void FirstOpenOlderFile(benchmark::State& state)
{
    auto& f = fixture(int(state.range(0)));
    double buildSeconds = 0;
    double startListMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.putOlderFileInPlace();
        state.ResumeTiming();
        f.start();
        startListMs += bench::millisecondsOf([&] { f.fillStartList(); });
        state.PauseTiming();
        auto& manager = DatabaseManager::shared();
        if (!manager || manager->failure() || !manager->lacksOwnObjects()) {
            state.SkipWithError("the older file did not open as one without its own objects");
            break;
        }
        buildSeconds += bench::millisecondsOf([&] { manager->waitForOwnObjects(); }) / 1000.0;
        if (Schema::lacksOwnObjects(SQLiteBase::shared()).value_or(true)) {
            state.SkipWithError("the build did not make the objects");
            break;
        }
        state.ResumeTiming();
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["start_list_ms"] = startListMs / iterations;
    state.counters["build_s"] = buildSeconds / iterations;
    // The large file is checked whole before its upgrade (about a second at 200,000 words): a one-time
    // cost the smaller file shows at a fraction of.
    const bool large = state.range(0) >= LearningDatabase::kLargeWords;
    bench::goal(state, bench::kTimePerIteration, large ? 3000 : 1000);
}
BENCHMARK(FirstOpenOlderFile)->Arg(LearningDatabase::kWords)->Arg(LearningDatabase::kLargeWords)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
