/*
 * Emulates Google's OAuth token endpoint and a small Drive file API on a FakeServer, routing each
 * request to a member that reads and updates state guarded by m_mutex. consent() plays the
 * browser: it stores a one-time code with the page's PKCE challenge, redirect URI, scope and
 * e-mail, and token() later exchanges that code for access and refresh tokens. The Drive handlers
 * accept only access tokens that token() issued and that are still marked valid. A second mutex
 * and condition variable let tests hold token requests mid-flight, and the destructor releases
 * them before the members are destroyed.
 */
#include "tests/support/fakeserver/FakeGoogle.h"

#include "platform/base/Base64.h"
#include "platform/net/Url.h"
#include "platform/services/BrowserAuthorization.h"

#include <nlohmann/json.hpp>

namespace fakes {

namespace {

FakeResponse jsonReply(int status, const nlohmann::json& json)
{
    return { status, "application/json", json.dump(), {} };
}

} // namespace

FakeGoogle::FakeGoogle(FakeServer& server, std::string clientId)
    : m_clientId(std::move(clientId))
{
    // The handlers capture this, so requests must stop reaching them before this object is
    // destroyed.
    server.on("POST", "/token", [this](const ReceivedRequest& r) { return token(r); });
    server.on("GET", "/drive/v3/files", [this](const ReceivedRequest& r) { return list(r); });
    server.on("DELETE", "/drive/v3/files/*", [this](const ReceivedRequest& r) { return remove(r); });
    server.on("POST", "/upload/drive/v3/files", [this](const ReceivedRequest& r) { return upload(r); });
    // The '*' routes match by prefix, so the DELETE and the GET take every path under
    // /drive/v3/files/ as an id, while the exact GET route answers the list.
    server.on("GET", "/drive/v3/files/*", [this](const ReceivedRequest& r) { return download(r); });
}

FakeGoogle::~FakeGoogle()
{
    std::unique_lock lock(m_holdMutex);
    m_holding = false;
    m_holdChanged.notify_all();
    // Waits up to 20 seconds for held token requests to leave their wait, so they are not still
    // waiting when the members go away.
    m_holdChanged.wait_for(lock, std::chrono::seconds(20), [this] { return m_held == 0; });
}

void FakeGoogle::holdTokenReplies()
{
    std::lock_guard lock(m_holdMutex);
    m_holding = true;
}

void FakeGoogle::releaseTokenReplies()
{
    std::lock_guard lock(m_holdMutex);
    m_holding = false;
    m_holdChanged.notify_all();
}

int FakeGoogle::heldTokenRequests() const
{
    std::lock_guard lock(m_holdMutex);
    return m_held;
}

std::string FakeGoogle::makeIdToken(const std::string& subject, const std::string& email, double expiry)
{
    using platform::base64::Alphabet;
    // The header and the claims are base64url-encoded JSON. The third segment is a fixed value,
    // not a computed signature.
    const std::string header = platform::base64::encode(std::string(R"({"alg":"RS256","typ":"JWT"})"), Alphabet::Url);
    const nlohmann::json claims = { { "sub", subject }, { "email", email }, { "exp", expiry }, { "iss", "fake" } };
    return header + "." + platform::base64::encode(claims.dump(), Alphabet::Url) + ".c2lnbmF0dXJl";
}

std::string FakeGoogle::consent(const std::string& authorizationUrl, const std::string& email)
{
    const auto question = authorizationUrl.find('?');
    // Only the part after the first '?' is decoded as the query.
    auto query = platform::decodeQuery(question == std::string::npos ? std::string() : authorizationUrl.substr(question + 1));
    std::lock_guard lock(m_mutex);
    // Codes and file ids draw on the same m_counter. On a fresh object, the first consent returns
    // code-1 and a following addFile returns id2.
    const std::string code = "code-" + std::to_string(++m_counter);
    m_codes[code] = { query["code_challenge"], query["redirect_uri"], query["scope"], email };
    // The state and scope are echoed back percent-escaped, as a redirect would carry them.
    return query["redirect_uri"] + "?code=" + code + "&state=" + platform::percentEscapeQueryComponent(query["state"]) + "&scope="
        + platform::percentEscapeQueryComponent(query["scope"]);
}

void FakeGoogle::expireAccessTokens()
{
    std::lock_guard lock(m_mutex);
    // The tokens stay in the map but are marked invalid, so authorized() refuses them. Tokens
    // issued after this call are valid.
    for (auto& [token, valid] : m_accessTokens)
        valid = false;
}

void FakeGoogle::revokeRefreshTokens()
{
    std::lock_guard lock(m_mutex);
    // Applies to every refresh token, including those issued after this call.
    m_refreshRevoked = true;
}

void FakeGoogle::setNextTokenReply(FakeResponse reply)
{
    std::lock_guard lock(m_mutex);
    // Used by the next token request after that request is counted in m_grants and before its
    // client id is checked.
    m_nextTokenReply = std::move(reply);
}

std::string FakeGoogle::addFile(const std::string& name, const std::string& bytes, const std::string& mimeType)
{
    std::lock_guard lock(m_mutex);
    const std::string id = "id" + std::to_string(++m_counter);
    m_files.push_back({ id, name, mimeType, bytes });
    return id;
}

std::vector<FakeGoogle::File> FakeGoogle::files() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

int FakeGoogle::tokenGrants(const std::string& grantType) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_grants.find(grantType);
    return it == m_grants.end() ? 0 : it->second;
}

FakeResponse FakeGoogle::token(const ReceivedRequest& request)
{
    {
        std::unique_lock lock(m_holdMutex);
        if (m_holding) {
            ++m_held;
            // Waits until releaseTokenReplies() or the destructor clears m_holding, for at most 20
            // seconds. m_held counts this request for heldTokenRequests() while it waits, and the
            // notify below lets the destructor see the count fall.
            m_holdChanged.wait_for(lock, std::chrono::seconds(20), [this] { return !m_holding; });
            --m_held;
            m_holdChanged.notify_all();
        }
    }
    auto form = platform::decodeQuery(request.body);
    std::lock_guard lock(m_mutex);
    // Every request is counted under its grant_type, even one that is later refused or answered by
    // a scripted reply.
    ++m_grants[form["grant_type"]];
    if (m_nextTokenReply) {
        auto reply = std::move(*m_nextTokenReply);
        m_nextTokenReply.reset();
        return reply;
    }
    if (form["client_id"] != m_clientId)
        return jsonReply(401, { { "error", "invalid_client" } });
    // The access token number is drawn before the grant type is checked, so a refused request
    // still advances m_counter.
    const std::string access = "access-" + std::to_string(++m_counter);
    if (form["grant_type"] == "authorization_code") {
        auto code = m_codes.find(form["code"]);
        // The code must exist, the PKCE challenge of the verifier must equal the one consent()
        // stored, and the redirect URI must match exactly. Any failure returns invalid_grant and
        // leaves the code in place.
        if (code == m_codes.end() || platform::pkceChallenge(form["code_verifier"]) != code->second.challenge
            || form["redirect_uri"] != code->second.redirectUri)
            return jsonReply(400, { { "error", "invalid_grant" } });
        const Code granted = code->second;
        // A code can be exchanged only once.
        m_codes.erase(code);
        const std::string refresh = "refresh-" + std::to_string(++m_counter);
        m_refreshTokens[refresh] = granted.email;
        m_accessTokens[access] = true;
        return jsonReply(200, { { "access_token", access }, { "expires_in", 3599 }, { "refresh_token", refresh }, { "scope", granted.scope },
                                  { "token_type", "Bearer" }, { "id_token", makeIdToken("user-" + granted.email, granted.email, idTokenExpiry) } });
    }
    if (form["grant_type"] == "refresh_token") {
        auto known = m_refreshTokens.find(form["refresh_token"]);
        // An unknown token, or any earlier revokeRefreshTokens() call, returns invalid_grant. A
        // known refresh token can be used any number of times, and its reply carries no new
        // refresh token.
        if (known == m_refreshTokens.end() || m_refreshRevoked)
            return jsonReply(400, { { "error", "invalid_grant" } });
        m_accessTokens[access] = true;
        return jsonReply(200, { { "access_token", access }, { "expires_in", 3599 }, { "token_type", "Bearer" },
                                  { "id_token", makeIdToken("user-" + known->second, known->second, idTokenExpiry) } });
    }
    return jsonReply(400, { { "error", "unsupported_grant_type" } });
}

bool FakeGoogle::authorized(const ReceivedRequest& request) const
{
    auto header = request.header("authorization");
    // Only the exact prefix "Bearer " is accepted, and the token is everything after its seven
    // characters.
    if (!header || header->rfind("Bearer ", 0) != 0)
        return false;
    std::lock_guard lock(m_mutex);
    auto it = m_accessTokens.find(header->substr(7));
    return it != m_accessTokens.end() && it->second;
}

FakeResponse FakeGoogle::list(const ReceivedRequest& request)
{
    if (!authorized(request))
        return jsonReply(401, { { "error", { { "code", 401 } } } });
    nlohmann::json files = nlohmann::json::array();
    std::lock_guard lock(m_mutex);
    for (const auto& f : m_files)
        files.push_back({ { "kind", "drive#file" }, { "id", f.id }, { "name", f.name }, { "mimeType", f.mimeType } });
    return jsonReply(200, { { "kind", "drive#fileList" }, { "files", files } });
}

FakeResponse FakeGoogle::remove(const ReceivedRequest& request)
{
    if (!authorized(request))
        return jsonReply(401, { { "error", { { "code", 401 } } } });
    // The id is the whole rest of the path after the prefix that the wildcard route matched.
    const std::string id = request.path.substr(std::string("/drive/v3/files/").size());
    std::lock_guard lock(m_mutex);
    const auto removed = std::erase_if(m_files, [&](const File& f) { return f.id == id; });
    // Removes every file with that id. The reply is 204 with an empty body when at least one file
    // went, and 404 otherwise.
    return removed ? FakeResponse { 204, "text/plain", "", {} } : jsonReply(404, { { "error", { { "code", 404 } } } });
}

FakeResponse FakeGoogle::upload(const ReceivedRequest& request)
{
    if (!authorized(request))
        return jsonReply(401, { { "error", { { "code", 401 } } } });
    const std::string type = request.header("content-type").value_or("");
    const auto at = type.find("boundary=");
    // The request needs both a boundary in the content type and uploadType=multipart somewhere in
    // the query.
    if (at == std::string::npos || request.query.find("uploadType=multipart") == std::string::npos)
        return jsonReply(400, { { "error", "bad upload" } });
    // Everything after "boundary=" is taken as the boundary, prefixed with the two dashes that
    // begin each delimiter line.
    const std::string boundary = "--" + type.substr(at + 9);
    const std::string& body = request.body;
    // The metadata, then the media: each after its blank line, before the next boundary.
    const auto meta = body.find("\r\n\r\n");
    const auto second = meta == std::string::npos ? meta : body.find("\r\n" + boundary, meta);
    const auto media = second == std::string::npos ? second : body.find("\r\n\r\n", second + 2);
    // For "--B\r\nhdr\r\n\r\n{json}\r\n--B\r\nhdr\r\n\r\nDATA\r\n--B--", meta is the first blank
    // line, second is the "\r\n--B" after the JSON, media is the blank line after that, and end is
    // the last "\r\n--B--".
    const auto end = media == std::string::npos ? media : body.rfind("\r\n" + boundary + "--");
    // A missing piece leaves every later position at npos, which this check catches.
    if (end == std::string::npos || end < media)
        return jsonReply(400, { { "error", "bad multipart" } });
    // Parsing without exceptions gives a discarded value on bad JSON, and that value fails the
    // object check below.
    auto metadata = nlohmann::json::parse(body.substr(meta + 4, second - meta - 4), nullptr, false);
    if (!metadata.is_object() || !metadata.contains("name"))
        return jsonReply(400, { { "error", "bad metadata" } });
    // The mime type defaults to application/octet-stream. The id is assigned below, under the
    // lock.
    File file { "", metadata["name"].get<std::string>(), metadata.value("mimeType", "application/octet-stream"), body.substr(media + 4, end - media - 4) };
    std::lock_guard lock(m_mutex);
    file.id = "id" + std::to_string(++m_counter);
    m_files.push_back(file);
    return jsonReply(200, { { "kind", "drive#file" }, { "id", file.id }, { "name", file.name }, { "mimeType", file.mimeType } });
}

FakeResponse FakeGoogle::download(const ReceivedRequest& request)
{
    if (!authorized(request))
        return jsonReply(401, { { "error", { { "code", 401 } } } });
    // Only media downloads are faked. A plain metadata GET gets 400.
    if (request.query.find("alt=media") == std::string::npos)
        return jsonReply(400, { { "error", "metadata reads are not faked" } });
    const std::string id = request.path.substr(std::string("/drive/v3/files/").size());
    std::lock_guard lock(m_mutex);
    for (const auto& f : m_files) {
        // The first file with the id is returned as raw bytes, whatever mime type it was stored
        // with.
        if (f.id == id)
            return { 200, "application/octet-stream", f.bytes, {} };
    }
    return jsonReply(404, { { "error", { { "code", 404 } } } });
}

} // namespace fakes
