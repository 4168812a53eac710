/*
 * Tests ApkgReader in two stages. readPackage unzips a package written by writePackage into
 * support()/anki_tmp, reads the note types and their preview notes, and reports failures through
 * the observable's error. importNotes then turns the notes of the mapped note types into words,
 * with picture and audio bytes held once in shared media. The fixture's readPackage and importAll
 * wrap the two stages and collect progress fractions and error text. isEmpty checks that a refusal
 * left neither note types nor the unzipped folder behind.
 */
#include "TransferFixture.h"

#include "core/Localization.h"
#include "platform/base/Md5.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/Image.h"
#include "transfer/ApkgReader.h"
#include "transfer/TransferFiles.h"
#include "transfer/TransferMessages.h"

namespace fs = std::filesystem;

namespace {

// Two note type ids used by basicSpec. kOther is the smaller one, so it comes first when models
// are listed in id order.
constexpr int64_t kBasic = 1700000000001;
constexpr int64_t kOther = 1600000000000;

class ApkgReaderTest : public TransferTest {
protected:
    ApkgReader reader { settings, support() };

    // Writes the spec as deck.apkg in the temp folder and reads it, returning an empty string on
    // success. The error is read as soon as subscribe returns, so reading has to finish within
    // that call for the result to count.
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

    // Fails the test with the import's message if it yields no value, and returns null in that
    // case so callers can stop with ASSERT_TRUE.
    std::shared_ptr<const CategoryToImportData> importAll(const ApkgReader::Mappings& mappings, std::vector<double>* progress = nullptr)
    {
        auto outcome = run(reader.importNotes(mappings, [progress](double f) {
            if (progress)
                progress->push_back(f);
        }));
        EXPECT_TRUE(outcome.value) << outcome.error;
        return outcome.value.value_or(nullptr);
    }

    // Both conditions are needed: a refusal must drop the note types already read and also remove
    // the unzipped folder from the support directory.
    bool isEmpty() const { return reader.models().empty() && !fs::exists(support() / "anki_tmp"); }

    // g2 carries markup, a picture and two sounds, one of them with an escaped ampersand in its
    // name. g1 is plain text and g3 has an empty translation. g4 belongs to the unnamed kOther
    // type, g5 names a type that does not exist, and type 42 has no notes. The media entry "../0"
    // reaches outside the unpacked folder.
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
        // Only three archive files exist, so "../0" has no file of its own. The 1280 by 480
        // picture lets the import's resized 640 by 240 be checked.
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
    // Only the two types with notes are listed, kOther first by id. Type 42 and the undefined type
    // 999 do not appear.
    EXPECT_EQ(ids, (std::vector<std::string> { std::to_string(kOther), std::to_string(kBasic) }));
    const auto& basic = *reader.models().at(std::to_string(kBasic));
    EXPECT_EQ(basic.name, "Basic");
    // g5 names type 999, so Basic counts only g1, g2 and g3.
    EXPECT_EQ(basic.notesCount, 3);
    // Picture holds only an image and Sound only sounds. Front holds text and a sound reference,
    // so it appears among both the text and the audio fields.
    EXPECT_EQ(basic.textFields, (std::vector<std::string> { "Front", "Back" }));
    EXPECT_EQ(basic.pictureFields, (std::vector<std::string> { "Picture" }));
    EXPECT_EQ(basic.audioFields, (std::vector<std::string> { "Front", "Sound" }));
    // There are two preview notes, ordered by sort field (a before b), and g3 is not among them.
    ASSERT_EQ(basic.previewNotes.size(), 2u);
    EXPECT_EQ(basic.previewNotes[0].guid, "g1"); // sort-field order
    EXPECT_EQ(basic.previewNotes[1].guid, "g2");
    const auto& note = basic.previewNotes[1];
    ASSERT_TRUE(note.text("Front"));
    EXPECT_EQ(*note.text("Front"), "Haus");
    EXPECT_EQ(*note.text("Back"), "дом\nздание");
    // Media fields resolve to unpacked files named by archive number, not by the note name
    // haus.png.
    EXPECT_EQ(note.pictureFields.at("Picture"), support() / "anki_tmp" / "0");
    // Both sounds are found, including the one whose name is written with an escaped ampersand in
    // the field.
    EXPECT_EQ(note.audioFields.at("Sound"), (std::vector<fs::path> { support() / "anki_tmp" / "1", support() / "anki_tmp" / "2" }));
    EXPECT_EQ(reader.models().at(std::to_string(kOther))->notesCount, 1);
    EXPECT_FALSE(reader.mediaMap().contains("evil.png"));
    ASSERT_FALSE(progress.empty());
    // Progress ends at exactly 1 and stays at or below 0.99 until then, so only the last report
    // marks completion.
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
        // Sort fields A, B, C and so on keep the notes in index order, so word i can be matched
        // with picture i below.
        spec.notes.push_back({ "g" + n, kBasic, joinFields({ "Wort" + n, "слово", "<img src=\"p" + n + ".png\">" }), std::string(1, char('A' + i)) });
        spec.media[n] = "p" + n + ".png";
        // Every fifth file (i = 4, 9, 14, 19) is not an image. The others differ in width, 10 + i,
        // so each picture can be told apart.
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
        ASSERT_TRUE(word.picture && data->media.pictureContent(*word.picture)) << i;
        // The width 10 + i shows that each word kept its own picture rather than a neighbour's,
        // even though decoding runs on several threads.
        EXPECT_EQ(platform::kit::Image::decode(*data->media.pictureContent(*word.picture)).size().width, 10 + i);
    }
    ASSERT_FALSE(progress.empty());
    // Progress must never step back, even when pictures finish out of order.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST_F(ApkgReaderTest, ImportingBuildsWordsWithPicturesAndAudio)
{
    ASSERT_EQ(readPackage(basicSpec()), "");
    std::vector<double> progress;
    auto data = importAll({ { std::to_string(kBasic), mapping("Front", "Back", "", "Picture", "Sound") } }, &progress);
    ASSERT_TRUE(data);
    // The category takes its name from the package file, deck.apkg.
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
    const auto& picture = data->media.pictureContent(*haus.picture);
    ASSERT_TRUE(picture);
    // The source id is the upper-case MD5 hex of the stored bytes, so identical pictures get the
    // same id.
    EXPECT_EQ(haus.picture->sourceId, platform::md5Hex(picture->data(), picture->size(), platform::HexCase::Upper));
    const auto image = platform::kit::Image::decode(*picture);
    // The 1280 by 480 original comes back at half its size on each side.
    EXPECT_EQ(image.size().width, 640);
    EXPECT_EQ(image.size().height, 240);
    ASSERT_EQ(haus.audio.size(), 2u);
    // Audio ids are the upper-case MD5 hex of the file's bytes, so the test can compute them from
    // the literal content.
    EXPECT_EQ(haus.audio[0].id, platform::md5Hex("ID3 first sound", platform::HexCase::Upper));
    EXPECT_EQ(data->media.audioContent(haus.audio[0]), Blob({ 'I', 'D', '3', ' ', 'f', 'i', 'r', 's', 't', ' ', 's', 'o', 'u', 'n', 'd' }));
    EXPECT_EQ(haus.audio[0].isCustom, 1);
    EXPECT_FALSE(haus.audio[0].pronunciationVariant);
    EXPECT_EQ(haus.audio[1].id, platform::md5Hex("second sound", platform::HexCase::Upper));
    // There is one report for each of Basic's three notes, and g3 counts even though it yields no
    // word.
    EXPECT_EQ(progress, (std::vector<double> { 1.0 / 3, 2.0 / 3, 1.0 }));

    // With the native language setting empty, the same notes yield no words at all.
    setSetting("native_language", "");
    auto none = importAll({ { std::to_string(kBasic), mapping("Front", "Back") } });
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->words.empty());
}

TEST_F(ApkgReaderTest, RefusedPackagesLeaveNothingBehind)
{
    // Copies basicSpec and applies one change to it, so each case below differs from a valid
    // package in a single way.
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
    // Where a case gives a message it must match exactly, and otherwise any non-empty error
    // passes.
    const std::vector<Case> cases = {
        { "newest format beside an old one", spec([](PackageSpec& s) { s.extraFiles["collection.anki21b"] = "zstd"; }), localized(transfer::message::kPackageNewerFormat) },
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
        // After every refusal nothing may remain, and importNotes must fail too, because no
        // package is left loaded.
        EXPECT_TRUE(isEmpty());
        EXPECT_NE(run(reader.importNotes({}, {})).error, "");
    }
    // A file that is not a zip is refused before any unpacking, and the same cleanliness check
    // applies.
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
    // With both collection files present and no anki21b, the anki21 file is read and the anki2
    // stub is ignored.
    spec.extraFiles["collection.anki2"] = "stub asking for a newer program";
    spec.media["7"] = "haus.png"; // a second archive name: the lower number wins
    spec.mediaFiles["7"] = "other";
    ASSERT_EQ(readPackage(spec), "");
    EXPECT_EQ(reader.mediaMap().at("haus.png"), "0");
    EXPECT_EQ(reader.mediaMap().at("a&b.mp3"), "2");

    // Removing the unzipped folder also drops the note types, so an import afterwards has nothing
    // to work on and fails.
    reader.removeUnzippedFolder();
    EXPECT_TRUE(isEmpty());
    EXPECT_NE(run(reader.importNotes({}, {})).error, "");
}

TEST_F(ApkgReaderTest, FieldsSplitKeepingEmptyValues)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Three", { "A", "B", "C" } } });
    // "single" contains no separator, so it fills only the first field and the other two count as
    // absent.
    spec.notes = { { "g", 1, joinFields({ "a", "", "c" }), "a" }, { "h", 1, "single", "b" } };
    ASSERT_EQ(readPackage(spec), "");
    const auto& model = *reader.models().at("1");
    // B is empty in every note, so it is not offered as a text field.
    EXPECT_EQ(model.textFields, (std::vector<std::string> { "A", "C" }));
    ASSERT_EQ(model.previewNotes.size(), 2u);
    // g keeps its empty middle value in place, so c is still matched to C rather than shifting
    // into B.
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
    // Uses a reader of its own on a fresh temporary folder, outside the fixture, and reuses it for
    // every case.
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

// Collections that would make the reader work without end, or hold more than a field may: the notes
// or note types as a view (a recursive one never ends) or a virtual table, a value beyond the length
// limit, and a table whose rows cost more work than their bytes allow. Each is refused as damaged,
// with the learner's text naming the file, and leaves nothing behind.
TEST_F(ApkgReaderTest, HostileCollectionsAreRefusedWithinBounds)
{
    // Without a LIMIT this recursive query never ends by itself.
    const std::string endless = "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) ";
    const std::string mid = std::to_string(kBasic);
    // Fills notes with 10000 real rows taken from the endless query.
    const std::string manyRows = "INSERT INTO notes (guid, mid, sfld) " + endless + "SELECT 'g' || i, " + mid + ", 'b' FROM r LIMIT 10000";
    // About a thousand steps of the machine for each row of a few bytes.
    std::string heavy = "0";
    for (int i = 0; i < 400; ++i)
        heavy += " + length(guid)";
    struct Case {
        const char* label;
        std::vector<std::string> sql;
    };
    const std::vector<Case> cases = {
        { "notes as an endless view", { "ALTER TABLE notes RENAME TO n0",
            "CREATE VIEW notes AS " + endless + "SELECT 'g' || i AS guid, " + mid + " AS mid, 'a' AS flds, 'a' AS sfld FROM r" } },
        { "col as an endless view", { "ALTER TABLE col RENAME TO c0",
            "CREATE VIEW col AS " + endless + "SELECT group_concat('x') AS models FROM r" } },
        { "col as a view of the note types", { "ALTER TABLE col RENAME TO c0", "CREATE VIEW COL AS SELECT models FROM c0" } },
        { "no notes", { "DROP TABLE notes" } },
        { "a value over the length limit", { "ALTER TABLE notes RENAME TO n0",
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, guid TEXT, mid INTEGER, sfld TEXT, flds TEXT GENERATED ALWAYS AS (hex(zeroblob(10000000))) VIRTUAL)",
            "INSERT INTO notes (guid, mid, sfld) VALUES ('g', " + mid + ", 'a')" } },
        { "rows that cost more than their bytes", { "ALTER TABLE notes RENAME TO n0",
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, guid TEXT, mid INTEGER, sfld TEXT)", manyRows,
            "ALTER TABLE notes ADD COLUMN flds TEXT GENERATED ALWAYS AS (printf('%d', " + heavy + ")) VIRTUAL" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PackageSpec spec = basicSpec();
        spec.collectionSql = c.sql;
        writePackage(temp / "x.apkg", spec);
        // Each case must produce exactly the damaged-file message naming deck.apkg, not a generic
        // error.
        EXPECT_EQ(readPackage(spec), transfer::fileMessage(transfer::message::kFileDamaged, "deck.apkg"));
        EXPECT_TRUE(isEmpty());
    }
    // The same rows in a plain table are read.
    PackageSpec plain = basicSpec();
    plain.collectionSql = { "INSERT INTO notes (guid, mid, flds, sfld) " + endless + "SELECT 'g' || i, " + mid + ", 'a', 'b' FROM r LIMIT 10000" };
    EXPECT_EQ(readPackage(plain), "");
    // basicSpec's three Basic notes plus the 10000 inserted rows give 10003.
    EXPECT_EQ(reader.models().at(mid)->notesCount, 10003);
}

// Picture tags and sound references are found in one pass over a field, however it is built, with
// the matches a renderer finds.
TEST_F(ApkgReaderTest, MediaInFieldsIsFoundInOnePass)
{
    struct Case {
        const char* label;
        std::string value;
        // sounds lists the note names of the field's sounds, in the order they appear.
        std::optional<std::string> picture; // the note name of the field's picture
        std::vector<std::string> sounds;
    };
    const std::vector<Case> cases = {
        { "spaced and upper case", "a <IMG\n SRC = \"p.png\" alt=x>[SOUND:s.mp3]", "p.png", { "s.mp3" } },
        { "no space after img", "<imgsrc=\"p.png\">[sound:]", std::nullopt, {} },
        { "the first tag counts", "<img src=\"p.png\"><img src=\"q.png\">", "p.png", {} },
        { "a tag inside a broken one", "<img <img src=\"q.png\">", "q.png", {} },
        { "brackets inside a name", "[sound:[sound:s.mp3]", std::nullopt, { "[sound:s.mp3" } },
        { "a non-breaking space", "<img\xC2\xA0src=\"p.png\">", "p.png", {} },
        { "no closing bracket", "[sound:s.mp3][sound:s.mp3", std::nullopt, { "s.mp3" } },
        { "no closing angle", "<img src=\"p.png\"", std::nullopt, {} },
        { "long unclosed tags", [] {
              std::string text;
              for (int i = 0; i < 20000; ++i)
                  text += "<img src=\"x[sound:y";
              text += "\n";
              return text;
          }(),
            std::nullopt, {} },
        { "many tags", [] {
              std::string text;
              for (int i = 0; i < 5000; ++i)
                  text += "<img src=\"p.png\">[sound:s.mp3]";
              return text;
          }(),
            "p.png", std::vector<std::string>(5000, "s.mp3") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PackageSpec spec;
        spec.modelsJson = modelsJson({ { 1, "M", { "Text", "F" } } });
        spec.notes = { { "g", 1, joinFields({ "Wort", c.value }), "a" } };
        // One note name itself begins with "[sound:", so the brackets-inside-a-name case has a
        // file to resolve to.
        spec.media = { { "0", "p.png" }, { "1", "q.png" }, { "2", "s.mp3" }, { "3", "[sound:s.mp3" } };
        ASSERT_EQ(readPackage(spec), "");
        const auto& model = *reader.models().at("1");
        const auto& note = model.previewNotes.at(0);
        auto picture = note.pictureFields.find("F");
        EXPECT_EQ(picture != note.pictureFields.end(), c.picture.has_value());
        if (c.picture && picture != note.pictureFields.end()) {
            EXPECT_EQ(picture->second, support() / "anki_tmp" / reader.mediaMap().at(*c.picture));
        }
        std::vector<std::string> sounds;
        if (auto audio = note.audioFields.find("F"); audio != note.audioFields.end()) {
            // Each audio path is turned back into its note name by searching the media map for its
            // archive name.
            for (const auto& file : audio->second) {
                for (const auto& [noteName, archiveName] : reader.mediaMap())
                    if (file == support() / "anki_tmp" / archiveName)
                        sounds.push_back(noteName);
            }
        }
        EXPECT_EQ(sounds, c.sounds);
    }
}

// A note type with very many fields is read field by field, each looked up by name once.
TEST_F(ApkgReaderTest, NoteTypesWithManyFieldsAreReadInTime)
{
    std::vector<std::string> names;
    std::vector<std::string> values;
    // The fields cycle text, picture, sound. Of the 20000, i % 3 == 0 gives 6667 text fields, i %
    // 3 == 1 gives 6667 picture fields and i % 3 == 2 gives 6666 sound fields.
    for (int i = 0; i < 20000; ++i) {
        names.push_back("F" + std::to_string(i));
        values.push_back(i % 3 == 0 ? "text" : i % 3 == 1 ? "<img src=\"p.png\">" : "[sound:s.mp3]");
    }
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { 1, "Wide", names } });
    spec.notes = { { "g1", 1, joinFields(values), "a" }, { "g2", 1, joinFields(values), "b" } };
    spec.media = { { "0", "p.png" }, { "1", "s.mp3" } };
    ASSERT_EQ(readPackage(spec), "");
    const auto& model = *reader.models().at("1");
    EXPECT_EQ(model.textFields.size(), 6667u);
    EXPECT_EQ(model.pictureFields.size(), 6667u);
    EXPECT_EQ(model.audioFields.size(), 6666u);
    EXPECT_EQ(model.previewNotes.at(1).textFields.size(), 6667u);
    // The picture fields are F1, F4, F7 and so on, so the second one is F4.
    EXPECT_EQ(model.pictureFields[1], "F4");
}

// One recording and one picture named by many notes are read once: the words share their bytes.
// A recording or picture over its cap fails the import with a message naming it.
TEST_F(ApkgReaderTest, MediaIsReadOnceSharedAndCapped)
{
    PackageSpec spec;
    spec.modelsJson = modelsJson({ { kBasic, "Basic", { "Front", "Back", "Picture", "Sound" } } });
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        // Every note names the same p.png and s.mp3, so the import meets each file ten times.
        spec.notes.push_back({ "g" + n, kBasic, joinFields({ "Wort" + n, "слово", "<img src=\"p.png\">", "[sound:s.mp3]" }), std::string(1, char('a' + i)) });
    }
    spec.media = { { "0", "p.png" }, { "1", "s.mp3" } };
    spec.mediaFiles = { { "0", pngImage(40, 30) }, { "1", "ID3 shared" } };
    ASSERT_EQ(readPackage(spec), "");
    auto data = importAll({ { std::to_string(kBasic), mapping("Front", "Back", "", "Picture", "Sound") } });
    ASSERT_TRUE(data);
    ASSERT_EQ(data->words.size(), 10u);
    // Ten notes share one sound and one picture, so the shared media holds exactly one of each.
    EXPECT_EQ(data->media.audio.size(), 1u);
    EXPECT_EQ(data->media.pictures.size(), 1u);
    for (const auto& word : data->words) {
        ASSERT_EQ(word.audio.size(), 1u);
        EXPECT_FALSE(word.audio[0].content); // the bytes live once, in the shared media
        EXPECT_EQ(data->media.audioContent(word.audio[0]), Blob({ 'I', 'D', '3', ' ', 's', 'h', 'a', 'r', 'e', 'd' }));
        ASSERT_TRUE(word.picture);
        EXPECT_FALSE(word.picture->content);
        EXPECT_EQ(word.picture->sourceId, data->words[0].picture->sourceId);
        EXPECT_TRUE(data->media.pictureContent(*word.picture));
    }
    EXPECT_EQ(data->media.audio.begin()->second.use_count(), 1); // no copy of the bytes elsewhere

    struct Cap {
        const char* archiveName;
        size_t size;
        std::string message;
    };
    // In each case a single file is one byte over its cap. Reading still succeeds, only the import
    // fails, and the message names the note name rather than the archive number.
    for (const auto& cap : { Cap { "1", transfer::kMaxRecordingBytes + 1, transfer::fileMessage(transfer::message::kRecordingTooLarge, "s.mp3") },
             Cap { "0", transfer::kMaxPictureBytes + 1, transfer::fileMessage(transfer::message::kPictureTooLarge, "p.png") } }) {
        PackageSpec large = spec;
        large.mediaFiles[cap.archiveName] = std::string(cap.size, 'x');
        ASSERT_EQ(readPackage(large), "");
        auto outcome = run(reader.importNotes({ { std::to_string(kBasic), mapping("Front", "Back", "", "Picture", "Sound") } }, {}));
        EXPECT_FALSE(outcome.value);
        EXPECT_EQ(outcome.error, cap.message);
    }
}

// The learner reads a refused package's reason in the interface language.
TEST_F(ApkgReaderTest, RefusalsSpeakTheInterfaceLanguage)
{
    // The preference is reset right after reading and before any check, so a failing expectation
    // cannot leave later tests running in Russian.
    platform::PreferenceStore::standard().setString("ui_language", "ru");
    writeFile(temp / "deck.apkg", "not a zip");
    std::string error;
    auto subscription = reader.readPackage((temp / "deck.apkg").string(), {}).subscribe([] {}, [&](const rx::Error& e) { error = e.message(); });
    platform::PreferenceStore::standard().setString("ui_language", "");
    EXPECT_EQ(error, "Файл deck.apkg повреждён или имеет другой формат.");
}

