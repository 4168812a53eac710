#pragma once

#include "persistence/repository/AccountRepository.h"
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Disposable.h"
#include "ui/ListItem.h"
#include "ui/Presenter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The screen a provider's sign-in needs to link to an e-mail account.
struct LinkAccountsRequest {
    std::string email;
    std::optional<std::string> appleAuthorizationCode;
    std::optional<std::string> appleIdToken;
    std::optional<std::string> googleIdToken;
    bool operator==(const LinkAccountsRequest&) const = default;
};

// What the sign-in and sign-up screens do for their presenters' shared flows. Main thread.
class AccountFlowView {
public:
    virtual ~AccountFlowView() = default;
    virtual void showSections(std::vector<SectionItem> sections) = 0;
    virtual void showProgress() = 0;
    // Not animated.
    virtual void hideProgress() = 0;
    // The success mark, then the whole flow closes and its delegate is told.
    virtual void completeSignIn() = 0;
    virtual void openEmailConfirmation(int64_t userId, const std::string& email, int64_t secondsUntilResendCode) = 0;
    virtual void openLinkAccounts(const LinkAccountsRequest& request) = 0;
    virtual void showErrorAlert(const std::string& text) = 0;
};

// The requests the sign-in and sign-up screens share: Apple and Google sign-ins with their reply
// (link, signed in, or "Unknown error"), the e-mail reply that may ask for a confirmation, and
// failures into the red error row, as the texts the learner reads. Requests run on the background
// queue and come back on the main loop, bound to the attachment, so nothing reaches a detached
// screen. Owned by its screen. Main thread.
class AccountFlowPresenter : public Presenter<AccountFlowView> {
public:
    explicit AccountFlowPresenter(AccountRepository& accountRepository);

    rx::BehaviorSubject<std::string> errorTextSubject { std::string() };
    rx::BehaviorSubject<std::string> emailSubject { std::string() };

    void signInWithApple(const std::string& email, const std::string& authorizationCode, const std::string& identityToken);
    void signInWithGoogle(const std::string& idToken);
    // A failure into the error row, as the text the learner reads; the progress overlay goes.
    void onFailure(const rx::Error& error);
    // A new attempt begins (a provider's too, which may end without a word): the last attempt's
    // failure no longer stands.
    void clearError() { errorTextSubject.onNext(""); }

    // The alert of a reply the flow cannot use ("Unknown error").
    static constexpr const char* kUnknownErrorTextKey = "account_error_unknown";

    // The error row's section (only for a non-empty text).
    static std::optional<SectionItem> errorSection(const std::string& errorText);

protected:
    // The e-mail sign-in or sign-up reply: a confirmation when asked (with its values, else the
    // operation's fixed failure), else signed in when a token came, else "Unknown error".
    void onEmailReply(const SignInResult& result, const std::string& email, AccountOperation operation);
    void onProviderReply(const SignInWithGoogleResult& result, const LinkAccountsRequest& link);
    void startRequest();

    AccountRepository& m_accountRepository;
};
