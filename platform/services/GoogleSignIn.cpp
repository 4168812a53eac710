/*
 * Handles Google sign-in on the desktop: a browser round returns an authorisation code, which is
 * exchanged at the token endpoint for tokens, kept as a JSON record in a secrets preference store.
 * GoogleTokenKeeper owns that record behind a mutex, with a sign-out counter that makes any
 * exchange or refresh started before a sign-out fail to store. DesktopGoogleSignIn runs rounds and
 * restores, and delivers every completion on the main run loop. Users carry a
 * DesktopGoogleAuthorizer holding the keeper weakly, which hands out the cached access token or
 * refreshes it. Process-wide accessors choose the configuration and client, with overrides for
 * tests.
 */
#include "platform/services/GoogleSignIn.h"

#include "platform/base/Base64.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/services/BrowserAuthorization.h"
#include "platform/services/DesktopGoogleSignIn.h"
#include "platform/services/GoogleTokenKeeper.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// Scopes of a first sign-in, and the starting set for addScopes when no one is signed in.
constexpr const char* kBaseScopes = "openid email profile";
constexpr double kIdTokenMargin = 300;   // seconds before expiry at which a restore refreshes
// An access token counts as stale 60 s before its expiry. Example: expiry 1000, now 950 gives 940
// > 950, false, so authorize refreshes.
constexpr double kAccessTokenMargin = 60;

// A client installed by setGoogleSignIn; atomic so googleSignIn may read it on any thread.
std::atomic<GoogleSignIn*> g_client { nullptr };

// Guards g_configuration. While it is empty, googleConfiguration derives a configuration from the
// bundle and environment on every call.
std::mutex g_configurationMutex;
std::optional<GoogleConfiguration> g_configuration;
// The default client, once made (main thread).
DesktopGoogleSignIn* g_desktop = nullptr;

// Splits on single spaces and skips empty pieces, so "a  b " gives ["a", "b"] and "" gives an
// empty list.
std::vector<std::string> splitScopes(const std::string& text)
{
    std::vector<std::string> scopes;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            scopes.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return scopes;
}

// Inverse of splitScopes: joins with single spaces and adds no leading or trailing space.
std::string joinScopes(const std::vector<std::string>& scopes)
{
    std::string text;
    for (const auto& scope : scopes)
        text += (text.empty() ? "" : " ") + scope;
    return text;
}

// Appends only scopes not yet present, keeping the existing order; ["a","b"] plus ["b","c"] gives
// ["a","b","c"].
void addScopesTo(std::vector<std::string>& scopes, const std::vector<std::string>& more)
{
    for (const auto& scope : more) {
        if (std::find(scopes.begin(), scopes.end(), scope) == scopes.end())
            scopes.push_back(scope);
    }
}

// A value of a key in a plist's top-level dictionary (string values only).
std::optional<std::string> plistString(const std::string& plist, const std::string& key)
{
    // Finds the first occurrence of the key tag anywhere in the text. It accepts the value only
    // when the next non-whitespace text is a <string> element, and it decodes no XML entities.
    const std::string keyTag = "<key>" + key + "</key>";
    auto at = plist.find(keyTag);
    if (at == std::string::npos)
        return std::nullopt;
    // Example: "<key>K</key>\n\t<string>v</string>" skips the newline and tab, matches "<string>",
    // and returns "v".
    at = plist.find_first_not_of(" \t\r\n", at + keyTag.size());
    if (at == std::string::npos || plist.compare(at, 8, "<string>") != 0)
        return std::nullopt;
    const auto end = plist.find("</string>", at + 8);
    if (end == std::string::npos)
        return std::nullopt;
    return plist.substr(at + 8, end - at - 8);
}

// id_token_expiry is written only when known, matching recordFromJson, which treats it as
// optional.
nlohmann::json recordToJson(const GoogleTokenRecord& r)
{
    nlohmann::json json = {
        { "user_id", r.userId },
        { "email", r.email },
        { "id_token", r.idToken },
        { "access_token", r.accessToken },
        { "access_token_expiry", r.accessTokenExpiry },
        { "refresh_token", r.refreshToken },
        { "scopes", r.scopes },
    };
    if (r.idTokenExpiry)
        json["id_token_expiry"] = *r.idTokenExpiry;
    return json;
}

// The five string fields and a numeric access_token_expiry are required, and text lacking any of
// them gives nullopt, which the keeper treats as signed out. A non-numeric id_token_expiry is
// ignored rather than rejected, and non-string scopes are dropped.
std::optional<GoogleTokenRecord> recordFromJson(const std::string& text)
{
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    GoogleTokenRecord r;
    auto str = [&](const char* key, std::string& out) {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string())
            return false;
        out = it->get<std::string>();
        return true;
    };
    if (!str("user_id", r.userId) || !str("email", r.email) || !str("id_token", r.idToken) || !str("access_token", r.accessToken)
        || !str("refresh_token", r.refreshToken))
        return std::nullopt;
    auto expiry = json.find("access_token_expiry");
    if (expiry == json.end() || !expiry->is_number())
        return std::nullopt;
    r.accessTokenExpiry = expiry->get<double>();
    if (auto id = json.find("id_token_expiry"); id != json.end() && id->is_number())
        r.idTokenExpiry = id->get<double>();
    if (auto scopes = json.find("scopes"); scopes != json.end() && scopes->is_array()) {
        for (const auto& scope : *scopes) {
            if (scope.is_string())
                r.scopes.push_back(scope.get<std::string>());
        }
    }
    return r;
}

// Denied and Cancelled both become Cancelled, so callers treat a refused consent like a closed
// sheet; Failed falls through to Network.
GoogleSignInError::Kind kindOfRound(BrowserAuthorization::Error::Kind kind)
{
    switch (kind) {
    case BrowserAuthorization::Error::Kind::Cancelled:
    case BrowserAuthorization::Error::Kind::Denied:
        return GoogleSignInError::Kind::Cancelled;
    case BrowserAuthorization::Error::Kind::StateMismatch:
        return GoogleSignInError::Kind::StateMismatch;
    case BrowserAuthorization::Error::Kind::BrowserNotOpened:
        return GoogleSignInError::Kind::BrowserNotOpened;
    case BrowserAuthorization::Error::Kind::Failed:
        break;
    }
    return GoogleSignInError::Kind::Network;
}

// The authoriser handed out with each GoogleUser. It holds the keeper weakly, so after the keeper
// is gone (for example replaced by setConfiguration and released) it answers OAuthToken "Signed
// out" instead of keeping the old tokens alive.
class DesktopGoogleAuthorizer final : public GoogleAuthorizer {
public:
    explicit DesktopGoogleAuthorizer(std::weak_ptr<GoogleTokenKeeper> keeper)
        : m_keeper(std::move(keeper))
    {
    }
    void authorize(Completion completion) override
    {
        if (auto keeper = m_keeper.lock())
            return keeper->authorize(std::move(completion));
        completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::OAuthToken, "Signed out" });
    }
    void refresh(Completion completion) override
    {
        if (auto keeper = m_keeper.lock())
            return keeper->refresh(std::move(completion));
        completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::OAuthToken, "Signed out" });
    }

private:
    std::weak_ptr<GoogleTokenKeeper> m_keeper;
};

} // namespace

// Exact string match against the scopes stored for the user.
bool GoogleUser::hasGrantedScope(const std::string& scope) const
{
    return std::find(grantedScopes.begin(), grantedScopes.end(), scope) != grantedScopes.end();
}

bool isTokenSafeUrl(const std::string& url)
{
    auto parsed = Url::parse(url);
    if (!parsed)
        return false;
    return parsed->scheme == "https" || (parsed->scheme == "http" && parsed->host == "127.0.0.1");
}

// The client id comes from a plist in the main bundle; a missing file or key leaves it empty, and
// then isComplete cannot pass.
GoogleConfiguration googleConfigurationFromArguments(int argc, const char* const* argv)
{
    GoogleConfiguration configuration;
    if (auto plist = Bundle::main().text("GoogleService-Info_de_ru", "plist"))
        configuration.clientId = plistString(*plist, "CLIENT_ID").value_or("");
    // Accepts "--google-base VALUE" and "--google-base=VALUE"; the 14 stripped characters are
    // "--google-base=". A later argument overrides an earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--google-base" && i + 1 < argc)
            configuration.base = argv[i + 1];
        else if (argument.rfind("--google-base=", 0) == 0)
            configuration.base = argument.substr(14);
    }
    // The environment variable only fills the base when no argument set it.
    if (configuration.base.empty()) {
        if (const char* env = std::getenv("LEXAFY_GOOGLE_BASE"))
            configuration.base = env;
    }
    while (!configuration.base.empty() && configuration.base.back() == '/')
        configuration.base.pop_back();
    return configuration;
}

// Stores first, then pushes the change into the default client if it exists. If it does not exist
// yet, googleSignIn reads the stored value when it builds it.
void setGoogleConfiguration(GoogleConfiguration configuration)
{
    {
        std::lock_guard lock(g_configurationMutex);
        g_configuration = configuration;
    }
    if (g_desktop)
        g_desktop->setConfiguration(std::move(configuration));
}

// Called with no arguments, only the bundle and the environment variable contribute.
GoogleConfiguration googleConfiguration()
{
    {
        std::lock_guard lock(g_configurationMutex);
        if (g_configuration)
            return *g_configuration;
    }
    return googleConfigurationFromArguments(0, nullptr);
}

// An installed client wins. Otherwise the default is built once, by function-local static
// initialisation, and recorded in g_desktop so setGoogleConfiguration can reach it.
GoogleSignIn& googleSignIn()
{
    if (auto* client = g_client.load(std::memory_order_acquire))
        return *client;
    // Kept for the whole process: authorisers and rounds may still refer to it at exit.
    static DesktopGoogleSignIn* desktop = g_desktop = new DesktopGoogleSignIn(GoogleSignInEnvironment { googleConfiguration() });
    return *desktop;
}

void setGoogleSignIn(GoogleSignIn* client)
{
    g_client.store(client, std::memory_order_release);
}

// Decodes the middle, base64url payload of a dot-separated token such as "h.p.s"; fewer than two
// dots gives nullopt. A non-empty "sub" is required. "email" and "exp" are optional, but a present
// one of the wrong type rejects the whole token.
std::optional<GoogleIdClaims> parseGoogleIdToken(const std::string& token)
{
    const auto first = token.find('.');
    const auto second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    auto payload = base64::decodeToString(std::string_view(token).substr(first + 1, second - first - 1), base64::Alphabet::Url);
    if (!payload)
        return std::nullopt;
    auto json = nlohmann::json::parse(*payload, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto sub = json.find("sub");
    if (sub == json.end() || !sub->is_string() || sub->get<std::string>().empty())
        return std::nullopt;
    GoogleIdClaims claims;
    claims.subject = sub->get<std::string>();
    if (auto email = json.find("email"); email != json.end()) {
        if (!email->is_string())
            return std::nullopt;
        claims.email = email->get<std::string>();
    }
    if (auto exp = json.find("exp"); exp != json.end()) {
        if (!exp->is_number())
            return std::nullopt;
        claims.expiry = exp->get<double>();
    }
    return claims;
}

// Requires a non-empty access_token and a positive expires_in. The optional fields, when present,
// must have the right type, and error names the first field that failed.
std::optional<GoogleTokenReply> parseGoogleTokenReply(const std::string& body, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = std::string("Malformed token reply: ") + why;
        return std::nullopt;
    };
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object())
        return fail("not a JSON object");
    GoogleTokenReply reply;
    auto access = json.find("access_token");
    if (access == json.end() || !access->is_string() || access->get<std::string>().empty())
        return fail("access_token");
    reply.accessToken = access->get<std::string>();
    auto expires = json.find("expires_in");
    if (expires == json.end() || !expires->is_number() || expires->get<double>() <= 0)
        return fail("expires_in");
    reply.expiresIn = expires->get<double>();
    // refresh_token and id_token may be absent, but if present they must be non-empty strings; an
    // empty one fails with its key name.
    for (auto [key, field] : { std::pair { "refresh_token", &reply.refreshToken }, std::pair { "id_token", &reply.idToken } }) {
        if (auto it = json.find(key); it != json.end()) {
            if (!it->is_string() || it->get<std::string>().empty())
                return fail(key);
            *field = it->get<std::string>();
        }
    }
    if (auto scope = json.find("scope"); scope != json.end()) {
        if (!scope->is_string())
            return fail("scope");
        reply.scopes = splitScopes(scope->get<std::string>());
    }
    // token_type may be absent; if present it must be exactly "Bearer".
    if (auto type = json.find("token_type"); type != json.end() && (!type->is_string() || type->get<std::string>() != "Bearer"))
        return fail("token_type");
    return reply;
}

// Token endpoint replies are delivered on the keeper's own queue, so postToTokenEndpoint
// completions never run on the main loop.
GoogleTokenKeeper::GoogleTokenKeeper(GoogleConfiguration configuration_, PreferenceStore* secrets_)
    : configuration(std::move(configuration_))
    , secrets(secrets_)
    , session(HttpConfiguration { .defaultHeaders = {}, .deliverOn = &queue })
{
}

// The injected store when one was given, otherwise the process's secrets store.
PreferenceStore& GoogleTokenKeeper::store_() const
{
    return secrets ? *secrets : PreferenceStore::secrets();
}

// Expects the caller to hold mutex. The store is read at most once; later calls return the cache,
// which clear and storeIfCurrent keep in step with the store.
void GoogleTokenKeeper::loadLocked() const
{
    if (loaded)
        return;
    loaded = true;
    if (auto text = store_().getString(kGoogleSignInSecretKey))
        cached = recordFromJson(*text);
}

std::optional<GoogleTokenRecord> GoogleTokenKeeper::record() const
{
    std::lock_guard lock(mutex);
    loadLocked();
    return cached;
}

// Incrementing signOuts makes every storeIfCurrent call holding an older generation fail. Setting
// loaded stops the removed record from being reloaded.
void GoogleTokenKeeper::clear()
{
    std::lock_guard lock(mutex);
    loaded = true;
    ++signOuts;
    cached.reset();
    store_().remove(kGoogleSignInSecretKey);
}

uint64_t GoogleTokenKeeper::generation() const
{
    std::lock_guard lock(mutex);
    return signOuts;
}

// The check and the write happen under one lock, so a clear between a request's start and its
// reply wins. Example: generation 3 captured, a sign-out makes it 4, and the store is refused.
bool GoogleTokenKeeper::storeIfCurrent(GoogleTokenRecord record, uint64_t generation)
{
    std::lock_guard lock(mutex);
    if (generation != signOuts)
        return false;
    loaded = true;
    store_().setString(kGoogleSignInSecretKey, recordToJson(record).dump());
    cached = std::move(record);
    return true;
}

// The main run loop's clock; all stored expiries are now() plus a token lifetime, so they are
// compared on this same clock.
double GoogleTokenKeeper::now() const
{
    return RunLoop::main().clock().now();
}

// The user carries an authoriser bound weakly to this keeper, so it requires the keeper to be
// owned by a shared_ptr, as DesktopGoogleSignIn does.
GoogleUser GoogleTokenKeeper::userOf(const GoogleTokenRecord& record)
{
    GoogleUser user;
    user.userId = record.userId;
    user.email = record.email;
    user.idToken = GoogleIdToken { record.idToken, record.idTokenExpiry };
    user.grantedScopes = record.scopes;
    user.authorizer = std::make_shared<DesktopGoogleAuthorizer>(weak_from_this());
    return user;
}

// Every completion runs on the keeper's queue, including the configuration and URL failures, which
// are posted rather than called inline. A 4xx with error invalid_grant, unauthorized_client or
// invalid_client becomes OAuthToken. Any other status becomes InvalidReply, and a reply with no
// status becomes Network.
void GoogleTokenKeeper::postToTokenEndpoint(HttpParameters form,
    std::function<void(std::optional<GoogleTokenReply>, std::optional<GoogleSignInError>)> completion)
{
    if (!configuration.isComplete())
        return queue.post([completion] { completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::NotConfigured, kGoogleNotConfigured }); });
    if (!isTokenSafeUrl(tokenEndpoint()))
        return queue.post([completion] {
            completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::Insecure, "Tokens are only sent over https or to 127.0.0.1" });
        });
    // client_id is added here so callers build only the grant-specific fields.
    form["client_id"] = configuration.clientId;
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = tokenEndpoint();
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.headers.set("Accept", "application/json");
    const std::string body = encodeQuery(form);
    request.body.assign(body.begin(), body.end());
    session.send(std::move(request), [completion](HttpReply reply) {
        const std::string text = reply.bodyText();
        if (!reply.isSuccess()) {
            const int status = reply.response ? reply.response->statusCode : 0;
            auto json = nlohmann::json::parse(text, nullptr, false);
            const bool refused = status >= 400 && status < 500 && json.is_object() && json.contains("error") && json["error"].is_string()
                && (json["error"] == "invalid_grant" || json["error"] == "unauthorized_client" || json["error"] == "invalid_client");
            if (refused)
                return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::OAuthToken, "The Google authorisation has expired or was revoked" });
            if (status > 0)
                return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::InvalidReply, "The token endpoint answered with status " + std::to_string(status) });
            return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::Network, reply.error ? reply.error->message : "Network error" });
        }
        std::string error;
        auto parsed = parseGoogleTokenReply(text, &error);
        if (!parsed)
            return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::InvalidReply, error });
        completion(std::move(parsed), std::nullopt);
    });
}

// The generation is captured before the request, so a sign-out during the refresh makes the store
// fail with "Signed out" instead of reviving the record.
void GoogleTokenKeeper::refresh(GoogleAuthorizer::Completion completion)
{
    const uint64_t signedInAs = generation();
    auto current = record();
    if (!current)
        return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::OAuthToken, "Not signed in" });
    std::weak_ptr<GoogleTokenKeeper> weak = weak_from_this();
    postToTokenEndpoint({ { "grant_type", std::string("refresh_token") }, { "refresh_token", current->refreshToken } },
        [weak, completion, signedInAs](std::optional<GoogleTokenReply> reply, std::optional<GoogleSignInError> error) {
            auto self = weak.lock();
            if (!self)
                return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::OAuthToken, "Signed out" });
            if (!reply)
                return completion(std::nullopt, error);
            // Re-reads the record rather than using the one read before the request, so changes
            // stored meanwhile are merged, not overwritten.
            auto record = self->record();
            if (!record)
                return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::OAuthToken, "Signed out" });
            std::optional<GoogleIdClaims> claims;
            // A new ID token must name the same subject as the stored user; otherwise nothing is
            // stored and the call reports InvalidReply.
            if (reply->idToken) {
                claims = parseGoogleIdToken(*reply->idToken);
                if (!claims || claims->subject != record->userId)
                    return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::InvalidReply, "Malformed token reply: id_token" });
            }
            record->accessToken = reply->accessToken;
            // Example: now 1000 and expiresIn 3600 give an expiry of 4600, seen as stale from 4540
            // on.
            record->accessTokenExpiry = self->now() + reply->expiresIn;
            if (reply->refreshToken)
                record->refreshToken = *reply->refreshToken;
            if (reply->idToken) {
                record->idToken = *reply->idToken;
                record->idTokenExpiry = claims->expiry;
            }
            if (reply->scopes)
                record->scopes = *reply->scopes;
            // Copied before the record is moved into storeIfCurrent.
            const std::string token = record->accessToken;
            if (!self->storeIfCurrent(std::move(*record), signedInAs))
                return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::OAuthToken, "Signed out" });
            completion(token, std::nullopt);
        });
}

// Returns the cached access token when it is more than the margin from expiry, otherwise
// refreshes. Either way the completion may run on the caller's thread or on the keeper's queue.
void GoogleTokenKeeper::authorize(GoogleAuthorizer::Completion completion)
{
    auto current = record();
    if (!current)
        return completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::OAuthToken, "Not signed in" });
    if (current->accessTokenExpiry - kAccessTokenMargin > now())
        return completion(current->accessToken, std::nullopt);
    refresh(std::move(completion));
}

DesktopGoogleSignIn::DesktopGoogleSignIn(GoogleSignInEnvironment environment)
    : m_environment(std::move(environment))
    , m_keeper(std::make_shared<GoogleTokenKeeper>(m_environment.configuration, m_environment.secrets))
{
}

DesktopGoogleSignIn::~DesktopGoogleSignIn() = default;

// Every completion is posted to the main run loop. A record counts as fresh when the access token
// is outside its 60 s margin and, if the ID token's expiry is known, that expiry is more than 300
// s away; otherwise a refresh runs first.
void DesktopGoogleSignIn::restorePreviousSignIn(GoogleSignInCompletion completion)
{
    auto keeper = m_keeper;
    auto record = keeper->record();
    if (!record) {
        return RunLoop::main().post([completion] {
            completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::NoPreviousSignIn, "There is no previous sign-in" });
        });
    }
    const bool fresh = record->accessTokenExpiry - kAccessTokenMargin > keeper->now()
        && (!record->idTokenExpiry || *record->idTokenExpiry - kIdTokenMargin > keeper->now());
    if (fresh) {
        return RunLoop::main().post([completion, keeper, record] { completion(keeper->userOf(*record), std::nullopt); });
    }
    keeper->refresh([completion, keeper](std::optional<std::string> token, std::optional<GoogleSignInError> error) {
        RunLoop::main().post([completion, keeper, token, error] {
            // Reads the record again after the refresh so the user reflects the newly stored
            // tokens.
            auto record = keeper->record();
            if (!token || !record)
                return completion(std::nullopt, error);
            completion(keeper->userOf(*record), std::nullopt);
        });
    });
}

void DesktopGoogleSignIn::signIn(kit::ViewController& presenting, GoogleSignInCompletion completion)
{
    startRound(presenting, splitScopes(kBaseScopes), {}, std::move(completion));
}

// Asks for the union of the already granted scopes (or the base scopes when no one is signed in)
// and the new ones. The current email is passed as a login hint.
void DesktopGoogleSignIn::addScopes(std::vector<std::string> scopes, kit::ViewController& presenting, GoogleSignInCompletion completion)
{
    auto record = m_keeper->record();
    std::vector<std::string> all = record ? record->scopes : splitScopes(kBaseScopes);
    addScopesTo(all, scopes);
    startRound(presenting, std::move(all), record ? record->email : std::string(), std::move(completion));
}

// Checks the configuration and token endpoint first and reports failures on the main loop. Then it
// cancels any running round, so only one round is live and handleUrl reaches only the newest.
void DesktopGoogleSignIn::startRound(kit::ViewController& presenting, std::vector<std::string> scopes, std::string loginHint,
    GoogleSignInCompletion completion)
{
    const GoogleConfiguration& configuration = m_environment.configuration;
    if (!configuration.isComplete()) {
        return RunLoop::main().post([completion] {
            completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::NotConfigured, kGoogleNotConfigured });
        });
    }
    if (!isTokenSafeUrl(m_keeper->tokenEndpoint())) {
        return RunLoop::main().post([completion] {
            completion(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::Insecure, "Tokens are only sent over https or to 127.0.0.1" });
        });
    }
    if (m_round)
        m_round->cancel();

    BrowserAuthorization::Request request;
    request.authorizationEndpoint = configuration.base + "/o/oauth2/v2/auth";
    request.parameters = { { "client_id", configuration.clientId }, { "scope", joinScopes(scopes) } };
    // A login hint also sets include_granted_scopes, so the new grant adds to the user's earlier
    // consent.
    if (!loginHint.empty()) {
        request.parameters["login_hint"] = loginHint;
        request.parameters["include_granted_scopes"] = "true";
    }
    request.openBrowser = browserOpener(m_environment.openBrowser);
    auto keeper = m_keeper;
    m_round = BrowserAuthorization::start(&presenting, std::move(request),
        [keeper, scopes, completion](std::optional<BrowserAuthorization::Grant> grant, std::optional<BrowserAuthorization::Error> error) {
            if (!grant) {
                return completion(std::nullopt, GoogleSignInError { kindOfRound(error ? error->kind : BrowserAuthorization::Error::Kind::Failed), error ? error->message : "" });
            }
            HttpParameters form { { "grant_type", std::string("authorization_code") }, { "code", grant->code },
                { "code_verifier", grant->codeVerifier }, { "redirect_uri", grant->redirectUri } };
            // Captured before the code exchange, so a sign-out while the exchange runs makes
            // storeIfCurrent refuse the result.
            const uint64_t generation = keeper->generation();
            // The round's sheet shows that the sign-in is being finished until the tokens are here.
            auto closeSheet = grant->closeSheet;
            keeper->postToTokenEndpoint(std::move(form), [keeper, scopes, completion, generation, closeSheet](std::optional<GoogleTokenReply> reply, std::optional<GoogleSignInError> error) {
                std::optional<GoogleTokenRecord> record;
                if (reply) {
                    auto previous = keeper->record();
                    auto claims = reply->idToken ? parseGoogleIdToken(*reply->idToken) : std::nullopt;
                    // A reply without a refresh token is accepted only when its ID token names the
                    // already stored user, whose refresh token is then kept. A different or first
                    // user without one fails.
                    const bool hasRefresh = reply->refreshToken || (previous && claims && previous->userId == claims->subject);
                    if (!claims || !hasRefresh) {
                        error = GoogleSignInError { GoogleSignInError::Kind::InvalidReply, claims ? "Malformed token reply: refresh_token" : "Malformed token reply: id_token" };
                    } else {
                        record = GoogleTokenRecord {
                            .userId = claims->subject,
                            .email = claims->email,
                            .idToken = *reply->idToken,
                            .idTokenExpiry = claims->expiry,
                            .accessToken = reply->accessToken,
                            .accessTokenExpiry = keeper->now() + reply->expiresIn,
                            .refreshToken = reply->refreshToken ? *reply->refreshToken : previous->refreshToken,
                            .scopes = reply->scopes ? *reply->scopes : scopes,
                        };
                        // A sign-out while the code was being exchanged wins.
                        if (!keeper->storeIfCurrent(*record, generation)) {
                            record.reset();
                            error = GoogleSignInError { GoogleSignInError::Kind::Cancelled, "Signed out during the sign-in" };
                        }
                    }
                }
                // The result goes to the main loop. When the round's sheet supplies closeSheet,
                // the completion runs only after the sheet has closed.
                RunLoop::main().post([keeper, record, error, completion, closeSheet] {
                    auto deliver = [keeper, record, error, completion] {
                        if (!record)
                            return completion(std::nullopt, error);
                        completion(keeper->userOf(*record), std::nullopt);
                    };
                    if (closeSheet)
                        closeSheet(std::move(deliver));
                    else
                        deliver();
                });
            });
        });
}

// An unchanged configuration is a no-op. Otherwise the round is cancelled and a new keeper is made
// over the same secrets store; authorisers bound to the old keeper answer "Signed out" once
// nothing else holds it.
void DesktopGoogleSignIn::setConfiguration(GoogleConfiguration configuration)
{
    if (configuration == m_environment.configuration)
        return;
    if (m_round)
        m_round->cancel();
    m_round.reset();
    m_environment.configuration = configuration;
    m_keeper = std::make_shared<GoogleTokenKeeper>(std::move(configuration), m_environment.secrets);
}

// Only the current round may claim a redirect; false when none is running or it does not match.
bool DesktopGoogleSignIn::handleUrl(const std::string& url)
{
    return m_round && m_round->handleRedirect(url);
}

std::optional<GoogleUser> DesktopGoogleSignIn::currentUser() const
{
    auto record = m_keeper->record();
    if (!record)
        return std::nullopt;
    return m_keeper->userOf(*record);
}

// Cancels any round and clears the record. clear's generation bump also makes any exchange or
// refresh still in flight fail to store.
void DesktopGoogleSignIn::signOut()
{
    if (m_round)
        m_round->cancel();
    m_keeper->clear();
}

} // namespace platform
