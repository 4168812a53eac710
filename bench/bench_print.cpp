// Speed and memory goals of the printable word list (Release):
// - 250 words, medium text, every option on, 100 pictures of 640 x 480: the PDF file under 2 s;
// - 2,000 words with 400 pictures: under 10 s;
// - peak memory under 200 MB (one picture in memory at a time).
// The counter "peak_rss_mb" is the process's peak resident memory after the run.

#include "persistence/Picture.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/Word.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Application.h"
#include "platform/kit/Color.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImagePainter.h"
#include "platform/kit/Painter.h"
#include "settings/SettingsDefaults.h"
#include "tests/support/fixtures/TestData.h"
#include "transfer/PdfCreator.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using namespace platform::kit;

namespace {

double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A database of 2,000 words, each with a translation and three examples; 100 of the first 250 and
// 400 in all have a stored picture of 640 x 480 with real pixels.
struct Environment {
    fs::path root;
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;
    std::vector<Word> words;

    Environment()
    {
        Application::ensure();
        std::string pattern = (fs::temp_directory_path() / "lexafy-bench-print-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
        platform::PreferenceStore::standard().setString("native_language", "RUS");
        testdata::openMemoryDatabase();
        settings.emplace(&SettingsRepository::shared());
        repository.emplace(*settings);

        for (int i = 0; i < 2000; ++i) {
            Word w;
            w.setWord("das Beispielwort " + std::to_string(i));
            w.transcription = "[ˈbaɪ̯ʃpiːlˌvɔʁt]";
            w.setTranslation("пример слова номер " + std::to_string(i), NativeLanguage::Russian);
            w.setExamples({ { "Das ist ein #Beispiel# für das Wort, ziemlich lang geschrieben.", "Это #пример# для слова." },
                              { "Noch ein Satz mit dem #Wort#.", "Ещё одно предложение." },
                              { "Der dritte Satz.", "Третье предложение." } },
                NativeLanguage::Russian);
            if (i < 250 ? i % 5 < 2 : i % 35 < 6) {
                ImagePainter image({ 640, 480 }, 1);
                image.painter().fillRect({ 0, 0, 640, 480 }, Color::rgb(0.2, 0.5 + (i % 7) / 20.0, 0.7));
                image.painter().fillRect({ 100, 80, 300 + double(i % 200), 200 }, Color::rgb(0.9, 0.4, 0.1));
                auto png = image.finish().encodePng();
                Picture picture("user", "P" + std::to_string(i), Blob(png.begin(), png.end()), 1);
                picture.insert();
                w.pictureId = picture.id;
            }
            words.push_back(std::move(w));
        }
    }
    ~Environment()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Environment& environment()
{
    static Environment env;
    return env;
}

void BM_PrintPdf(benchmark::State& state)
{
    auto& env = environment();
    const size_t count = size_t(state.range(0));
    std::vector<Word> words(env.words.begin(), env.words.begin() + long(count));
    PdfCreator creator(*env.repository, *env.settings, env.root);
    PrintWordsOptions options; // medium, every option on
    for (auto _ : state) {
        std::optional<std::string> path;
        auto subscription = creator.createPdf(words, options, {}).subscribe([&](const std::string& p) { path = p; });
        if (!path)
            state.SkipWithError("the PDF was not written");
        benchmark::DoNotOptimize(path);
    }
    state.counters["file_kb"] = double(fs::file_size(creator.targetPath())) / 1024.0;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_PrintPdf)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
