/*
 * Decodes the word server's JSON replies into the suggestion records, and issues the server
 * requests as rx::Single streams or as blocking downloads. The two top-level decoders never throw:
 * parsing uses nlohmann's non-throwing mode, and record errors are caught and turned into an empty
 * result. The from_json overloads are built on the required, text and list helpers, which throw
 * for a missing key or a wrong JSON type. Each stream builds its URL and parameters before it is
 * created, and its reply callback always ends in onSuccess, never onError. Only the content
 * downloads report failures as rx::Error.
 */
#include "persistence/repository/WordService.h"

#include "core/BaseDefaults.h"
#include "core/PreferenceKeys.h"
#include "persistence/NativeLanguage.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpSession.h"

#include <nlohmann/json.hpp>


namespace {

// A failed request (transport or a status outside 2xx) has no body worth reading.
std::string bodyText(const platform::HttpReply& reply)
{
    // A failed reply gives an empty text, which parseBody cannot parse, so each decoder falls back
    // to its empty result.
    return reply.isSuccess() ? reply.bodyText() : std::string();
}

// Reads the body bytes without the success check that bodyText makes, so reportMistake also parses
// the bodies of non-2xx replies. A missing body or malformed JSON gives nullopt.
std::optional<nlohmann::json> parse(const platform::HttpReply& reply)
{
    if (!reply.body)
        return std::nullopt;
    // The last argument, false, switches off exceptions, so malformed input yields a discarded
    // value instead of a throw.
    auto json = nlohmann::json::parse(reply.body->begin(), reply.body->end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// The value under `key`, which must be there with the JSON type `is` asks for.
template <class T>
T required(const nlohmann::json& j, const char* key, bool (nlohmann::json::*is)() const noexcept)
{
    // at() throws out_of_range for a missing key, so a required key that is absent fails the whole
    // record.
    const auto& value = j.at(key);
    // `is` is a member-function pointer such as &json::is_string, and it is called on the value
    // that was found.
    if (!(value.*is)())
        throw nlohmann::json::type_error::create(302, std::string("wrong type for ") + key, &j);
    return value.get<T>();
}

std::string text(const nlohmann::json& j, const char* key) { return required<std::string>(j, key, &nlohmann::json::is_string); }

template <class T>
std::vector<T> list(const nlohmann::json& j, const char* key)
{
    // get<std::vector<T>> runs T's from_json on every element, so one bad element fails the whole
    // list.
    const auto& value = j.at(key);
    if (!value.is_array())
        throw nlohmann::json::type_error::create(302, std::string("wrong type for ") + key, &j);
    return value.get<std::vector<T>>();
}

void requireObject(const nlohmann::json& j)
{
    // Called first in every from_json, so that a non-object fails with "not an object" before any
    // key is looked up.
    if (!j.is_object())
        throw nlohmann::json::type_error::create(302, "not an object", &j);
}

std::optional<nlohmann::json> parseBody(const std::string& body)
{
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

} // namespace

void from_json(const nlohmann::json& j, AutocompleteExample& value)
{
    requireObject(j);
    value = { text(j, "o"), text(j, "t") };
}
void to_json(nlohmann::json& j, const AutocompleteExample& value) { j = { { "o", value.o }, { "t", value.t } }; }

void from_json(const nlohmann::json& j, TranslationItem& value)
{
    requireObject(j);
    // pos must be an integer JSON number; a float such as 1.0 fails is_number_integer and is
    // refused.
    value = { text(j, "tlt"), required<int64_t>(j, "pos", &nlohmann::json::is_number_integer), list<AutocompleteExample>(j, "exm") };
}
void to_json(nlohmann::json& j, const TranslationItem& value) { j = { { "tlt", value.tlt }, { "pos", value.pos }, { "exm", value.exm } }; }

void from_json(const nlohmann::json& j, PoweredByItem& value)
{
    requireObject(j);
    value = { text(j, "txt"), text(j, "url") };
}
void to_json(nlohmann::json& j, const PoweredByItem& value) { j = { { "txt", value.txt }, { "url", value.url } }; }

void from_json(const nlohmann::json& j, AutocompleteItem& value)
{
    requireObject(j);
    value = { text(j, "wrd"), text(j, "tsc"), list<TranslationItem>(j, "tlts"), list<PoweredByItem>(j, "pwrd_by") };
}
void to_json(nlohmann::json& j, const AutocompleteItem& value)
{
    j = { { "wrd", value.wrd }, { "tsc", value.tsc }, { "tlts", value.tlts }, { "pwrd_by", value.pwrd_by } };
}

void from_json(const nlohmann::json& j, AnyPicture& value)
{
    requireObject(j);
    value = { text(j, "src"), text(j, "id"), text(j, "url") };
}
void to_json(nlohmann::json& j, const AnyPicture& value) { j = { { "src", value.src }, { "id", value.id }, { "url", value.url } }; }

void from_json(const nlohmann::json& j, SuggestPicturesResult& value)
{
    requireObject(j);
    value.pictures = list<AnyPicture>(j, "pictures");
    // Reset first, so that a reused value does not keep an old powered_by when the key is absent
    // or null.
    value.powered_by.reset();
    // A missing or null powered_by leaves it empty. Any value that is not a string throws.
    if (auto it = j.find("powered_by"); it != j.end() && !it->is_null()) {
        if (!it->is_string())
            throw nlohmann::json::type_error::create(302, "wrong type for powered_by", &j);
        value.powered_by = it->get<std::string>();
    }
}
void to_json(nlohmann::json& j, const SuggestPicturesResult& value)
{
    // powered_by is left out when empty, so decoding this output gives back an equal record.
    j = { { "pictures", value.pictures } };
    if (value.powered_by)
        j["powered_by"] = *value.powered_by;
}

std::vector<AutocompleteItem> decodeAutocompleteReply(const std::string& body)
{
    // Example: {} and {"data":null} both give an empty list. {"data":[{"wrd":"Haus"}]} also gives
    // an empty list, because that item lacks tsc, tlts and pwrd_by.
    auto json = parseBody(body);
    if (!json || !json->is_object())
        return {};
    auto data = json->find("data");
    if (data == json->end() || data->is_null())
        return {};
    try {
        return data->get<std::vector<AutocompleteItem>>();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

SuggestPicturesResult decodeSuggestPicturesReply(const std::string& body)
{
    auto json = parseBody(body);
    if (!json || !json->is_object())
        return {};
    auto success = json->find("success");
    auto data = json->find("data");
    // Only the boolean true counts as success, so {"success":1,...} gives no pictures. A null
    // `data` fails requireObject and is caught below.
    if (success == json->end() || !success->is_boolean() || !success->get<bool>() || data == json->end())
        return {};
    try {
        return data->get<SuggestPicturesResult>();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

WordService::WordService(AccountDefaults& accountDefaults, const BaseDefaults& settings)
    : BaseService(accountDefaults)
    , m_settings(settings)
{
}

std::string WordService::nativeLanguageCode() const
{
    auto raw = m_settings.getString(PreferenceKeys::nativeLanguage, std::string()).value_or("");
    // A stored value that names no language is sent as no language.
    return code(nativeLanguageFromRawValue(raw).value_or(NativeLanguage::None));
}

rx::Single<std::vector<AutocompleteItem>> WordService::autocomplete(const std::string& word)
{
    auto url = baseUrl() + "/word/autocomplete";
    // lang is fixed to "deu". native_lang is read from the settings when the stream is built, not
    // when the request is sent.
    platform::HttpParameters parameters {{"word", word}, {"lang", std::string("deu")}, {"native_lang", nativeLanguageCode()}};
    // url and parameters are captured by value so they outlive this call; `this` is captured for
    // session().
    return rx::Single<std::vector<AutocompleteItem>>::create([this, url, parameters](rx::SingleEmitter<std::vector<AutocompleteItem>> e) {
        // Every reply, failed or not, emits success. A transport or status failure shows up as an
        // empty list.
        session().get(url, parameters, [e](platform::HttpReply reply) { e.onSuccess(decodeAutocompleteReply(bodyText(reply))); });
    });
}

rx::Single<SuggestPicturesResult> WordService::suggestPictures(const std::string& lang, const std::string& nativeLang,
                                                              const std::string& query, int64_t page, int64_t perPage)
{
    auto url = baseUrl() + "/word/suggest_pictures";
    platform::HttpParameters parameters {{"lang", lang}, {"native_lang", nativeLang}, {"query", query}, {"page", page}, {"per_page", perPage}};
    return rx::Single<SuggestPicturesResult>::create([this, url, parameters](rx::SingleEmitter<SuggestPicturesResult> e) {
        // As in autocomplete, a failed request emits an empty SuggestPicturesResult rather than an
        // error.
        session().get(url, parameters, [e](platform::HttpReply reply) { e.onSuccess(decodeSuggestPicturesReply(bodyText(reply))); });
    });
}

rx::Single<bool> WordService::reportMistake(const std::map<std::string, std::string>& fields)
{
    auto url = baseUrl() + "/word/report_mistake";
    platform::HttpParameters parameters;
    // Every field is copied unchanged as a form parameter.
    for (const auto& [key, value] : fields)
        parameters.emplace(key, value);
    return rx::Single<bool>::create([this, url, parameters](rx::SingleEmitter<bool> e) {
        session().postForm(url, parameters, [e](platform::HttpReply reply) {
            auto json = parse(reply);
            bool success = false;
            if (json && json->is_object()) {
                auto it = json->find("success");
                // The result is true only for a JSON object whose success member is the boolean
                // true. A transport failure, a malformed body or any other shape gives false.
                success = it != json->end() && it->is_boolean() && it->get<bool>();
            }
            e.onSuccess(success);
        });
    });
}

Blob WordService::getContent(const std::string& url, const platform::HttpParameters& parameters)
{
    // getAndWait blocks the caller, so a call from the main run loop throws before any request is
    // made.
    if (platform::RunLoop::main().isCurrent())
        throw rx::Error("downloads must not run on the main thread");
    platform::HttpReply reply = session().getAndWait(url, parameters);
    // An error page (status outside 2xx) is never taken for content.
    if (reply.error)
        throw rx::Error(reply.error->message);
    // A reply with no error and no body still counts as a failure.
    if (!reply.body)
        throw rx::Error("Network error");
    return std::move(*reply.body);
}

Blob WordService::getPicture(const std::string& source, const std::string& id)
{
    return getContent(baseUrl() + "/word/picture", {{"src", source}, {"id", id}});
}

Blob WordService::getAudio(const std::string& id, const std::optional<std::string>& variant)
{
    platform::HttpParameters parameters {{"lang", std::string("deu")}, {"id", id}};
    // The variant is sent as "var" only when one is given.
    if (variant)
        parameters.emplace("var", *variant);
    return getContent(baseUrl() + "/word/audio", parameters);
}
