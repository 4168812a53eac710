/*
 * Runs the device-side Apple and Google authorisations for an account screen and turns their
 * outcomes into the callbacks the screen passes in. Each request first sets the screen's
 * providerAuthorizationRunning flag through `begin`. Each completion that runs clears the flag
 * before calling back, so a screen runs one provider request at a time. Completions are wrapped by
 * platform::guard with the screen's weak pointer, and inside them the screen is reached through
 * `running`. Provider errors become rx::Error values naming an interface text key, while
 * cancellations end without any call to `fail`.
 */
#include "account/ui/ProviderAuthorization.h"

#include "account/ui/AccountScreen.h"

#include "core/AccountDefaults.h"
#include "core/PreferenceKeys.h"
#include "core/GoogleIdToken.h"
#include "platform/base/Log.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/ViewController.h"
#include "platform/services/AppleSignIn.h"
#include "platform/services/GoogleSignIn.h"

namespace providerAuthorization {

namespace {

constexpr std::string_view kAppleEmail = PreferenceKeys::appleIdCredentialEmail;

// The bytes are copied one for one into the string with no UTF-8 check; absent bytes stay absent
// rather than becoming empty.
std::optional<std::string> utf8Text(const std::optional<std::vector<uint8_t>>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// An ID token usable now, from a user whose profile names an e-mail.
std::optional<std::string> usableIdToken(const std::optional<platform::GoogleUser>& user)
{
    // A user without a token, or whose profile e-mail is empty, is refused before the expiry is
    // looked at.
    if (!user || !user->idToken || user->email.empty())
        return std::nullopt;
    ::GoogleIdToken token { user->idToken->expirationDate };
    // idTokenNeedsRefresh decides expiry. A token it flags counts as no token, which sends
    // requestGoogle on to the interactive sign-in.
    if (idTokenNeedsRefresh(token))
        return std::nullopt;
    return user->idToken->tokenString;
}

// The interface texts of the provider sign-ins' failures.
constexpr const char* kGoogleNotConfiguredTextKey = "account_error_google_not_configured";
constexpr const char* kGoogleUnreachableTextKey = "account_error_google_unreachable";
constexpr const char* kGoogleCancelledTextKey = "account_error_google_cancelled";
constexpr const char* kGoogleFailedTextKey = "account_error_google_failed";
constexpr const char* kAppleUnavailableTextKey = "account_error_apple_unavailable";
constexpr const char* kAppleFailedTextKey = "account_error_apple_failed";

// The learner cancelled, or was told already why the sign-in could not begin (no browser opened its
// page): the form adds nothing.
bool needsNoWord(const std::optional<platform::GoogleSignInError>& error)
{
    using Kind = platform::GoogleSignInError::Kind;
    // Any other kind, and an absent error, falls through to a failure report.
    return error && (error->kind == Kind::Cancelled || error->kind == Kind::BrowserNotOpened);
}

// Marks the screen's provider request as running; false when one already runs.
bool begin(AccountScreenBase& screen, const char* provider)
{
    // The flag lives on the screen, so the limit is one request per screen, not per provider: a
    // running Google request also blocks an Apple tap.
    if (screen.providerAuthorizationRunning) {
        platform::log(std::string("account: ") + provider + " sign-in already running, the tap is ignored");
        return false;
    }
    screen.providerAuthorizationRunning = true;
    return true;
}

} // namespace

rx::Error googleFailure(const platform::GoogleSignInError& error)
{
    using Kind = platform::GoogleSignInError::Kind;
    // The generic failed text is the default; the switch narrows it for three kinds and keeps it
    // for the rest. Example: Kind::Network gives the unreachable key, while Kind::StateMismatch
    // keeps the failed key.
    const char* key = kGoogleFailedTextKey;
    switch (error.kind) {
    case Kind::NotConfigured:
        key = kGoogleNotConfiguredTextKey;
        break;
    case Kind::Network:
        key = kGoogleUnreachableTextKey;
        break;
    case Kind::Cancelled:
        key = kGoogleCancelledTextKey;
        break;
    case Kind::NoPreviousSignIn:
    case Kind::StateMismatch:
    case Kind::InvalidReply:
    case Kind::OAuthToken:
    case Kind::Insecure:
    case Kind::BrowserNotOpened:
        break;
    }
    // The detail carries the client's message, or a fixed phrase when the message is empty.
    return rx::Error::withTextKey(key, "Google sign-in: " + (error.message.empty() ? std::string("no reason given") : error.message));
}

std::optional<rx::Error> appleFailure(const platform::AppleSignInError& error)
{
    using Kind = platform::AppleSignInError::Kind;
    // Only Cancelled yields nothing. Unavailable has its own text and every other kind gets the
    // generic one.
    if (error.kind == Kind::Cancelled)
        return std::nullopt;
    const char* key = error.kind == Kind::Unavailable ? kAppleUnavailableTextKey : kAppleFailedTextKey;
    return rx::Error::withTextKey(key, "Sign in with Apple: " + (error.message.empty() ? std::string("no reason given") : error.message));
}

void requestApple(AccountScreenBase& screen, std::function<void(std::string, std::string, std::string)> signIn,
    std::function<void(std::string, std::string)> fillForm, Failure fail)
{
    if (!begin(screen, "Apple"))
        return;
    AccountScreenBase* running = &screen;
    platform::appleSignIn().requestAuthorization({ platform::AppleScope::Email }, screen,
        platform::guard(screen.weakPtr(), [running, signIn, fillForm, fail](std::optional<platform::AppleCredential> credential, std::optional<platform::AppleSignInError> error) {
            // Cleared first, so a new tap works again whatever the outcome below.
            running->providerAuthorizationRunning = false;
            if (!credential) {
                // A missing credential with no error is treated as a default-constructed error,
                // and that error's kind decides whether `fail` is called.
                if (auto failure = appleFailure(error.value_or(platform::AppleSignInError {})))
                    fail(*failure);
                return;
            }
            // A saved password credential does not sign in; it only hands the user and password to
            // the form.
            if (auto* password = std::get_if<platform::PasswordCredential>(&*credential)) {
                fillForm(password->user, password->password);
                return;
            }
            const auto& apple = std::get<platform::AppleIdCredential>(*credential);
            // The credential may carry no e-mail; a non-empty one is written under kAppleEmail,
            // even when the code check below then fails.
            if (apple.email && !apple.email->empty())
                platform::PreferenceStore::standard().setString(kAppleEmail, *apple.email);
            // Without an authorisation code there is nothing to send to the server, so this is a
            // failure, not a cancellation.
            if (!apple.authorizationCode) {
                fail(rx::Error::withTextKey(kAppleFailedTextKey, "Sign in with Apple: the credential holds no authorisation code"));
                return;
            }
            // Fallback order: the credential's e-mail, then the string under kAppleEmail in
            // AccountDefaults, then empty.
            std::string email;
            if (apple.email && !apple.email->empty())
                email = *apple.email;
            else
                email = AccountDefaults::shared().getString(kAppleEmail).value_or("");
            // An absent identity token is passed as an empty string.
            signIn(email, *apple.authorizationCode, utf8Text(apple.identityToken).value_or(""));
        }));
}

void requestGoogle(AccountScreenBase& screen, std::function<void(std::string)> signIn, Failure fail)
{
    if (!begin(screen, "Google"))
        return;
    // The weak pointer also goes into the restore callback, because the interactive sign-in
    // presents from the screen; it is dereferenced only inside the guard.
    auto weakScreen = screen.weakPtr();
    AccountScreenBase* running = &screen;
    // A restore that fails asks the learner instead; only the interactive round's failure is told.
    platform::googleSignIn().restorePreviousSignIn(
        platform::guard(weakScreen, [weakScreen, running, signIn, fail](std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError>) {
            // A restored user with a usable token signs in without showing any provider page.
            if (auto token = usableIdToken(user)) {
                running->providerAuthorizationRunning = false;
                signIn(*token);
                return;
            }
            // The flag stays set through the interactive round and is cleared only when that round
            // answers; the restore's own error is ignored.
            platform::googleSignIn().signIn(*weakScreen,
                platform::guard(weakScreen, [running, signIn, fail](std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error) {
                    running->providerAuthorizationRunning = false;
                    if (auto token = usableIdToken(user)) {
                        signIn(*token);
                        return;
                    }
                    // Cancelled and BrowserNotOpened end here without a word. Any other error is
                    // mapped by googleFailure, and a user with no usable token and no error gets
                    // the generic failed text.
                    if (needsNoWord(error))
                        return;
                    if (error)
                        fail(googleFailure(*error));
                    else
                        fail(rx::Error::withTextKey(kGoogleFailedTextKey, "Google sign-in: the user has no usable ID token or e-mail"));
                }));
        }));
}

} // namespace providerAuthorization
