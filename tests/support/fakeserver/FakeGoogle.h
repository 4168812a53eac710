#pragma once

#include "tests/support/fakeserver/FakeServer.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

// Google's side of sign-in and Drive on a FakeServer:
//   POST   /token                  authorisation code (with PKCE check) and refresh grants
//   GET    /drive/v3/files         the file list (the query is recorded, not applied)
//   DELETE /drive/v3/files/ID      removes a file (204)
//   POST   /upload/drive/v3/files  a multipart upload (metadata, then the media)
//   GET    /drive/v3/files/ID      with alt=media: the file's bytes
// Drive requests need a bearer token the fake issued and has not expired; otherwise 401.
// The browser's part is `consent`. Thread-safe.
class FakeGoogle {
public:
    struct File {
        std::string id;
        std::string name;
        std::string mimeType;
        std::string bytes;
    };

    explicit FakeGoogle(FakeServer& server, std::string clientId = "test-client-id");
    // Lets held token requests go first.
    ~FakeGoogle();

    // What the browser does when the learner agrees on the page at `authorizationUrl`: the address
    // it is redirected to (code and the page's state). The code remembers the PKCE challenge.
    std::string consent(const std::string& authorizationUrl, const std::string& email = "learner@example.com");

    // Every access token issued so far is refused from now on.
    void expireAccessTokens();
    // Refresh grants are refused with invalid_grant from now on.
    void revokeRefreshTokens();
    // The next token reply is this one, whatever the request.
    void setNextTokenReply(FakeResponse reply);
    // Token requests wait, from now on, until releaseTokenReplies() (at most 20 s); heldTokenRequests()
    // counts those that wait.
    void holdTokenReplies();
    void releaseTokenReplies();
    int heldTokenRequests() const;

    std::string addFile(const std::string& name, const std::string& bytes, const std::string& mimeType = "application/octet-stream");
    std::vector<File> files() const;
    int tokenGrants(const std::string& grantType) const;

    // An unsigned JWT with these claims (the client reads but does not check signatures).
    static std::string makeIdToken(const std::string& subject, const std::string& email, double expiry);

    double idTokenExpiry = 1767229200; // 2026-01-01T01:00:00Z

private:
    FakeResponse token(const ReceivedRequest& request);
    bool authorized(const ReceivedRequest& request) const;
    FakeResponse list(const ReceivedRequest& request);
    FakeResponse remove(const ReceivedRequest& request);
    FakeResponse upload(const ReceivedRequest& request);
    FakeResponse download(const ReceivedRequest& request);

    struct Code {
        std::string challenge;
        std::string redirectUri;
        std::string scope;
        std::string email;
    };

    std::string m_clientId;
    mutable std::mutex m_mutex;
    std::map<std::string, Code> m_codes;
    std::map<std::string, std::string> m_refreshTokens; // token → e-mail
    std::map<std::string, bool> m_accessTokens;         // token → valid
    std::vector<File> m_files;
    std::optional<FakeResponse> m_nextTokenReply;
    std::map<std::string, int> m_grants;
    bool m_refreshRevoked = false;
    int m_counter = 0;
    mutable std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_holding = false;
    int m_held = 0;
};

} // namespace fakes
