// Speed goals of the import and export formats (Release):
// - a package of 20,000 notes (two note types, HTML fields) with 2,000 media files (1,000 pictures
//   of 800 x 600, 1,000 sounds of 16 KB): reading under 2 s; building all words under 10 s, the
//   notes without media under 2 s;
// - a CSV file of 100,000 lines (about 6 MB, 2 to 6 fields, a tenth quoted): read and parsed under
//   300 ms;
// - a category of 5,000 words with 500 custom pictures and 1,000 audio records: export, and reading
//   it back, each under 1.5 s.
// - hostile files end within 10 s and 500 MB with the learner's message: a CSV file of 50 MB of line
//   breaks; a package with a 1 MB field of unclosed picture tags and sound references and a note
//   type of 20,000 fields; one recording of 19 MB named by 10 notes of a package or 10 words of a
//   category file (read once, its bytes shared), and one of 100 MB (refused by the cap); the SQL
//   "like" of a 49,000-character literal against 1 MB of text.
// The counter "peak_rss_mb" is the process's peak resident memory after the run (run one hostile
// case alone with --benchmark_filter to read its own peak).

#include "core/BaseDefaults.h"
#include "persistence/SQLValue.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/DataRepository.h"
#include "platform/archive/Archive.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Image.h"
#include "tests/support/fixtures/PackageCollection.h"
#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/LexafyCategoryExporterImporter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Parent directories are created first. The temporary stream is flushed and closed at the end of
// the statement, so the file is complete when the function returns.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// getrusage reports the highest resident size of the whole process so far. On Linux ru_maxrss is
// in kilobytes, so dividing by 1024 gives megabytes. The value also includes every benchmark that
// ran earlier.
double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Reads a single's value during subscribe. If no value arrives by the time subscribe returns, it
// prints the error message, which is empty if neither callback ran, and aborts the process.
template <class T>
T valueOf(const rx::Single<T>& single)
{
    std::optional<T> value;
    std::string error;
    auto subscription = single.subscribe([&](const T& v) { value = v; }, [&](const rx::Error& e) { error = e.message(); });
    if (!value) {
        std::fprintf(stderr, "failed: %s\n", error.c_str());
        std::abort();
    }
    return *value;
}

// One temporary root per process holds every file these benchmarks write.
struct Environment {
    fs::path root;
    BaseDefaults settings;
    Environment()
    {
        std::string pattern = (fs::temp_directory_path() / "lexafy-bench-transfer-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer with a unique name and creates the directory,
        // which is why root is set from pattern afterwards.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        // A fresh standard preference store is installed with only the native language set, so the
        // readers see "RUS".
        platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
        platform::PreferenceStore::standard().setString("native_language", "RUS");
    }
    ~Environment()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        fs::remove_all(root, ec);
    }
};

Environment& environment()
{
    // Built on first use and removed at process exit, together with everything under root.
    static Environment instance;
    return instance;
}

// The package, built once.

fs::path package()
{
    // The lambda runs once per process, on the first call. Every later call returns the same
    // archive path without rebuilding it.
    static const fs::path path = [] {
        const fs::path folder = environment().root / "package";
        fs::create_directories(folder);
        nlohmann::json models = nlohmann::json::object();
        models["1"] = { { "name", "Basic" }, { "flds", { { { "name", "Front" } }, { { "name", "Back" } }, { { "name", "Media" } } } } };
        models["2"] = { { "name", "Reverse" }, { "flds", { { { "name", "Word" } }, { { "name", "Meaning" } } } } };
        std::vector<std::pair<int64_t, std::string>> notes;
        for (int i = 0; i < 20000; ++i) {
            // Even notes use the three-field "1" type and odd notes the two-field "2" type; fields
            // are separated by \x1f.
            const bool basic = i % 2 == 0;
            std::string flds = "<b>Wort" + std::to_string(i) + "</b>\x1fслово<div>значение " + std::to_string(i) + "</div>";
            if (basic) {
                flds += "\x1f";
                // A multiple of 20 is always even, so only basic notes carry media. i = 0, 20, …,
                // 19980 gives 1000 notes, and i = 40, for example, names pic2.jpg and snd2.mp3.
                if (i % 20 == 0)
                    flds += "<img src=\"pic" + std::to_string(i / 20) + ".jpg\">[sound:snd" + std::to_string(i / 20) + ".mp3]";
            }
            notes.emplace_back(basic ? 1 : 2, std::move(flds));
        }
        testdata::writeCollection(folder / "collection.anki2", models.dump(), testdata::numberedNotes(notes));
        // The same PNG bytes are written for every picture entry.
        auto png = platform::kit::Image::blank({ 800, 600 }, 1).encodePng();
        const std::string picture(png.begin(), png.end());
        // The fixed seed makes the sound bytes the same on every run. char() keeps only the low
        // byte of each 32-bit draw.
        std::mt19937 random(7);
        nlohmann::json media = nlohmann::json::object();
        for (int i = 0; i < 1000; ++i) {
            // The media map sends file 2i to picture i and 2i+1 to sound i. For example, i = 3
            // maps "6" to pic3.jpg and "7" to snd3.mp3.
            media[std::to_string(2 * i)] = "pic" + std::to_string(i) + ".jpg";
            media[std::to_string(2 * i + 1)] = "snd" + std::to_string(i) + ".mp3";
            writeFile(folder / std::to_string(2 * i), picture);
            std::string sound(16 * 1024, '\0');
            for (auto& c : sound)
                c = char(random());
            writeFile(folder / std::to_string(2 * i + 1), sound);
        }
        writeFile(folder / "media", media.dump());
        const fs::path archive = environment().root / "deck.apkg";
        if (!platform::archive::pack(folder, archive))
            std::abort();
        // Only the packed archive is kept; the source folder is removed once packing succeeds.
        fs::remove_all(folder);
        return archive;
    }();
    return path;
}

ApkgReader& reader()
{
    // One reader is shared. BM_ImportNotes imports from the package that readPackage() last loaded
    // into this same instance.
    static ApkgReader instance(environment().settings, environment().root / "support");
    return instance;
}

// Expects the read to finish during subscribe and aborts on any reported error.
void readPackage()
{
    std::string error;
    auto subscription = reader().readPackage(package().string(), {}).subscribe([] {}, [&](const rx::Error& e) { error = e.message(); });
    if (!error.empty()) {
        std::fprintf(stderr, "read failed: %s\n", error.c_str());
        std::abort();
    }
}

void BM_ReadPackage(benchmark::State& state)
{
    package();
    for (auto _ : state)
        readPackage();
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ReadPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportNotes(benchmark::State& state)
{
    // The package is read before the loop, so only importNotes is timed. Arg 1 maps type "1" with
    // "Media" in both of its first entries, Arg 0 leaves them empty, and type "2" never has them.
    readPackage();
    const bool withMedia = state.range(0) == 1;
    ApkgReader::Mappings mappings {
        { "1", { withMedia ? "Media" : "", withMedia ? "Media" : "", { "Front", std::nullopt, "Back" } } },
        { "2", { "", "", { "Word", std::nullopt, "Meaning" } } },
    };
    size_t words = 0;
    for (auto _ : state)
        words = valueOf(reader().importNotes(mappings, {}))->words.size();
    state.counters["words"] = double(words);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ImportNotes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReadCsv(benchmark::State& state)
{
    std::mt19937 random(3);
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        // 2 + random() % 5 gives between 2 and 6 fields per line.
        const int fields = 2 + int(random() % 5);
        for (int f = 0; f < fields; ++f) {
            if (f)
                text += ';';
            const std::string value = "Feld" + std::to_string(i) + "_" + std::to_string(f) + " текст";
            text += i % 10 == 0 ? "\"" + value + ";x\"" : value;
        }
        text += '\n';
    }
    const fs::path file = environment().root / "words.csv";
    writeFile(file, text);
    CSVWordsReader csv(environment().settings);
    size_t words = 0;
    for (auto _ : state)
        words = valueOf(csv.read(file.string()))->words.size();
    state.counters["words"] = double(words);
    // The size is counted in UTF-8 bytes, the same bytes written to the file.
    state.counters["megabytes"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

struct ExportDatabase {
    // The repository is constructed before the constructor body, so before the shared database is
    // closed and reopened on export.db.
    DataRepository repository { environment().settings };
    ExportDatabase()
    {
        auto& db = SQLiteBase::shared();
        db.close();
        db.open((environment().root / "export.db").string());
        Schema::create(db);
        db.execute("INSERT INTO category (id, is_custom, is_selected, name_rus) VALUES ('c', 1, 1, 'Export')");
        std::mt19937 random(5);
        auto png = platform::kit::Image::blank({ 640, 480 }, 1).encodePng();
        // Everything goes into one transaction. The 5000 words are all linked to 'c'; every tenth
        // gets a 640 × 480 picture (500 in all) and every fifth gets a 16 KB recording (1000 in
        // all). Word 0 gets both.
        const auto outcome = db.transaction([&] {
            for (int i = 0; i < 5000; ++i) {
                Word word;
                word.setWord("Wort" + std::to_string(i));
                word.rus = "слово " + std::to_string(i);
                word.examplesRus = R"([{"o":"Ein Satz","t":"Фраза"}])";
                word.insert();
                db.execute("INSERT INTO word_category (word_id, category_id) VALUES (?, 'c')", SQLParams { *word.id });
                if (i % 10 == 0) {
                    Picture picture("user", "p" + std::to_string(i), Blob(png.begin(), png.end()), 1);
                    picture.insert();
                    db.execute("UPDATE word SET picture_id = ? WHERE id = ?", SQLParams { *picture.id, *word.id });
                }
                if (i % 5 == 0) {
                    Blob sound(16 * 1024);
                    for (auto& b : sound)
                        b = uint8_t(random());
                    DataRepository::setWordAudios(*word.id, std::nullopt, { DataRepository::saveAudio("a" + std::to_string(i), sound, true, std::nullopt) });
                }
            }
            return TransactionBody::Commit;
        });
        // If the transaction does not commit, the constructor throws, so no half-written database
        // is used for timing.
        if (!outcome.committed())
            throw std::runtime_error("the export database could not be written");
    }
};

void BM_ExportCategory(benchmark::State& state)
{
    // The function-local static builds the database on the first run, before the loop, so its cost
    // is not timed.
    static ExportDatabase database;
    LexafyCategoryExporterImporter exporter(database.repository, environment().settings, environment().root / "caches");
    std::string archive;
    for (auto _ : state)
        archive = valueOf(exporter.exportCategory("c", {}));
    // The last export is copied to a fixed name for BM_ReadCategoryFile. Benchmarks run in
    // registration order, and this one is registered first.
    const fs::path kept = environment().root / "export.lexafy";
    fs::copy_file(archive, kept, fs::copy_options::overwrite_existing);
    state.counters["megabytes"] = double(fs::file_size(kept)) / 1e6;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ExportCategory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadCategoryFile(benchmark::State& state)
{
    const fs::path file = environment().root / "export.lexafy";
    // The benchmark is skipped when the export has not run, for example when a filter leaves
    // BM_ExportCategory out.
    if (!fs::exists(file)) {
        state.SkipWithError("run BM_ExportCategory first");
        return;
    }
    DataRepository repository(environment().settings);
    LexafyCategoryExporterImporter importer(repository, environment().settings, environment().root / "caches");
    size_t words = 0;
    for (auto _ : state) {
        // The import folder is cleared inside the timed loop, so every read starts from an empty
        // folder and the clearing is counted too.
        importer.clearImportFolder();
        words = importer.importArchive(file)->words.size();
    }
    state.counters["words"] = double(words);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ReadCategoryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The error of a single that is expected to fail; aborts when it succeeds.
template <class T>
std::string errorOf(const rx::Single<T>& single)
{
    // Returns the message of the failure, which is empty if neither callback ran during subscribe.
    std::string error;
    bool succeeded = false;
    auto subscription = single.subscribe([&](const T&) { succeeded = true; }, [&](const rx::Error& e) { error = e.message(); });
    if (succeeded) {
        std::fprintf(stderr, "a hostile file was accepted\n");
        std::abort();
    }
    return error;
}

void BM_HostileCsvLineBreaks(benchmark::State& state)
{
    const fs::path file = environment().root / "breaks.csv";
    // 50u << 20 is 52,428,800 bytes, every one a line break. errorOf aborts if the reader accepts
    // the file.
    writeFile(file, std::string(50u << 20, '\n'));
    CSVWordsReader csv(environment().settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(errorOf(csv.read(file.string())));
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_HostileCsvLineBreaks)->Unit(benchmark::kMillisecond)->Iterations(2);

// A package of two notes: one with a field of `fieldBytes` of unclosed tags, one of a note type
// with `fields` fields; or, with a recording, ten notes naming one recording of `recordingBytes`.
fs::path hostilePackage(const std::string& name, size_t fieldBytes, int fields, size_t recordingBytes)
{
    const fs::path folder = environment().root / (name + ".src");
    // Removing the folder first means a rerun under the same name starts from an empty source.
    fs::remove_all(folder);
    fs::create_directories(folder);
    nlohmann::json models = nlohmann::json::object();
    models["1"] = { { "name", "Basic" }, { "flds", { { { "name", "Front" } }, { { "name", "Back" } }, { { "name", "Sound" } } } } };
    nlohmann::json wide = nlohmann::json::array();
    std::string wideValues;
    for (int i = 0; i < fields; ++i) {
        wide.push_back({ { "name", "F" + std::to_string(i) } });
        // Values alternate starting with "text". For example, fields = 3 gives "text", an img tag
        // naming p.png, then "text".
        wideValues += (i ? "\x1f" : "") + std::string(i % 2 ? "<img src=\"p.png\">" : "text");
    }
    models["2"] = { { "name", "Wide" }, { "flds", wide } };
    std::vector<std::pair<int64_t, std::string>> notes;
    if (fieldBytes > 0) {
        std::string field;
        // The fragment is repeated until the field reaches fieldBytes, so it ends at or just past
        // that size. No tag, quote or bracket is ever closed.
        while (field.size() < fieldBytes)
            field += "<img src=\"x[sound:y";
        notes.emplace_back(1, "Wort\x1f" + field + "\x1f");
    }
    if (fields > 0)
        notes.emplace_back(2, wideValues);
    if (recordingBytes > 0) {
        for (int i = 0; i < 10; ++i)
            notes.emplace_back(1, "Wort" + std::to_string(i) + "\x1fслово\x1f[sound:big.mp3]");
    }
    testdata::writeCollection(folder / "collection.anki2", models.dump(), testdata::numberedNotes(notes));
    nlohmann::json media = nlohmann::json::object();
    // Both media entries are always written. With recordingBytes of 0, file "0" is empty.
    media["0"] = "big.mp3";
    media["1"] = "p.png";
    writeFile(folder / "media", media.dump());
    writeFile(folder / "0", std::string(recordingBytes, 'x'));
    auto png = platform::kit::Image::blank({ 8, 8 }, 1).encodePng();
    writeFile(folder / "1", std::string(png.begin(), png.end()));
    const fs::path archive = environment().root / (name + ".apkg");
    if (!platform::archive::pack(folder, archive))
        std::abort();
    fs::remove_all(folder);
    return archive;
}

void BM_HostilePackageFields(benchmark::State& state)
{
    // The 1 MiB field and the 20,000-field type go into one package with no recording. Any error
    // while reading aborts the run.
    const fs::path archive = hostilePackage("fields", 1u << 20, 20000, 0);
    // A separate reader with its own support folder leaves the shared reader() untouched.
    ApkgReader hostile(environment().settings, environment().root / "hostile");
    for (auto _ : state) {
        std::string error;
        auto subscription = hostile.readPackage(archive.string(), {}).subscribe([] {}, [&](const rx::Error& e) { error = e.message(); });
        if (!error.empty()) {
            std::fprintf(stderr, "read failed: %s\n", error.c_str());
            std::abort();
        }
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_HostilePackageFields)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HostilePackageRecording(benchmark::State& state)
{
    // The argument is in megabytes: 19 << 20 is 19,922,944 bytes.
    const size_t bytes = size_t(state.range(0)) << 20;
    const fs::path archive = hostilePackage("recording" + std::to_string(state.range(0)), 0, 0, bytes);
    ApkgReader hostile(environment().settings, environment().root / "hostile");
    const ApkgReader::Mappings mappings { { "1", { "", "Sound", { "Front", std::nullopt, "Back" } } } };
    size_t words = 0;
    for (auto _ : state) {
        std::string error;
        auto subscription = hostile.readPackage(archive.string(), {}).subscribe([] {}, [&](const rx::Error& e) { error = e.message(); });
        std::shared_ptr<const CategoryToImportData> data;
        // A failed read or import leaves data null, so words becomes 0 instead of the run
        // aborting.
        auto built = hostile.importNotes(mappings, {}).subscribe([&](const auto& d) { data = d; }, [&](const rx::Error& e) { error = e.message(); });
        words = data ? data->words.size() : 0;
    }
    state.counters["words"] = double(words);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_HostilePackageRecording)->Arg(19)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HostileCategoryFileRecording(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) << 20;
    const fs::path folder = environment().root / "category.src";
    fs::remove_all(folder);
    nlohmann::json words = nlohmann::json::array();
    for (int i = 0; i < 10; ++i)
        words.push_back({ { "wrd", "Wort" + std::to_string(i) }, { "rus", "слово" }, { "aud", { { { "id", "big" }, { "cst", true }, { "fn", "au_big" } } } } });
    writeFile(folder / "data", nlohmann::json { { "flavor", "deu" }, { "icon", "home" }, { "rus", "Категория" }, { "words", words } }.dump());
    writeFile(folder / "au_big", std::string(bytes, 'x'));
    const fs::path archive = environment().root / ("category" + std::to_string(state.range(0)) + ".lexafy");
    if (!platform::archive::pack(folder, archive))
        std::abort();
    fs::remove_all(folder);
    DataRepository repository(environment().settings);
    LexafyCategoryExporterImporter importer(repository, environment().settings, environment().root / "caches");
    size_t read = 0;
    // A refused archive throws rx::Error, which is counted as zero words rather than ending the
    // benchmark.
    for (auto _ : state) {
        importer.clearImportFolder();
        try {
            read = importer.importArchive(archive)->words.size();
        } catch (const rx::Error&) {
            read = 0;
        }
    }
    state.counters["words"] = double(read);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_HostileCategoryFileRecording)->Arg(19)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HostileLikeLiteral(benchmark::State& state)
{
    // This is a separate database on like.db, not the shared SQLiteBase, so no other benchmark's
    // state is touched.
    SQLiteBase db;
    if (!db.open((environment().root / "like.db").string()))
        std::abort();
    // The text holds no 'b', so the expression is false, and the time measures how long the engine
    // takes to reach that answer. Both strings are bound parameters.
    const std::string pattern = "%" + std::string(49000, 'a') + "b%";
    const std::string text(1u << 20, 'a');
    for (auto _ : state) {
        auto result = db.checkedQuery("SELECT ? LIKE ? AS v", SQLParams { SQLValue(text), SQLValue(pattern) });
        if (!result.ok())
            std::abort();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_HostileLikeLiteral)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The standard Google Benchmark entry point; it runs every registered benchmark in registration
// order.
BENCHMARK_MAIN();
