#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace kit {
class ViewController;
}

// The Drive scope that covers only the files the application created or opened.
inline constexpr const char* kGoogleDriveFileScope = "https://www.googleapis.com/auth/drive.file";

struct GoogleSignInError {
    enum class Kind {
        Cancelled,        // the learner closed the sheet or refused in the browser
        NotConfigured,    // no client identifier or no endpoints
        NoPreviousSignIn, // nothing to restore
        StateMismatch,    // a redirect that does not belong to the running sign-in
        Network,          // the token endpoint could not be reached
        InvalidReply,     // a token reply that is not what the protocol promises
        OAuthToken,       // the stored authorisation is no longer accepted: sign in again
        Insecure,         // tokens would travel over plain http to another host
        BrowserNotOpened, // no browser opens the sign-in page; the round has told the learner so
    };
    Kind kind = Kind::Network;
    std::string message; // what went wrong, for the log: screens show an interface text for the kind
    bool operator==(const GoogleSignInError&) const = default;
};

struct GoogleIdToken {
    std::string tokenString;
    std::optional<double> expirationDate; // Unix seconds
    bool operator==(const GoogleIdToken&) const = default;
};

// Gives a fresh access token for requests made on the user's behalf, refreshing it when it has
// expired. Thread-safe; the completion may run on any thread.
class GoogleAuthorizer {
public:
    using Completion = std::function<void(std::optional<std::string> accessToken, std::optional<GoogleSignInError> error)>;
    virtual ~GoogleAuthorizer() = default;
    virtual void authorize(Completion completion) = 0;
    // Refreshes now, whatever the stored expiry says (after a reply that refused the token).
    virtual void refresh(Completion completion) = 0;
};

struct GoogleUser {
    std::string userId;
    std::optional<GoogleIdToken> idToken;
    std::string email;
    std::vector<std::string> grantedScopes;
    std::shared_ptr<GoogleAuthorizer> authorizer;

    bool hasGrantedScope(const std::string& scope) const;
};

using GoogleSignInCompletion = std::function<void(std::optional<GoogleUser> user, std::optional<GoogleSignInError> error)>;

// The Google sign-in client. Keeps the signed-in user between launches. Main thread; completions
// run once on the main loop, never inside the call.
class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;

    virtual void restorePreviousSignIn(GoogleSignInCompletion completion) = 0;
    // The interactive sign-in, with a sheet above `presenting`.
    virtual void signIn(kit::ViewController& presenting, GoogleSignInCompletion completion) = 0;
    // Asks the signed-in user for more scopes (a new interactive round).
    virtual void addScopes(std::vector<std::string> scopes, kit::ViewController& presenting, GoogleSignInCompletion completion) = 0;
    // Takes an address opened by the system that belongs to a running sign-in (true).
    virtual bool handleUrl(const std::string& url) = 0;
    virtual std::optional<GoogleUser> currentUser() const = 0;
    virtual void signOut() = 0;
};

// The process's client: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
GoogleSignIn& googleSignIn();
void setGoogleSignIn(GoogleSignIn* client);

// Where the desktop client talks to: the client identifier ("CLIENT_ID" of the bundle's
// "GoogleService-Info_de_ru.plist") and the endpoints' base ("--google-base URL", else
// LEXAFY_GOOGLE_BASE). The authorisation page is BASE/o/oauth2/v2/auth, the token endpoint
// BASE/token, Drive BASE/drive/v3 and BASE/upload/drive/v3.
struct GoogleConfiguration {
    std::string clientId;
    std::string base;
    bool isComplete() const { return !clientId.empty() && !base.empty(); }
    bool operator==(const GoogleConfiguration&) const = default;
};
GoogleConfiguration googleConfigurationFromArguments(int argc, const char* const* argv);

// The configuration of the process's desktop clients: the default sign-in client and the Drive
// clients makeDriveService() makes. The program reads it from its arguments once and hands it
// here at start; until then it is the bundle's client identifier with LEXAFY_GOOGLE_BASE. Setting
// it again reconfigures the default client, which then keeps no sign-in made against the old one.
// Main thread for setting; reading is thread-safe.
void setGoogleConfiguration(GoogleConfiguration configuration);
GoogleConfiguration googleConfiguration();

// Whether tokens may be sent to this address: https anywhere, http only to 127.0.0.1.
bool isTokenSafeUrl(const std::string& url);

// The message of the configuration error.
inline constexpr const char* kGoogleNotConfigured = "Google sign-in is not configured";

} // namespace platform
