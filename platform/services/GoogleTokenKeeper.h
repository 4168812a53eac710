#pragma once

#include "platform/services/GoogleSignIn.h"

#include "platform/base/TaskQueue.h"
#include "platform/net/HttpSession.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PreferenceStore;

// What the desktop Google client keeps about the signed-in user.
struct GoogleTokenRecord {
    std::string userId;
    std::string email;
    std::string idToken;
    std::optional<double> idTokenExpiry;
    std::string accessToken;
    double accessTokenExpiry = 0;
    std::string refreshToken;
    std::vector<std::string> scopes;
};

// The claims of an ID token that the client reads (the token came straight from the token
// endpoint over a checked connection, so its signature is not checked again).
struct GoogleIdClaims {
    std::string subject;
    std::string email;
    std::optional<double> expiry;
};
std::optional<GoogleIdClaims> parseGoogleIdToken(const std::string& token);

// A token endpoint reply, checked field by field; nullopt (with `error`) for anything malformed.
struct GoogleTokenReply {
    std::string accessToken;
    double expiresIn = 0;
    std::optional<std::string> refreshToken;
    std::optional<std::string> idToken;
    std::optional<std::vector<std::string>> scopes;
};
std::optional<GoogleTokenReply> parseGoogleTokenReply(const std::string& body, std::string* error);

// Holds the record, stores it in the secrets store and refreshes the access token. Shared by the
// client and the authorisers it hands out. Thread-safe.
struct GoogleTokenKeeper : std::enable_shared_from_this<GoogleTokenKeeper> {
    GoogleTokenKeeper(GoogleConfiguration configuration, PreferenceStore* secrets);

    std::optional<GoogleTokenRecord> record() const;
    // Removes the record; every sign-out starts a new generation.
    void clear();
    uint64_t generation() const;
    // Stores the record unless a sign-out came after `generation` was read (false then): tokens
    // asked for before a sign-out are not kept after it.
    bool storeIfCurrent(GoogleTokenRecord record, uint64_t generation);
    GoogleUser userOf(const GoogleTokenRecord& record);

    // POSTs a form to the token endpoint; the completion runs on the keeper's queue.
    void postToTokenEndpoint(HttpParameters form, std::function<void(std::optional<GoogleTokenReply>, std::optional<GoogleSignInError>)> completion);
    // Refreshes the access token with the stored refresh token (completion on the keeper's queue).
    void refresh(GoogleAuthorizer::Completion completion);
    void authorize(GoogleAuthorizer::Completion completion);

    double now() const;
    std::string tokenEndpoint() const { return configuration.base + "/token"; }

    GoogleConfiguration configuration;
    PreferenceStore* secrets;
    SerialQueue queue { "google.tokens" };
    HttpSession session;
    mutable std::mutex mutex;
    mutable std::optional<GoogleTokenRecord> cached;
    mutable bool loaded = false;
    uint64_t signOuts = 0;

private:
    PreferenceStore& store_() const;
    void loadLocked() const;
};

} // namespace platform
