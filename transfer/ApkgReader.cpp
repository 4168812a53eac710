/*
 * Unpacks a package archive into one fixed folder under application support and opens its
 * collection database read-only, with a per-statement step budget. It reads the note types from
 * the col table's JSON and the notes from the notes table in two passes. For each type it records
 * which fields hold text, pictures or sounds, how many notes fill each set of text fields, and two
 * preview notes. importNotes walks the same notes again under the caller's field mappings to build
 * words, recordings and downscaled pictures, decoding the pictures on several threads. The open
 * database, media name map, parsed note types, field kinds and m_readNumber are shared between
 * calls: read and removeUnzippedFolder bump the number and reset them, and buildWords refuses to
 * run without a completed read.
 */
#include "transfer/ApkgReader.h"

#include "core/AttributedStrings.h"
#include "core/BaseDefaults.h"
#include "core/CodePoints.h"
#include "core/Localization.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DownscaleImage.h"
#include "platform/archive/Archive.h"
#include "platform/base/Md5.h"
#include "platform/base/Shutdown.h"
#include "platform/base/Text.h"
#include "platform/kit/Application.h"
#include "platform/kit/Image.h"
#include "transfer/TransferFiles.h"
#include "transfer/TransferMessages.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using platform::text::Regex;

namespace {

// forEachNote checks for the program's end once every 1024 rows, not on each row.
constexpr size_t kNotesPerStep = 1024;

constexpr char kFieldSeparator = '\x1f';
// Both passes of a read and buildWords run this same query, so all of them see the notes in the
// same order.
constexpr const char* kNotesQuery = "SELECT guid, mid, flds FROM notes ORDER BY sfld";

// A picture tag as the package's fields write it, <img src="NAME" ...> with any case and white
// space, and a sound reference, [sound:NAME]. Both are found in one pass over the field: a search
// for the closing quote or bracket that fails fails for every later start as well, so the scan
// stops there, and a tag or reference found is passed over whole.
struct MediaMatch {
    // The index of the '<' or '[' that opens the match.
    size_t begin;
    size_t end; // past the match
    // A view into the scanned text, valid only while that text lives.
    std::string_view name;
};

// `lower` must already be lower case; only ASCII A to Z in the text is folded, so "<IMG" matches
// "img" at 1. A comparison that would run past the end gives false.
bool asciiEqualsLower(std::string_view text, size_t at, std::string_view lower)
{
    if (at + lower.size() > text.size())
        return false;
    for (size_t k = 0; k < lower.size(); ++k) {
        char c = text[at + k];
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
        if (c != lower[k])
            return false;
    }
    return true;
}

// The length of the white space character at `at` (tab, line feed, form feed, carriage return or a
// Unicode space or separator); 0 when there is none.
size_t whiteSpaceAt(std::string_view text, size_t at)
{
    if (at >= text.size())
        return 0;
    const auto b = static_cast<unsigned char>(text[at]);
    if (b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r')
        return 1;
    // Other ASCII bytes are not spaces; a byte of 0x80 or more starts a UTF-8 sequence, which
    // codepoints::next decodes and steps over.
    if (b < 0x80)
        return 0;
    size_t next = at;
    const char32_t c = codepoints::next(text, next);
    const bool space = c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
        || c == 0x205F || c == 0x3000;
    // The encoded length is returned, so the caller can step over the character: 2 for U+00A0 and
    // 3 for U+3000.
    return space ? next - at : 0;
}

size_t skipWhiteSpace(std::string_view text, size_t at)
{
    // Returns `at` unchanged when no white space is there, including at the end of the text.
    while (size_t length = whiteSpaceAt(text, at))
        at += length;
    return at;
}

template <class Visit>
void forEachPictureTag(std::string_view text, Visit&& visit)
{
    size_t from = 0;
    while (true) {
        // Each search restarts one byte after the last '<' tried, so a failed candidate such as
        // "<imgx" costs one byte and is not skipped whole.
        size_t start = from;
        while (start < text.size() && !(text[start] == '<' && asciiEqualsLower(text, start + 1, "img")))
            ++start;
        if (start >= text.size())
            return;
        from = start + 1;
        // This is the position just past "<img". At least one white space character must follow,
        // so "<img>" and "<imgur" are not picture tags.
        size_t at = start + 4;
        if (whiteSpaceAt(text, at) == 0)
            continue;
        at = skipWhiteSpace(text, at);
        if (!asciiEqualsLower(text, at, "src"))
            continue;
        at = skipWhiteSpace(text, at + 3);
        if (at >= text.size() || text[at] != '=')
            continue;
        at = skipWhiteSpace(text, at + 1);
        // Only a double-quoted src is taken; an unquoted or single-quoted value sends the scan on
        // to the next '<'.
        if (at >= text.size() || text[at] != '"')
            continue;
        const size_t close = text.find('"', at + 1);
        if (close == std::string_view::npos)
            return;
        const size_t end = text.find('>', close + 1);
        if (end == std::string_view::npos)
            return;
        // Example: for `<img src="a.jpg">` the match has begin 0, end 17 and name "a.jpg". A
        // visitor that returns false ends the scan.
        if (!visit(MediaMatch { start, end + 1, text.substr(at + 1, close - at - 1) }))
            return;
        from = end + 1;
    }
}

template <class Visit>
void forEachSoundReference(std::string_view text, Visit&& visit)
{
    size_t from = 0;
    while (true) {
        size_t start = text.find('[', from);
        while (start != std::string_view::npos && !asciiEqualsLower(text, start + 1, "sound:"))
            start = text.find('[', start + 1);
        if (start == std::string_view::npos)
            return;
        from = start + 1;
        // The name starts 7 bytes after the '[', just past "[sound:". Example: "[sound:a.mp3]"
        // gives begin 0, end 13 and name "a.mp3".
        const size_t nameStart = start + 7;
        const size_t close = text.find(']', nameStart);
        if (close == std::string_view::npos)
            return;
        // "[sound:]" is skipped, and the scan goes on one byte after its '['.
        if (close == nameStart)
            continue; // an empty name
        if (!visit(MediaMatch { start, close + 1, text.substr(nameStart, close - nameStart) }))
            return;
        from = close + 1;
    }
}

template <class ForEach>
bool hasMatch(std::string_view text, ForEach forEach)
{
    bool found = false;
    // The visitor records the first match and returns false, so the scan stops there.
    forEach(text, [&](const MediaMatch&) { return !(found = true); });
    return found;
}

// The text with every match replaced by `replacement`.
template <class ForEach>
std::string replaceMatches(std::string_view text, ForEach forEach, std::string_view replacement)
{
    // `copied` marks the end of the last match copied past. A match always ends after position 0,
    // so zero after the scan means no match and the text is returned as it was. Example:
    // "x[sound:a]y" with " " gives "x y".
    std::string out;
    size_t copied = 0;
    forEach(text, [&](const MediaMatch& match) {
        out.append(text.substr(copied, match.begin - copied));
        out.append(replacement);
        copied = match.end;
        return true;
    });
    if (copied == 0)
        return std::string(text);
    out.append(text.substr(copied));
    return out;
}

// These wrap the templates in objects, so hasMatch and replaceMatches can take them as plain
// arguments.
const auto pictureTags = [](std::string_view text, auto&& visit) { forEachPictureTag(text, visit); };
const auto soundReferences = [](std::string_view text, auto&& visit) { forEachSoundReference(text, visit); };

// Pictures first, then sounds in what is left, as the desktop program strips them.
std::string withoutMedia(std::string_view text, std::string_view replacement)
{
    // A sound reference inside a picture tag goes with the tag and is not seen by the second scan.
    return replaceMatches(replaceMatches(text, pictureTags, replacement), soundReferences, replacement);
}

const Regex& whitespaceRun()
{
    // Any run of two or more white space characters; cleanText turns each run into one space. The
    // regex is built once, on first use.
    static const Regex regex(R"(\s{2,})", Regex::CaseInsensitive);
    return regex;
}

// The result always has one value more than there are separators: "" gives one empty value, and
// "a", separator, "b", separator gives "a", "b" and "".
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

// Thrown when the archive has no collection file or no note type has any note.
rx::Error noWords()
{
    return transfer::plainError(transfer::message::kNoWords);
}

bool asciiStartsWithLower(std::string_view text, std::string_view lower)
{
    return asciiEqualsLower(text, 0, lower);
}

// HTML character references in a file name as the desktop program writes them ("&amp;" for "&").
std::string decodeReferences(const std::string& text)
{
    // Text without '&' is returned as it is, with no scan.
    if (text.find('&') == std::string::npos)
        return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t semi = text.find(';', i);
        // With no ';' after the '&', or one more than 10 bytes on, the '&' is copied as it is and
        // the scan goes on with the next byte.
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
            // Numeric references take up to six decimal or hexadecimal digits, which keeps stoul
            // in range and never lets it throw: "&#38;" and "&#x26;" both give "&". A value of 0,
            // or of 0x110000 and above, is left as text.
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
        // `i` jumps to the ';', and the loop's increment moves past it.
        i = semi;
    }
    return out;
}

// Builds the path part of a file: URI. Letters, digits, '/', '-', '_', '.' and '~' stay; every
// other byte becomes %XX in upper case, one byte at a time, so a space gives %20 and the two UTF-8
// bytes of "é" give %C3%A9.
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
    // The mid number in decimal text, the same form readModels uses for the keys of m_modelsMap
    // and m_models.
    std::string modelId;
    std::string flds;
};

// All three columns must be present, with guid and flds as text and mid as an integer; any other
// type gives nothing. forEachNote then fails the read, while parseNote just returns nothing.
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

std::string cleanText(const std::string& value)
{
    // Media are replaced by a space so the words on either side stay apart. Runs are then
    // collapsed, the text trimmed, parsed as HTML and trimmed again; HTML that cannot be parsed
    // gives "". Example: "<b>cat</b> [sound:c.mp3]" gives "cat".
    std::string text = withoutMedia(value, " ");
    text = whitespaceRun().replaceAll(text, " ");
    text = platform::text::trim(text);
    auto html = htmlAttributedString(text);
    return platform::text::trim(html ? html->plainText() : std::string());
}

// Whether cleanText leaves any text: text without markup or references is told without parsing.
bool hasCleanText(const std::string& value)
{
    // Without '<' or '&' the HTML step could change nothing that matters for emptiness, so only
    // the media are removed before the check.
    if (value.find_first_of("<&") == std::string::npos)
        return !platform::text::trim(withoutMedia(value, " ")).empty();
    return !cleanText(value).empty();
}

} // namespace

// Two ids that both parse as integers compare as numbers, so "9" comes before "10". A numeric id
// comes before any other, and two non-numeric ids compare as text.
bool ApkgModelIdLess::operator()(const std::string& a, const std::string& b) const
{
    const auto x = platform::text::parseInteger(a);
    const auto y = platform::text::parseInteger(b);
    if (x && y)
        return *x < *y;
    // Only one of the two parsed here; the result is true exactly when `a` is the number.
    if (x != y)
        return bool(x); // numbers first
    return a < b;
}

const std::string* ApkgReader::Note::text(const std::string& fieldName) const
{
    // Linear search; the first field of that name wins, and a missing name gives nullptr.
    for (const auto& [name, value] : textFields) {
        if (name == fieldName)
            return &value;
    }
    return nullptr;
}

int64_t ApkgReader::ApkgModel::importableNotesCount(const ApkgMappedWordTextFields& fields) const
{
    // A name's position in textFields is also its position in each key of notesByFilledTextFields,
    // because read builds both from the same index.
    auto index = [&](const std::string& name) -> std::optional<size_t> {
        auto it = std::find(textFields.begin(), textFields.end(), name);
        return it == textFields.end() ? std::nullopt : std::optional<size_t>(size_t(it - textFields.begin()));
    };
    const auto word = index(fields.workApkgModelFieldName);
    const auto translation = index(fields.translationApkgModelFieldName);
    // A word or translation field that never held text in any note makes the type import nothing.
    if (!word || !translation)
        return 0;
    int64_t count = 0;
    for (const auto& [filled, notes] : notesByFilledTextFields)
        if (filled[*word] && filled[*translation])
            count += notes;
    return count;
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
    // A missing field gives an empty word; buildWords then drops the note.
    word.setWord(text ? *text : std::string());
    word.wordWithoutArticles.reset();
    // The transcription is set only when a field is mapped to it and the note has that field.
    if (transcriptionApkgModelFieldName) {
        if (const std::string* transcription = find(*transcriptionApkgModelFieldName))
            word.transcription = *transcription;
    }
    const std::string* translation = find(translationApkgModelFieldName);
    word.setTranslation(translation ? *translation : std::string(), language);
    word.extSource = "anki";
    // The note's guid is kept as the word's external source id, under the "anki" source.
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
    // Only the application support folder is created here; its status error becomes an exception.
    // The returned folder is fixed, so every read replaces the last one's files.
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
    // The number changes before anything else, so a presenter holding the old number sees the
    // reader as changed even when this read fails.
    ++m_readNumber;
    m_apkgUrl = path;
    const fs::path folder = unzipFolder();
    // The old database is closed before its folder is removed, then the previous read's note types
    // and field kinds are dropped.
    m_db.reset();
    transfer::removeFolder(folder);
    m_models.clear();
    m_fieldKinds.clear();

    // Unpacking fills the first kUnpackingShare of the progress; the note passes report nothing
    // until 1.0 at the end.
    auto status = platform::archive::unpack(path, folder, { .progress = [&](double fraction) {
        if (progress)
            progress(kUnpackingShare * fraction);
    } });
    if (!status)
        throw transfer::unpackError(path, status.error);
    platform::throwIfShuttingDown(); // the program is ending: the unpacked folder goes with the read
    // A collection.anki21b file means a newer format, and the package is refused even when an
    // older collection file is beside it.
    if (platform::files::exists(folder / "collection.anki21b"))
        throw transfer::plainError(transfer::message::kPackageNewerFormat);
    // The media list is required: a package without it fails here, before the collection is
    // opened.
    readMediaMap(folder);
    // collection.anki21 is preferred over collection.anki2 when both are present.
    if (platform::files::isRegularFile(folder / "collection.anki21"))
        openCollection(folder / "collection.anki21");
    else if (platform::files::isRegularFile(folder / "collection.anki2"))
        openCollection(folder / "collection.anki2");
    else
        throw noWords();
    readModels();
    // Each note type in the JSON gets a model here; types that end up with no notes are removed
    // after the second pass.
    for (const auto& [id, json] : m_modelsMap) {
        auto model = std::make_shared<ApkgModel>();
        model->name = json.name;
        m_models.emplace(id, std::move(model));
    }

    // First pass: which fields hold text, pictures and sound. A field's kinds are looked up by its
    // name, so a note type with many fields costs no more per field than one with few.
    forEachNote([&](const NoteRow& row) {
        auto jsonIt = m_modelsMap.find(row.modelId);
        auto modelIt = m_models.find(row.modelId);
        // Notes whose type is not in the JSON are left out of every count.
        if (jsonIt == m_modelsMap.end() || modelIt == m_models.end())
            return;
        const auto values = splitFields(row.flds);
        const auto& flds = jsonIt->second.flds;
        // More values than declared fields is damage; fewer is accepted, and the missing fields
        // count as empty.
        if (values.size() > flds.size())
            throw damaged("note " + row.guid + " has more values than its note type has fields");
        ApkgModel& model = *modelIt->second;
        FieldKinds& kinds = m_fieldKinds[row.modelId];
        for (size_t j = 0; j < values.size(); ++j) {
            const std::string& name = flds[j].name;
            const std::string& value = values[j];
            // A field's name is appended the first time any note shows that kind in it, so each
            // list follows the order of first appearance, not the note type's field order.
            uint8_t& kind = kinds[name];
            if (!(kind & kPictureField) && hasMatch(value, pictureTags)) {
                kind |= kPictureField;
                model.pictureFields.push_back(name);
            }
            if (!(kind & kAudioField) && hasMatch(value, soundReferences)) {
                kind |= kAudioField;
                model.audioFields.push_back(name);
            }
            // Any text left after the media are removed counts, markup included, so a field
            // holding only "<br>" becomes a text field here even though hasCleanText would find it
            // empty.
            if (!(kind & kTextField) && !platform::text::trim(withoutMedia(value, "")).empty()) {
                kind |= kTextField;
                model.textFields.push_back(name);
            }
        }
    });
    // Second pass: counts, the fields each note fills and the first two notes of each type.
    std::map<std::string, std::unordered_map<std::string, size_t>, ApkgModelIdLess> textFieldIndexes;
    for (const auto& [id, model] : m_models) {
        // Maps each text field name to its position in textFields, the position the filled vectors
        // below use.
        auto& indexes = textFieldIndexes[id];
        for (size_t k = 0; k < model->textFields.size(); ++k)
            indexes.emplace(model->textFields[k], k);
    }
    forEachNote([&](const NoteRow& row) {
        auto modelIt = m_models.find(row.modelId);
        auto jsonIt = m_modelsMap.find(row.modelId);
        if (modelIt == m_models.end() || jsonIt == m_modelsMap.end())
            return;
        ApkgModel& model = *modelIt->second;
        ++model.notesCount;
        const auto& indexes = textFieldIndexes[row.modelId];
        std::vector<bool> filled(model.textFields.size(), false);
        const auto values = splitFields(row.flds);
        for (size_t j = 0; j < values.size() && j < jsonIt->second.flds.size(); ++j) {
            auto index = indexes.find(jsonIt->second.flds[j].name);
            // Once a position is marked filled it stays marked, so a name declared twice in the
            // note type counts as filled when either value has text.
            if (index != indexes.end() && !filled[index->second])
                filled[index->second] = hasCleanText(values[j]);
        }
        // Grouping the notes by fill pattern lets importableNotesCount answer for any mapping
        // without reading the notes again.
        ++model.notesByFilledTextFields[filled];
        if (model.notesCount <= 2) {
            // The previews go through parseNote, which needs the field kinds of the first pass;
            // the model id is decimal text made from an integer, so it always parses back.
            Row raw { { "guid", row.guid }, { "mid", *platform::text::parseInteger(row.modelId) }, { "flds", row.flds } };
            if (auto note = parseNote(raw))
                model.previewNotes.push_back(std::move(*note));
        }
    });
    // Types with no notes are dropped; if none is left, the package gives no words.
    std::erase_if(m_models, [](const auto& entry) { return entry.second->notesCount < 1; });
    if (m_models.empty())
        throw noWords();
    if (progress)
        progress(1.0);
}

rx::Error ApkgReader::damaged(const std::string& cause) const
{
    // A package read that failed before its path was recorded reports an empty path.
    return transfer::fileError(transfer::message::kFileDamaged, m_apkgUrl.value_or(std::string()), cause);
}

void ApkgReader::readMediaMap(const fs::path& folder)
{
    // "media" must be a regular file and not a symbolic link.
    if (!platform::files::isRegularFile(folder / "media") || platform::files::isSymbolicLink(folder / "media"))
        throw damaged("no media list");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(transfer::readDocument(folder / "media"));
    } catch (const nlohmann::json::exception& error) {
        throw damaged(std::string("media list: ") + error.what());
    }
    if (!json.is_object())
        throw damaged("the media list is not a JSON object");
    m_mediaMap.clear();
    // The JSON maps archive names to the names the notes use; m_mediaMap stores it the other way
    // round, note name to archive name.
    for (const auto& [archiveName, value] : json.items()) {
        if (!value.is_string())
            throw damaged("a value of the media list is not a text");
        // A name that is not one plain component of the folder counts as missing.
        if (!transfer::isPlainName(archiveName))
            continue;
        const std::string noteName = value.get<std::string>();
        auto [it, inserted] = m_mediaMap.emplace(noteName, archiveName);
        // Archive names are usually numbers, so "2" beats "10" here because ApkgModelIdLess
        // compares them as numbers.
        if (!inserted && ApkgModelIdLess()(archiveName, it->second))
            it->second = archiveName; // one note name under two archive names: the lowest number wins
    }
}

namespace {

// What one statement on a package's collection may do: a million instructions of SQLite's machine
// and twenty more per byte of the file, and values no longer than a field or a note-type list may
// sensibly be. Reading a table costs far less than that; a file that asks for more is refused.
constexpr int kStepsPerCall = 1000;
constexpr uint64_t kBaseSteps = 1'000'000;
constexpr uint64_t kStepsPerByte = 20;
// 16 << 20 is 16,777,216 bytes, the longest text or blob the connection will hold.
constexpr int kMaxValueBytes = 16 << 20;

int stopWhenSpent(void* budget)
{
    // SQLite calls this once every kStepsPerCall instructions. A nonzero return interrupts the
    // statement, which then fails; the count is reset before each statement, so the budget applies
    // per statement.
    auto& spent = *static_cast<ApkgReader::StatementBudget*>(budget);
    return ++spent.calls > spent.maxCalls ? 1 : 0;
}

} // namespace

void ApkgReader::openCollection(const fs::path& file)
{
    // Read-only and immutable: nothing is created beside the file (a WAL-marked file needs no side
    // files), the schema is not trusted and no extension can be loaded.
    m_db = std::make_unique<SQLiteBase>();
    // The path is percent-encoded, so a space, '?' or '#' in it cannot cut the file name short
    // inside the URI.
    if (!m_db->open("file:" + percentEncodedPath(file.string()) + "?immutable=1", SQLiteBase::OpenMode::ReadOnly))
        throw damaged("the collection cannot be opened");
    sqlite3* handle = m_db->handle();
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    const uint64_t size = platform::files::size(file).value_or(0);
    // Example: a 10,000,000-byte file gives (1,000,000 + 200,000,000) / 1000 = 201,000 calls per
    // statement.
    m_budget.maxCalls = (kBaseSteps + kStepsPerByte * size) / kStepsPerCall;
    m_budget.calls = 0;
    // The handler keeps the address of m_budget, a member that lives as long as the reader and so
    // as long as m_db.
    sqlite3_progress_handler(handle, kStepsPerCall, stopWhenSpent, &m_budget);

    // The notes and the note types are read from tables only: a view or a virtual table could do
    // any amount of work for each row.
    m_budget.calls = 0;
    auto tables = m_db->checkedQuery(
        "SELECT lower(name) AS name, type, sql FROM sqlite_master WHERE name = 'col' COLLATE NOCASE OR name = 'notes' COLLATE NOCASE");
    if (!tables.ok())
        throw damaged("the collection's schema cannot be read: " + tables.message);
    int plainTables = 0;
    for (const auto& row : tables.rows) {
        const std::string* type = rowText(row, "type");
        const std::string* sql = rowText(row, "sql");
        const bool virtualTable = sql && asciiStartsWithLower(platform::text::trim(*sql), "create virtual");
        // A view, an index or a virtual table under either name is refused.
        if (!type || *type != "table" || virtualTable)
            throw damaged("the collection's col or notes is no table");
        ++plainTables;
    }
    // Fewer than two plain tables means one of col or notes is missing.
    if (plainTables != 2)
        throw damaged("the collection has no col or notes table");
}

void ApkgReader::readModels()
{
    m_budget.calls = 0;
    // Only the first row of col is read.
    auto result = m_db->checkedQuery("SELECT models FROM col LIMIT 1");
    if (!result.ok())
        throw damaged("col: " + result.message);
    if (result.rows.empty())
        throw damaged("the collection has no note types");
    auto models = result.rows.front().find("models");
    // The models column must be text; NULL, a number or a blob counts as no note types.
    const auto* text = models == result.rows.front().end() ? nullptr : std::get_if<std::string>(&models->second);
    if (!text)
        throw damaged("the collection has no note types");
    m_modelsMap.clear();
    try {
        const auto json = nlohmann::json::parse(*text);
        if (!json.is_object())
            throw damaged("the note types are no JSON object");
        for (const auto& [key, value] : json.items()) {
            const auto id = platform::text::parseInteger(key);
            if (!id || !value.is_object() || !value.contains("name") || !value.contains("flds") || !value["flds"].is_array())
                throw damaged("a note type has no id, name or fields");
            ApkgModelJson model;
            // A name or field name that is not a JSON string throws a JSON type error, which the
            // catch below turns into a damaged-file error.
            model.name = value["name"].get<std::string>();
            for (const auto& field : value["flds"]) {
                if (!field.is_object() || !field.contains("name"))
                    throw damaged("a field has no name");
                model.flds.push_back({ field["name"].get<std::string>() });
            }
            // The key is stored in the decimal form of its integer, so it matches the
            // to_string(mid) of the notes; a later key giving the same integer replaces the
            // earlier one.
            m_modelsMap[std::to_string(*id)] = std::move(model);
        }
    } catch (const nlohmann::json::exception& error) {
        throw damaged(std::string("note types: ") + error.what());
    }
}

template <class Visit>
void ApkgReader::forEachNote(Visit&& visit)
{
    // A new statement gets a fresh budget.
    m_budget.calls = 0;
    auto cursor = m_db->cursor(kNotesQuery);
    if (!cursor || !cursor->hasStatement())
        throw damaged("the notes cannot be read");
    size_t read = 0;
    while (auto row = cursor->next()) {
        // A large package is read in steps: the program's end stops the read between two of them.
        if (++read % kNotesPerStep == 0)
            platform::throwIfShuttingDown();
        auto note = noteRow(*row);
        if (!note)
            throw damaged("a note has values of other types");
        visit(*note);
    }
    // A loop that ends on anything other than SQLITE_DONE fails the read, including a budget
    // interrupt or a busy or corrupt page.
    if (cursor->status() != SQLITE_DONE)
        throw damaged("the notes cannot be read to the end (" + std::to_string(cursor->status()) + ")");
}

std::optional<fs::path> ApkgReader::mediaFile(const std::string& noteName) const
{
    auto it = m_mediaMap.find(noteName);
    if (it == m_mediaMap.end()) {
        // The desktop program escapes "&" in the names it writes into fields.
        const std::string decoded = decodeReferences(noteName);
        // When decoding changes nothing, a second lookup could not succeed.
        if (decoded == noteName)
            return std::nullopt;
        it = m_mediaMap.find(decoded);
        if (it == m_mediaMap.end())
            return std::nullopt;
    }
    // The path is built in the fixed unpack folder, and it is not checked that the file exists.
    return m_applicationSupport / "anki_tmp" / it->second;
}

std::optional<ApkgReader::Note> ApkgReader::parseNote(const Row& raw) const
{
    const auto row = noteRow(raw);
    if (!row)
        return std::nullopt;
    auto jsonIt = m_modelsMap.find(row->modelId);
    auto modelIt = m_models.find(row->modelId);
    auto kindsIt = m_fieldKinds.find(row->modelId);
    // A type missing from any of the three maps gives no note, for instance after a cleanup has
    // cleared m_models.
    if (jsonIt == m_modelsMap.end() || modelIt == m_models.end() || kindsIt == m_fieldKinds.end())
        return std::nullopt;
    const FieldKinds& kinds = kindsIt->second;
    const auto& flds = jsonIt->second.flds;
    const auto values = splitFields(row->flds);
    Note note;
    note.guid = row->guid;
    for (size_t j = 0; j < values.size() && j < flds.size(); ++j) {
        const std::string& name = flds[j].name;
        const std::string& value = values[j];
        auto kindIt = kinds.find(name);
        const uint8_t kind = kindIt == kinds.end() ? 0 : kindIt->second;
        if (kind & kTextField)
            note.textFields.emplace_back(name, cleanText(value));
        if (kind & kPictureField) {
            forEachPictureTag(value, [&](const MediaMatch& match) {
                if (auto file = mediaFile(std::string(match.name)))
                    note.pictureFields[name] = *file;
                // Only the first tag is looked at: when its file is not in the media list, the
                // field gets no picture, even if a later tag's file is there.
                return false; // the first tag only
            });
        }
        if (kind & kAudioField) {
            std::vector<fs::path> files;
            forEachSoundReference(value, [&](const MediaMatch& match) {
                if (auto file = mediaFile(std::string(match.name)))
                    files.push_back(*file);
                return true;
            });
            // Every audio field is set, possibly to an empty list when none of its sounds is in
            // the media list.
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
    // A read must have finished, and the folder must not have been removed since, for the database
    // and the package path to be present.
    if (!m_db || !m_apkgUrl)
        throw transfer::plainError(transfer::message::kNothingToImport, "no package was read");
    int64_t total = 0;
    // The total counts every note of the mapped types, including notes dropped later for an empty
    // word or translation, so the figures can fall short before the final 1.0.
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
    // Each media file is read once, however many notes name it; the words share its bytes.
    transfer::MediaFiles media(folder);
    std::map<std::string, std::string> audioIds; // file name to the recording's id
    std::vector<PictureJob> pictureJobs;
    std::map<std::string, size_t> pictureJobOf; // file name to its job
    // A media file's name as the notes write it, for the messages.
    std::unordered_map<std::string, std::string> noteNames;
    for (const auto& [noteName, archiveName] : m_mediaMap)
        noteNames.emplace(archiveName, noteName);
    auto shownMediaName = [&](const std::string& archiveName) {
        auto it = noteNames.find(archiveName);
        return it == noteNames.end() ? archiveName : it->second;
    };
    forEachNote([&](const NoteRow& row) {
        // The row is rebuilt in the form parseNote takes, so the notes are parsed just as the
        // previews were.
        Row raw { { "guid", row.guid }, { "mid", *platform::text::parseInteger(row.modelId) }, { "flds", row.flds } };
        auto note = parseNote(raw);
        if (!note)
            return;
        auto mapping = mappings.find(row.modelId);
        if (mapping == mappings.end())
            return;
        Word word = mapping->second.mappedWordTextFields.makeWord(note->textFields, note->guid, language);
        // A note without a word or without a translation under the mapping is left out.
        if (word.word().empty() || word.translation(language).empty())
            return;
        WordToImport item { std::move(word), std::nullopt, {} };
        const std::string& pictureField = mapping->second.pictureApkgModelFieldName;
        bool pictureToMake = false;
        if (!pictureField.empty()) {
            if (auto it = note->pictureFields.find(pictureField); it != note->pictureFields.end()) {
                const std::string fileName = it->second.filename().string();
                // Notes that name the same picture file share one job; the word's index is the
                // current word count, taken before appendWord below.
                auto [job, added] = pictureJobOf.emplace(fileName, pictureJobs.size());
                if (added)
                    pictureJobs.push_back({ fileName, shownMediaName(fileName), {} });
                pictureJobs[job->second].words.push_back(data->words.size());
                pictureToMake = true;
            }
        }
        if (auto it = note->audioFields.find(mapping->second.audioApkgModelFieldName); it != note->audioFields.end()) {
            for (const auto& file : it->second) {
                const std::string fileName = file.filename().string();
                auto bytes = media.read(fileName, transfer::MediaKind::Recording, shownMediaName(fileName));
                // A recording that cannot be read is skipped, and the word keeps its other
                // recordings.
                if (!*bytes)
                    continue;
                auto [id, added] = audioIds.emplace(fileName, std::string());
                if (added)
                    id->second = platform::md5Hex((*bytes)->data(), (*bytes)->size(), platform::HexCase::Upper);
                Audio audio(id->second, 1, std::nullopt, std::nullopt);
                data->media.addAudio(audio, bytes);
                item.audio.push_back(std::move(audio));
            }
        }
        transfer::appendWord(data->words, item);
        // A word that waits for its picture is counted by makePictures instead.
        if (!pictureToMake)
            reportBuilt(++built);
    });
    // Progress continues from the words already built and adds the words whose pictures are made.
    makePictures(pictureJobs, *data, [&](size_t pictures) { reportBuilt(built + pictures); });
    // The category is named after the package's file name without its extension: "/x/Spanish.apkg"
    // gives "Spanish".
    data->category.setLocalizedName(fs::path(*m_apkgUrl).stem().string(), language);
    data->category.isCustom = 1;
    data->category.customIcon = "anki";
    if (progress)
        progress(1.0);
    return data;
}

std::optional<Picture> ApkgReader::makePicture(const PictureJob& job) const
{
    auto bytes = transfer::readMediaFile(m_applicationSupport / "anki_tmp", job.fileName, transfer::MediaKind::Picture, job.shownName);
    // Any failing step gives no picture: the word goes on without one and the import does not
    // fail.
    if (!bytes)
        return std::nullopt;
    auto image = platform::kit::Image::decode(*bytes);
    if (image.isNull())
        return std::nullopt;
    auto png = downscaleImage(image).encodePng();
    if (png.empty())
        return std::nullopt;
    // The digest of the PNG bytes identifies the picture.
    const std::string digest = platform::md5Hex(png.data(), png.size(), platform::HexCase::Upper);
    return Picture("user", digest, Blob(png.begin(), png.end()), 1);
}

void ApkgReader::makePictures(const std::vector<PictureJob>& jobs, CategoryToImportData& data,
    const std::function<void(size_t made)>& progress) const
{
    // Decoding, scaling and encoding are independent per picture and take most of an import's time:
    // they run on a few threads, each result going to its own slot; the words that name a file then
    // share its one picture. The calling thread takes part and alone reports the count of words
    // whose picture is made.
    std::vector<std::optional<Picture>> made(jobs.size());
    // Hands out job indexes: each thread takes the next one until they run out.
    std::atomic<size_t> next { 0 };
    // Counts the words whose picture job has finished, whatever its result.
    std::atomic<size_t> done { 0 };
    size_t reported = 0; // by the calling thread alone
    size_t wordsToMake = 0;
    for (const auto& job : jobs)
        wordsToMake += job.words.size();
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&](bool reports) {
        try {
            for (size_t job = next++; job < jobs.size(); job = next++) {
                platform::throwIfShuttingDown();
                made[job] = makePicture(jobs[job]);
                // The addition returns the new total, so the reporting thread sees the words
                // finished by the other threads as well.
                const size_t finished = done += jobs[job].words.size();
                if (reports && progress)
                    progress(reported = finished);
            }
        } catch (...) {
            std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            // The first failure is kept and later ones are dropped; a shutdown check that throws
            // stops the import this way.
            next = jobs.size(); // the others stop after their current picture
        }
    };
    // Without jobs no thread starts and no progress is reported.
    if (jobs.empty())
        return;
    // Decoding needs the toolkit's application object; it is made here, never on a helper thread.
    platform::kit::Application::ensure();
    // hardware_concurrency may give 0, which the clamp turns into 1; with 3 jobs no more than 3
    // threads run, the calling one included.
    const size_t threads = std::min<size_t>(jobs.size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxPictureThreads));
    {
        // The jthreads join when this block ends, so every result and any failure is in place
        // before they are read below.
        std::vector<std::jthread> helpers;
        for (size_t i = 1; i < threads; ++i)
            helpers.emplace_back(work, false);
        // The calling thread works through jobs too, and only it reports progress.
        work(true);
    }
    if (failure)
        std::rethrow_exception(failure);
    for (size_t job = 0; job < jobs.size(); ++job) {
        if (!made[job])
            continue;
        // The encoded bytes move into one shared blob for the media store; the Picture set on each
        // word carries no content of its own.
        auto bytes = std::make_shared<const std::optional<Blob>>(std::move(made[job]->content));
        made[job]->content.reset();
        data.media.addPicture(*made[job], bytes);
        for (size_t word : jobs[job].words)
            data.words.setPicture(word, *made[job]);
    }
    if (progress && reported < wordsToMake)
        progress(wordsToMake); // the helpers made the last ones
}

void ApkgReader::removeUnzippedFolder()
{
    // The number changes as on a new read, so any screen that read before sees that the reader no
    // longer holds its package.
    ++m_readNumber;
    // The database is closed before its folder is removed; buildWords then refuses until the next
    // read, and parseNote finds no model.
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
    // The same cleanup, deferred until the Completable is subscribed.
    return rx::Completable::fromAction([this] { removeUnzippedFolder(); });
}
