#pragma once

#include "persistence/repository/RepositoryRecords.h"
#include "platform/rx/Completable.h"
#include "platform/rx/Error.h"
#include "platform/rx/Single.h"

#include <cstdint>
#include <optional>
#include <string>

class AccountDefaults;
class RemoteConfig;

struct SignInResult {
    std::optional<std::string> access_token;
    std::optional<int64_t> seconds_until_resend_code;
    std::optional<bool> needs_email_confirmation;
    std::optional<int64_t> user_id;
    bool operator==(const SignInResult&) const = default;
};
using SignUpResult = SignInResult;

struct SignInWithGoogleResult {
    std::optional<std::string> email;
    std::optional<std::string> access_token;
    std::optional<bool> needs_enter_password;
    std::optional<int64_t> user_id;
    bool operator==(const SignInWithGoogleResult&) const = default;
};
using SignInWithAppleResult = SignInWithGoogleResult;

struct ConfirmEmailResult {
    std::string access_token;
    bool operator==(const ConfirmEmailResult&) const = default;
};

struct ResendEmailConfirmationCodeResult {
    int64_t seconds_until_resend_code = 0;
    bool operator==(const ResendEmailConfirmationCodeResult&) const = default;
};

// The account operations, each named for the failure it ends with when the server gives no reason
// of its own.
enum class AccountOperation { SignInWithApple, SignInWithGoogle, SignIn, SignUp, ConfirmEmail, ResendCode, ResetPassword, DeleteAccount };

// That failure: the operation's interface text ("account_error_sign_in" …), with its fixed English
// wording ("Sign in error" …) as the detail and message.
rx::Error accountFailure(AccountOperation operation);

// The server's account operations, as the account screens' service offers them. Replies arrive on
// the main loop. A failure is the server's own text (no interface-text key: the server words it in
// the interface language it is sent), or an error naming an interface text.
class AccountService {
public:
    virtual ~AccountService() = default;
    virtual rx::Single<SignInWithAppleResult> signInWithApple(const std::string& authorizationCode, const std::string& idToken,
        const std::string& email, const std::string& password) = 0;
    virtual rx::Single<SignInWithGoogleResult> signInWithGoogle(const std::string& idToken, const std::string& password) = 0;
    virtual rx::Single<SignInResult> signIn(const std::string& email, const std::string& password) = 0;
    virtual rx::Single<SignUpResult> signUp(const std::string& email, const std::string& password) = 0;
    virtual rx::Single<ConfirmEmailResult> confirmEmail(int64_t userId, const std::string& code) = 0;
    virtual rx::Single<ResendEmailConfirmationCodeResult> resendCode(int64_t userId) = 0;
    virtual rx::Completable sendPasswordResetLink(const std::string& email) = 0;
    // Sends nothing when no access token is stored.
    virtual rx::Completable deleteAccount() = 0;
};

// The account screens' façade: forwards to the account service and keeps the sign-in (access token
// in the secrets store, e-mail and user id in the preference store). The token is never logged.
// Signing out, also after a deletion, ends the Google sign-in as well, so that the next sign-in
// with Google, for the account or for Drive, asks the learner in the browser again.
// Its owner keeps it for as long as the streams it returns run: their steps capture `this`.
class AccountRepository {
public:
    AccountRepository(AccountService& accountService, AccountDefaults& accountDefaults, RemoteConfig* remoteConfig = nullptr);
    virtual ~AccountRepository() = default;

    virtual rx::Single<SignInWithGoogleResult> signInWithGoogle(const std::string& idToken, const std::string& password);
    virtual rx::Single<SignInResult> signIn(const std::string& email, const std::string& password);
    virtual rx::Single<SignUpResult> signUp(const std::string& email, const std::string& password);
    virtual rx::Completable confirmEmail(int64_t userId, const std::string& code, const std::string& email);
    // The server's deletion, then the sign-out below.
    virtual rx::Completable deleteAccount();
    // Forgets the stored sign-in and ends the Google sign-in (on the main loop when called from
    // another thread).
    virtual void signOut();

    // Stores the sign-in of a result the screens got from the Apple sign-in, and passes it on.
    // Throws accountFailure(SignInWithApple) when the reply's token cannot be kept.
    SignInWithAppleResult signInWithApple(const SignInWithAppleResult& result);
    rx::Single<std::optional<User>> getUser() const;

    // Writes the token, the e-mail and the token's "user_uuid" claim, and returns true. A token
    // whose claims hold no text "user_uuid" (absent, a number, undecodable) writes nothing and
    // returns false: the sign-in operations then fail with their own fixed text, so no screen
    // reports a sign-in that was not kept.
    bool storeSignIn(const std::string& token, const std::string& email);
    // The token's "user_uuid" claim when it is a text; nothing otherwise.
    static std::optional<std::string> userUuidClaim(const std::string& token);

    // The service, for the operations the screens call on it directly (a new code, the reset link).
    AccountService& accountService() const { return m_accountService; }

    RemoteConfig* remoteConfig() const { return m_remoteConfig; }

private:
    // Stores the sign-in or throws the operation's failure, which the stream carries.
    void storeOrFail(const std::string& token, const std::string& email, AccountOperation operation);

    AccountService& m_accountService;
    AccountDefaults& m_accountDefaults;
    RemoteConfig* m_remoteConfig;
};
