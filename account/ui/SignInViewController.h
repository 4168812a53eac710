#pragma once

#include "account/ui/AccountFlowPresenter.h"
#include "account/ui/AccountScreen.h"
#include "core/RemoteConfig.h"
#include "ui/ButtonRows.h"

#include <memory>
#include <optional>
#include <string>

class ActionFab;

class SignInView : public AccountFlowView {
public:
    virtual void setSignInButtonEnabled(bool enabled) = 0;
    virtual void openSignUp(const std::string& email) = 0;
};

// The e-mail and password form, the error row and "forgot password"; the requests by e-mail, Apple
// and Google. Owned by its screen. Main thread.
class SignInPresenter final : public AccountFlowPresenter {
public:
    explicit SignInPresenter(AccountRepository& accountRepository);

    rx::BehaviorSubject<std::string> passwordSubject { std::string() };

    void attach(AccountFlowView& view) override;
    void onTextChanged(const std::string& rowId, const std::string& text);
    void signIn();
    void openSignUp();

    static std::vector<SectionItem> buildSections(const std::string& email, const std::string& password, const std::string& errorText);

private:
    SignInView* signInView() const { return dynamic_cast<SignInView*>(view()); }
};

// The sign-in screen of the account flow: the root of its modal navigation stack (flow
// SIGN_IN_FIRST, with Cancel and "Sign up" in the bar) or pushed by the sign-up screen.
class SignInViewController final : public AccountScreen<SignInView, SignInPresenter>,
                                   public SignInView,
                                   public SecondaryButtonAdapterDelegateListener {
public:
    // SIGN_IN_FIRST: a page-sheet navigation stack with the screen at its root, to present.
    // SIGN_UP_FIRST: the screen itself, to push.
    static std::unique_ptr<platform::kit::ViewController> create(SignInViewControllerDelegate* delegate, const std::string& prefilledEmail, SignInFlow flow);

    SignInViewController();
    ~SignInViewController() override;

    std::optional<SignInFlow> flow;
    std::optional<std::string> prefilledEmail;
    // Which provider buttons show; the process's shared configuration when not set.
    const RemoteConfig* remoteConfig = nullptr;

    ActionFab* signInButton = nullptr;
    ActionFab* signInWithGoogleButton = nullptr;
    ActionFab* signInWithAppleButton = nullptr;

    void viewDidLoad() override;

    void onTextChanged(const std::string& itemId, const std::string& text) override { presenter().onTextChanged(itemId, text); }
    // Return in the password field signs in, as the button does, once the form is filled.
    bool onReturnPressed(const std::string& itemId) override;
    void onSecondaryButtonTap(const std::string& itemId) override;

    void showSections(std::vector<SectionItem> sections) override { updateSections(std::move(sections)); }
    void showProgress() override { showOverlay(); }
    void hideProgress() override { hideOverlay(); }
    void completeSignIn() override { AccountScreenBase::completeSignIn(); }
    void openEmailConfirmation(int64_t userId, const std::string& email, int64_t secondsUntilResendCode) override;
    void openLinkAccounts(const LinkAccountsRequest& request) override;
    void showErrorAlert(const std::string& text) override { AccountScreenBase::showErrorAlert(text); }
    void setSignInButtonEnabled(bool enabled) override;
    void openSignUp(const std::string& email) override;
    void openResetPassword(const std::string& email);

    void requestAppleAuthorization();
    void requestGoogleAuthorization();

protected:
    std::vector<DiffAdapterDelegatePtr> delegates() override;
};
