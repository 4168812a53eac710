#pragma once

#include "account/ui/AccountFlowPresenter.h"
#include "account/ui/AccountScreen.h"
#include "core/RemoteConfig.h"

#include <memory>
#include <optional>
#include <string>

class ActionFab;

class SignUpView : public AccountFlowView {
public:
    virtual void setSignUpButtonEnabled(bool enabled) = 0;
    virtual void openSignIn(const std::string& email) = 0;
};

// The sign-up form (e-mail, password twice, the legal text), the e-mail sign-up and the Apple and
// Google sign-ups. Owned by its screen. Main thread.
class SignUpPresenter final : public AccountFlowPresenter {
public:
    explicit SignUpPresenter(AccountRepository& accountRepository);

    rx::BehaviorSubject<std::string> passwordSubject { std::string() };
    rx::BehaviorSubject<std::string> repeatPasswordSubject { std::string() };

    void attach(AccountFlowView& view) override;
    void onTextChanged(const std::string& rowId, const std::string& text);
    void signUp();
    void signUpWithApple(const std::string& email, const std::string& authorizationCode, const std::string& identityToken)
    {
        signInWithApple(email, authorizationCode, identityToken);
    }
    void signUpWithGoogle(const std::string& idToken) { signInWithGoogle(idToken); }
    void openSignIn();

    static std::vector<SectionItem> buildSections(const std::string& email, const std::string& password, const std::string& repeatPassword,
        const std::string& errorText);

private:
    SignUpView* signUpView() const { return dynamic_cast<SignUpView*>(view()); }
};

// The sign-up screen of the account flow: the root of its modal navigation stack (flow
// SIGN_UP_FIRST, with Cancel and "already have an account") or pushed by the sign-in screen.
class SignUpViewController final : public AccountScreen<SignUpView, SignUpPresenter>, public SignUpView {
public:
    // SIGN_UP_FIRST: a page-sheet navigation stack with the screen at its root, to present.
    // SIGN_IN_FIRST: the screen itself, to push.
    static std::unique_ptr<platform::kit::ViewController> create(SignInViewControllerDelegate* delegate, const std::string& email, SignInFlow flow);

    SignUpViewController();
    ~SignUpViewController() override;

    std::optional<SignInFlow> flow;
    std::optional<std::string> prefilledEmail;
    // Which provider buttons show; the process's shared configuration when not set.
    const RemoteConfig* remoteConfig = nullptr;

    ActionFab* signUpButton = nullptr;
    ActionFab* signInButton = nullptr;
    ActionFab* signUpWithGoogleButton = nullptr;
    ActionFab* signUpWithAppleButton = nullptr;

    void viewDidLoad() override;
    void onTextChanged(const std::string& itemId, const std::string& text) override { presenter().onTextChanged(itemId, text); }
    // Return in the repeated password signs up, as the button does, once the form is filled.
    bool onReturnPressed(const std::string& itemId) override { return itemId == "repeat_password" && pressOnReturn(itemId, signUpButton); }

    void showSections(std::vector<SectionItem> sections) override { updateSections(std::move(sections)); }
    void showProgress() override { showOverlay(); }
    void hideProgress() override { hideOverlay(); }
    void completeSignIn() override { AccountScreenBase::completeSignIn(); }
    void openEmailConfirmation(int64_t userId, const std::string& email, int64_t secondsUntilResendCode) override;
    void openLinkAccounts(const LinkAccountsRequest& request) override;
    void showErrorAlert(const std::string& text) override { AccountScreenBase::showErrorAlert(text); }
    void setSignUpButtonEnabled(bool enabled) override;
    void openSignIn(const std::string& email) override;

    void requestAppleAuthorization();
    void requestGoogleAuthorization();

protected:
    std::vector<DiffAdapterDelegatePtr> delegates() override;
};
