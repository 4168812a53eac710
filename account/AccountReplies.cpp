/*
 * Turns an account endpoint's raw reply body into a typed record or an rx::Error. `apply` drives
 * each read: it parses the JSON, checks the envelope with readEnvelope, decodes the "data" object
 * with a per-endpoint reader, then chooses the record, the server's error text or the fixed
 * failure. The small readers (member, the optional and required ones) treat an absent key and a
 * JSON null alike, and throw DecodingError on a wrong type. `apply` and `emptyData` catch that
 * error and turn it into the unreadable-reply error.
 */
#include "account/AccountReplies.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace accountReplies {

namespace {

using Json = nlohmann::json;

// Thrown inside the decoders; its text describes what did not decode, for the log.
struct DecodingError {
    std::string description;
};

[[noreturn]] void fail(const std::string& path, const std::string& problem)
{
    throw DecodingError { "The server reply cannot be read: " + problem + " at \"" + path + "\"." };
}

// Null counts as absent, so {"email": null} reads as a missing optional rather than as a type
// error.
const Json* member(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<std::string> optionalText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(std::string("data.") + key, "a text was expected");
    return value->get<std::string>();
}

std::string requiredText(const Json& object, const char* key)
{
    auto value = optionalText(object, key);
    if (!value)
        fail(std::string("data.") + key, "a required value is missing");
    return *value;
}

std::optional<int64_t> optionalInteger(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    // nlohmann stores non-negative integers parsed from text as unsigned, so both branches are
    // needed. A signed value is taken as is, and an unsigned one only up to INT64_MAX: 42 passes,
    // while 9223372036854775808 fails. A float such as 1.0 falls through to the whole-number
    // failure.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<int64_t>();
    if (value->is_number_unsigned()) {
        auto unsignedValue = value->get<uint64_t>();
        if (unsignedValue <= uint64_t(std::numeric_limits<int64_t>::max()))
            return int64_t(unsignedValue);
        fail(std::string("data.") + key, "the number does not fit a 64-bit integer");
    }
    fail(std::string("data.") + key, "a whole number was expected");
}

int64_t requiredInteger(const Json& object, const char* key)
{
    auto value = optionalInteger(object, key);
    if (!value)
        fail(std::string("data.") + key, "a required value is missing");
    return *value;
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        fail(std::string("data.") + key, "true or false was expected");
    return value->get<bool>();
}

struct Envelope {
    bool success = false;
    std::optional<std::string> error;
    const Json* data = nullptr;
};

Envelope readEnvelope(const Json& json)
{
    if (!json.is_object())
        fail("", "an object was expected");
    Envelope envelope;
    auto success = json.find("success");
    // Unlike the data keys, "success" is required: missing or null makes the whole reply
    // unreadable, even when "data" is well formed.
    if (success == json.end() || success->is_null())
        fail("success", "a required value is missing");
    if (!success->is_boolean())
        fail("success", "true or false was expected");
    envelope.success = success->get<bool>();
    if (const Json* error = member(json, "error")) {
        if (!error->is_string())
            fail("error", "a text was expected");
        envelope.error = error->get<std::string>();
    }
    envelope.data = member(json, "data");
    return envelope;
}

// A failure reads as the server's text when it says something; an empty or blank text leaves the
// learner with nothing to read, so the operation's own failure stands instead.
rx::Error failure(const Envelope& envelope, const rx::Error& fixedFailure)
{
    // find_first_not_of returns npos when every character is whitespace, so an error of "" or "
    // \n" falls back to fixedFailure.
    if (envelope.error && envelope.error->find_first_not_of(" \t\n\r\f\v") != std::string::npos)
        return rx::Error(*envelope.error);
    return fixedFailure;
}

Json parse(std::string_view body)
{
    // The non-throwing overload (no callback, allow_exceptions false) returns a discarded value on
    // bad JSON instead of throwing parse_error, which keeps every decoding failure inside
    // DecodingError.
    auto json = Json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded())
        throw DecodingError { "The server reply cannot be read: it is not valid JSON." };
    return json;
}

rx::Error unreadable(const DecodingError& error)
{
    return rx::Error::withTextKey(kUnreadableReplyTextKey, error.description);
}

template <class T, class Read>
Outcome<T> apply(const std::optional<std::string_view>& body, const rx::Error& fixedFailure, Read read)
{
    if (!body)
        return fixedFailure;
    try {
        Json json = parse(*body);
        Envelope envelope = readEnvelope(json);
        // The record is decoded along with the envelope: a malformed record fails the whole reply.
        std::optional<T> data;
        if (envelope.data) {
            if (!envelope.data->is_object())
                fail("data", "an object was expected");
            data = read(*envelope.data);
        }
        // Both conditions are needed. Success with no "data" (or a null one) fails with the
        // server's text or fixedFailure, and a decoded record under success false is dropped in
        // favour of the failure.
        if (envelope.success && data)
            return *data;
        return failure(envelope, fixedFailure);
    } catch (const DecodingError& error) {
        return unreadable(error);
    }
}

SignInWithAppleResult readProviderResult(const Json& data)
{
    SignInWithAppleResult result;
    result.email = optionalText(data, "email");
    result.access_token = optionalText(data, "access_token");
    result.needs_enter_password = optionalBool(data, "needs_enter_password");
    // Every key here is optional, so an empty data object {} decodes to a result with every field
    // unset.
    result.user_id = optionalInteger(data, "user_id");
    return result;
}

SignInResult readSignInResult(const Json& data)
{
    SignInResult result;
    result.access_token = optionalText(data, "access_token");
    result.seconds_until_resend_code = optionalInteger(data, "seconds_until_resend_code");
    result.needs_email_confirmation = optionalBool(data, "needs_email_confirmation");
    result.user_id = optionalInteger(data, "user_id");
    return result;
}

} // namespace

Outcome<SignInWithAppleResult> signInWithApple(const std::optional<std::string_view>& body, const rx::Error& fixedFailure)
{
    return apply<SignInWithAppleResult>(body, fixedFailure, readProviderResult);
}

Outcome<SignInResult> signIn(const std::optional<std::string_view>& body, const rx::Error& fixedFailure)
{
    return apply<SignInResult>(body, fixedFailure, readSignInResult);
}

Outcome<ConfirmEmailResult> confirmEmail(const std::optional<std::string_view>& body, const rx::Error& fixedFailure)
{
    // Here the token is required: a data object without a text "access_token" makes the reply
    // unreadable rather than a success.
    return apply<ConfirmEmailResult>(body, fixedFailure, [](const Json& data) { return ConfirmEmailResult { requiredText(data, "access_token") }; });
}

Outcome<ResendEmailConfirmationCodeResult> resendCode(const std::optional<std::string_view>& body, const rx::Error& fixedFailure)
{
    return apply<ResendEmailConfirmationCodeResult>(body, fixedFailure,
        [](const Json& data) { return ResendEmailConfirmationCodeResult { requiredInteger(data, "seconds_until_resend_code") }; });
}

std::optional<rx::Error> emptyData(const std::optional<std::string_view>& body, const rx::Error& fixedFailure)
{
    if (!body)
        return fixedFailure;
    try {
        // "data" is never inspected here, so a non-object "data" passes, where it would fail in
        // apply.
        Envelope envelope = readEnvelope(parse(*body));
        if (envelope.success)
            return std::nullopt;
        return failure(envelope, fixedFailure);
    } catch (const DecodingError& error) {
        return unreadable(error);
    }
}

} // namespace accountReplies
