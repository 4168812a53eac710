#include "transfer/ApkgReader.h"

#include "core/AttributedStrings.h"
#include "core/BaseDefaults.h"
#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DownscaleImage.h"
#include "platform/archive/Archive.h"
#include "platform/base/Md5.h"
#include "platform/base/Text.h"
#include "platform/kit/Application.h"
#include "platform/kit/Image.h"
#include "transfer/TransferFiles.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using platform::text::Regex;

const char* const ApkgReader::kNewerFormatMessage
    = "Please export the file with \"Support older Anki versions\" if you use the latest version of Anki.";

namespace {

constexpr char kFieldSeparator = '\x1f';
constexpr const char* kNotesQuery = "SELECT guid, mid, flds FROM notes ORDER BY sfld";

// Compiled once per process (thread-safe static initialisation), then only read.
const Regex& pictureTag()
{
    static const Regex regex(R"re(<img\s+src\s*=\s*"([^"]*?)"[^>]*?>)re", Regex::CaseInsensitive);
    return regex;
}

const Regex& soundReference()
{
    static const Regex regex(R"(\[sound:([^\]]+)\])", Regex::CaseInsensitive);
    return regex;
}

const Regex& whitespaceRun()
{
    static const Regex regex(R"(\s{2,})", Regex::CaseInsensitive);
    return regex;
}

std::vector<std::string> splitFields(const std::string& flds)
{
    std::vector<std::string> values;
    size_t start = 0;
    for (;;) {
        const size_t end = flds.find(kFieldSeparator, start);
        if (end == std::string::npos) {
            values.push_back(flds.substr(start));
            return values;
        }
        values.push_back(flds.substr(start, end - start));
        start = end + 1;
    }
}

rx::Error noWords()
{
    return rx::Error(localized("import_words_error_message_no_words"));
}

// HTML character references in a file name as the desktop program writes them ("&amp;" for "&").
std::string decodeReferences(const std::string& text)
{
    if (text.find('&') == std::string::npos)
        return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t semi = text.find(';', i);
        if (semi == std::string::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        const std::string name = text.substr(i + 1, semi - i - 1);
        std::optional<char32_t> cp;
        if (name == "amp")
            cp = '&';
        else if (name == "lt")
            cp = '<';
        else if (name == "gt")
            cp = '>';
        else if (name == "quot")
            cp = '"';
        else if (name == "apos")
            cp = '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            if (!digits.empty() && digits.size() <= 6 && digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos) {
                const unsigned long value = std::stoul(digits, nullptr, hex ? 16 : 10);
                if (value > 0 && value < 0x110000)
                    cp = char32_t(value);
            }
        }
        if (!cp) {
            out += '&';
            continue;
        }
        out += platform::text::fromCodePoint(*cp);
        i = semi;
    }
    return out;
}

std::string percentEncodedPath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct NoteRow {
    std::string guid;
    std::string modelId;
    std::string flds;
};

std::optional<NoteRow> noteRow(const Row& row)
{
    auto guid = row.find("guid");
    auto mid = row.find("mid");
    auto flds = row.find("flds");
    if (guid == row.end() || mid == row.end() || flds == row.end())
        return std::nullopt;
    const auto* guidText = std::get_if<std::string>(&guid->second);
    const auto* midNumber = std::get_if<int64_t>(&mid->second);
    const auto* fldsText = std::get_if<std::string>(&flds->second);
    if (!guidText || !midNumber || !fldsText)
        return std::nullopt;
    return NoteRow { *guidText, std::to_string(*midNumber), *fldsText };
}

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string cleanText(const std::string& value)
{
    std::string text = pictureTag().replaceAll(value, " ");
    text = soundReference().replaceAll(text, " ");
    text = whitespaceRun().replaceAll(text, " ");
    text = platform::text::trim(text);
    auto html = htmlAttributedString(text);
    return platform::text::trim(html ? html->plainText() : std::string());
}

} // namespace

bool ApkgModelIdLess::operator()(const std::string& a, const std::string& b) const
{
    const auto x = platform::text::parseInteger(a);
    const auto y = platform::text::parseInteger(b);
    if (x && y)
        return *x < *y;
    if (x != y)
        return bool(x); // numbers first
    return a < b;
}

const std::string* ApkgReader::Note::text(const std::string& fieldName) const
{
    for (const auto& [name, value] : textFields) {
        if (name == fieldName)
            return &value;
    }
    return nullptr;
}

Word ApkgMappedWordTextFields::makeWord(const ApkgReader::TextFields& textFields, const std::string& guid, NativeLanguage language) const
{
    auto find = [&](const std::string& name) -> const std::string* {
        for (const auto& [field, value] : textFields) {
            if (field == name)
                return &value;
        }
        return nullptr;
    };
    Word word;
    const std::string* text = find(workApkgModelFieldName);
    word.setWord(text ? *text : std::string());
    word.wordWithoutArticles.reset();
    if (transcriptionApkgModelFieldName) {
        if (const std::string* transcription = find(*transcriptionApkgModelFieldName))
            word.transcription = *transcription;
    }
    const std::string* translation = find(translationApkgModelFieldName);
    word.setTranslation(translation ? *translation : std::string(), language);
    word.extSource = "anki";
    word.extSourceId = guid;
    return word;
}

ApkgReader::ApkgReader(const BaseDefaults& settings, fs::path applicationSupportFolder)
    : m_settings(settings)
    , m_applicationSupport(std::move(applicationSupportFolder))
{
}

ApkgReader::~ApkgReader() = default;

fs::path ApkgReader::unzipFolder() const
{
    if (auto status = platform::files::createDirectories(m_applicationSupport); !status)
        throw rx::Error(status.error);
    return m_applicationSupport / "anki_tmp";
}

rx::Completable ApkgReader::readPackage(std::string path, Progress progress)
{
    // `this` is the process's shared reader (see the class comment).
    return rx::Completable::fromAction([this, path = std::move(path), progress = std::move(progress)] {
        try {
            read(path, progress);
        } catch (...) {
            removeUnzippedFolder();
            throw;
        }
    });
}

void ApkgReader::read(const std::string& path, const Progress& progress)
{
    m_apkgUrl = path;
    const fs::path folder = unzipFolder();
    m_db.reset();
    transfer::removeFolder(folder);
    m_models.clear();

    auto status = platform::archive::unpack(path, folder, { .progress = [&](double fraction) {
        if (progress)
            progress(0.99 * fraction);
    } });
    if (!status)
        throw rx::Error(status.error);
    if (platform::files::exists(folder / "collection.anki21b"))
        throw rx::Error(kNewerFormatMessage);
    readMediaMap(folder);
    if (platform::files::isRegularFile(folder / "collection.anki21"))
        openCollection(folder / "collection.anki21");
    else if (platform::files::isRegularFile(folder / "collection.anki2"))
        openCollection(folder / "collection.anki2");
    else
        throw noWords();
    readModels();
    for (const auto& [id, json] : m_modelsMap) {
        auto model = std::make_shared<ApkgModel>();
        model->name = json.name;
        m_models.emplace(id, std::move(model));
    }

    // First pass: which fields hold text, pictures and sound.
    forEachNote([&](const NoteRow& row) {
        auto jsonIt = m_modelsMap.find(row.modelId);
        auto modelIt = m_models.find(row.modelId);
        if (jsonIt == m_modelsMap.end() || modelIt == m_models.end())
            return;
        const auto values = splitFields(row.flds);
        const auto& flds = jsonIt->second.flds;
        if (values.size() > flds.size())
            throw rx::Error("The package's note " + row.guid + " has more values than its note type has fields.");
        ApkgModel& model = *modelIt->second;
        for (size_t j = 0; j < values.size(); ++j) {
            const std::string& name = flds[j].name;
            const std::string& value = values[j];
            if (!contains(model.pictureFields, name) && pictureTag().find(value))
                model.pictureFields.push_back(name);
            if (!contains(model.audioFields, name) && soundReference().find(value))
                model.audioFields.push_back(name);
            if (!contains(model.textFields, name)) {
                std::string rest = soundReference().replaceAll(pictureTag().replaceAll(value, ""), "");
                if (!platform::text::trim(rest).empty())
                    model.textFields.push_back(name);
            }
        }
    });
    // Second pass: counts and the first two notes of each type.
    forEachNote([&](const NoteRow& row) {
        auto modelIt = m_models.find(row.modelId);
        if (modelIt == m_models.end())
            return;
        ApkgModel& model = *modelIt->second;
        ++model.notesCount;
        if (model.notesCount <= 2) {
            Row raw { { "guid", row.guid }, { "mid", *platform::text::parseInteger(row.modelId) }, { "flds", row.flds } };
            if (auto note = parseNote(raw))
                model.previewNotes.push_back(std::move(*note));
        }
    });
    std::erase_if(m_models, [](const auto& entry) { return entry.second->notesCount < 1; });
    if (m_models.empty())
        throw noWords();
    if (progress)
        progress(1.0);
}

void ApkgReader::readMediaMap(const fs::path& folder)
{
    if (!platform::files::isRegularFile(folder / "media") || platform::files::isSymbolicLink(folder / "media"))
        throw rx::Error("The package has no media list.");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(transfer::readDocument(folder / "media"));
    } catch (const nlohmann::json::exception& error) {
        throw rx::Error(std::string("The package's media list cannot be read: ") + error.what());
    }
    if (!json.is_object())
        throw rx::Error("The package's media list cannot be read: it is not a JSON object.");
    m_mediaMap.clear();
    for (const auto& [archiveName, value] : json.items()) {
        if (!value.is_string())
            throw rx::Error("The package's media list cannot be read: a value is not a text.");
        // A name that is not one plain component of the folder counts as missing.
        if (!transfer::isPlainName(archiveName))
            continue;
        const std::string noteName = value.get<std::string>();
        auto [it, inserted] = m_mediaMap.emplace(noteName, archiveName);
        if (!inserted && ApkgModelIdLess()(archiveName, it->second))
            it->second = archiveName; // one note name under two archive names: the lowest number wins
    }
}

void ApkgReader::openCollection(const fs::path& file)
{
    // Read-only and immutable: nothing is created beside the file (a WAL-marked file needs no side
    // files), the schema is not trusted and no extension can be loaded.
    m_db = std::make_unique<SQLiteBase>();
    if (!m_db->open("file:" + percentEncodedPath(file.string()) + "?immutable=1", SQLiteBase::OpenMode::ReadOnly))
        throw rx::Error("The package's collection cannot be opened.");
    sqlite3* handle = m_db->handle();
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
}

void ApkgReader::readModels()
{
    auto result = m_db->checkedQuery("SELECT models FROM col LIMIT 1");
    if (!result.ok())
        throw rx::Error("The package's collection cannot be read: " + result.message);
    if (result.rows.empty())
        throw rx::Error("The package's collection has no note types.");
    auto models = result.rows.front().find("models");
    const auto* text = models == result.rows.front().end() ? nullptr : std::get_if<std::string>(&models->second);
    if (!text)
        throw rx::Error("The package's collection has no note types.");
    m_modelsMap.clear();
    try {
        const auto json = nlohmann::json::parse(*text);
        if (!json.is_object())
            throw rx::Error("The package's note types cannot be read.");
        for (const auto& [key, value] : json.items()) {
            const auto id = platform::text::parseInteger(key);
            if (!id || !value.is_object() || !value.contains("name") || !value.contains("flds") || !value["flds"].is_array())
                throw rx::Error("The package's note types cannot be read.");
            ApkgModelJson model;
            model.name = value["name"].get<std::string>();
            for (const auto& field : value["flds"]) {
                if (!field.is_object() || !field.contains("name"))
                    throw rx::Error("The package's note types cannot be read.");
                model.flds.push_back({ field["name"].get<std::string>() });
            }
            m_modelsMap[std::to_string(*id)] = std::move(model);
        }
    } catch (const nlohmann::json::exception& error) {
        throw rx::Error(std::string("The package's note types cannot be read: ") + error.what());
    }
}

template <class Visit>
void ApkgReader::forEachNote(Visit&& visit)
{
    auto cursor = m_db->cursor(kNotesQuery);
    if (!cursor || !cursor->hasStatement())
        throw rx::Error("The package's notes cannot be read.");
    while (auto row = cursor->next()) {
        auto note = noteRow(*row);
        if (!note)
            throw rx::Error("The package's notes cannot be read: a note has values of other types.");
        visit(*note);
    }
    if (cursor->status() != SQLITE_DONE)
        throw rx::Error("The package's notes cannot be read.");
}

std::optional<fs::path> ApkgReader::mediaFile(const std::string& noteName) const
{
    auto it = m_mediaMap.find(noteName);
    if (it == m_mediaMap.end()) {
        // The desktop program escapes "&" in the names it writes into fields.
        const std::string decoded = decodeReferences(noteName);
        if (decoded == noteName)
            return std::nullopt;
        it = m_mediaMap.find(decoded);
        if (it == m_mediaMap.end())
            return std::nullopt;
    }
    return m_applicationSupport / "anki_tmp" / it->second;
}

std::optional<ApkgReader::Note> ApkgReader::parseNote(const Row& raw) const
{
    const auto row = noteRow(raw);
    if (!row)
        return std::nullopt;
    auto jsonIt = m_modelsMap.find(row->modelId);
    auto modelIt = m_models.find(row->modelId);
    if (jsonIt == m_modelsMap.end() || modelIt == m_models.end())
        return std::nullopt;
    const ApkgModel& model = *modelIt->second;
    const auto& flds = jsonIt->second.flds;
    const auto values = splitFields(row->flds);
    Note note;
    note.guid = row->guid;
    for (size_t j = 0; j < values.size() && j < flds.size(); ++j) {
        const std::string& name = flds[j].name;
        const std::string& value = values[j];
        if (contains(model.textFields, name))
            note.textFields.emplace_back(name, cleanText(value));
        if (contains(model.pictureFields, name)) {
            if (auto match = pictureTag().firstMatch(value)) {
                if (auto file = mediaFile(match->group(1)))
                    note.pictureFields[name] = *file;
            }
        }
        if (contains(model.audioFields, name)) {
            std::vector<fs::path> files;
            for (const auto& match : soundReference().allMatches(value)) {
                if (auto file = mediaFile(match.group(1)))
                    files.push_back(*file);
            }
            note.audioFields[name] = std::move(files);
        }
    }
    return note;
}

rx::Single<std::shared_ptr<const CategoryToImportData>> ApkgReader::importNotes(Mappings mappings, Progress progress)
{
    // `this` is the process's shared reader (see the class comment).
    return rx::Single<std::shared_ptr<const CategoryToImportData>>::fromCallable(
        [this, mappings = std::move(mappings), progress = std::move(progress)] { return buildWords(mappings, progress); });
}

std::shared_ptr<const CategoryToImportData> ApkgReader::buildWords(const Mappings& mappings, const Progress& progress)
{
    if (!m_db || !m_apkgUrl)
        throw rx::Error("The operation couldn't be completed. (import error 0.)");
    int64_t total = 0;
    for (const auto& [id, mapping] : mappings) {
        if (auto it = m_models.find(id); it != m_models.end())
            total += it->second->notesCount;
    }
    // Progress counts the words built; a word with a picture is built once its picture is made.
    size_t built = 0;
    auto reportBuilt = [&](size_t count) {
        if (progress && total > 0)
            progress(double(count) / double(total));
    };
    const NativeLanguage language = transfer::nativeLanguage(m_settings);
    const fs::path folder = m_applicationSupport / "anki_tmp";
    auto data = std::make_shared<CategoryToImportData>();
    transfer::reserveLarge(data->words, size_t(total));
    std::vector<PictureJob> pictureJobs;
    forEachNote([&](const NoteRow& row) {
        Row raw { { "guid", row.guid }, { "mid", *platform::text::parseInteger(row.modelId) }, { "flds", row.flds } };
        auto note = parseNote(raw);
        if (!note)
            return;
        auto mapping = mappings.find(row.modelId);
        if (mapping == mappings.end())
            return;
        Word word = mapping->second.mappedWordTextFields.makeWord(note->textFields, note->guid, language);
        if (word.word().empty() || word.translation(language).empty())
            return;
        WordToImport item { std::move(word), std::nullopt, {} };
        const std::string& pictureField = mapping->second.pictureApkgModelFieldName;
        bool pictureToMake = false;
        if (!pictureField.empty()) {
            if (auto it = note->pictureFields.find(pictureField); it != note->pictureFields.end()) {
                pictureJobs.push_back({ data->words.size(), it->second.filename().string() });
                pictureToMake = true;
            }
        }
        if (auto it = note->audioFields.find(mapping->second.audioApkgModelFieldName); it != note->audioFields.end()) {
            for (const auto& file : it->second) {
                auto bytes = transfer::readMediaFile(folder, file.filename().string());
                if (!bytes)
                    continue;
                const std::string digest = platform::md5Hex(bytes->data(), bytes->size(), platform::HexCase::Upper);
                item.audio.emplace_back(digest, 1, std::move(*bytes), std::nullopt);
            }
        }
        data->words.push_back(std::move(item));
        if (!pictureToMake)
            reportBuilt(++built);
    });
    makePictures(pictureJobs, data->words, [&](size_t pictures) { reportBuilt(built + pictures); });
    data->category.setLocalizedName(fs::path(*m_apkgUrl).stem().string(), language);
    data->category.isCustom = 1;
    data->category.customIcon = "anki";
    if (progress)
        progress(1.0);
    return data;
}

std::optional<Picture> ApkgReader::makePicture(const std::string& fileName) const
{
    auto bytes = transfer::readMediaFile(m_applicationSupport / "anki_tmp", fileName);
    if (!bytes)
        return std::nullopt;
    auto image = platform::kit::Image::decode(*bytes);
    if (image.isNull())
        return std::nullopt;
    auto png = downscaleImage(image).encodePng();
    if (png.empty())
        return std::nullopt;
    const std::string digest = platform::md5Hex(png.data(), png.size(), platform::HexCase::Upper);
    return Picture("user", digest, Blob(png.begin(), png.end()), 1);
}

void ApkgReader::makePictures(const std::vector<PictureJob>& jobs, std::vector<WordToImport>& words,
    const std::function<void(size_t made)>& progress) const
{
    // Decoding, scaling and encoding are independent per picture and take most of an import's time:
    // they run on a few threads, each result going to its own word, so the order stays that of the
    // notes. The calling thread takes part and alone reports the count made.
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> done { 0 };
    size_t reported = 0; // by the calling thread alone
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&](bool reports) {
        try {
            for (size_t job = next++; job < jobs.size(); job = next++) {
                words[jobs[job].word].picture = makePicture(jobs[job].fileName);
                const size_t finished = ++done;
                if (reports && progress)
                    progress(reported = finished);
            }
        } catch (...) {
            std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next = jobs.size(); // the others stop after their current picture
        }
    };
    if (jobs.empty())
        return;
    // Decoding needs the toolkit's application object; it is made here, never on a helper thread.
    platform::kit::Application::ensure();
    const size_t threads = std::min<size_t>(jobs.size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxPictureThreads));
    {
        std::vector<std::jthread> helpers;
        for (size_t i = 1; i < threads; ++i)
            helpers.emplace_back(work, false);
        work(true);
    }
    if (failure)
        std::rethrow_exception(failure);
    if (progress && reported < jobs.size())
        progress(jobs.size()); // the helpers made the last ones
}

void ApkgReader::removeUnzippedFolder()
{
    m_db.reset();
    try {
        transfer::removeFolder(unzipFolder());
    } catch (...) {
        // The folder could not be located: nothing to remove.
    }
    m_models.clear();
}

rx::Completable ApkgReader::removeUnzippedFolderStream()
{
    return rx::Completable::fromAction([this] { removeUnzippedFolder(); });
}
