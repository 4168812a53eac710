/*
 * Builds a valid package, category archive and CSV text, damages copies of them with a seeded
 * random editor, and hands each copy to its reader over forty rounds. In even rounds the whole
 * file's bytes are damaged. In odd rounds of the two archive tests, one entry is damaged and then
 * packed properly, so the damage gets past the archive layer and reaches the parsers inside. After
 * each round the temp folder is checked so that only the inputs and the reader's own working
 * folder remain. Each test gets a freshly seeded generator, so every run repeats the same damages.
 */
#include "TransferFixture.h"

#include "transfer/ApkgReader.h"
#include "transfer/CSVWordsReader.h"
#include "transfer/LexafyCategoryExporterImporter.h"

#include <random>

namespace fs = std::filesystem;

// Damaged inputs, made from valid ones with a fixed seed: every reader either reads them or fails
// with an error; none crashes (the sanitizers watch), and nothing is left outside the reader's own
// temporary folder.
namespace {

// Applies one to six edits, each chosen at random: overwrite a byte, flip one bit, truncate at the
// position, insert a run of 1 to 16 copies of one byte, or erase up to 32 bytes. The loop stops
// once the string is empty, because `random() % bytes.size()` would then divide by zero.
std::string mutate(std::string bytes, std::mt19937& random)
{
    const int edits = 1 + int(random() % 6);
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        switch (random() % 5) {
        case 0:
            bytes[at] = char(random() % 256);
            break;
        case 1:
            bytes[at] ^= char(1u << (random() % 8));
            break;
        case 2:
            // Truncating at position 0 empties the string, and the loop condition then ends the
            // edits.
            bytes.resize(at);
            break;
        case 3:
            bytes.insert(at, std::string(1 + random() % 16, char(random() % 256)));
            break;
        default:
            // `erase` clamps the count to the bytes left after `at`, so removing 32 bytes near the
            // end is valid.
            bytes.erase(at, 1 + random() % 32);
            break;
        }
    }
    return bytes;
}

class MutationTest : public TransferTest {
protected:
    static constexpr int kRounds = 40;
    // The fixed seed makes a failing round reproducible; SCOPED_TRACE reports which round failed.
    std::mt19937 random { 20261214 };

    // Only the input and the reader's own folder may exist afterwards.
    void expectOnly(const std::set<std::string>& allowedTop)
    {
        // Only top-level entries are checked, so anything nested inside an allowed folder is not
        // inspected here.
        for (auto& item : fs::directory_iterator(temp.path()))
            EXPECT_TRUE(allowedTop.contains(item.path().filename().string())) << item.path();
    }
};

} // namespace

TEST_F(MutationTest, DamagedPackagesNeverCrashTheReader)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Basic", { "Front", "Back", "Media" } } });
    spec.notes = { { "g1", 1, joinFields({ "<b>Haus</b>", "дом", R"(<img src="a.png">[sound:b.mp3])" }), "a" },
        { "g2", 1, joinFields({ "Tisch", "стол", "" }), "b" } };
    spec.media = { { "0", "a.png" }, { "1", "b.mp3" } };
    spec.mediaFiles = { { "0", pngImage(20, 10) }, { "1", "sound" } };
    writePackage(temp / "valid.apkg", spec);
    const std::string valid = readFile(temp / "valid.apkg");
    ApkgReader reader(settings, support());
    // The mapping is keyed by model id "1", the only model the package declares, and lists that
    // model's field names.
    ApkgReader::Mappings mappings { { "1", { "Media", "Media", { "Front", std::nullopt, "Back" } } } };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Even rounds damage the packed file as a whole, which mostly exercises the unzipping
        // step.
        if (round % 2 == 0) {
            writeFile(temp / "in.apkg", mutate(valid, random));
        } else {
            // Damage one entry's content and pack it soundly, so the parsers behind the archive see it.
            PackageSpec damaged = spec;
            switch (random() % 3) {
            case 0:
                damaged.modelsJson = mutate(spec.modelsJson, random);
                break;
            case 1:
                damaged.notes[0].flds = mutate(spec.notes[0].flds, random);
                break;
            default:
                damaged.mediaFiles["0"] = mutate(spec.mediaFiles["0"], random);
                break;
            }
            writePackage(temp / "in.apkg", damaged);
        }
        bool read = false;
        // Failures are swallowed by the error callback, and `read` is set only when the package is
        // accepted; it is checked right after subscribing.
        auto subscription = reader.readPackage((temp / "in.apkg").string(), {}).subscribe([&] { read = true; }, [](const rx::Error&) {});
        // The import's result is discarded, because only surviving it matters. A rejected package
        // must leave no `anki_tmp` folder behind.
        if (read)
            auto result = run(reader.importNotes(mappings, {}));
        else
            EXPECT_FALSE(fs::exists(support() / "anki_tmp"));
        // Removing the unzipped folder each round lets the next round start empty, so the folder
        // check passes.
        reader.removeUnzippedFolder();
        expectOnly({ "valid.apkg", "in.apkg", "Application Support" });
    }
}

TEST_F(MutationTest, DamagedCategoryFilesNeverCrashTheReader)
{
    const std::string document = R"({"flavor":"deu","icon":"home","rus":"Имя","words":[{"wrd":"Haus","rus":"дом","reg":1,"pic_src":"user","pic_id":"1","pic_fn":"7","aud":[{"id":"a","cst":true,"fn":"au_a","var":2}]}]})";
    const std::map<std::string, std::string> files { { "data", document }, { "7", "picture" }, { "au_a", "sound" } };
    packFiles(temp / "valid.lexafy", files);
    const std::string valid = readFile(temp / "valid.lexafy");
    LexafyCategoryExporterImporter reader(repository, settings, caches());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 0) {
            writeFile(temp / "in.lexafy", mutate(valid, random));
        } else {
            auto damaged = files;
            damaged["data"] = mutate(document, random);
            packFiles(temp / "in.lexafy", damaged);
        }
        // Clearing first keeps a leftover from a failed earlier round out of this round's check.
        reader.clearImportFolder();
        try {
            // Only rx::Error is caught, so any other exception type fails the test.
            reader.importArchive(temp / "in.lexafy");
        } catch (const rx::Error&) {
        }
        expectOnly({ "valid.lexafy", "in.lexafy", "Caches" });
        // `rfind(prefix, 0) == 0` is a prefix test: every cached file must lie under an
        // `import_tmp` name.
        for (const auto& name : filesUnder(caches()))
            EXPECT_EQ(name.rfind("import_tmp", 0), 0u) << name;
    }
    // No round, whether it succeeded or failed, may add a word row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 0);
}

TEST_F(MutationTest, DamagedCsvFilesNeverCrashTheReader)
{
    // The text has a byte-order mark, semicolon separators, a quoted field holding a separator and
    // doubled quotes, and mixes CRLF and LF line ends.
    const std::string valid = "\xEF\xBB\xBFHaus;haʊs;дом;Das Haus;Дом\r\n\"a;b\";\"say \"\"hi\"\"\"\nTisch;стол;\n";
    CSVWordsReader reader(settings);
    for (int round = 0; round < kRounds; ++round) {
        writeFile(temp / "in.csv", mutate(valid, random));
        auto result = run(reader.read((temp / "in.csv").string()));
        // Each read must end in either a value or a non-empty error message.
        EXPECT_TRUE(result.value || !result.error.empty());
    }
    // The CSV reader leaves nothing but its input in the folder.
    expectOnly({ "in.csv" });
}
