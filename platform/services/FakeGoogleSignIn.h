#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/GoogleSignIn.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {

// An authoriser that hands out a fixed token, or the error it was given.
class FakeGoogleAuthorizer final : public GoogleAuthorizer {
public:
    explicit FakeGoogleAuthorizer(std::string token = "fake-access-token") : m_token(std::move(token)) { }
    void authorize(Completion completion) override { answer(completion); }
    void refresh(Completion completion) override
    {
        ++refreshes;
        answer(completion);
    }
    void fail(GoogleSignInError error) { m_error = std::move(error); }
    int refreshes = 0;

private:
    void answer(const Completion& completion)
    {
        if (m_error)
            completion(std::nullopt, m_error);
        else
            completion(m_token, std::nullopt);
    }
    std::string m_token;
    std::optional<GoogleSignInError> m_error;
};

// A test double for the Google client: records every call ("restore", "signIn", "addScopes ...",
// "handleUrl ...", "signOut") and answers the oldest waiting request when the test says, on the
// main loop. A successful answer becomes the current user.
class FakeGoogleSignIn final : public GoogleSignIn {
public:
    void restorePreviousSignIn(GoogleSignInCompletion completion) override { record("restore", std::move(completion)); }
    void signIn(kit::ViewController&, GoogleSignInCompletion completion) override { record("signIn", std::move(completion)); }
    void addScopes(std::vector<std::string> scopes, kit::ViewController&, GoogleSignInCompletion completion) override
    {
        std::string call = "addScopes";
        for (const auto& scope : scopes)
            call += " " + scope;
        record(call, std::move(completion));
    }
    bool handleUrl(const std::string& url) override
    {
        calls.push_back("handleUrl " + url);
        return handlesUrls;
    }
    std::optional<GoogleUser> currentUser() const override { return m_user; }
    void signOut() override
    {
        calls.push_back("signOut");
        m_user.reset();
    }

    // Answers the oldest waiting request (false when none waits).
    bool answer(std::optional<GoogleUser> user, std::optional<GoogleSignInError> error = std::nullopt)
    {
        if (m_waiting.empty())
            return false;
        if (user)
            m_user = user;
        RunLoop::main().post([fn = std::move(m_waiting.front()), user, error] { fn(user, error); });
        m_waiting.pop_front();
        return true;
    }
    size_t waiting() const { return m_waiting.size(); }

    // A user with the given scopes, an ID token expiring at `expiry` and a FakeGoogleAuthorizer.
    static GoogleUser makeUser(std::string email, std::vector<std::string> scopes, std::optional<double> expiry = std::nullopt)
    {
        GoogleUser user;
        user.userId = "fake-user";
        user.email = std::move(email);
        user.idToken = GoogleIdToken { "fake-id-token", expiry };
        user.grantedScopes = std::move(scopes);
        user.authorizer = std::make_shared<FakeGoogleAuthorizer>();
        return user;
    }

    std::vector<std::string> calls;
    bool handlesUrls = false;

private:
    void record(std::string call, GoogleSignInCompletion completion)
    {
        calls.push_back(std::move(call));
        m_waiting.push_back(std::move(completion));
    }
    std::deque<GoogleSignInCompletion> m_waiting;
    std::optional<GoogleUser> m_user;
};

} // namespace platform
