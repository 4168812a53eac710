#pragma once

#include "account/ui/AccountScreen.h"
#include "persistence/repository/AccountRepository.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/Presenter.h"

#include <optional>
#include <string>

class ActionFab;

class ResetPasswordView {
public:
    virtual ~ResetPasswordView() = default;
    virtual void showSections(std::vector<SectionItem> sections) = 0;
    virtual void setResetButtonEnabled(bool enabled) = 0;
    virtual void focusItem(const std::string& rowId) = 0;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    virtual void showEmailSentAlert() = 0;
};

// The e-mail form and the reset-link request. Owned by its screen. Main thread.
class ResetPasswordPresenter final : public Presenter<ResetPasswordView> {
public:
    explicit ResetPasswordPresenter(AccountRepository& accountRepository);

    rx::BehaviorSubject<std::string> emailSubject { std::string() };
    rx::BehaviorSubject<std::string> errorTextSubject { std::string() };

    void attach(ResetPasswordView& view) override;
    void sendResetLink();

    static std::vector<SectionItem> buildSections(const std::string& email, const std::string& errorText);

private:
    AccountRepository& m_accountRepository;
};

// Asks the server to e-mail a password-reset link; pushed by the sign-in screen.
class ResetPasswordViewController final : public AccountScreen<ResetPasswordView, ResetPasswordPresenter>, public ResetPasswordView {
public:
    ResetPasswordViewController();
    ~ResetPasswordViewController() override;

    std::optional<std::string> prefilledEmail;
    ActionFab* resetButton = nullptr;

    void viewDidLoad() override;
    void onTextChanged(const std::string& itemId, const std::string& text) override;
    // Return in the e-mail sends the link, as the button does, once an address is typed.
    bool onReturnPressed(const std::string& itemId) override { return itemId == "email" && pressOnReturn(itemId, resetButton); }

    void showSections(std::vector<SectionItem> sections) override { updateSections(std::move(sections)); }
    void setResetButtonEnabled(bool enabled) override;
    void focusItem(const std::string& rowId) override { AccountScreenBase::focusItem(rowId); }
    void showProgress() override { showOverlay(); }
    void hideProgress() override { hideOverlay(); }
    // "Sent" with one OK, which returns to the screen below.
    void showEmailSentAlert() override;

protected:
    std::vector<DiffAdapterDelegatePtr> delegates() override;
};
