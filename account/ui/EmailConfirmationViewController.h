#pragma once

#include "account/ui/AccountScreen.h"
#include "persistence/repository/AccountRepository.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/ButtonRows.h"
#include "ui/Presenter.h"

#include <cstdint>
#include <memory>
#include <string>

class ActionFab;

class EmailConfirmationView {
public:
    virtual ~EmailConfirmationView() = default;
    virtual void showSections(std::vector<SectionItem> sections) = 0;
    virtual void setConfirmButtonEnabled(bool enabled) = 0;
    virtual void focusField(const std::string& rowId) = 0;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    // The success mark, then the flow closes and its delegate is told.
    virtual void completeConfirmation() = 0;
    virtual void showErrorAlert(const std::string& text) = 0;
};

// The code form, the resend countdown and the two requests. The countdown ticks on the main loop's
// clock. Owned by its screen. Main thread.
class EmailConfirmationPresenter final : public Presenter<EmailConfirmationView> {
public:
    explicit EmailConfirmationPresenter(AccountRepository& accountRepository);

    rx::BehaviorSubject<std::string> emailCodeSubject { std::string() };
    rx::BehaviorSubject<std::string> errorTextSubject { std::string() };
    rx::BehaviorSubject<int64_t> secondsBeforeResendEmailSubject { 0 };

    // The longest wait the countdown shows; longer (and negative) waits are clamped.
    static constexpr int64_t kMaxSeconds = 86'400;

    void attach(EmailConfirmationView& view) override;
    void startCountdown(int64_t seconds);
    void confirmEmail(int64_t userId, const std::string& email);
    void resendCode(int64_t userId);

    static std::vector<SectionItem> buildSections(const std::string& code, const std::string& errorText, int64_t secondsLeft);

private:
    AccountRepository& m_accountRepository;
};

// Takes the code e-mailed to a new account, sends it and closes the flow signed in. Pushed by the
// sign-in and sign-up screens.
class EmailConfirmationViewController final : public AccountScreen<EmailConfirmationView, EmailConfirmationPresenter>,
                                              public EmailConfirmationView,
                                              public SecondaryButtonAdapterDelegateListener {
public:
    static std::unique_ptr<EmailConfirmationViewController> create(SignInViewControllerDelegate* delegate, int64_t userId, const std::string& email,
        int64_t secondsUntilResendCode);

    EmailConfirmationViewController();
    ~EmailConfirmationViewController() override;

    int64_t userId = 0;
    std::string email;
    int64_t secondsUntilResendCode = 0;
    ActionFab* confirmEmailButton = nullptr;

    void viewDidLoad() override;
    void onTextChanged(const std::string& itemId, const std::string& text) override;
    // Return in the code confirms it, as the button does, once a code is typed.
    bool onReturnPressed(const std::string& itemId) override { return itemId == "code" && pressOnReturn(itemId, confirmEmailButton); }
    void onSecondaryButtonTap(const std::string& itemId) override;

    void showSections(std::vector<SectionItem> sections) override { updateSections(std::move(sections)); }
    void setConfirmButtonEnabled(bool enabled) override;
    void focusField(const std::string& rowId) override { focusItem(rowId); }
    void showProgress() override { showOverlay(); }
    void hideProgress() override { hideOverlay(); }
    void completeConfirmation() override { completeSignIn(); }
    void showErrorAlert(const std::string& text) override { AccountScreenBase::showErrorAlert(text); }

protected:
    std::vector<DiffAdapterDelegatePtr> delegates() override;
};
