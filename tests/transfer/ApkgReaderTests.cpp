#include "TransferFixture.h"

#include "core/Localization.h"
#include "platform/base/Md5.h"
#include "platform/kit/Image.h"
#include "transfer/ApkgReader.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kBasic = 1700000000001;
constexpr int64_t kOther = 1600000000000;

class ApkgReaderTest : public TransferTest {
protected:
    ApkgReader reader { settings, support() };

    std::string readPackage(const PackageSpec& spec, std::vector<double>* progress = nullptr)
    {
        writePackage(temp / "deck.apkg", spec);
        std::string error;
        auto subscription = reader.readPackage((temp / "deck.apkg").string(), [progress](double f) {
            if (progress)
                progress->push_back(f);
        }).subscribe([] {}, [&](const rx::Error& e) { error = e.message(); });
        return error;
    }

    std::shared_ptr<const CategoryToImportData> importAll(const ApkgReader::Mappings& mappings, std::vector<double>* progress = nullptr)
    {
        auto outcome = run(reader.importNotes(mappings, [progress](double f) {
            if (progress)
                progress->push_back(f);
        }));
        EXPECT_TRUE(outcome.value) << outcome.error;
        return outcome.value.value_or(nullptr);
    }

    bool isEmpty() const { return reader.models().empty() && !fs::exists(support() / "anki_tmp"); }

    static PackageSpec basicSpec()
    {
        PackageSpec spec;
        spec.modelsJson = modelsJson({ { kBasic, "Basic", { "Front", "Back", "Picture", "Sound" } }, { kOther, "", { "Text" } },
            { 42, "Unused", { "A" } } });
        spec.notes = {
            { "g2", kBasic, joinFields({ "<b>Haus</b>  [sound:haus.mp3]", "дом<div>здание</div>", R"(<img src="haus.png">)", "[sound:haus.mp3][sound:a&amp;b.mp3]" }), "b" },
            { "g1", kBasic, joinFields({ "Tisch", "стол", "", "" }), "a" },
            { "g3", kBasic, joinFields({ "Leer", "", "", "" }), "c" },
            { "g4", kOther, joinFields({ "Nur Text" }), "d" },
            { "g5", 999, joinFields({ "Orphan" }), "e" },
        };
        spec.media = { { "0", "haus.png" }, { "1", "haus.mp3" }, { "2", "a&b.mp3" }, { "../0", "evil.png" } };
        spec.mediaFiles = { { "0", pngImage(1280, 480) }, { "1", "ID3 first sound" }, { "2", "second sound" } };
        return spec;
    }

    static ApkgReader::MappedWordFields mapping(std::string word, std::string translation, std::optional<std::string> transcription = std::nullopt,
        std::string picture = "", std::string audio = "")
    {
        return { std::move(picture), std::move(audio), { std::move(word), std::move(transcription), std::move(translation) } };
    }
};

} // namespace

TEST_F(ApkgReaderTest, ReadingDescribesTheNoteTypesInIdOrder)
{
    std::vector<double> progress;
    ASSERT_EQ(readPackage(basicSpec(), &progress), "");
    std::vector<std::string> ids;
    for (const auto& [id, model] : reader.models())
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string> { std::to_string(kOther), std::to_string(kBasic) }));
    const auto& basic = *reader.models().at(std::to_string(kBasic));
    EXPECT_EQ(basic.name, "Basic");
    EXPECT_EQ(basic.notesCount, 3);
    EXPECT_EQ(basic.textFields, (std::vector<std::string> { "Front", "Back" }));
    EXPECT_EQ(basic.pictureFields, (std::vector<std::string> { "Picture" }));
    EXPECT_EQ(basic.audioFields, (std::vector<std::string> { "Front", "Sound" }));
    ASSERT_EQ(basic.previewNotes.size(), 2u);
    EXPECT_EQ(basic.previewNotes[0].guid, "g1"); // sort-field order
    EXPECT_EQ(basic.previewNotes[1].guid, "g2");
    const auto& note = basic.previewNotes[1];
    ASSERT_TRUE(note.text("Front"));
    EXPECT_EQ(*note.text("Front"), "Haus");
    EXPECT_EQ(*note.text("Back"), "дом\nздание");
    EXPECT_EQ(note.pictureFields.at("Picture"), support() / "anki_tmp" / "0");
    EXPECT_EQ(note.audioFields.at("Sound"), (std::vector<fs::path> { support() / "anki_tmp" / "1", support() / "anki_tmp" / "2" }));
    EXPECT_EQ(reader.models().at(std::to_string(kOther))->notesCount, 1);
    EXPECT_FALSE(reader.mediaMap().contains("evil.png"));
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    for (size_t i = 0; i + 1 < progress.size(); ++i)
        EXPECT_LE(progress[i], 0.99);
}

TEST_F(ApkgReaderTest, ManyPicturesKeepTheirWordsAndTheNotesOrder)
{
    // More pictures than threads, of different widths, some refused by the decoder; a word counts
    // as built once its picture is made, so progress rises to every note and ends at 1.
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { kBasic, "Basic", { "Front", "Back", "Picture" } } });
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        spec.notes.push_back({ "g" + n, kBasic, joinFields({ "Wort" + n, "слово", "<img src=\"p" + n + ".png\">" }), std::string(1, char('A' + i)) });
        spec.media[n] = "p" + n + ".png";
        spec.mediaFiles[n] = i % 5 == 4 ? std::string("not a picture") : pngImage(10 + i, 8);
    }
    ASSERT_EQ(readPackage(spec), "");
    std::vector<double> progress;
    auto data = importAll({ { std::to_string(kBasic), mapping("Front", "Back", "", "Picture") } }, &progress);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->words.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        const auto& word = data->words[size_t(i)];
        EXPECT_EQ(word.word.word(), "Wort" + std::to_string(i));
        if (i % 5 == 4) {
            EXPECT_FALSE(word.picture) << i;
            continue;
        }
        ASSERT_TRUE(word.picture && word.picture->content) << i;
        EXPECT_EQ(platform::kit::Image::decode(*word.picture->content).size().width, 10 + i);
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST_F(ApkgReaderTest, ImportingBuildsWordsWithPicturesAndAudio)
{
    ASSERT_EQ(readPackage(basicSpec()), "");
    std::vector<double> progress;
    auto data = importAll({ { std::to_string(kBasic), mapping("Front", "Back", "", "Picture", "Sound") } }, &progress);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->category.nameRus, "deck");
    EXPECT_EQ(data->category.customIcon, "anki");
    EXPECT_EQ(data->category.isCustom, 1);
    ASSERT_EQ(data->words.size(), 2u); // "Leer" has no translation
    const auto& tisch = data->words[0];
    EXPECT_EQ(tisch.word.word(), "Tisch");
    EXPECT_EQ(tisch.word.rus, "стол");
    EXPECT_EQ(tisch.word.extSource, "anki");
    EXPECT_EQ(tisch.word.extSourceId, "g1");
    EXPECT_FALSE(tisch.word.transcription); // the empty field name matches nothing
    EXPECT_FALSE(tisch.picture);
    EXPECT_TRUE(tisch.audio.empty());
    const auto& haus = data->words[1];
    EXPECT_EQ(haus.word.word(), "Haus");
    EXPECT_EQ(haus.word.rus, "дом\nздание");
    ASSERT_TRUE(haus.picture);
    EXPECT_EQ(haus.picture->source, "user");
    EXPECT_EQ(haus.picture->isCustom, 1);
    ASSERT_TRUE(haus.picture->content);
    EXPECT_EQ(haus.picture->sourceId, platform::md5Hex(haus.picture->content->data(), haus.picture->content->size(), platform::HexCase::Upper));
    const auto image = platform::kit::Image::decode(*haus.picture->content);
    EXPECT_EQ(image.size().width, 640);
    EXPECT_EQ(image.size().height, 240);
    ASSERT_EQ(haus.audio.size(), 2u);
    EXPECT_EQ(haus.audio[0].id, platform::md5Hex("ID3 first sound", platform::HexCase::Upper));
    EXPECT_EQ(haus.audio[0].content, Blob({ 'I', 'D', '3', ' ', 'f', 'i', 'r', 's', 't', ' ', 's', 'o', 'u', 'n', 'd' }));
    EXPECT_EQ(haus.audio[0].isCustom, 1);
    EXPECT_FALSE(haus.audio[0].pronunciationVariant);
    EXPECT_EQ(haus.audio[1].id, platform::md5Hex("second sound", platform::HexCase::Upper));
    EXPECT_EQ(progress, (std::vector<double> { 1.0 / 3, 2.0 / 3, 1.0 }));

    setSetting("native_language", "");
    auto none = importAll({ { std::to_string(kBasic), mapping("Front", "Back") } });
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->words.empty());
}

TEST_F(ApkgReaderTest, RefusedPackagesLeaveNothingBehind)
{
    auto spec = [](auto change) {
        PackageSpec s = basicSpec();
        change(s);
        return s;
    };
    const std::string noWords = localized("import_words_error_message_no_words");
    struct Case {
        const char* label;
        PackageSpec spec;
        std::string error; // empty: any error
    };
    const std::vector<Case> cases = {
        { "newest format beside an old one", spec([](PackageSpec& s) { s.extraFiles["collection.anki21b"] = "zstd"; }), ApkgReader::kNewerFormatMessage },
        { "no collection", spec([](PackageSpec& s) { s.collectionName.clear(); }), noWords },
        { "no media list", spec([](PackageSpec& s) { s.writeMediaMap = false; }), "" },
        { "media list of numbers", spec([](PackageSpec& s) { s.extraFiles["media"] = R"({"0":1})"; s.writeMediaMap = false; }), "" },
        { "no known note type", spec([](PackageSpec& s) { s.modelsJson = modelsJson({ { 5, "X", { "A" } } }); }), noWords },
        { "note types without fields", spec([](PackageSpec& s) { s.modelsJson = R"({"1":{"name":"X"}})"; }), "" },
        { "note types that are no JSON", spec([](PackageSpec& s) { s.modelsJson = "{"; }), "" },
        { "more values than fields", spec([](PackageSpec& s) { s.notes.push_back({ "g9", kOther, joinFields({ "a", "b" }), "z" }); }), "" },
        { "collection that is no database", spec([](PackageSpec& s) { s.collectionName.clear(); s.extraFiles["collection.anki2"] = "not sqlite"; }), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string error = readPackage(c.spec);
        EXPECT_NE(error, "");
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_TRUE(isEmpty());
        EXPECT_NE(run(reader.importNotes({}, {})).error, "");
    }
    writeFile(temp / "deck.apkg", "not a zip");
    std::string error;
    auto subscription = reader.readPackage((temp / "deck.apkg").string(), {}).subscribe([] {}, [&](const rx::Error& e) { error = e.message(); });
    EXPECT_NE(error, "");
    EXPECT_TRUE(isEmpty());
}

TEST_F(ApkgReaderTest, TheNewerCollectionWinsAndNamesResolveSafely)
{
    PackageSpec spec = basicSpec();
    spec.collectionName = "collection.anki21";
    spec.extraFiles["collection.anki2"] = "stub asking for a newer program";
    spec.media["7"] = "haus.png"; // a second archive name: the lower number wins
    spec.mediaFiles["7"] = "other";
    ASSERT_EQ(readPackage(spec), "");
    EXPECT_EQ(reader.mediaMap().at("haus.png"), "0");
    EXPECT_EQ(reader.mediaMap().at("a&b.mp3"), "2");

    reader.removeUnzippedFolder();
    EXPECT_TRUE(isEmpty());
    EXPECT_NE(run(reader.importNotes({}, {})).error, "");
}

TEST_F(ApkgReaderTest, FieldsSplitKeepingEmptyValues)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Three", { "A", "B", "C" } } });
    spec.notes = { { "g", 1, joinFields({ "a", "", "c" }), "a" }, { "h", 1, "single", "b" } };
    ASSERT_EQ(readPackage(spec), "");
    const auto& model = *reader.models().at("1");
    EXPECT_EQ(model.textFields, (std::vector<std::string> { "A", "C" }));
    ASSERT_EQ(model.previewNotes.size(), 2u);
    EXPECT_EQ(model.previewNotes[0].textFields, (ApkgReader::TextFields { { "A", "a" }, { "C", "c" } }));
    EXPECT_EQ(model.previewNotes[1].textFields, (ApkgReader::TextFields { { "A", "single" } }));
}

TEST(ApkgCleaningTest, FieldTextIsCleanedAsARendererShowsIt)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "<b>Haus</b>  [sound:x.mp3]", "Haus" },
        { R"(a<IMG SRC="x.png">b)", "a b" },
        { "дом<div>здание</div>", "дом\nздание" },
        { "eins<br>zwei", "eins\nzwei" },
        { "<ul><li>eins</li><li>zwei</li></ul>", "eins\nzwei" },
        { "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>", "a\nb" },
        { "Tom &amp; Jerry&nbsp;", "Tom & Jerry" },
        { "<br>", "" },
    };
    BaseDefaults settings;
    TempFolder temp;
    ApkgReader reader(settings, temp.path());
    for (const auto& [value, cleaned] : cases) {
        PackageSpec spec;
        spec.modelsJson = modelsJson({ { 1, "M", { "F" } } });
        spec.notes = { { "g", 1, value, "a" } };
        writePackage(temp / "p.apkg", spec);
        std::string error;
        auto subscription = reader.readPackage((temp / "p.apkg").string(), {}).subscribe([] {}, [&](const rx::Error& e) { error = e.message(); });
        ASSERT_EQ(error, "") << value;
        const auto& notes = reader.models().at("1")->previewNotes;
        ASSERT_EQ(notes.size(), 1u);
        const std::string* text = notes[0].text("F");
        ASSERT_TRUE(text) << value;
        EXPECT_EQ(*text, cleaned) << value;
    }
}
