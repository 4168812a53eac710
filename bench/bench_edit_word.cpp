// The word form offscreen on a 390 × 844 window at scale 2 over the large learning database (50,000
// words): the add form from its opening to the first frame; a keystroke in the word field to its rows
// redrawn (the pipeline, the rows, the diff and the frame; the debounced look-ups not counted); the
// same-spelling look-up; the picture picker from an 80-picture reply to the grid drawn; a 6000 × 4000
// photo reduced and PNG-encoded on a worker thread, with the memory that adds; and writing a new word
// with the reduced picture.

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "core/AccountDefaults.h"
#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DownscaleImage.h"
#include "persistence/repository/SettingsRepository.h"
#include "persistence/repository/WordService.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Application.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Window.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/LearningDatabase.h"
#include "ui/CustomNavigationController.h"
#include "words/EditWordViewController.h"
#include "words/PicturePickerViewController.h"
#include "words/PicturePickerViewPresenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace platform::kit;

namespace {

using bench::millisecondsOf;
using bench::percentile;

// A line of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:").
long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix(key);
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// Lets the peak resident size start again from the present one.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Answers at once with nothing: the benchmarks time the form, not the server.
class SilentWordService : public WordService {
public:
    explicit SilentWordService(const BaseDefaults& settings) : WordService(AccountDefaults::shared(), settings) { }
    rx::Single<std::vector<AutocompleteItem>> autocomplete(const std::string&) override
    {
        return rx::Single<std::vector<AutocompleteItem>>::just({});
    }
    rx::Single<SuggestPicturesResult> suggestPictures(const std::string&, const std::string&, const std::string&, int64_t, int64_t) override
    {
        return rx::Single<SuggestPicturesResult>::just({});
    }
};

struct Fixture {
    Fixture()
    {
        bench::startScreens();
        bench::useRussianLearner(prefs.standard());
        // The work runs where it would in the application's background, timed with the rest.
        rx::schedulers::setBackground(rx::schedulers::immediate());
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
        for (auto& row : SQLiteBase::shared().query("SELECT WORD AS SPELLING FROM WORD ORDER BY ID LIMIT 200 OFFSET 1000"))
            if (const auto* text = rowText(row, "SPELLING"))
                spellings.push_back(*text);
    }
    ~Fixture()
    {
        closeForm();
        setRootViewController(window, nullptr);
        rx::schedulers::setBackground(nullptr);
    }

    LearningDatabase database { "bench_edit_word", "BENCH_EDIT_WORD_KEEP_DB" };
    platform::ScopedMemoryPreferences prefs;
    platform::VirtualTime time { double(LearningDatabase::kNow) };
    SettingsDefaults settings { &SettingsRepository::shared() };
    SilentWordService wordService { settings };
    Window window { *DeviceProfile::named("phone-notch") };
    ImagePainter image { window.bounds().size, 2 };
    std::vector<std::string> spellings; // words of the database

    void frame()
    {
        window.layoutIfNeeded();
        window.renderFrame(image.painter(), 2, true);
    }

    // The add form presented over the root, without animation; its rows come after the pipeline's
    // 1 ms debounce.
    EditWordViewController& openForm()
    {
        auto presenter = std::make_unique<EditWordPresenter>(EditWordDependencies { *database.repository, wordService, settings });
        auto modal = EditWordViewController::makeModal({ .categoryId = database.categoryIds.front() }, std::move(presenter));
        auto* form = static_cast<EditWordViewController*>(static_cast<NavigationController&>(*modal).topViewController());
        rootViewController(window)->present(std::move(modal), false);
        time.advanceSeconds(0.002);
        frame();
        return *form;
    }
    void closeForm()
    {
        if (rootViewController(window) && rootViewController(window)->presentedViewController()) {
            rootViewController(window)->dismiss(false);
            time.advanceSeconds(1);
        }
    }
};

Fixture& fixture() { return bench::fixture<Fixture>(); }

void BM_AddFormOpenToFirstFrame(benchmark::State& state)
{
    auto& f = fixture();
    size_t rows = 0;
    for (auto _ : state) {
        EditWordViewController& form = f.openForm();
        state.PauseTiming();
        rows = 0;
        for (const auto& section : form.adapter().dataSource()->sections())
            rows += section.items.size();
        f.closeForm();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

// A letter typed into the word field: the field's text goes through the pipeline (past its 1 ms
// debounce), the rows are built and diffed and the frame drawn. The same-spelling and suggestion
// look-ups wait for their longer debounces, which this does not reach.
void BM_KeystrokeToRowsRedrawn(benchmark::State& state)
{
    auto& f = fixture();
    EditWordViewController& form = f.openForm();
    const std::string word = "Fahrradschlosser";
    size_t length = 0;
    std::vector<double> pipeline, frame;
    for (auto _ : state) {
        length = length % word.size() + 1;
        const std::string text = word.substr(0, length);
        pipeline.push_back(millisecondsOf([&] {
            form.onTextChanged("word", text);
            f.time.advanceSeconds(0.002);
            f.window.layoutIfNeeded();
        }));
        frame.push_back(millisecondsOf([&] { f.window.renderFrame(f.image.painter(), 2, true); }));
        if (length == word.size()) {
            state.PauseTiming();
            f.time.advanceSeconds(1); // the debounced look-ups run outside the timing
            state.ResumeTiming();
        }
    }
    state.counters["rows_ms"] = percentile(pipeline, 0.5);
    state.counters["frame_ms"] = percentile(frame, 0.5);
    std::vector<double> total(pipeline.size());
    for (size_t i = 0; i < total.size(); ++i)
        total[i] = pipeline[i] + frame[i];
    state.counters["median_ms"] = percentile(total, 0.5);
    f.closeForm();
}

void BM_SameSpellingLookup(benchmark::State& state)
{
    auto& f = fixture();
    size_t n = 0;
    size_t found = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const std::string& text = f.spellings[n++ % f.spellings.size()];
        times.push_back(millisecondsOf([&] { found += runSingle(f.database.repository->findSameWords(text)).size(); }));
    }
    state.counters["found_per_lookup"] = double(found) / double(std::max<size_t>(n, 1));
    state.counters["median_ms"] = percentile(times, 0.5);
}

// The picker on screen, then a reply of 80 pictures shown and drawn. The previews load on the real
// background threads meanwhile and are not waited for.
void BM_PickerReplyToGridDrawn(benchmark::State& state)
{
    auto& f = fixture();
    rx::schedulers::setBackground(nullptr);
    auto picker = std::make_unique<PicturePickerViewController>(std::make_unique<PicturePickerViewPresenter>(f.wordService, f.settings));
    auto* screen = picker.get();
    setRootViewController(f.window, std::make_unique<CustomNavigationController>(std::move(picker)));
    f.time.advanceSeconds(1);
    f.frame();
    std::vector<AnyPicture> pictures;
    for (int i = 0; i < PicturePickerViewPresenter::kPerPage; ++i)
        pictures.push_back({ "pixabay", std::to_string(i), "http://127.0.0.1:9/preview" + std::to_string(i) + ".jpg" });
    size_t cells = 0;
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(millisecondsOf([&] {
            screen->showPictures(pictures, std::string("Powered by pictures"));
            f.frame();
        }));
        state.PauseTiming();
        cells = screen->pictureCollectionView().visibleCells().size();
        screen->showPictures({}, std::nullopt);
        f.frame();
        state.ResumeTiming();
    }
    state.counters["cells_built"] = double(cells);
    state.counters["median_ms"] = percentile(times, 0.5);
    setRootViewController(f.window, std::make_unique<ViewController>());
    f.time.advanceSeconds(1);
    rx::schedulers::setBackground(rx::schedulers::immediate());
}

// A camera-sized photo with detail everywhere (gradients and noise), so that the encoder has real
// work, as a decoded image.
Image makePhoto(int width, int height)
{
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const size_t header = ppm.size();
    ppm.resize(header + size_t(width) * size_t(height) * 3);
    std::mt19937 rng(7);
    auto* pixel = reinterpret_cast<uint8_t*>(ppm.data() + header);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t noise = rng();
            *pixel++ = uint8_t((x * 255 / width + (noise & 31)) & 255);
            *pixel++ = uint8_t((y * 255 / height + ((noise >> 8) & 31)) & 255);
            *pixel++ = uint8_t(((x + y) / 16 + ((noise >> 16) & 31)) & 255);
        }
    return Image::decode(std::span(reinterpret_cast<const uint8_t*>(ppm.data()), ppm.size()));
}

const Image& photo()
{
    static const Image image = makePhoto(6000, 4000);
    return image;
}

// What the save does with a chosen photo on its background thread, run on a thread of its own
// while the main thread waits; the peak counts what it adds above the photo already in memory.
void BM_PhotoReducedAndEncoded(benchmark::State& state)
{
    const Image& source = photo();
    size_t bytes = 0;
    long extraKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long before = statusKb("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();
        std::vector<uint8_t> png;
        std::thread worker([&] { png = downscaleImage(source).encodePng(); });
        worker.join();
        state.PauseTiming();
        extraKb = std::max(extraKb, statusKb("VmHWM:") - before);
        bytes = png.size();
        state.ResumeTiming();
    }
    state.counters["png_kb"] = double(bytes) / 1024.0;
    state.counters["extra_peak_mb"] = double(extraKb) / 1024.0;
}

// A new word written with its reduced picture: the word row, its category link and the picture row.
void BM_SaveWordWithPicture(benchmark::State& state)
{
    auto& f = fixture();
    const std::vector<uint8_t> png = downscaleImage(photo()).encodePng();
    int n = 0;
    std::vector<double> times, wordRow, picture;
    for (auto _ : state) {
        const std::string text = "Benchwort" + std::to_string(n++);
        Word word;
        wordRow.push_back(millisecondsOf([&] {
            word = runSingle(f.database.repository->saveNewWord(text, "", std::nullopt, "слово", {}, false, std::nullopt, std::nullopt,
                                                                f.database.categoryIds.front()));
        }));
        picture.push_back(millisecondsOf([&] {
            const auto saved = f.database.repository->saveWordPicture(word, "user", "BENCH" + std::to_string(n), Blob(png), true)
                                   .subscribe([] { }, [](const rx::Error& e) {
                                       std::fprintf(stderr, "error: %s\n", e.message().c_str());
                                       std::abort();
                                   });
        }));
        times.push_back(wordRow.back() + picture.back());
    }
    state.counters["word_row_ms"] = percentile(wordRow, 0.5);
    state.counters["picture_ms"] = percentile(picture, 0.5);
    state.counters["png_kb"] = double(png.size()) / 1024.0;
    state.counters["median_ms"] = percentile(times, 0.5);
}

} // namespace

BENCHMARK(BM_AddFormOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_KeystrokeToRowsRedrawn)->Unit(benchmark::kMillisecond)->Iterations(160);
BENCHMARK(BM_SameSpellingLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerReplyToGridDrawn)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PhotoReducedAndEncoded)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveWordWithPicture)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) { return bench::runBenchmarks<Fixture>(argc, argv); }
