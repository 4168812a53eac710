/*
 * Passes the account screens' requests to the server service and keeps each successful sign-in in
 * the preference and secrets stores. A reply carrying an access token is stored through
 * `storeSignIn` inside the stream's success step. A token without a usable uuid claim raises the
 * operation's fixed failure there, turning a server success into a stream error. Sign-out clears
 * the three stored values and ends the Google sign-in on the main loop. `getUser` reads the stored
 * e-mail and uuid only when its stream is subscribed.
 */
#include "persistence/repository/AccountRepository.h"

#include "core/AccountDefaults.h"
#include "core/JwtTokenDecoder.h"
#include "core/PreferenceKeys.h"
#include "platform/base/RunLoop.h"
#include "platform/rx/Error.h"
#include "platform/services/GoogleSignIn.h"

namespace {
namespace K = PreferenceKeys;
// The claim of the access token that names the user.
constexpr const char* kUserUuidClaim = "user_uuid";
} // namespace

// DeleteAccount breaks out to the final return, which also answers any value outside the listed
// cases.
rx::Error accountFailure(AccountOperation operation)
{
    switch (operation) {
    case AccountOperation::SignInWithApple:
        return rx::Error::withTextKey("account_error_sign_in_with_apple", "Sign in with Apple error");
    case AccountOperation::SignInWithGoogle:
        return rx::Error::withTextKey("account_error_sign_in_with_google", "Sign in with Google error");
    case AccountOperation::SignIn:
        return rx::Error::withTextKey("account_error_sign_in", "Sign in error");
    case AccountOperation::SignUp:
        return rx::Error::withTextKey("account_error_sign_up", "Sign up error");
    case AccountOperation::ConfirmEmail:
        return rx::Error::withTextKey("account_error_confirm_email", "Confirm email error");
    case AccountOperation::ResendCode:
        return rx::Error::withTextKey("account_error_resend_code", "Resend code error");
    case AccountOperation::ResetPassword:
        return rx::Error::withTextKey("account_error_reset_password", "Reset password error");
    case AccountOperation::DeleteAccount:
        break;
    }
    return rx::Error::withTextKey("account_error_delete_account", "Delete account error");
}

// The remote configuration may be null; it is only kept and handed out.
AccountRepository::AccountRepository(AccountService& accountService, AccountDefaults& accountDefaults, RemoteConfig* remoteConfig)
    : m_accountService(accountService)
    , m_accountDefaults(accountDefaults)
    , m_remoteConfig(remoteConfig)
{
}

std::optional<std::string> AccountRepository::userUuidClaim(const std::string& token)
{
    auto claims = JwtTokenDecoder::decode(token);
    auto it = claims.find(kUserUuidClaim);
    // A missing claim and a claim of another JSON type both give nothing.
    if (it == claims.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool AccountRepository::storeSignIn(const std::string& token, const std::string& email)
{
    // The claim is checked before any write, so a failed store leaves the earlier sign-in
    // untouched.
    auto uuid = userUuidClaim(token);
    if (!uuid)
        return false;
    m_accountDefaults.setAccessToken(token);
    m_accountDefaults.setString(K::userEmail, email);
    m_accountDefaults.setString(K::userUuid, uuid);
    return true;
}

void AccountRepository::storeOrFail(const std::string& token, const std::string& email, AccountOperation operation)
{
    if (!storeSignIn(token, email))
        throw accountFailure(operation);
}

rx::Single<SignInWithGoogleResult> AccountRepository::signInWithGoogle(const std::string& idToken, const std::string& password)
{
    // A reply without a token, such as one asking for a password, passes through and stores
    // nothing. The e-mail comes from the reply and is empty when it has none.
    return m_accountService.signInWithGoogle(idToken, password).doOnSuccess([this](const SignInWithGoogleResult& result) {
        if (result.access_token)
            storeOrFail(*result.access_token, result.email.value_or(""), AccountOperation::SignInWithGoogle);
    });
}

rx::Single<SignInResult> AccountRepository::signIn(const std::string& email, const std::string& password)
{
    // The e-mail is captured by value because the step runs after this call returns.
    return m_accountService.signIn(email, password).doOnSuccess([this, email](const SignInResult& result) {
        if (result.access_token)
            storeOrFail(*result.access_token, email, AccountOperation::SignIn);
    });
}

rx::Single<SignUpResult> AccountRepository::signUp(const std::string& email, const std::string& password)
{
    return m_accountService.signUp(email, password).doOnSuccess([this, email](const SignUpResult& result) {
        if (result.access_token)
            storeOrFail(*result.access_token, email, AccountOperation::SignUp);
    });
}

rx::Completable AccountRepository::confirmEmail(int64_t userId, const std::string& code, const std::string& email)
{
    // The confirmation reply always carries a token; after storing it the result is dropped and
    // only completion is reported.
    return m_accountService.confirmEmail(userId, code)
        .doOnSuccess([this, email](const ConfirmEmailResult& result) { storeOrFail(result.access_token, email, AccountOperation::ConfirmEmail); })
        .asCompletable();
}

rx::Completable AccountRepository::deleteAccount()
{
    // The sign-out runs only after the server's deletion completes, so a failed deletion keeps the
    // learner signed in.
    return m_accountService.deleteAccount().andThen(rx::Completable::fromAction([this] { signOut(); }));
}

void AccountRepository::signOut()
{
    m_accountDefaults.setAccessToken(std::nullopt);
    m_accountDefaults.setString(K::userEmail, std::nullopt);
    m_accountDefaults.setString(K::userUuid, std::nullopt);
    // The Google tokens go too: kept, they would sign the next person at this desktop in without
    // asking, and bring back an account the learner has just deleted. The Google client is the
    // main thread's; a deletion without a stored token completes on its subscriber's thread.
    if (platform::RunLoop::main().isCurrent())
        platform::googleSignIn().signOut();
    else
        platform::RunLoop::main().post([] { platform::googleSignIn().signOut(); });
}

SignInWithAppleResult AccountRepository::signInWithApple(const SignInWithAppleResult& result)
{
    if (result.access_token) {
        // Without an e-mail in the reply, the one saved from the Apple credential is used, else an
        // empty one.
        std::string email = result.email ? *result.email : m_accountDefaults.getString(K::appleIdCredentialEmail).value_or("");
        storeOrFail(*result.access_token, email, AccountOperation::SignInWithApple);
    }
    return result;
}

rx::Single<std::optional<User>> AccountRepository::getUser() const
{
    // The store is read at subscription, not here. Both the e-mail and the uuid must be present
    // for a user.
    return rx::Single<std::optional<User>>::fromCallable([this]() -> std::optional<User> {
        auto email = m_accountDefaults.getString(K::userEmail);
        auto uuid = m_accountDefaults.getString(K::userUuid);
        if (!email || !uuid)
            return std::nullopt;
        return User {*email, *uuid};
    });
}
