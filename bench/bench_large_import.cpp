// A CSV file of 1,000,000 rows (about 22 MB) imported as a learner does it, offscreen on a notched
// phone of 390 × 844 points at scale 2 over the large learning database (50,000 words in 100
// categories): the import category screen opens (reading, matching, the list of the first rows)
// and the tap on Import runs to the success mark (the words inserted and linked in one
// transaction). Goals: the whole under 43 s, and the process's peak memory ("peak_rss_mb") under
// 300 MB, so that a file of any size an import takes stays within a small machine's memory.
//
// Background work runs on the main loop here, so the time is the whole work of the import. The
// program measures once per run: its peak memory is that of one import.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Window.h"
#include "platform/rx/TestScheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/ImportCategoryPresenter.h"
#include "transfer/ImportCategoryViewController.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "ui/CustomNavigationController.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace platform::kit;

namespace {

constexpr int kRows = 1'000'000;

double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

class Owner : public ImportCategoryViewControllerDelegate {
public:
    int imported = 0;
    void onCategoryImported() override { ++imported; }
};

struct Fixture {
    Fixture()
    {
        setenv("LEXAFY_BUNDLE", LEXAFY_BENCH_BUNDLE, 0);
        bench::startScreens();
        platform::PreferenceStore::standard().setString("ui_language", "en");
        time.loop().bindToCurrentThread();
        window.makeKey();
        std::string pattern = (fs::temp_directory_path() / "lexafy-bench-large-import-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        settings.emplace(&SettingsRepository::shared());
        csv.emplace(*settings);
        apkg.emplace(*settings, root / "support");
        lexafy.emplace(*database.repository, *settings, root / "caches");
        provider.emplace(*csv, *apkg, *lexafy);
        // Written in pieces, so that the file's text is not held by this program.
        std::ofstream file(root / "Million.csv", std::ios::binary);
        std::string piece;
        for (int i = 0; i < kRows; ++i) {
            piece += "Massenwort" + std::to_string(i) + ";слово " + std::to_string(i) + "\n";
            if (piece.size() > (1u << 20)) {
                file << piece;
                piece.clear();
            }
        }
        file << piece;
        provider->fileUrl = (root / "Million.csv").string();
        provider->type = CategoryToImportProvider::ImportType::Csv;
    }
    ~Fixture()
    {
        setRootViewController(window, nullptr);
        time.runUntilIdle();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    LearningDatabase database { "bench_large_import", "BENCH_LARGE_IMPORT_KEEP_DB" };
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    rx::BackgroundOnMainLoop background;
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };
    fs::path root;
    std::optional<SettingsDefaults> settings;
    std::optional<CSVWordsReader> csv;
    std::optional<ApkgReader> apkg;
    std::optional<LexafyCategoryExporterImporter> lexafy;
    std::optional<CategoryToImportProvider> provider;
    Owner owner;
};

void BM_CsvImportOfAMillionRows(benchmark::State& state)
{
    auto& f = bench::fixture<Fixture>();
    for (auto _ : state) {
        // The screen from its first layout to the listed words.
        auto screen = std::make_unique<ImportCategoryViewController>(*f.database.repository, *f.settings, *f.provider);
        auto* raw = screen.get();
        raw->delegate = &f.owner;
        raw->rootViewController = true;
        setRootViewController(f.window, std::make_unique<CustomNavigationController>(std::move(screen)));
        f.window.layoutIfNeeded();
        f.time.runUntilIdle();
        f.window.layoutIfNeeded();
        f.window.renderFrame(f.image.painter(), 2, true);
        if (!raw->presenter.isLoaded()) {
            state.SkipWithError("the list did not appear");
            break;
        }
        // The tap on Import to the success mark (its flash's 0.3 s is virtual time).
        const int before = f.owner.imported;
        raw->presenter.importCategory();
        for (int step = 0; step < 100 && f.owner.imported == before; ++step) {
            f.time.runUntilIdle();
            f.time.advanceSeconds(0.1);
        }
        if (f.owner.imported == before) {
            state.SkipWithError("the import did not finish");
            break;
        }
        state.PauseTiming();
        state.counters["words"] = double(DataRepository::queryCount("SELECT COUNT(*) FROM word WHERE word LIKE 'Massenwort%'"));
        setRootViewController(f.window, nullptr);
        f.time.runUntilIdle();
        SQLiteBase::shared().execute("DELETE FROM word_category WHERE word_id IN (SELECT id FROM word WHERE word LIKE 'Massenwort%')");
        SQLiteBase::shared().execute("DELETE FROM word WHERE word LIKE 'Massenwort%'");
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
    bench::goal(state, "peak_rss_mb", 300);
    bench::goal(state, bench::kTimePerIteration, 43'000);
}
BENCHMARK(BM_CsvImportOfAMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
