#include "account/ui/ProviderAuthorization.h"

#include "core/AccountDefaults.h"
#include "core/PreferenceKeys.h"
#include "core/GoogleIdToken.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/ViewController.h"
#include "platform/services/AppleSignIn.h"
#include "platform/services/GoogleSignIn.h"

namespace providerAuthorization {

namespace {

constexpr std::string_view kAppleEmail = PreferenceKeys::appleIdCredentialEmail;

std::optional<std::string> utf8Text(const std::optional<std::vector<uint8_t>>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// An ID token usable now, from a user whose profile names an e-mail.
std::optional<std::string> usableIdToken(const std::optional<platform::GoogleUser>& user)
{
    if (!user || !user->idToken || user->email.empty())
        return std::nullopt;
    ::GoogleIdToken token { user->idToken->expirationDate };
    if (idTokenNeedsRefresh(token))
        return std::nullopt;
    return user->idToken->tokenString;
}

} // namespace

void requestApple(platform::kit::ViewController& screen, std::function<void(std::string, std::string, std::string)> signIn,
    std::function<void(std::string, std::string)> fillForm)
{
    platform::appleSignIn().requestAuthorization({ platform::AppleScope::Email }, screen,
        platform::guard(screen.weakPtr(), [signIn, fillForm](std::optional<platform::AppleCredential> credential, std::optional<platform::AppleSignInError>) {
            if (!credential)
                return;
            if (auto* password = std::get_if<platform::PasswordCredential>(&*credential)) {
                fillForm(password->user, password->password);
                return;
            }
            const auto& apple = std::get<platform::AppleIdCredential>(*credential);
            if (apple.email && !apple.email->empty())
                platform::PreferenceStore::standard().setString(kAppleEmail, *apple.email);
            if (!apple.authorizationCode)
                return;
            std::string email;
            if (apple.email && !apple.email->empty())
                email = *apple.email;
            else
                email = AccountDefaults::shared().getString(kAppleEmail).value_or("");
            signIn(email, *apple.authorizationCode, utf8Text(apple.identityToken).value_or(""));
        }));
}

void requestGoogle(platform::kit::ViewController& screen, std::function<void(std::string)> signIn)
{
    auto weakScreen = screen.weakPtr();
    platform::googleSignIn().restorePreviousSignIn(
        platform::guard(weakScreen, [weakScreen, signIn](std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError>) {
            if (auto token = usableIdToken(user)) {
                signIn(*token);
                return;
            }
            platform::googleSignIn().signIn(*weakScreen, platform::guard(weakScreen, [signIn](std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError>) {
                if (auto token = usableIdToken(user))
                    signIn(*token);
            }));
        }));
}

} // namespace providerAuthorization
