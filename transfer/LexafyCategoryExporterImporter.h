#pragma once

#include "platform/rx/Single.h"
#include "transfer/CategoryToImportData.h"
#include "transfer/ExportJson.h"
#include "transfer/TransferFiles.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BaseDefaults;
class DataRepository;

// Writes one category with its words, pictures and audio as a category file (a ZIP archive with the
// extension "lexafy": the JSON document "data" and one media file per custom picture and per audio
// with content, all at the root, stored) and reads such a file back into a CategoryToImportData.
//
// Folders, all in the caches folder: "export_tmp" (the entries being written), "export_final_tmp"
// (the finished archive) and "import_tmp" (the unpacked file being read). The names are fixed, so
// two exports, or two reads, must not run at the same time. Both directions run on the thread that
// subscribes; the progress callback is called there.
//
// One shared instance (TransferDI::categoryExporterImporter()) lives for the process; the stream
// bodies capture `this`, so a test that makes its own keeps it past its subscriptions.
class LexafyCategoryExporterImporter {
public:
    using Progress = std::function<void(double)>;

    LexafyCategoryExporterImporter(DataRepository& dataRepository, const BaseDefaults& settings, std::filesystem::path cachesFolder);
    virtual ~LexafyCategoryExporterImporter() = default;

    // Clears the export folders, loads the category and its words (default order) and writes the
    // archive; emits the archive's path.
    virtual rx::Single<std::string> exportCategory(std::string categoryId, Progress progress) const;
    // Writes the archive and returns its path; throws rx::Error (a media file or the document that
    // cannot be written fails the export with the write error).
    std::filesystem::path writeExportArchive(const Category& category, const std::vector<Word>& words, const Progress& progress) const;
    // The body of the read: unpacks into "import_tmp" (which must be empty: clearImportFolder runs
    // first), decodes "data" and converts it word by word. Throws rx::Error, LexafyError's wrongFlavor among them.
    std::shared_ptr<const CategoryToImportData> importArchive(const std::filesystem::path& file) const;
    // Remove the folders; failures are ignored.
    void clearExportFolders() const;
    void clearImportFolder() const;

    virtual CategoryToImportData makeCategoryToImportData(const ExportCategoryJson& json, const std::filesystem::path& folder) const;
    // Adds the word of a record to `data` (a record without a word adds nothing); throws as
    // makeWordToImport does, and past ImportWordList::kMaxWords words.
    void addWord(CategoryToImportData& data, const ExportWordJson& json, transfer::MediaFiles& media) const;
    // A word of the document; its media are read through `media` (each file once) and kept in
    // `shared`, the word's picture and recordings naming them by key. Throws when a file is over its
    // cap.
    virtual std::optional<WordToImport> makeWordToImport(const ExportWordJson& json, transfer::MediaFiles& media, ImportMedia& shared) const;
    static void makeAudio(const ExportAudioJson& json, transfer::MediaFiles& media, ImportMedia& shared, std::vector<Audio>& audios);
    virtual ExportWordJson makeExportWordJson(const Word& word) const;
    ExportAudioJson makeExportAudioJson(const Audio& audio) const;
    // Writes the file into the export folder, replacing one of that name; throws rx::Error.
    virtual void writeExportFile(const std::string& name, const Blob& bytes) const;

    virtual std::filesystem::path importFolder() const;
    virtual std::filesystem::path exportFolder() const;
    // "export_final_tmp" plus the category's name in the language and ".lexafy", the name made safe
    // as one file name ("category" when nothing is left of it).
    virtual std::filesystem::path exportArchiveURL(const Category& category, NativeLanguage language) const;

    // The archive's file name for a category name: "/", "\", NUL and control characters become "_",
    // leading dots are dropped, at most 200 bytes (whole characters); "category" for an empty result.
    static std::string safeArchiveName(const std::string& name);
    // The entry name of an audio's bytes: "au_" + the id, or "au_" + the id's MD5 when the id is no
    // plain file name.
    static std::string audioFileName(const std::string& audioId);

private:
    std::filesystem::path cachesSubfolder(const std::string& name) const;

    DataRepository& m_dataRepository;
    const BaseDefaults& m_settings;
    std::filesystem::path m_caches;
};
