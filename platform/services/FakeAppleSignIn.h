#pragma once

#include "platform/base/RunLoop.h"
#include "platform/services/AppleSignIn.h"

#include <vector>

namespace platform {

// A test double for Sign in with Apple: records the scopes of each request and answers when the
// test says, on the main loop.
class FakeAppleSignIn final : public AppleSignIn {
public:
    void requestAuthorization(std::vector<AppleScope> scopes, kit::ViewController&, AppleSignInCompletion completion) override
    {
        requests.push_back(std::move(scopes));
        m_completion = std::move(completion);
    }
    bool answer(std::optional<AppleCredential> credential, std::optional<AppleSignInError> error = std::nullopt)
    {
        if (!m_completion)
            return false;
        RunLoop::main().post([fn = std::move(m_completion), credential, error] { fn(credential, error); });
        m_completion = nullptr;
        return true;
    }
    std::vector<std::vector<AppleScope>> requests;

private:
    AppleSignInCompletion m_completion;
};

} // namespace platform
