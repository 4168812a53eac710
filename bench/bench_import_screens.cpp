// The import screens offscreen on a notched phone of 390 × 844 points at scale 2, over the large
// learning database (50,000 words in 100 categories):
// - a CSV file of 20,000 lines: the import category screen from its first layout to the first frame
//   of the listed words (reading, matching and the list), under 1.5 s;
// - a keystroke in the name row to the redrawn list with those 20,000 rows, under 30 ms;
// - Import of the 20,000 new words up to the success mark, under 2 s; of a package's 1,000 words with
//   a picture and a sound each (the pictures stored, the sounds saved), under 6 s;
// - the package screen with five note types: opened to its sections (the small package's read
//   included) under 100 ms, a switch to the new button title under 16 ms, the field picker open
//   under 50 ms;
// - the counter "peak_rss_mb": the process's peak memory (goal with the 20,000-row list: 250 MB).
//
// Background work runs on the main loop here, so the times are the whole work of each step.

#include "bench/BenchScreens.h"
#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/archive/Archive.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Application.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Window.h"
#include "platform/rx/TestScheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "tests/support/fixtures/PackageCollection.h"
#include "transfer/ApkgImportViewController.h"
#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/CategoryToImportProvider.h"
#include "transfer/ImportCategoryPresenter.h"
#include "transfer/ImportCategoryViewController.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "ui/CustomNavigationController.h"
#include "ui/ToggleRows.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>

namespace fs = std::filesystem;
using namespace platform::kit;

namespace {

// getrusage gives the highest resident set this process has reached so far, not its current size.
// Linux reports ru_maxrss in kilobytes, so dividing by 1024 yields megabytes; for example 256,000
// becomes 250 MB.
double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The parent folders are created first so a path inside a folder not made yet, such as a package's
// source folder, can be written. Binary mode keeps the PNG and random sound bytes exactly as
// given.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A package: note types (id, name, fields) and notes (type id, fields joined by U+001F); `media`
// archive names to note names and bytes.
void writePackage(const fs::path& archive, const std::vector<std::tuple<int64_t, std::string, std::vector<std::string>>>& types,
    const std::vector<std::pair<int64_t, std::string>>& notes, const std::vector<std::tuple<std::string, std::string, std::string>>& media)
{
    // The package is assembled in a sibling folder named after the archive, for example
    // Five.apkg.src. It is emptied first so files from an earlier run cannot end up in the new
    // archive, and it is removed again once packed.
    const fs::path folder = archive.parent_path() / (archive.filename().string() + ".src");
    fs::remove_all(folder);
    fs::create_directories(folder);
    nlohmann::json models = nlohmann::json::object();
    // Note types are keyed by their id as text, each with its name and a list of field objects;
    // for example type 1 becomes "1": name "Type 1", flds Front, Back, Notes.
    for (const auto& [id, name, fields] : types) {
        nlohmann::json flds = nlohmann::json::array();
        for (const auto& field : fields)
            flds.push_back({ { "name", field } });
        models[std::to_string(id)] = { { "name", name }, { "flds", flds } };
    }
    testdata::writeCollection(folder / "collection.anki2", models.dump(), testdata::numberedNotes(notes));
    nlohmann::json map = nlohmann::json::object();
    // The media map pairs each stored entry name with the name the notes use, for example "6" with
    // "pic3.png". Each file's bytes are written under the entry name.
    for (const auto& [archiveName, noteName, bytes] : media) {
        map[archiveName] = noteName;
        writeFile(folder / archiveName, bytes);
    }
    writeFile(folder / "media", map.dump());
    // A failed pack ends the program, since every package measure depends on this archive.
    if (!platform::archive::pack(folder, archive))
        std::abort();
    fs::remove_all(folder);
}

// Counts completed imports. importToSuccessMark compares this count against its value before the
// tap to tell when an import has finished.
class Owner : public ImportCategoryViewControllerDelegate {
public:
    int imported = 0;
    void onCategoryImported() override { ++imported; }
};

struct Fixture {
    Fixture()
    {
        // The last argument 0 leaves any LEXAFY_BUNDLE already set in the environment as it is.
        setenv("LEXAFY_BUNDLE", LEXAFY_BENCH_BUNDLE, 0);
        bench::startScreens();
        platform::PreferenceStore::standard().setString("ui_language", "en");
        // The virtual clock's loop serves this thread, so scheduled and background work runs only
        // inside runUntilIdle or an advance of virtual time.
        time.loop().bindToCurrentThread();
        window.makeKey();
        // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder.
        // Without it nothing else has a place to live, so failure aborts.
        std::string pattern = (fs::temp_directory_path() / "lexafy-bench-import-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        // The optionals are built only once root is known, and in dependency order: each takes
        // references to the ones before it, so the provider comes last.
        settings.emplace(&SettingsRepository::shared());
        csv.emplace(*settings);
        apkg.emplace(*settings, root / "support");
        lexafy.emplace(*database.repository, *settings, root / "caches");
        provider.emplace(*csv, *apkg, *lexafy);

        std::string text;
        // Each line is a word and its translation split by a semicolon, for example
        // "Importwort0;слово 0". The shared prefix lets the benchmarks find and delete these words
        // again.
        for (int i = 0; i < 20000; ++i)
            text += "Importwort" + std::to_string(i) + ";слово " + std::to_string(i) + "\n";
        writeFile(root / "Vokabeln.csv", text);

        // Five note types of ten notes each.
        std::vector<std::tuple<int64_t, std::string, std::vector<std::string>>> types;
        std::vector<std::pair<int64_t, std::string>> notes;
        // Words are numbered type × 100 + n, so the fifth note of type 3 is Typwort304. \x1f
        // separates the three fields.
        for (int64_t type = 1; type <= 5; ++type) {
            types.emplace_back(type, "Type " + std::to_string(type), std::vector<std::string> { "Front", "Back", "Notes" });
            for (int n = 0; n < 10; ++n)
                notes.emplace_back(type, "Typwort" + std::to_string(type * 100 + n) + "\x1fслово\x1fnote");
        }
        writePackage(root / "Five.apkg", types, notes, {});

        // 1,000 notes, each with a picture of 800 × 600 and a sound of 16 KB.
        auto png = Image::blank({ 800, 600 }, 1).encodePng();
        const std::string picture(png.begin(), png.end());
        // The fixed seed gives the same sound bytes on every run.
        std::mt19937 random(7);
        std::vector<std::tuple<std::string, std::string, std::string>> media;
        notes.clear();
        for (int i = 0; i < 1000; ++i) {
            std::string sound(16 * 1024, '\0');
            for (auto& c : sound)
                c = char(random());
            // Note i stores its picture as entry 2i and its sound as 2i + 1; for example note 3
            // uses "6" for pic3.png and "7" for snd3.mp3.
            media.emplace_back(std::to_string(2 * i), "pic" + std::to_string(i) + ".png", picture);
            media.emplace_back(std::to_string(2 * i + 1), "snd" + std::to_string(i) + ".mp3", sound);
            // The third field refers to both files by their note names, through an img tag and a
            // [sound:] mark.
            notes.emplace_back(1, "Medienwort" + std::to_string(i) + "\x1fслово " + std::to_string(i) + "\x1f<img src=\"pic" + std::to_string(i)
                    + ".png\">[sound:snd" + std::to_string(i) + ".mp3]");
        }
        writePackage(root / "Media.apkg", { { 1, "Basic", { "Front", "Back", "Media" } } }, notes, media);
    }
    ~Fixture()
    {
        // The error_code overload reports failure in ec instead of throwing.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Layout is settled before the frame is rendered into the scale-2 image.
    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }

    // The screen is placed as the root of a navigation controller. The idle run finishes its
    // reading and matching before the frame is drawn. The returned reference points into what the
    // window holds, so it is used only until closeScreens.
    ImportCategoryViewController& showImportScreen()
    {
        auto screen = std::make_unique<ImportCategoryViewController>(*database.repository, *settings, *provider);
        auto* raw = screen.get();
        raw->delegate = &owner;
        raw->rootViewController = true;
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(screen)));
        window.layoutIfNeeded();
        time.runUntilIdle();
        frame();
        return *raw;
    }

    // The file path is set before the screen enters the window, and the idle run lets its package
    // read complete before the first frame.
    ApkgImportViewController& showPackageScreen(const fs::path& file)
    {
        auto screen = std::make_unique<ApkgImportViewController>(*apkg, *provider);
        auto* raw = screen.get();
        raw->fileUrl = file.string();
        raw->rootViewController = true;
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(screen)));
        window.layoutIfNeeded();
        time.runUntilIdle();
        frame();
        return *raw;
    }

    // Clearing the root releases the shown screens, so references from the show methods must not
    // be used afterwards. The idle run drains work they left queued.
    void closeScreens()
    {
        setRootViewController(window, nullptr);
        time.runUntilIdle();
    }

    // Resetting data makes the next import screen work from the CSV file rather than from anything
    // the provider still holds, such as the media package's words.
    void useCsv()
    {
        provider->fileUrl = (root / "Vokabeln.csv").string();
        provider->type = CategoryToImportProvider::ImportType::Csv;
        provider->data.reset();
    }

    LearningDatabase database { "bench_import_screens", "BENCH_IMPORT_SCREENS_KEEP_DB" };
    // Virtual time starts at the database fixture's kNow.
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

// Made once and left for the process's end, so no window outlives the toolkit in static teardown.
Fixture& fixture()
{
    // The exit handler removes the temporary folder because the destructor never runs. By then
    // fixture() returns the same object.
    static Fixture* f = [] {
        auto* made = new Fixture;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fixture().root, ec);
        });
        return made;
    }();
    return *f;
}

void BM_CsvScreenToFirstListFrame(benchmark::State& state)
{
    auto& f = fixture();
    // The timed part is pointing the provider at the CSV and showing the screen up to its first
    // frame. The check and the closing are paused.
    for (auto _ : state) {
        f.useCsv();
        auto& screen = f.showImportScreen();
        benchmark::DoNotOptimize(&screen);
        state.PauseTiming();
        if (!screen.presenter.isLoaded())
            state.SkipWithError("the list did not appear");
        f.closeScreens();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CsvScreenToFirstListFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_NameKeystrokeToRedrawnList(benchmark::State& state)
{
    auto& f = fixture();
    f.useCsv();
    auto& screen = f.showImportScreen();
    std::string name = "Vokabeln";
    for (auto _ : state) {
        // Each keystroke lengthens the name by one letter, alternating by length: "Vokabeln" has 8
        // letters and gets "b", then 9 letters gets "a". Every call is therefore a real change.
        name += name.size() % 2 ? "a" : "b";
        screen.onTextChanged(ImportCategoryPresenter::kNameItemId, name);
        f.frame();
    }
    // The rows counter is the number of new words the presenter lists after the last keystroke.
    state.counters["rows"] = double(screen.presenter.newWordsCount());
    state.counters["peak_rss_mb"] = peakRssMb();
    f.closeScreens();
}
BENCHMARK(BM_NameKeystrokeToRedrawnList)->Unit(benchmark::kMillisecond);

// From the tap on Import to the success mark's end (the flash's 0.3 s is virtual time).
void importToSuccessMark(benchmark::State& state, ImportCategoryViewController& screen)
{
    auto& f = fixture();
    const int before = f.owner.imported;
    state.ResumeTiming();
    screen.presenter.importCategory();
    for (int step = 0; step < 100 && f.owner.imported == before; ++step) {
        f.time.runUntilIdle();
        f.time.advanceSeconds(0.1);
    }
    state.PauseTiming();
    if (f.owner.imported == before)
        state.SkipWithError("the import did not finish");
}

void BM_ImportOf20000NewWords(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.useCsv();
        auto& screen = f.showImportScreen();
        importToSuccessMark(state, screen);
        f.closeScreens();
        // Deleting the imported words makes them new again for any later iteration.
        SQLiteBase::shared().execute("DELETE FROM word WHERE word LIKE 'Importwort%'");
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ImportOf20000NewWords)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ImportOfPackageWithMedia(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // The package screen reads the package and prepares the words with their media.
        auto& package = f.showPackageScreen(f.root / "Media.apkg");
        package.presenter.importWords();
        f.time.runUntilIdle();
        f.time.advanceSeconds(1);
        auto& screen = f.showImportScreen();
        importToSuccessMark(state, screen);
        f.closeScreens();
        // The words are counted before they are deleted.
        state.counters["words"] = double(DataRepository::queryCount("SELECT COUNT(*) FROM word WHERE word LIKE 'Medienwort%'"));
        SQLiteBase::shared().execute("DELETE FROM word WHERE word LIKE 'Medienwort%'");
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ImportOfPackageWithMedia)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PackageScreenFiveTypesToSections(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto& screen = f.showPackageScreen(f.root / "Five.apkg");
        state.PauseTiming();
        // One fields provider is expected per note type, so five for Five.apkg.
        if (screen.presenter.fieldsProviders.size() != 5)
            state.SkipWithError("the note types did not appear");
        f.closeScreens();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PackageScreenFiveTypesToSections)->Unit(benchmark::kMillisecond);

void BM_PackageSwitchToNewButtonTitle(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.showPackageScreen(f.root / "Five.apkg");
    const SwitchAdapterDelegate::Item* toggle = nullptr;
    // The first switch item in section order is used.
    for (const auto& section : screen.adapter().dataSource()->sections())
        for (const auto& item : section.items)
            if (!toggle)
                toggle = dynamic_cast<const SwitchAdapterDelegate::Item*>(item.get());
    if (!toggle) {
        state.SkipWithError("no switch");
        return;
    }
    const auto item = *toggle;
    bool on = false;
    // on starts false, so the toggles alternate off, on, off and so on, each followed by a frame.
    for (auto _ : state) {
        screen.onSwitchToggled(item, on);
        on = !on;
        f.frame();
    }
    f.closeScreens();
}
BENCHMARK(BM_PackageSwitchToNewButtonTitle)->Unit(benchmark::kMillisecond);

void BM_PackageFieldPickerOpen(benchmark::State& state)
{
    auto& f = fixture();
    auto& screen = f.showPackageScreen(f.root / "Five.apkg");
    // The row and section of the first fields provider are used. The row is then found in the list
    // by its id.
    const std::string rowId = screen.presenter.fieldsProviders.begin()->second->translationRowId();
    const std::string sectionId = screen.presenter.fieldsProviders.begin()->first;
    ListItemPtr row;
    for (const auto& section : screen.adapter().dataSource()->sections())
        for (const auto& item : section.items)
            if (item->id == rowId)
                row = item;
    if (!row) {
        state.SkipWithError("no field row");
        return;
    }
    for (auto _ : state) {
        screen.presenter.onListItemClick(*row, sectionId);
        f.frame();
        state.PauseTiming();
        // Closing the picker without animation and the virtual second stay outside timing, so each
        // iteration opens it afresh.
        if (auto* picker = screen.presentedViewController())
            picker->dismiss(false);
        f.time.advanceSeconds(1);
        state.ResumeTiming();
    }
    f.closeScreens();
}
BENCHMARK(BM_PackageFieldPickerOpen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
