/*
 * Converts a category file's JSON text to and from the export records with nlohmann::json. Reading
 * and writing go through shared key tables that call a visitor for each key and field, so the read
 * overloads and the write template use the same names. Decoding streams the words: a parser
 * callback hands each element of the top-level "words" array to a callback and drops it, and only
 * the category fields are read from what remains. Every read failure becomes an rx::Error that
 * starts with the category-file message.
 */
#include "transfer/ExportJson.h"

#include "platform/rx/Error.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using nlohmann::json;

namespace {

[[noreturn]] void unreadable(const std::string& reason)
{
    throw rx::Error("The category file cannot be read: " + reason);
}

// A readable key of an object: absent and null both give nothing.
const json* present(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// An absent or null key leaves the field untouched, so it keeps its default; any other non-string
// value throws.
void read(const json& object, const char* key, std::optional<std::string>& field)
{
    if (const json* value = present(object, key)) {
        if (!value->is_string())
            unreadable(std::string("\"") + key + "\" is not a text");
        field = value->get<std::string>();
    }
}

void read(const json& object, const char* key, std::optional<int64_t>& field)
{
    const json* value = present(object, key);
    if (!value)
        return;
    // Non-negative integers are parsed as unsigned, and those above INT64_MAX would wrap on
    // conversion, so they are refused; for example 18446744073709551615 is out of range.
    if (value->is_number_integer()) {
        if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
            unreadable(std::string("\"") + key + "\" is out of range");
        field = value->get<int64_t>();
        return;
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // A whole number written with a fraction of zero (1.0) is still an integer.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9.2233720368547758e18 && number < 9.2233720368547758e18) {
            field = int64_t(number);
            return;
        }
    }
    unreadable(std::string("\"") + key + "\" is not an integer");
}

void read(const json& object, const char* key, std::optional<bool>& field)
{
    if (const json* value = present(object, key)) {
        if (!value->is_boolean())
            unreadable(std::string("\"") + key + "\" is not a boolean");
        field = value->get<bool>();
    }
}

const json& requireObject(const json& value, const char* what)
{
    if (!value.is_object())
        unreadable(std::string(what) + " is not a JSON object");
    return value;
}

template <class T>
void write(json& object, const char* key, const std::optional<T>& field)
{
    if (field)
        object[key] = *field;
}

// Each record's key table, shared by the reader and the writer so the two cannot drift apart.
template <class Record, class Visit>
void audioKeys(Record& r, Visit&& visit)
{
    visit("id", r.id);
    visit("var", r.pronunciationVariant);
    visit("fn", r.fileName);
}

template <class Record, class Visit>
void wordKeys(Record& r, Visit&& visit)
{
    visit("wrd", r.word);
    visit("reg", r.region);
    visit("ext_src", r.extSource);
    visit("ext_sid", r.extSourceId);
    visit("tsc", r.transcription);
    visit("pos", r.partOfSpeech);
    visit("rus", r.translationRus);
    visit("eng", r.translationEng);
    visit("tur", r.translationTur);
    visit("spa", r.translationSpa);
    visit("por", r.translationPor);
    visit("ita", r.translationIta);
    visit("fra", r.translationFra);
    visit("ukr", r.translationUkr);
    visit("exm_rus", r.examplesRus);
    visit("exm_eng", r.examplesEng);
    visit("exm_tur", r.examplesTur);
    visit("exm_spa", r.examplesSpa);
    visit("exm_por", r.examplesPor);
    visit("exm_ita", r.examplesIta);
    visit("exm_fra", r.examplesFra);
    visit("exm_ukr", r.examplesUkr);
    visit("pic_src", r.pictureSource);
    visit("pic_id", r.pictureSourceId);
    visit("pic_fn", r.pictureFileName);
    visit("pic_cst", r.pictureCustom);
}

template <class Record, class Visit>
void categoryKeys(Record& r, Visit&& visit)
{
    visit("type", r.type);
    visit("version", r.version);
    visit("flavor", r.flavorLanguageCode);
    visit("icon", r.icon);
    visit("eng", r.nameEng);
    visit("rus", r.nameRus);
    visit("tur", r.nameTur);
    visit("kor", r.nameKor);
    visit("ara", r.nameAra);
    visit("spa", r.nameSpa);
    visit("por", r.namePor);
    visit("ita", r.nameIta);
    visit("deu", r.nameDeu);
    visit("fra", r.nameFra);
    visit("ukr", r.nameUkr);
    visit("jpn", r.nameJpn);
    visit("zhs", r.nameZhs);
    visit("zht", r.nameZht);
}

ExportAudioJson decodeAudio(const json& value)
{
    requireObject(value, "an audio record");
    ExportAudioJson audio;
    audioKeys(audio, [&](const char* key, auto& field) { read(value, key, field); });
    std::optional<bool> custom;
    read(value, "cst", custom);
    // The audio record's custom flag has no default on read: a record without "cst" makes the
    // whole document unreadable.
    if (!custom)
        unreadable("an audio record has no \"cst\"");
    audio.custom = *custom;
    return audio;
}

ExportWordJson decodeWord(const json& value)
{
    requireObject(value, "a word record");
    ExportWordJson word;
    wordKeys(word, [&](const char* key, auto& field) { read(value, key, field); });
    if (const json* audios = present(value, "aud")) {
        if (!audios->is_array())
            unreadable("\"aud\" is not an array");
        // An "aud" array, even an empty one, gives a present list. A missing or null "aud" leaves
        // audios absent, so encode writes it back the same way.
        word.audios.emplace();
        for (const auto& audio : *audios)
            word.audios->push_back(decodeAudio(audio));
    }
    return word;
}

} // namespace

std::string ExportCategoryJson::encode() const
{
    json root = json::object();
    categoryKeys(*this, [&](const char* key, const auto& field) { write(root, key, field); });
    json words = json::array();
    for (const auto& word : this->words) {
        json record = json::object();
        wordKeys(word, [&](const char* key, const auto& field) { write(record, key, field); });
        if (word.audios) {
            json audios = json::array();
            for (const auto& audio : *word.audios) {
                json a = json::object();
                audioKeys(audio, [&](const char* key, const auto& field) { write(a, key, field); });
                // "cst" is always written, since decodeAudio requires it.
                a["cst"] = audio.custom;
                audios.push_back(std::move(a));
            }
            record["aud"] = std::move(audios);
        }
        words.push_back(std::move(record));
    }
    root["words"] = std::move(words);
    // dump throws for strings that are not valid UTF-8; that is turned into an rx::Error instead
    // of a json exception.
    try {
        return root.dump();
    } catch (const json::exception& error) {
        throw rx::Error(std::string("The category cannot be written: ") + error.what());
    }
}

ExportCategoryJson ExportCategoryJson::decode(std::string_view text)
{
    std::vector<ExportWordJson> words;
    // Words are gathered in parse order into a local vector and attached once decode returns the
    // category.
    auto category = decode(text, [&](ExportWordJson&& word) { words.push_back(std::move(word)); });
    category.words = std::move(words);
    return category;
}

ExportCategoryJson ExportCategoryJson::decode(std::string_view text, const std::function<void(ExportWordJson&&)>& onWord)
{
    // Each element of "words" is read as soon as it ends and then dropped from the document, so the
    // parsed document never holds the words.
    std::string topKey;
    // topKey holds the latest key seen at depth 1, and inWords tells whether the array now open at
    // depth 1 is the value of "words".
    bool inWords = false;
    json::parser_callback_t callback = [&](int depth, json::parse_event_t event, json& parsed) {
        using Event = json::parse_event_t;
        // Depth-1 events are the root's keys and the arrays that open or close directly under it;
        // all of them are kept.
        if (depth == 1) {
            if (event == Event::key)
                topKey = parsed.get<std::string>();
            else if (event == Event::array_start)
                inWords = topKey == "words";
            else if (event == Event::array_end)
                inWords = false;
            return true;
        }
        // A word element ends at depth 2 as an object_end, or as an array_end or value for a
        // non-object element that decodeWord rejects. Returning false discards the element from
        // the parent array after onWord has taken it.
        if (depth == 2 && inWords && (event == Event::object_end || event == Event::array_end || event == Event::value)) {
            onWord(decodeWord(parsed));
            return false;
        }
        return true;
    };
    json root;
    try {
        // Parsing with a callback still throws parse_error on malformed text, and that error
        // becomes the unreadable reason.
        root = json::parse(text, callback);
    } catch (const json::exception& error) {
        unreadable(error.what());
    }
    requireObject(root, "the document");
    ExportCategoryJson category;
    categoryKeys(category, [&](const char* key, auto& field) { read(root, key, field); });
    // The callback has dropped every word, so "words" is left as an empty array; these checks only
    // confirm that the key exists and holds an array.
    const json* words = present(root, "words");
    if (!words)
        unreadable("it has no \"words\"");
    if (!words->is_array())
        unreadable("\"words\" is not an array");
    return category;
}
