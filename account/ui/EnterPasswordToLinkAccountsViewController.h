#pragma once

#include "account/ui/AccountFlowPresenter.h"
#include "account/ui/AccountScreen.h"
#include "persistence/repository/AccountRepository.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/Presenter.h"

#include <memory>
#include <optional>
#include <string>

class ActionFab;

class EnterPasswordToLinkAccountsView {
public:
    virtual ~EnterPasswordToLinkAccountsView() = default;
    virtual void showSections(std::vector<SectionItem> sections) = 0;
    virtual void setContinueButtonEnabled(bool enabled) = 0;
    virtual void focusField(const std::string& rowId) = 0;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    // The success mark, then the flow closes and its delegate is told.
    virtual void completeLink() = 0;
    virtual void showErrorAlert(const std::string& text) = 0;
};

// The password of the existing e-mail account and the Apple or Google sign-in repeated with it.
// Owned by its screen. Main thread.
class EnterPasswordToLinkAccountsPresenter final : public Presenter<EnterPasswordToLinkAccountsView> {
public:
    explicit EnterPasswordToLinkAccountsPresenter(AccountRepository& accountRepository);

    rx::BehaviorSubject<std::string> passwordSubject { std::string() };
    rx::BehaviorSubject<std::string> errorTextSubject { std::string() };
    std::optional<std::string> email;

    void attach(EnterPasswordToLinkAccountsView& view) override;
    void linkApple(const std::string& authorizationCode, const std::string& identityToken);
    void linkGoogle(const std::string& idToken);

    // The e-mail enters the HTML text escaped, so an address cannot add markup or links.
    static std::vector<SectionItem> buildSections(const std::string& email, const std::string& password, const std::string& errorText);

private:
    void startRequest();
    void onReply(const SignInWithGoogleResult& result);
    void onFailure(const rx::Error& error);

    AccountRepository& m_accountRepository;
};

// Pushed when an Apple or Google sign-in meets an existing e-mail account.
class EnterPasswordToLinkAccountsViewController final
    : public AccountScreen<EnterPasswordToLinkAccountsView, EnterPasswordToLinkAccountsPresenter>,
      public EnterPasswordToLinkAccountsView {
public:
    static std::unique_ptr<EnterPasswordToLinkAccountsViewController> create(SignInViewControllerDelegate* delegate, const LinkAccountsRequest& request);

    EnterPasswordToLinkAccountsViewController();
    ~EnterPasswordToLinkAccountsViewController() override;

    std::optional<std::string> email;
    std::optional<std::string> appleAuthorizationCode;
    std::optional<std::string> appleIdToken;
    std::optional<std::string> googleIdToken;
    ActionFab* continueButton = nullptr;

    void viewDidLoad() override;
    void onTextChanged(const std::string& itemId, const std::string& text) override;
    // Return in the password continues, as the button does, once a password is typed.
    bool onReturnPressed(const std::string& itemId) override { return itemId == "password" && pressOnReturn(itemId, continueButton); }
    void onContinueClicked();

    void showSections(std::vector<SectionItem> sections) override { updateSections(std::move(sections)); }
    void setContinueButtonEnabled(bool enabled) override;
    void focusField(const std::string& rowId) override { focusItem(rowId); }
    void showProgress() override { showOverlay(); }
    void hideProgress() override { hideOverlay(); }
    void completeLink() override { completeSignIn(); }
    void showErrorAlert(const std::string& text) override { AccountScreenBase::showErrorAlert(text); }

protected:
    std::vector<DiffAdapterDelegatePtr> delegates() override;
};
