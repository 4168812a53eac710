#pragma once

#include "core/BaseService.h"
#include "persistence/SQLValue.h"
#include "platform/rx/Single.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class BaseDefaults;

struct TranslationItem {
    std::string tlt;
    std::optional<int64_t> pos;
    std::optional<std::string> exm;
};
struct PoweredByItem {
    std::string txt;
    std::optional<std::string> url;
};
struct AutocompleteItem {
    std::string wrd;
    std::optional<std::string> tsc;
    std::vector<TranslationItem> tlts;
    std::vector<PoweredByItem> pwrd_by;
};
struct AnyPicture {
    std::string src;
    std::string id;
    std::optional<std::string> url;
};
struct SuggestPicturesResult {
    std::vector<AnyPicture> pictures;
    std::optional<std::string> powered_by;
};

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
