/*
 * Implements the account operations as form POSTs over the service's HTTP session. Each public
 * method gives `post`, or `postEmpty` for replies without a record, a path, a parameter builder
 * and the accountReplies reader. `post` captures the base URL, the session and the fixed failure
 * when the Single is built, and sends one request per subscription. In the completion, transport
 * failures and timeouts become the unreachable error first. Only then is the body passed to the
 * reader, whose variant result is emitted as a success or an error.
 */
#include "account/ServerAccountService.h"

#include "account/AccountReplies.h"
#include "core/AccountDefaults.h"
#include "persistence/NativeLanguage.h"
#include "platform/net/HttpSession.h"
#include "settings/SettingsDefaults.h"

#include <functional>
#include <memory>

namespace {

using platform::HttpParameters;
using platform::HttpReply;

std::optional<std::string_view> replyBody(const HttpReply& reply)
{
    if (!reply.body)
        return std::nullopt;
    // The body is viewed in place, not copied; the view stays valid only while `reply` lives,
    // which covers the synchronous read in the completion.
    return std::string_view(reinterpret_cast<const char*>(reply.body->data()), reply.body->size());
}

// A request whose answer never arrived whole (refused, dropped, timed out) says that the server
// cannot be reached; the operation's fixed text stays in the detail for the log.
std::optional<rx::Error> unreachable(const HttpReply& reply, const rx::Error& fixedFailure)
{
    // A reply that carries a body, whatever its error, is left to the reader so the server's own
    // error text can show. So is a reply with no error at all.
    if (reply.body || !reply.error)
        return std::nullopt;
    // Other error kinds fall through to the reader, which sees no body and yields the fixed
    // failure.
    if (reply.error->kind != platform::HttpError::Kind::Transport && reply.error->kind != platform::HttpError::Kind::Timeout)
        return std::nullopt;
    return rx::Error::withTextKey(ServerAccountService::kServerUnreachableTextKey, fixedFailure.message() + ": the server cannot be reached (" + reply.error->message + ")");
}

// One POST per subscription, read by `read` (body or none, fixed failure) into a value or a
// failure. The completion holds the session's reply only; it needs nothing of the service.
template <class T, class Read>
rx::Single<T> post(const BaseService& service, const std::string& path, std::function<HttpParameters()> parameters,
    AccountOperation operation, Read read)
{
    // The base URL is read once, when the Single is built, not at each subscription, so a later
    // change of the base does not reach a request that is already built.
    std::string base = service.baseUrl();
    platform::HttpSession* session = &service.session();
    rx::Error fixedFailure = accountFailure(operation);
    // The session lives as long as the service, which the process keeps; requests already handed
    // to it run to their completion on their own.
    return rx::Single<T>::create([base, session, path, parameters = std::move(parameters), fixedFailure, read](rx::SingleEmitter<T> emitter) {
        if (base.empty()) {
            emitter.onError(fixedFailure);
            return;
        }
        session->postForm(base + path, parameters(), [emitter, fixedFailure, read](HttpReply reply) {
            if (auto failure = unreachable(reply, fixedFailure)) {
                emitter.onError(*failure);
                return;
            }
            auto outcome = read(replyBody(reply), fixedFailure);
            if (auto* value = std::get_if<T>(&outcome))
                emitter.onSuccess(*value);
            else
                emitter.onError(std::get<rx::Error>(outcome));
        });
    });
}

rx::Completable postEmpty(const BaseService& service, const std::string& path, std::function<HttpParameters()> parameters, AccountOperation operation)
{
    // Done carries no data. It only gives `post` a value type, so the Single can become a
    // Completable that completes when the reply reads as success.
    struct Done {
        bool operator==(const Done&) const = default;
    };
    auto read = [](const std::optional<std::string_view>& body, const rx::Error& fixedFailure) -> std::variant<Done, rx::Error> {
        if (auto failure = accountReplies::emptyData(body, fixedFailure))
            return *failure;
        return Done {};
    };
    return post<Done>(service, path, std::move(parameters), operation, read).asCompletable();
}

} // namespace

ServerAccountService::ServerAccountService(AccountDefaults& accountDefaults, SettingsDefaults& settings)
    : BaseService(accountDefaults)
    , m_settings(settings)
{
}

std::string ServerAccountService::nativeLanguageCode() const { return code(m_settings.nativeLanguage()); }

// Parameters are computed when the request is built, on the subscribing thread: "ui_lang" and
// "native_lang" follow the settings of that moment. The service outlives every request it builds.

rx::Single<SignInWithAppleResult> ServerAccountService::signInWithApple(const std::string& authorizationCode, const std::string& idToken,
    const std::string& email, const std::string& password)
{
    return post<SignInWithAppleResult>(*this, "/account/sign_in_with_apple",
        [this, authorizationCode, idToken, email, password] {
            // Besides the credentials, the Apple sign-in sends the flavor and both language codes.
            // The e-mail and password may be empty strings; the presenter passes "" for the
            // password.
            return HttpParameters { { "flavor", std::string(kFlavor) }, { "authorization_code", authorizationCode }, { "id_token", idToken },
                { "ui_lang", languageCode() }, { "native_lang", nativeLanguageCode() }, { "email", email }, { "password", password } };
        },
        AccountOperation::SignInWithApple, accountReplies::signInWithApple);
}

rx::Single<SignInWithGoogleResult> ServerAccountService::signInWithGoogle(const std::string& idToken, const std::string& password)
{
    return post<SignInWithGoogleResult>(*this, "/account/sign_in_with_google",
        [this, idToken, password] {
            return HttpParameters { { "flavor", std::string(kFlavor) }, { "id_token", idToken }, { "ui_lang", languageCode() },
                { "native_lang", nativeLanguageCode() }, { "password", password } };
        },
        AccountOperation::SignInWithGoogle, accountReplies::signInWithApple);
}

rx::Single<SignInResult> ServerAccountService::signIn(const std::string& email, const std::string& password)
{
    // Unlike sign-up, sign-in sends neither the flavor nor native_lang.
    return post<SignInResult>(*this, "/account/sign_in",
        [this, email, password] { return HttpParameters { { "email", email }, { "password", password }, { "ui_lang", languageCode() } }; },
        AccountOperation::SignIn, accountReplies::signIn);
}

rx::Single<SignUpResult> ServerAccountService::signUp(const std::string& email, const std::string& password)
{
    return post<SignUpResult>(*this, "/account/sign_up",
        [this, email, password] {
            return HttpParameters { { "email", email }, { "password", password }, { "ui_lang", languageCode() }, { "flavor", std::string(kFlavor) },
                { "native_lang", nativeLanguageCode() } };
        },
        AccountOperation::SignUp, accountReplies::signIn);
}

rx::Single<ConfirmEmailResult> ServerAccountService::confirmEmail(int64_t userId, const std::string& code)
{
    return post<ConfirmEmailResult>(*this, "/account/confirm_email",
        [this, userId, code] { return HttpParameters { { "user_id", std::to_string(userId) }, { "code", code }, { "ui_lang", languageCode() } }; },
        AccountOperation::ConfirmEmail, accountReplies::confirmEmail);
}

rx::Single<ResendEmailConfirmationCodeResult> ServerAccountService::resendCode(int64_t userId)
{
    return post<ResendEmailConfirmationCodeResult>(*this, "/account/resend_code",
        [this, userId] { return HttpParameters { { "user_id", std::to_string(userId) }, { "ui_lang", languageCode() } }; },
        AccountOperation::ResendCode, accountReplies::resendCode);
}

rx::Completable ServerAccountService::sendPasswordResetLink(const std::string& email)
{
    return postEmpty(*this, "/account/send_password_reset_link",
        [this, email] { return HttpParameters { { "email", email }, { "ui_lang", languageCode() } }; }, AccountOperation::ResetPassword);
}

rx::Completable ServerAccountService::deleteAccount()
{
    // Building the request sends nothing: the Completable posts only when subscribed, and the
    // deferred block below decides whether it is.
    auto request = postEmpty(*this, "/account/delete", [this] { return HttpParameters { { "ui_lang", languageCode() } }; }, AccountOperation::DeleteAccount);
    AccountDefaults* defaults = &accountDefaults();
    // Without a stored token there is no account to name: nothing is sent.
    return rx::Completable::deferred([defaults, request] {
        // The token is checked at each subscription, not when deleteAccount is called, so a
        // sign-out in between turns the call into an immediate completion.
        if (!defaults->accessToken())
            return rx::Completable::complete();
        return request;
    });
}
