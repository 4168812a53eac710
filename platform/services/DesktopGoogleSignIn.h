#pragma once

#include "platform/services/GoogleSignIn.h"

#include <functional>
#include <memory>

namespace platform {

class BrowserAuthorization;
class PreferenceStore;
struct GoogleTokenKeeper;

// Where the desktop client keeps and sends things. Tests pass their own store and browser.
struct GoogleSignInEnvironment {
    GoogleConfiguration configuration;
    PreferenceStore* secrets = nullptr; // the user's tokens; PreferenceStore::secrets() when null
    // Opens the authorisation page; the system's opener when empty.
    std::function<bool(const std::string& url)> openBrowser;
};

// OAuth 2.0 for installed applications: the authorisation code with PKCE and a state, the browser,
// the redirect to 127.0.0.1, a sheet with Cancel meanwhile. Tokens live in the secrets store
// (key "google_sign_in") and are never logged; an expired access token is refreshed once before a
// request gives up with the OAuthToken error. Signing out removes them from the store, and tokens
// that arrive for a request made before the sign-out are not kept.
class DesktopGoogleSignIn final : public GoogleSignIn {
public:
    explicit DesktopGoogleSignIn(GoogleSignInEnvironment environment);
    ~DesktopGoogleSignIn() override;

    void restorePreviousSignIn(GoogleSignInCompletion completion) override;
    void signIn(kit::ViewController& presenting, GoogleSignInCompletion completion) override;
    void addScopes(std::vector<std::string> scopes, kit::ViewController& presenting, GoogleSignInCompletion completion) override;
    bool handleUrl(const std::string& url) override;
    std::optional<GoogleUser> currentUser() const override;
    void signOut() override;

    // The running browser round (tests read its address); null when none runs.
    BrowserAuthorization* runningRound() const { return m_round.get(); }
    const GoogleConfiguration& configuration() const { return m_environment.configuration; }
    // Talks to other endpoints from now on: a running round is cancelled, and authorisers handed
    // out before answer as signed out.
    void setConfiguration(GoogleConfiguration configuration);

private:
    void startRound(kit::ViewController& presenting, std::vector<std::string> scopes, std::string loginHint, GoogleSignInCompletion completion);

    GoogleSignInEnvironment m_environment;
    std::shared_ptr<GoogleTokenKeeper> m_keeper;
    std::shared_ptr<BrowserAuthorization> m_round;
};

// The preference key of the stored sign-in in the secrets store.
inline constexpr const char* kGoogleSignInSecretKey = "google_sign_in";

} // namespace platform
