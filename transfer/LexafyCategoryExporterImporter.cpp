/*
 * Packs a category into a zip-like native archive and reads such an archive back into data ready
 * for import. Export clears the scratch folders, writes one JSON document named data plus a media
 * file per custom picture and audio clip, then packs that folder and publishes the archive. Import
 * unpacks into a fresh scratch folder and checks the flavor code. It then decodes the document a
 * second time, making each word with media shared by name. All scratch folders sit under the
 * caches folder given at construction.
 */
#include "transfer/LexafyCategoryExporterImporter.h"

#include "categories/AllAssets.h"
#include "persistence/repository/DataRepository.h"
#include "platform/archive/Archive.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Md5.h"
#include "transfer/FlavorSpecificJsonFieldsReaderWriter.h"
#include "transfer/LexafyError.h"
#include "transfer/TransferFiles.h"
#include "transfer/TransferMessages.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

constexpr const char* kExportFolder = "export_tmp";
constexpr const char* kExportFinalFolder = "export_final_tmp";
constexpr const char* kImportFolder = "import_tmp";
constexpr const char* kFlavor = "deu";

std::string asciiLower(std::string text)
{
    // Flavor codes are compared without regard to ASCII case, so "DEU" matches the constant; other
    // bytes are left alone.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A null progress callback is allowed and skipped.
void report(const LexafyCategoryExporterImporter::Progress& progress, double fraction)
{
    if (progress)
        progress(fraction);
}

} // namespace

LexafyCategoryExporterImporter::LexafyCategoryExporterImporter(DataRepository& dataRepository, const BaseDefaults& settings,
    fs::path cachesFolder)
    : m_dataRepository(dataRepository)
    , m_settings(settings)
    , m_caches(std::move(cachesFolder))
{
}

// Deferred, so the folders are cleared and the category is read only when the Single is
// subscribed, not when exportCategory is called. The category is fetched first, then its words,
// and the archive is written in the final map.
rx::Single<std::string> LexafyCategoryExporterImporter::exportCategory(std::string categoryId, Progress progress) const
{
    // `this` is the process's shared exporter (see the class comment).
    return rx::Single<std::string>::deferred([this, categoryId = std::move(categoryId), progress = std::move(progress)] {
        clearExportFolders();
        return m_dataRepository.getCategory(categoryId, false).flatMap([this, categoryId, progress](const Category& category) {
            return m_dataRepository.getCategoryWords(categoryId, CategoryWordOrder::Default).map([this, category, progress](const std::vector<Word>& words) {
                return writeExportArchive(category, words, progress).string();
            });
        });
    });
}

// Progress runs from 0 to 0.5 over the words and from 0.5 to 1 while packing. With 4 words, the
// word steps report 0.125, 0.25, 0.375 and 0.5, and halfway through packing reports 0.75. Media
// files are written into the export folder while the words are being converted.
fs::path LexafyCategoryExporterImporter::writeExportArchive(const Category& category, const std::vector<Word>& words, const Progress& progress) const
{
    report(progress, 0.0);
    ExportCategoryJson json;
    json.type = "category";
    json.version = "1.0";
    json.icon = AllAssets::categoryExportIconName(category);
    json.flavorLanguageCode = kFlavor;
    json.words.reserve(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        json.words.push_back(makeExportWordJson(words[i]));
        report(progress, double(i + 1) / double(words.size()) * 0.5);
    }
    FlavorSpecificJsonFieldsReaderWriter::writeCategoryNames(category, json);
    report(progress, 0.5);
    const fs::path archive = exportArchiveURL(category, transfer::nativeLanguage(m_settings));
    std::string encoded;
    try {
        encoded = json.encode();
    } catch (const rx::Error& error) {
        // An encoding failure is reported against the archive path the user would have received.
        throw transfer::fileError(transfer::message::kFileUnwritable, archive, error.message());
    }
    writeExportFile("data", Blob(encoded.begin(), encoded.end()));

    // The entries were written without flushing; the archive is flushed and then published under
    // its name by one rename, so a shared file is never a partial one.
    const fs::path packing = archive.parent_path() / ("." + archive.filename().string() + ".packing");
    auto status = platform::archive::pack(exportFolder(), packing, [&](double fraction) { report(progress, 0.5 + 0.5 * fraction); });
    if (!status) {
        // The partly packed file is removed, so no hidden leftover remains beside later exports.
        transfer::removeFolder(packing);
        throw transfer::fileError(transfer::message::kFileUnwritable, archive, status.error);
    }
    transfer::publishFile(packing, archive);
    report(progress, 1.0);
    return archive;
}

ExportWordJson LexafyCategoryExporterImporter::makeExportWordJson(const Word& word) const
{
    ExportWordJson json;
    json.word = word.word();
    json.partOfSpeech = word.partsOfSpeech;
    json.region = word.region;
    json.extSource = word.extSource;
    json.extSourceId = word.extSourceId;
    json.transcription = word.transcription;
    if (word.pictureId) {
        // A word whose picture row is missing is exported without any picture fields.
        if (auto picture = SQLTable::findByKey<Picture>(*word.pictureId)) {
            json.pictureSource = picture->source;
            json.pictureSourceId = picture->sourceId;
            json.pictureCustom = picture->isCustom == 1;
            // Only custom pictures with content and an id get a file, named by the decimal id, for
            // example 42 gives "42". Other pictures travel as source and source id only.
            if (picture->isCustom == 1 && picture->content && picture->id) {
                const std::string name = std::to_string(*picture->id);
                writeExportFile(name, *picture->content);
                json.pictureFileName = name;
            }
        }
    }
    std::vector<ExportAudioJson> audios;
    if (word.id) {
        for (const auto& audio : DataRepository::getWordAudios(*word.id))
            audios.push_back(makeExportAudioJson(audio));
    }
    json.audios = std::move(audios);
    FlavorSpecificJsonFieldsReaderWriter::writeWordFields(word, json);
    return json;
}

ExportAudioJson LexafyCategoryExporterImporter::makeExportAudioJson(const Audio& audio) const
{
    ExportAudioJson json;
    json.id = audio.id;
    json.pronunciationVariant = audio.pronunciationVariant;
    // A missing custom flag counts as not custom.
    json.custom = audio.isCustom.value_or(0) == 1;
    if (audio.content) {
        // A clip with no id goes through audioFileName with an empty string.
        const std::string name = audioFileName(audio.id.value_or(""));
        writeExportFile(name, *audio.content);
        json.fileName = name;
    }
    return json;
}

void LexafyCategoryExporterImporter::writeExportFile(const std::string& name, const Blob& bytes) const
{
    transfer::writeScratchFile(exportFolder() / name, bytes);
}

std::shared_ptr<const CategoryToImportData> LexafyCategoryExporterImporter::importArchive(const fs::path& file) const
{
    const fs::path folder = importFolder();
    // The folder is made afresh by the unpacking, so nothing of an earlier read can mix in.
    transfer::removeFolder(folder);
    // A failed unpack stops the import before anything is decoded.
    auto status = platform::archive::unpack(file, folder);
    if (!status)
        throw transfer::unpackError(file, status.error);
    const fs::path data = folder / "data";
    // The data entry must be a real regular file; a link or a folder of that name counts as a
    // damaged archive.
    if (platform::files::isSymbolicLink(data) || !platform::files::isRegularFile(data))
        throw transfer::fileError(transfer::message::kFileDamaged, file, "no document \"data\"");
    const std::string text = transfer::readDocument(data);
    // A first reading checks the whole document and its category without keeping a word; the
    // second one makes the words one by one, packed as they are made.
    ExportCategoryJson json;
    try {
        json = ExportCategoryJson::decode(text, [](ExportWordJson&&) {});
    } catch (const rx::Error& error) {
        throw transfer::fileError(transfer::message::kFileDamaged, file, error.message());
    }
    // The flavor check inside runs before the second decode, so a file of another flavor throws
    // before any word is made.
    auto result = std::make_shared<CategoryToImportData>(makeCategoryToImportData(json, folder));
    transfer::MediaFiles media(folder);
    // Words go into the shared result one at a time as the decoder yields them. The reader keeps
    // its own cache of media by name for this pass.
    ExportCategoryJson::decode(text, [&](ExportWordJson&& word) { addWord(*result, word, media); });
    return result;
}

CategoryToImportData LexafyCategoryExporterImporter::makeCategoryToImportData(const ExportCategoryJson& json, const fs::path& folder) const
{
    Category category;
    category.isCustom = 1;
    category.customIcon = json.icon;
    // A missing code is reported as the flavor "null".
    if (!json.flavorLanguageCode)
        throw LexafyError::wrongFlavor("null");
    if (asciiLower(*json.flavorLanguageCode) != kFlavor)
        throw LexafyError::wrongFlavor(*json.flavorLanguageCode);
    FlavorSpecificJsonFieldsReaderWriter::readCategoryNames(json, category);
    CategoryToImportData result { std::move(category), {}, {} };
    // Each media file is read once, however many words name it; the words share its bytes.
    transfer::MediaFiles media(folder);
    for (const auto& word : json.words)
        addWord(result, word, media);
    return result;
}

void LexafyCategoryExporterImporter::addWord(CategoryToImportData& data, const ExportWordJson& json, transfer::MediaFiles& media) const
{
    if (auto item = makeWordToImport(json, media, data.media))
        transfer::appendWord(data.words, *item);
}

std::optional<WordToImport> LexafyCategoryExporterImporter::makeWordToImport(const ExportWordJson& json, transfer::MediaFiles& media,
    ImportMedia& shared) const
{
    // Entries without a word are skipped, not rejected; every other field is optional.
    if (!json.word)
        return std::nullopt;
    WordToImport item;
    Word& word = item.word;
    word.setWord(*json.word);
    // Cleared after setWord, so the article-free form is not taken from the archive as is.
    word.wordWithoutArticles.reset();
    word.transcription = json.transcription.value_or("");
    word.partsOfSpeech = json.partOfSpeech;
    word.region = json.region;
    word.extSource = json.extSource;
    word.extSourceId = json.extSourceId;
    FlavorSpecificJsonFieldsReaderWriter::readWordFields(json, word);
    if (json.pictureSource && json.pictureSourceId) {
        // An explicit custom flag wins. Without one, pictures from "url" or "user" count as custom
        // and all other sources do not.
        const bool custom = json.pictureCustom.value_or(*json.pictureSource == "url" || *json.pictureSource == "user");
        item.picture = Picture(*json.pictureSource, *json.pictureSourceId, std::nullopt, custom ? 1 : 0);
        if (json.pictureFileName)
            shared.addPicture(*item.picture, media.read(*json.pictureFileName, transfer::MediaKind::Picture, *json.pictureFileName));
    }
    if (json.audios) {
        for (const auto& audio : *json.audios)
            makeAudio(audio, media, shared, item.audio);
    }
    return item;
}

void LexafyCategoryExporterImporter::makeAudio(const ExportAudioJson& json, transfer::MediaFiles& media, ImportMedia& shared,
    std::vector<Audio>& audios)
{
    // Clips without an id are dropped, along with their file.
    if (!json.id)
        return;
    audios.emplace_back(*json.id, json.custom ? 1 : 0, std::nullopt, json.pronunciationVariant);
    // audios.back() is the clip just added, so its media is tied to that entry.
    if (json.fileName)
        shared.addAudio(audios.back(), media.read(*json.fileName, transfer::MediaKind::Recording, *json.fileName));
}

void LexafyCategoryExporterImporter::clearExportFolders() const
{
    std::error_code ec;
    const fs::path exportTmp = m_caches / kExportFolder;
    // symlink_status looks at a link itself rather than its target. If removal fails, the function
    // returns early and leaves the final folder in place.
    if (fs::exists(fs::symlink_status(exportTmp, ec))) {
        fs::remove_all(exportTmp, ec);
        if (ec)
            return;
    }
    transfer::removeFolder(m_caches / kExportFinalFolder);
}

void LexafyCategoryExporterImporter::clearImportFolder() const
{
    transfer::removeFolder(m_caches / kImportFolder);
}

// Creates the folder and any missing parents, and throws rx::Error if it cannot.
fs::path LexafyCategoryExporterImporter::cachesSubfolder(const std::string& name) const
{
    const fs::path folder = m_caches / name;
    if (auto status = platform::files::createDirectories(folder); !status)
        throw rx::Error(status.error);
    return folder;
}

// Unlike the export folders, this one is not created here; unpacking creates it.
fs::path LexafyCategoryExporterImporter::importFolder() const
{
    return m_caches / kImportFolder;
}

fs::path LexafyCategoryExporterImporter::exportFolder() const
{
    return cachesSubfolder(kExportFolder);
}

fs::path LexafyCategoryExporterImporter::exportArchiveURL(const Category& category, NativeLanguage language) const
{
    return cachesSubfolder(kExportFinalFolder) / (safeArchiveName(category.localizedName(language)) + ".lexafy");
}

// Control bytes, DEL and both slashes become '_', and leading dots are stripped. For example,
// "..a/b" becomes "..a_b" and then "a_b". A name with nothing left falls back to "category".
std::string LexafyCategoryExporterImporter::safeArchiveName(const std::string& name)
{
    std::string safe;
    safe.reserve(name.size());
    for (unsigned char c : name)
        safe += (c < 0x20 || c == 0x7f || c == '/' || c == '\\') ? '_' : char(c);
    safe.erase(0, safe.find_first_not_of('.') == std::string::npos ? safe.size() : safe.find_first_not_of('.'));
    constexpr size_t kMaxBytes = 200;
    if (safe.size() > kMaxBytes) {
        size_t cut = kMaxBytes;
        // If the cut lands on a UTF-8 continuation byte, it steps back to that character's lead
        // byte. The resize then drops the whole character, so no partial sequence is kept.
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        safe.resize(cut);
    }
    return safe.empty() ? "category" : safe;
}

std::string LexafyCategoryExporterImporter::audioFileName(const std::string& audioId)
{
    // The readable name is used only when both the bare id and the prefixed form pass the check.
    // Otherwise the name is built from the id's MD5 hex digest.
    if (transfer::isPlainName(audioId) && transfer::isPlainName("au_" + audioId))
        return "au_" + audioId;
    return "au_" + platform::md5Hex(audioId);
}
