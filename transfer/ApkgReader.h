#pragma once

#include "persistence/NativeLanguage.h"
#include "persistence/SQLValue.h"
#include "persistence/Word.h"
#include "platform/rx/Completable.h"
#include "platform/rx/Single.h"
#include "transfer/CategoryToImportData.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class BaseDefaults;
class SQLiteBase;

// Note-type ids are decimal texts; maps keyed by them list the note types by ascending id, so the
// defaults and the section order are the same on every run.
struct ApkgModelIdLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct ApkgModelJsonFld {
    std::string name;
    bool operator==(const ApkgModelJsonFld&) const = default;
};

struct ApkgModelJson {
    std::vector<ApkgModelJsonFld> flds;
    std::string name;
    bool operator==(const ApkgModelJson&) const = default;
};

// The fields of a note type that give the word, its transcription and its translation.
struct ApkgMappedWordTextFields {
    std::string workApkgModelFieldName;
    std::optional<std::string> transcriptionApkgModelFieldName;
    std::string translationApkgModelFieldName;
    bool operator==(const ApkgMappedWordTextFields&) const = default;

    // The text fields are (field name, cleaned text) pairs of one note.
    Word makeWord(const std::vector<std::pair<std::string, std::string>>& textFields, const std::string& guid, NativeLanguage language) const;
};

// One reader of flash-card packages (ZIP archives with the extension "apkg": a collection database,
// the "media" map and the numbered media files). readPackage unpacks a package into "anki_tmp" in
// the application-support folder, opens its collection on a connection of its own and describes
// its note types; importNotes then turns the notes of the chosen types into words with their
// pictures and audio.
//
// States: Empty (no connection, no models, no folder) and Read. A failed read always returns to
// Empty. Calls run one after another on the caller's thread (the import screen subscribes on a
// background scheduler); the state has no lock. importNotes makes the pictures on a few threads of its
// own that only read the folder and end before it returns. One shared instance (TransferDI::apkgReader())
// lives for the process; the stream bodies capture `this`.
class ApkgReader {
public:
    using Progress = std::function<void(double)>;
    using TextFields = std::vector<std::pair<std::string, std::string>>;

    struct Note {
        TextFields textFields; // in the order of the note type's fields
        std::map<std::string, std::filesystem::path> pictureFields;
        std::map<std::string, std::vector<std::filesystem::path>> audioFields;
        std::string guid;
        // The cleaned text of a field; nullptr when the note has no such text field.
        const std::string* text(const std::string& fieldName) const;
        bool operator==(const Note&) const = default;
    };

    struct MappedWordFields {
        std::string pictureApkgModelFieldName;
        std::string audioApkgModelFieldName;
        ApkgMappedWordTextFields mappedWordTextFields;
    };

    // A note type as the last read found it; shared with the import screen.
    class ApkgModel {
    public:
        std::string name;
        std::vector<Note> previewNotes; // at most two
        std::vector<std::string> textFields;
        std::vector<std::string> pictureFields;
        std::vector<std::string> audioFields;
        int64_t notesCount { 0 };
        // The notes by which of `textFields` hold text once cleaned (true at a field's index):
        // the notes a mapping turns into words are counted from it before any word is built.
        std::map<std::vector<bool>, int64_t> notesByFilledTextFields;

        // How many notes give a word with `fields`: those whose word and translation fields hold text.
        int64_t importableNotesCount(const ApkgMappedWordTextFields& fields) const;
    };

    using Models = std::map<std::string, std::shared_ptr<ApkgModel>, ApkgModelIdLess>;
    using Mappings = std::map<std::string, MappedWordFields, ApkgModelIdLess>;

    ApkgReader(const BaseDefaults& settings, std::filesystem::path applicationSupportFolder);
    ~ApkgReader();
    ApkgReader(const ApkgReader&) = delete;
    ApkgReader& operator=(const ApkgReader&) = delete;

    std::filesystem::path unzipFolder() const;
    // The unpacking reports progress up to kUnpackingShare; going through the notes after it
    // reports nothing more until the read ends with 1.
    static constexpr double kUnpackingShare = 0.99;
    rx::Completable readPackage(std::string path, Progress progress);
    rx::Single<std::shared_ptr<const CategoryToImportData>> importNotes(Mappings mappings, Progress progress);
    std::optional<Note> parseNote(const Row& row) const;
    void removeUnzippedFolder();
    rx::Completable removeUnzippedFolderStream();

    const Models& models() const { return m_models; }
    // Counts the reads and clean-ups: a screen that shows the note types of one read tells by it
    // whether the reader still holds them. Any thread.
    uint64_t readNumber() const { return m_readNumber.load(); }
    const std::map<std::string, std::string>& mediaMap() const { return m_mediaMap; }

    // What one statement on the package's collection has spent of its budget (progress-handler
    // calls); a statement that spends more is interrupted.
    struct StatementBudget {
        uint64_t calls { 0 };
        uint64_t maxCalls { 0 };
    };

private:
    void read(const std::string& path, const Progress& progress);
    std::shared_ptr<const CategoryToImportData> buildWords(const Mappings& mappings, const Progress& progress);
    void readMediaMap(const std::filesystem::path& folder);
    void openCollection(const std::filesystem::path& file);
    void readModels();
    template <class Visit>
    void forEachNote(Visit&& visit);
    std::optional<std::filesystem::path> mediaFile(const std::string& noteName) const;
    // The failure of a damaged or hostile package, naming it; `cause` goes to the log.
    rx::Error damaged(const std::string& cause) const;

    // A picture to make: the media file's name, as the notes name it, and the indexes of the words
    // in the result that show it.
    struct PictureJob {
        std::string fileName;
        std::string shownName;
        std::vector<size_t> words;
    };
    static constexpr size_t kMaxPictureThreads = 8;
    // The stored form of a media file's picture: scaled down, PNG, its MD5 as the source id; nothing
    // when the file is missing or no picture the decoder accepts; throws when the file is over the
    // picture cap. Any thread.
    std::optional<Picture> makePicture(const PictureJob& job) const;
    void makePictures(const std::vector<PictureJob>& jobs, CategoryToImportData& data,
        const std::function<void(size_t made)>& progress) const;

    // The kinds of a note type's fields by name, found by the first pass of a read.
    static constexpr uint8_t kTextField = 1;
    static constexpr uint8_t kPictureField = 2;
    static constexpr uint8_t kAudioField = 4;
    using FieldKinds = std::unordered_map<std::string, uint8_t>;

    const BaseDefaults& m_settings;
    std::filesystem::path m_applicationSupport;
    std::map<std::string, std::string> m_mediaMap;
    std::map<std::string, ApkgModelJson, ApkgModelIdLess> m_modelsMap;
    std::unique_ptr<SQLiteBase> m_db;
    std::optional<std::string> m_apkgUrl;
    Models m_models;
    std::map<std::string, FieldKinds, ApkgModelIdLess> m_fieldKinds;
    StatementBudget m_budget;
    std::atomic<uint64_t> m_readNumber { 0 };
};
