#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <memory>
#include <variant>
#include <vector>

namespace platform {

namespace kit {
class ViewController;
}

enum class AppleScope { Email, FullName };

struct AppleIdCredential {
    std::string user;
    std::optional<std::string> email;
    std::optional<std::string> authorizationCode;
    std::optional<std::vector<uint8_t>> identityToken; // UTF-8 text of a JWT
    bool operator==(const AppleIdCredential&) const = default;
};

struct PasswordCredential {
    std::string user;
    std::string password;
    bool operator==(const PasswordCredential&) const = default;
};

using AppleCredential = std::variant<AppleIdCredential, PasswordCredential>;

struct AppleSignInError {
    enum class Kind { Cancelled, Unavailable, Failed };
    Kind kind = Kind::Failed;
    std::string message;
    bool operator==(const AppleSignInError&) const = default;
};

using AppleSignInCompletion = std::function<void(std::optional<AppleCredential>, std::optional<AppleSignInError>)>;

// Sign in with Apple. Main thread; the completion runs once on the main loop, never inside the call.
class AppleSignIn {
public:
    virtual ~AppleSignIn() = default;
    virtual void requestAuthorization(std::vector<AppleScope> scopes, kit::ViewController& presenting, AppleSignInCompletion completion) = 0;
};

// The process's client: the desktop one unless a test installed another (not owned; nullptr
// restores the default).
AppleSignIn& appleSignIn();
void setAppleSignIn(AppleSignIn* client);

// The desktop client's configuration: the base of its endpoints ("--apple-base URL", else
// LEXAFY_APPLE_BASE; BASE/auth/authorize and BASE/auth/token) and the client identifier (the
// bundle identifier "BUNDLE_ID" of "GoogleService-Info_de_ru.plist").
struct AppleConfiguration {
    std::string clientId;
    std::string base;
    bool operator==(const AppleConfiguration&) const = default;
};
AppleConfiguration appleConfigurationFromArguments(int argc, const char* const* argv);

// The configuration of the process's default client: the program reads it from its arguments
// once and hands it here at start; until then the bundle's identifier with LEXAFY_APPLE_BASE.
// Main thread for setting; reading is thread-safe.
void setAppleConfiguration(AppleConfiguration configuration);
AppleConfiguration appleConfiguration();

// The desktop stand-in: the same browser round as the Google client against the configured base
// (code with PKCE and state, redirect to 127.0.0.1, then the token endpoint for the identity token).
// Without a base it answers Unavailable at once.
class DesktopAppleSignIn final : public AppleSignIn {
public:
    struct Environment {
        AppleConfiguration configuration;
        // Opens the authorisation page and answers whether it could; the system's opener when empty.
        std::function<bool(const std::string& url)> openBrowser;
    };
    explicit DesktopAppleSignIn(Environment environment);
    ~DesktopAppleSignIn() override;
    void requestAuthorization(std::vector<AppleScope> scopes, kit::ViewController& presenting, AppleSignInCompletion completion) override;
    bool handleUrl(const std::string& url);
    const AppleConfiguration& configuration() const { return m_environment.configuration; }
    // For the next request on; a running one goes on against the old endpoints.
    void setConfiguration(AppleConfiguration configuration) { m_environment.configuration = std::move(configuration); }

private:
    struct Round;
    Environment m_environment;
    std::shared_ptr<Round> m_round;
};

} // namespace platform
