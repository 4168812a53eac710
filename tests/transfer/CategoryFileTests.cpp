/*
 * Tests the category archive. A category with its words, pictures and audio is exported to a
 * .lexafy file and read back into CategoryToImportData, alongside checks of archive and audio
 * naming, flavour checks, media caps, refusal of damaged files, and the scratch-write and publish
 * helpers. exportCategory writes each member file into export_tmp under the caches folder, then
 * publishes the finished archive into export_final_tmp. Import runs importArchive after
 * clearImportFolder. Hand-built archives come from packFiles over a map of member names to
 * contents, whose "data" entry is the JSON document. Media read on import is kept in a table on
 * the result, and words look their bytes up there instead of holding them.
 */
#include "TransferFixture.h"

#include "persistence/SQLiteBase.h"
#include "platform/base/Md5.h"
#include "transfer/LexafyCategoryExporterImporter.h"
#include "transfer/LexafyError.h"
#include "transfer/TransferFiles.h"
#include "transfer/TransferMessages.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class CategoryFileTest : public TransferTest {
protected:
    // Built on the fixture's repository, settings and caches folder, so both export and import
    // folders live under caches().
    LexafyCategoryExporterImporter exporter { repository, settings, caches() };

    std::string exportOf(const std::string& categoryId, std::vector<double>* progress = nullptr)
    {
        // Fractions are collected only when the caller passes a vector; otherwise the callback
        // does nothing.
        auto outcome = run(exporter.exportCategory(categoryId, [progress](double f) {
            if (progress)
                progress->push_back(f);
        }));
        // On success the value is the path of the published archive; otherwise the error message
        // is printed and an empty path is returned.
        EXPECT_TRUE(outcome.value) << outcome.error;
        return outcome.value.value_or("");
    }

    // Reads a category file after clearing the import folder, as the import does.
    std::shared_ptr<const CategoryToImportData> importOf(const fs::path& file, std::string* error = nullptr)
    {
        // Clearing first keeps files left by an earlier import from satisfying references in this
        // one.
        exporter.clearImportFolder();
        try {
            // An rx::Error becomes nullptr plus its message, so refused files can be checked
            // without exceptions. Other exception types still propagate.
            return exporter.importArchive(file);
        } catch (const rx::Error& e) {
            if (error)
                *error = e.message();
            return nullptr;
        }
    }

    std::shared_ptr<const CategoryToImportData> importDocument(const std::string& data, const std::map<std::string, std::string>& media = {},
        std::string* error = nullptr)
    {
        auto files = media;
        // The document always goes under "data", replacing any media entry of that name.
        files["data"] = data;
        packFiles(temp / "in.lexafy", files);
        return importOf(temp / "in.lexafy", error);
    }

    int64_t addPicture(const std::string& source, const std::string& sourceId, std::optional<Blob> content, int64_t custom)
    {
        Picture picture(source, sourceId, std::move(content), custom);
        // A zero result from insert counts as failure. On success the id set by the insert is
        // returned.
        EXPECT_NE(picture.insert(), 0);
        return *picture.id;
    }

    void setPicture(int64_t wordId, int64_t pictureId)
    {
        // Linked in plain SQL, since the exporter finds a word's picture through picture_id.
        SQLiteBase::shared().execute("UPDATE word SET picture_id = ? WHERE id = ?", SQLParams { pictureId, wordId });
    }
};

Blob blob(const std::string& text)
{
    return Blob(text.begin(), text.end());
}

} // namespace

TEST_F(CategoryFileTest, AWrittenCategoryReadsBackWithItsWordsPicturesAndAudio)
{
    addCategory("c1", "Meine Wörter", true, true);
    // The stored icon carries a cat_ic_ prefix, which the archive drops: the import sees "home".
    SQLiteBase::shared().execute("UPDATE category SET custom_icon = 'cat_ic_home', name_eng = 'My words' WHERE id = 'c1'");
    Word house = addWord("das Haus", { "c1" }, "дом");
    house.region = 0;
    house.partsOfSpeech = 4;
    house.transcription = "haʊs";
    house.extSource = "anki";
    house.extSourceId = "g1";
    house.eng = "house";
    house.spa = "casa";
    house.ukr = "дім";
    house.examplesRus = R"([{"o":"Das Haus ist groß","t":"Дом большой"}])";
    house.examplesEng = R"([{"o":"Das Haus","t":"The house"}])";
    ASSERT_NE(house.update(), 0);
    Word table = addWord("der Tisch", { "c1" }, "стол");
    Word chair = addWord("der Stuhl", { "c1" }, "стул");
    // This word has no native translation and is left out, so the archive holds three words.
    addWord("untranslated", { "c1" }, std::nullopt);
    const int64_t picture = addPicture("user", "P1", blob("picture bytes"), 1);
    setPicture(*house.id, picture);
    // Two words share one picture, which is written once under its database id.
    setPicture(*table.id, picture);
    setPicture(*chair.id, addPicture("server", "S9", blob("server bytes"), 0));
    // "a1" is usable as a file name and becomes au_a1. "../x" is not, so its file is named au_
    // plus the MD5 hex of the id.
    DataRepository::setWordAudios(*house.id, 1, { DataRepository::saveAudio("a1", blob("first"), true, 1), DataRepository::saveAudio("../x", blob("second"), false, 1) });
    // A recording without content travels as a record only, with no file.
    DataRepository::setWordAudios(*table.id, std::nullopt, { DataRepository::saveAudio("a3", std::nullopt, true, std::nullopt) });

    std::vector<double> progress;
    const fs::path archive = exportOf("c1", &progress);
    EXPECT_EQ(archive, caches() / "export_final_tmp" / "Meine Wörter.lexafy");
    ASSERT_GE(progress.size(), 6u);
    // The first half of the progress rises by one sixth per exported word, matching the three
    // words here. 0.5 is then reported again, and the last report is exactly 1.
    EXPECT_EQ(std::vector<double>(progress.begin(), progress.begin() + 5), (std::vector<double> { 0.0, 0.5 / 3, 1.0 / 3, 0.5, 0.5 }));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    const std::string unsafeAudio = "au_" + platform::md5Hex("../x");
    // Holds one picture file named by its id, two audio files and the document. The server picture
    // and the recording without content add no file.
    EXPECT_EQ(filesUnder(caches() / "export_tmp"), (std::vector<std::string> { std::to_string(picture), "au_a1", unsafeAudio, "data" }));

    const auto data = importOf(archive);
    ASSERT_TRUE(data);
    // Imported records carry no ids, so they become new rows when inserted.
    EXPECT_FALSE(data->category.id);
    EXPECT_EQ(data->category.isCustom, 1);
    EXPECT_EQ(data->category.customIcon, "home");
    EXPECT_EQ(data->category.nameRus, "Meine Wörter");
    EXPECT_EQ(data->category.nameEng, "My words");
    ASSERT_EQ(data->words.size(), 3u);
    const Word& w = data->words[0].word;
    EXPECT_FALSE(w.id);
    EXPECT_EQ(w.word(), "das Haus");
    EXPECT_EQ(w.region, 0);
    EXPECT_EQ(w.partsOfSpeech, 4);
    EXPECT_EQ(w.transcription, "haʊs");
    EXPECT_EQ(w.extSource, "anki");
    EXPECT_EQ(w.extSourceId, "g1");
    EXPECT_EQ(w.rus, "дом");
    EXPECT_EQ(w.eng, "house");
    EXPECT_EQ(w.spa, "casa");
    EXPECT_EQ(w.ukr, "дім");
    EXPECT_FALSE(w.tur);
    EXPECT_EQ(w.examplesRus, house.examplesRus);
    EXPECT_EQ(w.examplesEng, house.examplesEng);
    EXPECT_EQ(w.queueRecognition, 0);
    ASSERT_TRUE(data->words[0].picture);
    EXPECT_EQ(data->words[0].picture->source, "user");
    EXPECT_EQ(data->words[0].picture->sourceId, "P1");
    EXPECT_EQ(data->words[0].picture->isCustom, 1);
    EXPECT_EQ(data->media.pictureContent(*data->words[0].picture), blob("picture bytes"));
    EXPECT_FALSE(data->words[0].picture->id);
    ASSERT_EQ(data->words[0].audio.size(), 2u);
    EXPECT_EQ(data->words[0].audio[0].id, "a1");
    EXPECT_EQ(data->words[0].audio[0].isCustom, 1);
    EXPECT_EQ(data->words[0].audio[0].pronunciationVariant, 1);
    EXPECT_EQ(data->media.audioContent(data->words[0].audio[0]), blob("first"));
    // The original id "../x" comes back even though its file name was hashed.
    EXPECT_EQ(data->words[0].audio[1].id, "../x");
    EXPECT_EQ(data->words[0].audio[1].isCustom, 0);
    EXPECT_EQ(data->media.audioContent(data->words[0].audio[1]), blob("second"));

    EXPECT_EQ(data->words[1].word.word(), "der Tisch");
    EXPECT_EQ(data->words[1].word.transcription, "");
    ASSERT_TRUE(data->words[1].picture);
    EXPECT_EQ(data->media.pictureContent(*data->words[1].picture), blob("picture bytes"));
    ASSERT_EQ(data->words[1].audio.size(), 1u);
    EXPECT_EQ(data->words[1].audio[0].id, "a3");
    EXPECT_FALSE(data->media.audioContent(data->words[1].audio[0]));
    EXPECT_FALSE(data->words[1].audio[0].pronunciationVariant);

    // A picture that is not the learner's own travels without its bytes.
    ASSERT_TRUE(data->words[2].picture);
    EXPECT_EQ(data->words[2].picture->source, "server");
    EXPECT_EQ(data->words[2].picture->isCustom, 0);
    EXPECT_FALSE(data->media.pictureContent(*data->words[2].picture));
    EXPECT_TRUE(data->words[2].audio.empty());

    // Reading twice gives the same result.
    const auto again = importOf(archive);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->words.size(), 3u);
}

TEST_F(CategoryFileTest, ACategoryWithoutWordsWritesOnlyItsDocument)
{
    addCategory("c2", std::nullopt, true, true);
    std::vector<double> progress;
    const fs::path archive = exportOf("c2", &progress);
    // No name in the native language: the archive still gets a visible name the opened-file route knows.
    EXPECT_EQ(archive.filename(), "category.lexafy");
    EXPECT_EQ(progress.front(), 0.0);
    // With no words the progress jumps from 0 straight to 0.5.
    EXPECT_EQ(progress[1], 0.5);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(filesUnder(caches() / "export_tmp"), (std::vector<std::string> { "data" }));
    const auto document = nlohmann::json::parse(readFile(caches() / "export_tmp/data"));
    EXPECT_EQ(document["words"], nlohmann::json::array());
    // The document carries the studied language, the type, the format version and an empty icon.
    // The "rus" key is left out when the category has no name in that language.
    EXPECT_EQ(document["flavor"], "deu");
    EXPECT_EQ(document["type"], "category");
    EXPECT_EQ(document["version"], "1.0");
    EXPECT_EQ(document["icon"], "");
    EXPECT_FALSE(document.contains("rus"));

    // A second export replaces the first.
    writeFile(caches() / "export_final_tmp/old.lexafy", "old");
    exportOf("c2");
    EXPECT_EQ(filesUnder(caches() / "export_final_tmp"), (std::vector<std::string> { "category.lexafy" }));
    const auto data = importOf(archive);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->words.empty());

    // A shipped category without an icon of its own carries its shipped icon.
    addCategory("top100", "Топ 100", true, false);
    exportOf("top100");
    // The exported icon is "top100", and the archive is named after the native-language name.
    EXPECT_EQ(nlohmann::json::parse(readFile(caches() / "export_tmp/data"))["icon"], "top100");
    EXPECT_EQ(filesUnder(caches() / "export_final_tmp"), (std::vector<std::string> { "Топ 100.lexafy" }));
}

TEST_F(CategoryFileTest, AnExportFailsWhenAFileCannotBeWritten)
{
    struct FailingExporter : LexafyCategoryExporterImporter {
        using LexafyCategoryExporterImporter::LexafyCategoryExporterImporter;
        void writeExportFile(const std::string& name, const Blob& bytes) const override
        {
            // Only audio members, prefixed au_, fail, so the document and pictures are written
            // before the error.
            if (name.rfind("au_", 0) == 0)
                throw rx::Error("disk full");
            LexafyCategoryExporterImporter::writeExportFile(name, bytes);
        }
    } failing { repository, settings, caches() };
    addCategory("c1", "Name", true, true);
    Word word = addWord("Haus", { "c1" }, "дом");
    DataRepository::setWordAudios(*word.id, std::nullopt, { DataRepository::saveAudio("a1", blob("x"), true, std::nullopt) });
    // The thrown message passes through unchanged, and the final folder stays empty, so a
    // half-built archive is never published.
    EXPECT_EQ(run(failing.exportCategory("c1", {})).error, "disk full");
    EXPECT_TRUE(filesUnder(caches() / "export_final_tmp").empty());
    // An unknown category id fails with a non-empty message.
    EXPECT_NE(run(exporter.exportCategory("missing", {})).error, "");
}

TEST_F(CategoryFileTest, ArchiveNamesAreOnePlainVisibleFileName)
{
    // An empty or dots-only name becomes "category", and leading dots are dropped. Slashes,
    // backslashes, NUL and newline become underscores. The result is cut to 200 bytes, and a
    // multi-byte character that the cut would split is dropped whole, so 199 x plus ü gives 199 x.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "Meine Wörter", "Meine Wörter" },
        { "", "category" },
        { "...", "category" },
        { ".hidden", "hidden" },
        { "a/b\\c", "a_b_c" },
        { std::string("a\0b\nc", 5), "a_b_c" },
        { std::string(300, 'x'), std::string(200, 'x') },
        { std::string(199, 'x') + "ü", std::string(199, 'x') },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(LexafyCategoryExporterImporter::safeArchiveName(name), expected) << name;
    EXPECT_EQ(LexafyCategoryExporterImporter::audioFileName("abc-1"), "au_abc-1");
    // Ids containing a slash, and the empty id, are hashed with MD5 rather than used as written.
    EXPECT_EQ(LexafyCategoryExporterImporter::audioFileName("a/b"), "au_" + platform::md5Hex("a/b"));
    EXPECT_EQ(LexafyCategoryExporterImporter::audioFileName(""), "au_" + platform::md5Hex(""));
}

TEST_F(CategoryFileTest, TheFlavourMustBeTheStudiedLanguage)
{
    // The flavour is compared with deu ignoring case, so "DEU" passes. A missing or null flavour
    // is refused and reported as "null". A refused flavour is reported exactly as written, such as
    // "Eng".
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        { R"({"flavor":"deu","words":[]})", std::nullopt },
        { R"({"flavor":"DEU","words":[]})", std::nullopt },
        { R"({"flavor":"eng","words":[{"wrd":"house"}]})", "eng" },
        { R"({"flavor":"Eng","words":[]})", "Eng" },
        { R"({"words":[]})", "null" },
        { R"({"flavor":null,"words":[]})", "null" },
    };
    for (const auto& [document, refused] : cases) {
        std::string error;
        auto data = importDocument(document, {}, &error);
        if (refused) {
            EXPECT_FALSE(data) << document;
            // wrongFlavorOf recovers the refused flavour from the error, and gives nothing for any
            // other error.
            EXPECT_EQ(LexafyError::wrongFlavorOf(rx::Error(error)), refused) << document;
        } else {
            EXPECT_TRUE(data) << document << error;
        }
    }
    EXPECT_FALSE(LexafyError::wrongFlavorOf(rx::Error("other")));
}

TEST_F(CategoryFileTest, WordRecordsBecomeWordsToImport)
{
    // The record without "wrd" is dropped, leaving seven words in document order. Picture contents
    // come only from a plain member name that exists: "../7" and "sub/7" get nothing even though
    // member 7 exists.
    const std::string document = R"({"flavor":"deu","icon":"home","rus":"Имя","kor":"이름","words":[
        {"rus":"без слова"},
        {"wrd":"Haus","rus":"дом","pic_src":"user","pic_id":"1","pic_fn":"7"},
        {"wrd":"Tisch","pic_src":"url","pic_id":"2","pic_fn":"../7"},
        {"wrd":"Stuhl","pic_src":"server","pic_id":"3","pic_fn":"sub/7"},
        {"wrd":"Bett","pic_src":"server","pic_id":"4","pic_cst":true,"pic_fn":"missing"},
        {"wrd":"Tür","pic_src":"user","pic_id":"5","pic_cst":false},
        {"wrd":"Fenster","pic_src":"user"},
        {"wrd":"Lampe","aud":[{"cst":true,"fn":"au_x"},{"id":"x","cst":false,"fn":"au_x","var":3},{"id":"y","cst":true,"fn":"/etc/passwd"}]}
    ]})";
    auto data = importDocument(document, { { "7", "seven" }, { "au_x", "sound" } });
    ASSERT_TRUE(data);
    EXPECT_EQ(data->category.customIcon, "home");
    EXPECT_EQ(data->category.nameRus, "Имя");
    ASSERT_EQ(data->words.size(), 7u);
    std::vector<std::string> words;
    for (const auto& item : data->words)
        words.push_back(item.word.word());
    EXPECT_EQ(words, (std::vector<std::string> { "Haus", "Tisch", "Stuhl", "Bett", "Tür", "Fenster", "Lampe" }));
    EXPECT_EQ(data->words[0].word.transcription, "");
    struct PictureCase {
        size_t index;
        int64_t isCustom;
        std::optional<Blob> content;
    };
    // Without pic_cst, user and url pictures count as custom and server ones do not; an explicit
    // pic_cst overrides the source.
    for (const auto& c : std::vector<PictureCase> { { 0, 1, blob("seven") }, { 1, 1, std::nullopt }, { 2, 0, std::nullopt }, { 3, 1, std::nullopt }, { 4, 0, std::nullopt } }) {
        ASSERT_TRUE(data->words[c.index].picture) << c.index;
        EXPECT_EQ(data->words[c.index].picture->isCustom, c.isCustom) << c.index;
        EXPECT_EQ(data->media.pictureContent(*data->words[c.index].picture), c.content) << c.index;
    }
    // A picture record without pic_id yields no picture.
    EXPECT_FALSE(data->words[5].picture);
    const auto& audio = data->words[6].audio;
    // The audio record without an id is dropped. The one whose fn is an absolute path stays, but
    // gets no content.
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].id, "x");
    EXPECT_EQ(audio[0].isCustom, 0);
    EXPECT_EQ(audio[0].pronunciationVariant, 3);
    EXPECT_EQ(data->media.audioContent(audio[0]), blob("sound"));
    EXPECT_EQ(audio[1].id, "y");
    EXPECT_FALSE(data->media.audioContent(audio[1]));
}

// Files named by many words are read once and their bytes shared; a picture or recording over its
// cap refuses the file with a message naming it.
TEST_F(CategoryFileTest, MediaIsReadOnceSharedAndCapped)
{
    std::string words;
    for (int i = 0; i < 10; ++i)
        words += std::string(i ? "," : "") + R"({"wrd":"Wort)" + std::to_string(i)
            + R"(","pic_src":"user","pic_id":"P","pic_fn":"7","aud":[{"id":"x","cst":true,"fn":"au_x"}]})";
    const std::string document = R"({"flavor":"deu","words":[)" + words + "]}";
    auto data = importDocument(document, { { "7", "seven" }, { "au_x", "sound" } });
    ASSERT_TRUE(data);
    ASSERT_EQ(data->words.size(), 10u);
    ASSERT_EQ(data->media.pictures.size(), 1u);
    ASSERT_EQ(data->media.audio.size(), 1u);
    // The media table holds the only reference to the bytes, and each word resolves its audio and
    // picture through it.
    EXPECT_EQ(data->media.audio.begin()->second.use_count(), 1);
    for (const auto& word : data->words) {
        EXPECT_FALSE(word.picture->content);
        EXPECT_EQ(data->media.pictureContent(*word.picture), blob("seven"));
        EXPECT_FALSE(word.audio.at(0).content);
        EXPECT_EQ(data->media.audioContent(word.audio[0]), blob("sound"));
    }
    struct Cap {
        const char* file;
        size_t size;
        std::string message;
    };
    // A single member one byte over its cap refuses the whole file, with a message naming that
    // member.
    for (const auto& cap : { Cap { "au_x", transfer::kMaxRecordingBytes + 1, transfer::fileMessage(transfer::message::kRecordingTooLarge, "au_x") },
             Cap { "7", transfer::kMaxPictureBytes + 1, transfer::fileMessage(transfer::message::kPictureTooLarge, "7") } }) {
        std::map<std::string, std::string> files { { "7", "seven" }, { "au_x", "sound" } };
        files[cap.file] = std::string(cap.size, 'x');
        std::string error;
        EXPECT_FALSE(importDocument(document, files, &error));
        EXPECT_EQ(error, cap.message);
    }
}

TEST_F(CategoryFileTest, DamagedFilesAreRefused)
{
    std::string error;
    // The document sits inside a folder, so no top-level "data" exists, and the archive is
    // reported damaged by its file name.
    packFiles(temp / "nested.lexafy", { { "folder/data", R"({"flavor":"deu","words":[]})" } });
    EXPECT_FALSE(importOf(temp / "nested.lexafy", &error));
    EXPECT_EQ(error, transfer::fileMessage(transfer::message::kFileDamaged, "nested.lexafy"));

    // A string where a number is expected refuses the file. So does an audio record that has only
    // an id.
    EXPECT_FALSE(importDocument(R"({"flavor":"deu","words":[{"wrd":"Haus","reg":"1"}]})", {}, &error));
    EXPECT_FALSE(importDocument(R"({"flavor":"deu","words":[{"wrd":"Haus","aud":[{"id":"a"}]}]})", {}, &error));

    packFiles(temp / "crc.lexafy", { { "data", R"({"flavor":"deu","words":[{"wrd":"Haus"}]})" } });
    std::string bytes = readFile(temp / "crc.lexafy");
    // Overwriting one byte of the packed document, without updating the archive's check value,
    // must make the import refuse it.
    bytes[bytes.find("Haus")] = 'M';
    writeFile(temp / "crc.lexafy", bytes);
    EXPECT_FALSE(importOf(temp / "crc.lexafy", &error));

    writeFile(temp / "text.lexafy", "no archive");
    EXPECT_FALSE(importOf(temp / "text.lexafy", &error));
    // None of the refused files leaves rows in the database.
    EXPECT_EQ(count("SELECT COUNT(*) FROM word"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM category"), 0);
}

TEST(TransferFiles, ScratchWritesAndPublishingFailWithTheFileNamed)
{
    TempFolder temp;
    const fs::path folder = temp.path();
    // Returns the rx::Error message, or an empty string when the action did not throw.
    auto errorOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const rx::Error& error) {
            return error.message();
        }
        return std::string();
    };
    transfer::writeScratchFile(folder / "a", Blob { 'x', 'y' });
    EXPECT_EQ(readFile(folder / "a"), "xy");
    transfer::writeScratchFile(folder / "a", Blob { 'z' }); // replaced, not appended
    EXPECT_EQ(readFile(folder / "a"), "z");

    // A folder or a link where the file goes, a missing folder: each fails naming the file.
    fs::create_directories(folder / "taken");
    fs::create_symlink(folder / "a", folder / "link");
    // Each of the three targets fails, and the message contains the last component of the path.
    for (const auto& name : { "taken", "link", "missing/b" })
        EXPECT_NE(errorOf([&] { transfer::writeScratchFile(folder / name, Blob { 'x' }); }).find(fs::path(name).filename().string()),
            std::string::npos)
            << name;
    EXPECT_EQ(readFile(folder / "a"), "z"); // the link's target is untouched

    // Publishing renames the finished file; into a missing folder it fails and leaves nothing.
    transfer::publishFile(folder / "a", folder / "done.lexafy");
    EXPECT_FALSE(fs::exists(folder / "a"));
    EXPECT_EQ(readFile(folder / "done.lexafy"), "z");
    transfer::writeScratchFile(folder / "c", Blob { 'c' });
    // Publishing into a missing folder fails and also removes the source file.
    EXPECT_NE(errorOf([&] { transfer::publishFile(folder / "c", folder / "missing" / "c.lexafy"); }), "");
    EXPECT_FALSE(fs::exists(folder / "c"));
}
