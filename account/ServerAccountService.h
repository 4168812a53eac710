#pragma once

#include "core/BaseService.h"
#include "persistence/repository/AccountRepository.h"

class SettingsDefaults;

// The client of the server's account endpoints: every operation is one form POST to
// "<API base>/account/<operation>", read by the reply rule of accountReplies. It stores nothing;
// keeping the sign-in is AccountRepository's business. Without an API base every operation fails at
// once with its fixed failure (accountFailure) and sends nothing; a request that never reaches the
// server fails with kServerUnreachableTextKey.
//
// One per process (AccountDI); requests in flight do not refer to it, so it may go while they run.
// Each subscription sends its own request; disposing it does not cancel the request. Replies are
// delivered on the main loop. Nothing here logs: bodies carry passwords, codes and tokens.
class ServerAccountService final : public BaseService, public AccountService {
public:
    ServerAccountService(AccountDefaults& accountDefaults, SettingsDefaults& settings);

    rx::Single<SignInWithAppleResult> signInWithApple(const std::string& authorizationCode, const std::string& idToken,
        const std::string& email, const std::string& password) override;
    rx::Single<SignInWithGoogleResult> signInWithGoogle(const std::string& idToken, const std::string& password) override;
    rx::Single<SignInResult> signIn(const std::string& email, const std::string& password) override;
    rx::Single<SignUpResult> signUp(const std::string& email, const std::string& password) override;
    rx::Single<ConfirmEmailResult> confirmEmail(int64_t userId, const std::string& code) override;
    rx::Single<ResendEmailConfirmationCodeResult> resendCode(int64_t userId) override;
    rx::Completable sendPasswordResetLink(const std::string& email) override;
    rx::Completable deleteAccount() override;

    static constexpr const char* kFlavor = "de_ru";
    // The interface text of a request that got no answer: refused, dropped or timed out.
    static constexpr const char* kServerUnreachableTextKey = "account_error_server_unreachable";

private:
    // "native_lang": the stored native language's lower-case code, empty when none.
    std::string nativeLanguageCode() const;

    SettingsDefaults& m_settings;
};
