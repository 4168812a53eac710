#include "persistence/repository/AccountRepository.h"

#include "core/AccountDefaults.h"
#include "platform/base/Base64.h"

#include <nlohmann/json.hpp>

namespace {
constexpr const char* kAccessToken = "access_token";
constexpr const char* kUserEmail = "user_email";
constexpr const char* kUserUuid = "user_uuid";
constexpr const char* kAppleEmail = "apple_id_credential_email";
} // namespace

AccountRepository::AccountRepository(AccountService& accountService, AccountDefaults& accountDefaults, RemoteConfig* remoteConfig)
    : m_accountService(accountService)
    , m_accountDefaults(accountDefaults)
    , m_remoteConfig(remoteConfig)
{
}

std::optional<std::string> AccountRepository::userUuidClaim(const std::string& token)
{
    auto first = token.find('.');
    if (first == std::string::npos)
        return std::nullopt;
    auto second = token.find('.', first + 1);
    auto segment = token.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    auto payload = platform::base64::decodeToString(segment, platform::base64::Alphabet::Url);
    if (!payload)
        payload = platform::base64::decodeToString(segment, platform::base64::Alphabet::Standard);
    if (!payload)
        return std::nullopt;
    auto claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!claims.is_object())
        return std::nullopt;
    auto it = claims.find(kUserUuid);
    if (it == claims.end())
        return std::nullopt;
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number_integer())
        return std::to_string(it->get<int64_t>());
    return std::nullopt;
}

void AccountRepository::storeSignIn(const std::string& token, const std::string& email)
{
    auto uuid = userUuidClaim(token);
    m_accountDefaults.setAccessToken(token);
    m_accountDefaults.setString(kUserEmail, email);
    m_accountDefaults.setString(kUserUuid, uuid); // absent: no stale id of an earlier account
}

rx::Single<SignInWithGoogleResult> AccountRepository::signInWithGoogle(const std::string& idToken, const std::string& password)
{
    return m_accountService.signInWithGoogle(idToken, password).doOnSuccess([this](const SignInWithGoogleResult& result) {
        if (result.access_token)
            storeSignIn(*result.access_token, result.email.value_or(""));
    });
}

rx::Single<SignInResult> AccountRepository::signIn(const std::string& email, const std::string& password)
{
    return m_accountService.signIn(email, password).doOnSuccess([this, email](const SignInResult& result) {
        if (result.access_token)
            storeSignIn(*result.access_token, email);
    });
}

rx::Single<SignUpResult> AccountRepository::signUp(const std::string& email, const std::string& password)
{
    return m_accountService.signUp(email, password).doOnSuccess([this, email](const SignUpResult& result) {
        if (result.access_token)
            storeSignIn(*result.access_token, email);
    });
}

rx::Completable AccountRepository::confirmEmail(int64_t userId, const std::string& code, const std::string& email)
{
    return m_accountService.confirmEmail(userId, code)
        .doOnSuccess([this, email](const ConfirmEmailResult& result) { storeSignIn(result.access_token, email); })
        .asCompletable();
}

rx::Completable AccountRepository::deleteAccount()
{
    return m_accountService.deleteAccount().andThen(rx::Completable::fromAction([this] { signOut(); }));
}

void AccountRepository::signOut()
{
    m_accountDefaults.setAccessToken(std::nullopt);
    m_accountDefaults.setString(kUserEmail, std::nullopt);
    m_accountDefaults.setString(kUserUuid, std::nullopt);
}

SignInWithAppleResult AccountRepository::signInWithApple(const SignInWithAppleResult& result)
{
    if (result.access_token) {
        std::string email = result.email ? *result.email : m_accountDefaults.getString(kAppleEmail).value_or("");
        storeSignIn(*result.access_token, email);
    }
    return result;
}

rx::Single<std::optional<User>> AccountRepository::getUser() const
{
    return rx::Single<std::optional<User>>::fromCallable([this]() -> std::optional<User> {
        auto email = m_accountDefaults.getString(kUserEmail);
        auto uuid = m_accountDefaults.getString(kUserUuid);
        if (!email || !uuid)
            return std::nullopt;
        return User {*email, *uuid};
    });
}
