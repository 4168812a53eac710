// The first start and the category screens offscreen on a 390 × 844 window at scale 2 (scale 3 for
// the icon memory): over a copy of the seed database and a variant with 20,000 more words, a language
// tap to the category rows in the table and the main-thread time of step changes; the edit-category
// screen with its 122-icon grid to its first frame, cold and once the icons were drawn, and an icon
// tap to the redrawn grid; the chooser with 100 categories to its first frame.

#include "bench/BenchScreens.h"
#include "categories/AllAssets.h"
#include "categories/ChooseCategoryViewController.h"
#include "categories/ChooseLanguageViewController.h"
#include "categories/EditCategoryViewController.h"
#include "core/Localization.h"
#include "persistence/ConnectionSettings.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/rx/TestScheduler.h"
#include "settings/SettingsDefaults.h"
#include "ui/CustomNavigationController.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace platform::kit;

namespace {

std::filesystem::path copyOfSeed(const std::string& name)
{
    const auto path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".db");
    std::filesystem::copy_file(std::filesystem::path(LEXAFY_BENCH_BUNDLE) / "englishwordsdb", path,
        std::filesystem::copy_options::overwrite_existing);
    return path;
}

struct Fixture {
    Fixture()
    {
        bench::startScreens();
        prefs.standard().setString("ui_language", "en");
        bigPath = copyOfSeed("bench_categories_20000");
        activate(bigPath);
        auto& db = SQLiteBase::shared();
        db.execute("BEGIN");
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                   "INSERT INTO word (word, rus, eng) SELECT 'Wort' || i, 'слово' || i, 'word' || i FROM n");
        db.execute("INSERT INTO word_category (word_id, category_id) SELECT w.id, c.id FROM word w "
                   "JOIN category c ON c.rowid = 1 + (w.id % (SELECT COUNT(*) FROM category)) WHERE w.word LIKE 'Wort%'");
        db.execute("COMMIT");
        seedPath = copyOfSeed("bench_categories_seed");
        activate(seedPath);
        settings.emplace(&SettingsRepository::shared());
        repository.emplace(*settings);
        window.makeKey();
    }

    // The seed database or its 20,000-word variant on the process's connection.
    void activate(const std::filesystem::path& path)
    {
        auto& db = SQLiteBase::shared();
        db.close();
        db.open(path.string());
        ConnectionSettings::apply(db);
    }

    // A whole frame, or (as the desktop window draws after its first) only what changed.
    void frame(bool full = true)
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, full);
    }
    ChooseLanguageViewController& openFirstStart()
    {
        settings->setNativeLanguage(std::nullopt);
        auto flow = std::make_unique<ChooseLanguageViewController>(*repository, *settings);
        auto* screen = flow.get();
        flow->makeMainScreen = [] { return std::make_unique<ViewController>(); };
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(flow)));
        window.layoutIfNeeded();
        driver.advance(1);
        frame();
        return *screen;
    }
    int russianRow(ChooseLanguageViewController& screen)
    {
        for (int i = 0; i < int(screen.rows().size()); ++i)
            if (screen.rows()[size_t(i)].kind == ChooseLanguageViewController::RowKind::Language
                && screen.languages[size_t(screen.rows()[size_t(i)].index)] == NativeLanguage::Russian)
                return i;
        return -1;
    }

    std::filesystem::path seedPath;
    std::filesystem::path bigPath;
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time { 1777975200.0 };
    rx::BackgroundOnMainLoop background;
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    ImagePainter image { window.bounds().size, 2 };
};

// A language tap until the category rows are in the table (the fade animation is not waited for).
// Made once and left for the process's end, so no window outlives the toolkit in static teardown;
// the database copies go at exit.
Fixture& fixture()
{
    static Fixture* f = [] {
        auto* made = new Fixture;
        static const auto seed = made->seedPath;
        static const auto big = made->bigPath;
        std::atexit([] {
            std::filesystem::remove(seed);
            std::filesystem::remove(big);
        });
        return made;
    }();
    return *f;
}

void languageTapToRows(benchmark::State& state, bool big)
{
    auto& f = fixture();
    f.activate(big ? f.bigPath : f.seedPath);
    auto& screen = f.openFirstStart();
    for (auto _ : state) {
        const int row = f.russianRow(screen);
        screen.tableView->layoutIfNeeded();
        auto* cell = screen.tableView->cellForRow({ 0, row });
        if (!cell) {
            state.SkipWithError("no language row");
            break;
        }
        screen.tableView->tableDelegate()->didSelectRow(*screen.tableView, { 0, row });
        while (screen.step() != ChooseLanguageViewController::Step::Categories)
            f.time.runUntilIdle();
        screen.tableView->layoutIfNeeded();
        state.PauseTiming();
        f.driver.advance(1);
        screen.backTo(ChooseLanguageViewController::Step::Languages);
        f.driver.advance(1);
        state.ResumeTiming();
    }
}

void BM_LanguageTapToCategoryRows_Seed(benchmark::State& state) { languageTapToRows(state, false); }
void BM_LanguageTapToCategoryRows_20000Words(benchmark::State& state) { languageTapToRows(state, true); }

// The main thread's share of a step change: the batch from the categories to the goal and back.
void BM_StepChangeCategoriesToGoalAndBack(benchmark::State& state)
{
    auto& f = fixture();
    f.activate(f.bigPath);
    auto& screen = f.openFirstStart();
    screen.tableView->tableDelegate()->didSelectRow(*screen.tableView, { 0, f.russianRow(screen) });
    f.driver.advance(1);
    for (auto _ : state) {
        screen.showDailyGoal(10);
        state.PauseTiming();
        f.driver.advance(1);
        state.ResumeTiming();
        screen.backTo(ChooseLanguageViewController::Step::Categories);
        state.PauseTiming();
        f.driver.advance(1);
        state.ResumeTiming();
    }
}

void presentEditor(Fixture& f, std::optional<Category> category)
{
    auto sheet = EditCategoryViewController::create(*f.repository, *f.settings, std::move(category), nullptr);
    rootViewController(f.window)->present(std::move(sheet), false);
    f.window.layoutIfNeeded();
    f.time.runUntilIdle();
    f.frame();
}

Fixture& editFixture()
{
    auto& f = fixture();
    f.activate(f.seedPath);
    return f;
}

void BM_EditCategoryFirstFrame(benchmark::State& state)
{
    auto& f = editFixture();
    setRootViewController(f.window, std::make_unique<NavigationController>(std::make_unique<ViewController>()));
    for (auto _ : state) {
        presentEditor(f, std::nullopt);
        state.PauseTiming();
        rootViewController(f.window)->dismiss(false);
        f.driver.advance(1);
        state.ResumeTiming();
    }
}

void BM_EditCategoryIconTapToRedrawnGrid(benchmark::State& state)
{
    auto& f = editFixture();
    setRootViewController(f.window, std::make_unique<NavigationController>(std::make_unique<ViewController>()));
    presentEditor(f, std::nullopt);
    auto* sheet = dynamic_cast<NavigationController*>(rootViewController(f.window)->presentedViewController());
    auto* screen = sheet ? dynamic_cast<EditCategoryViewController*>(sheet->topViewController()) : nullptr;
    if (!screen) {
        state.SkipWithError("no editor");
        return;
    }
    const auto& names = AllAssets::categoryIconNames();
    size_t i = 0;
    for (auto _ : state) {
        screen->onIconSelected(names[i++ % 12]);
        f.time.runUntilIdle();
        f.frame(false);
    }
    rootViewController(f.window)->dismiss(false);
    f.driver.advance(1);
}

// Every choosable icon drawn once at grid size and scale 3; reports their pixel memory.
void BM_IconImagesAtScale3(benchmark::State& state)
{
    editFixture();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& name : AllAssets::categoryIconNames()) {
            const Image image = Image::named(name, 32, 3);
            bytes += size_t(image.pixelWidth()) * size_t(image.pixelHeight()) * 4;
        }
    }
    state.counters["icon_bytes"] = double(bytes);
}

void BM_ChooserWith100CategoriesFirstFrame(benchmark::State& state)
{
    auto& f = editFixture();
    f.settings->setNativeLanguage(NativeLanguage::Russian);
    const auto existing = DataRepository::queryCount("SELECT COUNT(*) FROM category");
    for (int64_t i = existing; i < 100; ++i)
        SQLiteBase::shared().execute("INSERT INTO category (id, is_custom, name_rus, name_eng) VALUES ('bench_" + std::to_string(i)
            + "', 1, 'Категория " + std::to_string(i) + "', 'Category " + std::to_string(i) + "')");
    for (auto _ : state) {
        auto root = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        auto* navigation = root.get();
        setRootViewController(f.window, std::move(root));
        ChooseCategoryViewController::push(*navigation, *f.repository, *f.settings, "top100", nullptr);
        f.driver.advance(0.6);
        f.frame();
    }
}

} // namespace

// Cold first: no icon has been drawn yet in this process.
BENCHMARK(BM_EditCategoryFirstFrame)->Name("BM_EditCategoryFirstFrame_Cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanguageTapToCategoryRows_Seed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanguageTapToCategoryRows_20000Words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepChangeCategoriesToGoalAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditCategoryFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditCategoryIconTapToRedrawnGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconImagesAtScale3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooserWith100CategoriesFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
