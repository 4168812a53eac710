/*
 * Supplies the process's Sign in with Apple client and its configuration, and runs the desktop
 * client as a browser round followed by a token exchange. The configuration comes from the
 * bundle's property list, the arguments and the environment. setAppleConfiguration stores it under
 * a mutex and also hands it to the default client once appleSignIn has made it. Each request owns
 * one Round, and the token reply becomes an AppleIdCredential built from the id token's claims,
 * posted to the main loop.
 */
#include "platform/services/AppleSignIn.h"

#include "platform/base/Bundle.h"
#include "platform/base/RunLoop.h"
#include "platform/base/TaskQueue.h"
#include "platform/net/HttpSession.h"
#include "platform/net/Url.h"
#include "platform/services/BrowserAuthorization.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/services/GoogleTokenKeeper.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {

namespace {

std::atomic<AppleSignIn*> g_client { nullptr };

std::mutex g_configurationMutex;
std::optional<AppleConfiguration> g_configuration;
// The default client, once made (main thread).
DesktopAppleSignIn* g_desktop = nullptr;

// Takes the text of the first <string> element after the key tag; 8 is the length of "<string>".
// Example: <key>BUNDLE_ID</key><string>x</string> gives "x", while a missing key or an unclosed
// string gives nothing.
std::optional<std::string> plistValue(const std::string& plist, const std::string& key)
{
    const std::string keyTag = "<key>" + key + "</key>";
    auto at = plist.find(keyTag);
    if (at == std::string::npos)
        return std::nullopt;
    at = plist.find("<string>", at);
    const auto end = at == std::string::npos ? at : plist.find("</string>", at);
    if (end == std::string::npos)
        return std::nullopt;
    return plist.substr(at + 8, end - at - 8);
}

} // namespace

struct DesktopAppleSignIn::Round {
    std::shared_ptr<BrowserAuthorization> browser;
    // Declared before the session, which is built with a pointer to it and is therefore destroyed
    // first.
    SerialQueue queue { "apple.signin" };
    HttpSession session { HttpConfiguration { .defaultHeaders = {}, .deliverOn = &queue } };
};

AppleConfiguration appleConfigurationFromArguments(int argc, const char* const* argv)
{
    AppleConfiguration configuration;
    // No plist or no BUNDLE_ID leaves the client id empty, and requestAuthorization then answers
    // Unavailable.
    if (auto plist = Bundle::main().text("GoogleService-Info_de_ru", "plist"))
        configuration.clientId = plistValue(*plist, "BUNDLE_ID").value_or("");
    // Both "--apple-base URL" and "--apple-base=URL" (a 13-character prefix) are taken, and a
    // later one wins; the environment is read only when no argument gave a base.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--apple-base" && i + 1 < argc)
            configuration.base = argv[i + 1];
        else if (argument.rfind("--apple-base=", 0) == 0)
            configuration.base = argument.substr(13);
    }
    if (configuration.base.empty()) {
        if (const char* env = std::getenv("LEXAFY_APPLE_BASE"))
            configuration.base = env;
    }
    while (!configuration.base.empty() && configuration.base.back() == '/')
        configuration.base.pop_back();
    return configuration;
}

void setAppleConfiguration(AppleConfiguration configuration)
{
    {
        std::lock_guard lock(g_configurationMutex);
        g_configuration = configuration;
    }
    // g_desktop exists only after appleSignIn has made the default client; before that, the
    // default picks up the stored value when it is made.
    if (g_desktop)
        g_desktop->setConfiguration(std::move(configuration));
}

AppleConfiguration appleConfiguration()
{
    {
        std::lock_guard lock(g_configurationMutex);
        if (g_configuration)
            return *g_configuration;
    }
    return appleConfigurationFromArguments(0, nullptr);
}

AppleSignIn& appleSignIn()
{
    // An installed client is checked on every call, so the default is made only when it is first
    // asked for without one. The static's initialiser also records it in g_desktop for
    // setAppleConfiguration.
    if (auto* client = g_client.load(std::memory_order_acquire))
        return *client;
    // Kept for the whole process, like the Google client.
    static DesktopAppleSignIn* desktop = g_desktop = new DesktopAppleSignIn({ appleConfiguration(), {} });
    return *desktop;
}

void setAppleSignIn(AppleSignIn* client)
{
    g_client.store(client, std::memory_order_release);
}

DesktopAppleSignIn::DesktopAppleSignIn(Environment environment)
    : m_environment(std::move(environment))
{
}

DesktopAppleSignIn::~DesktopAppleSignIn() = default;

bool DesktopAppleSignIn::handleUrl(const std::string& url)
{
    // Only a running round with a browser can claim the address, and the browser refuses anything
    // but its own redirect address.
    return m_round && m_round->browser && m_round->browser->handleRedirect(url);
}

void DesktopAppleSignIn::requestAuthorization(std::vector<AppleScope> scopes, kit::ViewController& presenting, AppleSignInCompletion completion)
{
    const AppleConfiguration& configuration = m_environment.configuration;
    const std::string tokenEndpoint = configuration.base + "/auth/token";
    if (configuration.base.empty() || configuration.clientId.empty() || !isTokenSafeUrl(tokenEndpoint)) {
        return RunLoop::main().post([completion] {
            completion(std::nullopt, AppleSignInError { AppleSignInError::Kind::Unavailable, "Sign in with Apple is not available" });
        });
    }
    // Cancelling the previous round finishes it as Cancelled, so an earlier request's completion
    // gets Cancelled.
    if (m_round && m_round->browser)
        m_round->browser->cancel();
    std::string scope;
    // Example: [Email, FullName] gives "email name"; any scope other than Email maps to "name".
    for (AppleScope s : scopes)
        scope += std::string(scope.empty() ? "" : " ") + (s == AppleScope::Email ? "email" : "name");
    BrowserAuthorization::Request request;
    request.authorizationEndpoint = configuration.base + "/auth/authorize";
    request.parameters = { { "client_id", configuration.clientId }, { "scope", scope }, { "response_mode", "query" } };
    request.openBrowser = browserOpener(m_environment.openBrowser);
    auto round = std::make_shared<Round>();
    m_round = round;
    // Held weakly because the round owns the browser, which owns this callback; a strong hold
    // would keep them alive together.
    std::weak_ptr<Round> weakRound = round;
    const std::string clientId = configuration.clientId;
    round->browser = BrowserAuthorization::start(&presenting, std::move(request),
        [weakRound, clientId, tokenEndpoint, completion](std::optional<BrowserAuthorization::Grant> grant, std::optional<BrowserAuthorization::Error> error) {
            auto round = weakRound.lock();
            if (!grant || !round) {
                // A browser that did not open was told by the round itself: the form adds nothing, as
                // for a refusal.
                using RoundKind = BrowserAuthorization::Error::Kind;
                // A round already replaced by a newer request, or a cancel, refusal or unopened
                // browser, reports Cancelled; anything else reports Failed.
                const bool cancelled = !round
                    || (error && (error->kind == RoundKind::Cancelled || error->kind == RoundKind::Denied || error->kind == RoundKind::BrowserNotOpened));
                return completion(std::nullopt, AppleSignInError { cancelled ? AppleSignInError::Kind::Cancelled : AppleSignInError::Kind::Failed, error ? error->message : "" });
            }
            const std::string body = encodeQuery({ { "grant_type", std::string("authorization_code") }, { "code", grant->code },
                { "code_verifier", grant->codeVerifier }, { "redirect_uri", grant->redirectUri }, { "client_id", clientId } });
            HttpRequest exchange;
            exchange.method = HttpMethod::Post;
            exchange.url = tokenEndpoint;
            exchange.headers.set("Content-Type", "application/x-www-form-urlencoded");
            exchange.headers.set("Accept", "application/json");
            exchange.body.assign(body.begin(), body.end());
            const std::string code = grant->code;
            // The round's sheet shows that the sign-in is being finished until the reply is here.
            auto closeSheet = grant->closeSheet;
            // Holds the round strongly so that its queue and session last until the reply is
            // handled, even if m_round is replaced; this callback runs on the round's queue.
            round->session.send(std::move(exchange), [round, code, completion, closeSheet](HttpReply reply) {
                std::optional<AppleCredential> credential;
                std::optional<AppleSignInError> failure;
                auto json = nlohmann::json::parse(reply.bodyText(), nullptr, false);
                auto idToken = json.is_object() ? json.find("id_token") : json.end();
                std::optional<GoogleIdClaims> claims;
                // A credential needs a successful reply whose JSON object carries an id_token text
                // that parseGoogleIdToken accepts.
                if (reply.isSuccess() && json.is_object() && idToken != json.end() && idToken->is_string())
                    claims = parseGoogleIdToken(idToken->get<std::string>());
                if (!reply.isSuccess()) {
                    failure = AppleSignInError { AppleSignInError::Kind::Failed, reply.error ? reply.error->message : "Sign in with Apple failed" };
                } else if (!claims) {
                    failure = AppleSignInError { AppleSignInError::Kind::Failed, "Malformed token reply" };
                } else {
                    const std::string token = idToken->get<std::string>();
                    AppleIdCredential apple;
                    apple.user = claims->subject;
                    if (!claims->email.empty())
                        apple.email = claims->email;
                    apple.authorizationCode = code;
                    apple.identityToken = std::vector<uint8_t>(token.begin(), token.end());
                    credential = apple;
                }
                RunLoop::main().post([completion, credential, failure, closeSheet] {
                    auto deliver = [completion, credential, failure] { completion(credential, failure); };
                    // The completion runs after the round's sheet is closed; without a closer it
                    // is delivered at once.
                    if (closeSheet)
                        closeSheet(std::move(deliver));
                    else
                        deliver();
                });
            });
        });
}

} // namespace platform
