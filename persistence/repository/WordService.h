#pragma once

#include "core/BaseService.h"
#include "persistence/SQLValue.h"
#include "platform/rx/Single.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

class BaseDefaults;

// The records of the word server's suggestion replies. Every member is required in the JSON unless
// it is optional here; a missing key or a value of another type makes the whole reply undecodable.
// Unknown keys are ignored.
struct AutocompleteExample {
    std::string o; // the German sentence
    std::string t; // its translation
    bool operator==(const AutocompleteExample&) const = default;
};
struct TranslationItem {
    std::string tlt;
    int64_t pos { 0 }; // part-of-speech bits, stored in the word's "pos" column when taken
    std::vector<AutocompleteExample> exm;
    bool operator==(const TranslationItem&) const = default;
};
struct PoweredByItem {
    std::string txt;
    std::string url;
    bool operator==(const PoweredByItem&) const = default;
};
struct AutocompleteItem {
    std::string wrd;
    std::string tsc;
    std::vector<TranslationItem> tlts;
    std::vector<PoweredByItem> pwrd_by;
    bool operator==(const AutocompleteItem&) const = default;
};
// One picture suggestion: its source, its id there and the address of its preview. Records with
// equal source, id and address are the same picture.
struct AnyPicture {
    std::string src;
    std::string id;
    std::string url;
    bool operator==(const AnyPicture&) const = default;
};
struct SuggestPicturesResult {
    std::vector<AnyPicture> pictures;
    std::optional<std::string> powered_by;
    bool operator==(const SuggestPicturesResult&) const = default;
};

// Decoding and encoding of the records, by their JSON keys; decoding throws on a missing key or a
// value of another type (nlohmann's conventions, so the records nest in standard containers).
void from_json(const nlohmann::json& j, AutocompleteExample& value);
void to_json(nlohmann::json& j, const AutocompleteExample& value);
void from_json(const nlohmann::json& j, TranslationItem& value);
void to_json(nlohmann::json& j, const TranslationItem& value);
void from_json(const nlohmann::json& j, PoweredByItem& value);
void to_json(nlohmann::json& j, const PoweredByItem& value);
void from_json(const nlohmann::json& j, AutocompleteItem& value);
void to_json(nlohmann::json& j, const AutocompleteItem& value);
void from_json(const nlohmann::json& j, AnyPicture& value);
void to_json(nlohmann::json& j, const AnyPicture& value);
void from_json(const nlohmann::json& j, SuggestPicturesResult& value);
void to_json(nlohmann::json& j, const SuggestPicturesResult& value);

// The `data` of a reply body: the autocomplete items (empty for an absent or null `data` and for
// anything undecodable), and the picture result of a successful envelope (else no pictures).
std::vector<AutocompleteItem> decodeAutocompleteReply(const std::string& body);
SuggestPicturesResult decodeSuggestPicturesReply(const std::string& body);

// The server client for word data: suggestions while typing, picture suggestions, the content of
// server pictures and recordings, and mistake reports. Replies of the streams are delivered on the
// main loop; the content downloads block their (background) thread. The application's one
// (RepositoryDI::wordService()) lives for the whole process, so the stream bodies capture `this`.
class WordService : public BaseService {
public:
    WordService(AccountDefaults& accountDefaults, const BaseDefaults& settings);

    virtual rx::Single<std::vector<AutocompleteItem>> autocomplete(const std::string& word);
    virtual rx::Single<SuggestPicturesResult> suggestPictures(const std::string& lang, const std::string& nativeLang,
                                                             const std::string& query, int64_t page, int64_t perPage);
    // Only a reply with a 2xx status counts as content; any other reply throws rx::Error.
    virtual Blob getPicture(const std::string& source, const std::string& id);
    virtual Blob getAudio(const std::string& id, const std::optional<std::string>& variant);
    virtual rx::Single<bool> reportMistake(const std::map<std::string, std::string>& parameters);

    // The native-language code sent as "native_lang": "rus", "eng", "tur" or "".
    std::string nativeLanguageCode() const;

private:
    Blob getContent(const std::string& url, const platform::HttpParameters& parameters);

    const BaseDefaults& m_settings;
};
