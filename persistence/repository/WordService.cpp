#include "persistence/repository/WordService.h"

#include "core/BaseDefaults.h"
#include "core/PreferenceKeys.h"
#include "persistence/NativeLanguage.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpSession.h"

#include <nlohmann/json.hpp>


namespace {

std::optional<std::string> optionalText(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<nlohmann::json> parse(const platform::HttpReply& reply)
{
    if (!reply.body)
        return std::nullopt;
    auto json = nlohmann::json::parse(reply.body->begin(), reply.body->end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

std::vector<AutocompleteItem> decodeAutocomplete(const platform::HttpReply& reply)
{
    std::vector<AutocompleteItem> items;
    auto json = parse(reply);
    if (!json || !json->is_object())
        return items;
    auto data = json->find("data");
    if (data == json->end() || !data->is_array())
        return items;
    for (const auto& entry : *data) {
        if (!entry.is_object())
            return {}; // an undecodable envelope gives the empty list
        AutocompleteItem item;
        item.wrd = optionalText(entry, "wrd").value_or("");
        item.tsc = optionalText(entry, "tsc");
        if (auto tlts = entry.find("tlts"); tlts != entry.end() && tlts->is_array()) {
            for (const auto& t : *tlts) {
                if (!t.is_object())
                    continue;
                TranslationItem translation;
                translation.tlt = optionalText(t, "tlt").value_or("");
                if (auto pos = t.find("pos"); pos != t.end() && pos->is_number_integer())
                    translation.pos = pos->get<int64_t>();
                translation.exm = optionalText(t, "exm");
                item.tlts.push_back(std::move(translation));
            }
        }
        if (auto by = entry.find("pwrd_by"); by != entry.end() && by->is_array()) {
            for (const auto& p : *by) {
                if (p.is_object())
                    item.pwrd_by.push_back({optionalText(p, "txt").value_or(""), optionalText(p, "url")});
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

SuggestPicturesResult decodePictures(const platform::HttpReply& reply)
{
    SuggestPicturesResult result;
    auto json = parse(reply);
    if (!json || !json->is_object())
        return result;
    auto success = json->find("success");
    auto data = json->find("data");
    if (success == json->end() || !success->is_boolean() || !success->get<bool>() || data == json->end() || !data->is_object())
        return result;
    if (auto pictures = data->find("pictures"); pictures != data->end() && pictures->is_array()) {
        for (const auto& p : *pictures) {
            if (p.is_object())
                result.pictures.push_back({optionalText(p, "src").value_or(""), optionalText(p, "id").value_or(""), optionalText(p, "url")});
        }
    }
    result.powered_by = optionalText(*data, "powered_by");
    return result;
}

} // namespace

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
    platform::HttpParameters parameters {{"word", word}, {"lang", std::string("deu")}, {"native_lang", nativeLanguageCode()}};
    return rx::Single<std::vector<AutocompleteItem>>::create([this, url, parameters](rx::SingleEmitter<std::vector<AutocompleteItem>> e) {
        session().get(url, parameters, [e](platform::HttpReply reply) { e.onSuccess(decodeAutocomplete(reply)); });
    });
}

rx::Single<SuggestPicturesResult> WordService::suggestPictures(const std::string& lang, const std::string& nativeLang,
                                                              const std::string& query, int64_t page, int64_t perPage)
{
    auto url = baseUrl() + "/word/suggest_pictures";
    platform::HttpParameters parameters {{"lang", lang}, {"native_lang", nativeLang}, {"query", query}, {"page", page}, {"per_page", perPage}};
    return rx::Single<SuggestPicturesResult>::create([this, url, parameters](rx::SingleEmitter<SuggestPicturesResult> e) {
        session().get(url, parameters, [e](platform::HttpReply reply) { e.onSuccess(decodePictures(reply)); });
    });
}

rx::Single<bool> WordService::reportMistake(const std::map<std::string, std::string>& fields)
{
    auto url = baseUrl() + "/word/report_mistake";
    platform::HttpParameters parameters;
    for (const auto& [key, value] : fields)
        parameters.emplace(key, value);
    return rx::Single<bool>::create([this, url, parameters](rx::SingleEmitter<bool> e) {
        session().postForm(url, parameters, [e](platform::HttpReply reply) {
            auto json = parse(reply);
            bool success = false;
            if (json && json->is_object()) {
                auto it = json->find("success");
                success = it != json->end() && it->is_boolean() && it->get<bool>();
            }
            e.onSuccess(success);
        });
    });
}

Blob WordService::getContent(const std::string& url, const platform::HttpParameters& parameters)
{
    if (platform::RunLoop::main().isCurrent())
        throw rx::Error("downloads must not run on the main thread");
    platform::HttpReply reply = session().getAndWait(url, parameters);
    // An error page (status outside 2xx) is never taken for content.
    if (reply.error)
        throw rx::Error(reply.error->message);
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
    if (variant)
        parameters.emplace("var", *variant);
    return getContent(baseUrl() + "/word/audio", parameters);
}
