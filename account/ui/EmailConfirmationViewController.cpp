/*
 * Drives the email-confirmation step of the account flow. The presenter keeps the code, the error
 * text and the seconds left before a resend in three subjects, and combines them into the form's
 * sections and the confirm button's state. The controller passes typed text and taps into those
 * subjects and calls. The countdown and both requests report back through the attached view.
 */
#include "account/ui/EmailConfirmationViewController.h"

#include "account/AccountDI.h"
#include "account/ui/AccountFlowPresenter.h"
#include "core/ErrorText.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/rx/Rx.h"
#include "ui/ActionFab.h"
#include "ui/TextRows.h"

#include <algorithm>

using namespace platform::kit;

EmailConfirmationPresenter::EmailConfirmationPresenter(AccountRepository& accountRepository)
    : m_accountRepository(accountRepository)
{
}

// The resend row shows the seconds left while they are not zero, and it is enabled only at zero.
// The error section is appended only when errorSection returns one for `errorText`.
std::vector<SectionItem> EmailConfirmationPresenter::buildSections(const std::string& code, const std::string& errorText, int64_t secondsLeft)
{
    using Field = TextFieldAdapterDelegate::Item;
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<Field>("code", code, localized("account_enter_code_from_email"), Field::Style::number) }, "section");
    std::optional<std::string> seconds;
    if (secondsLeft != 0)
        seconds = std::to_string(secondsLeft);
    sections.emplace_back(
        std::vector<ListItemPtr> { makeItem<SecondaryButtonAdapterDelegate::Item>("resend", localized("account_btn_resend_code"), seconds, secondsLeft == 0) },
        "resend");
    if (auto error = AccountFlowPresenter::errorSection(errorText))
        sections.push_back(std::move(*error));
    return sections;
}

void EmailConfirmationPresenter::attach(EmailConfirmationView& view)
{
    Presenter::attach(view);
    // Bound to this attachment: the form stops with the view.
    auto form = rx::combineLatest(emailCodeSubject.asObservable(), errorTextSubject.asObservable(), secondsBeforeResendEmailSubject.asObservable())
                    .map([](const std::tuple<std::string, std::string, int64_t>& state) {
                        const auto& [code, error, seconds] = state;
                        // The confirm button is enabled only while a code has been typed.
                        return std::make_pair(buildSections(code, error, seconds), !code.empty());
                    });
    run(
        form,
        [this](const std::pair<std::vector<SectionItem>, bool>& state) {
            this->view()->showSections(state.first);
            this->view()->setConfirmButtonEnabled(state.second);
        },
        [](const rx::Error& error) { platform::log("confirmation form: " + error.message()); });
    view.focusField("code");
}

void EmailConfirmationPresenter::startCountdown(int64_t seconds)
{
    // A wait from the server outside 0 ... one day is taken as the nearest end, so S + 1 ticks
    // always exist.
    const int64_t start = std::clamp<int64_t>(seconds, 0, kMaxSeconds);
    // With start 3, 3 is published at once, then once a second start minus the tick count from 0:
    // 3, 2, 1, 0. take(start + 1) stops the ticks at 0.
    secondsBeforeResendEmailSubject.onNext(start);
    // The ticks run only while a view is attached, and end with the attachment.
    if (!isAttached())
        return;
    observe(rx::interval(platform::seconds(1), rx::schedulers::main()).take(size_t(start + 1)),
        [this, start](int64_t tick) { secondsBeforeResendEmailSubject.onNext(start - tick); });
}

void EmailConfirmationPresenter::confirmEmail(int64_t userId, const std::string& email)
{
    if (view())
        view()->showProgress();
    // The error row from an earlier attempt is cleared before the request, so a new failure
    // replaces it.
    errorTextSubject.onNext("");
    run(
        m_accountRepository.confirmEmail(userId, emailCodeSubject.value(), email),
        [this] {
            if (!view())
                return;
            view()->hideProgress();
            view()->completeConfirmation();
        },
        [this](const rx::Error& error) {
            // A confirmation failure goes into the form's error row through the subject, not into
            // an alert.
            errorTextSubject.onNext(errorText(error));
            if (view())
                view()->hideProgress();
        });
}

void EmailConfirmationPresenter::resendCode(int64_t userId)
{
    if (view())
        view()->showProgress();
    run(
        m_accountRepository.accountService().resendCode(userId),
        [this](const ResendEmailConfirmationCodeResult& result) {
            // The countdown is restarted from the server's wait even when the view has gone;
            // startCountdown then skips the ticks.
            startCountdown(result.seconds_until_resend_code);
            if (!view())
                return;
            view()->hideProgress();
            // The new code is typed next.
            view()->focusField("code");
        },
        [this](const rx::Error& error) {
            if (!view())
                return;
            view()->hideProgress();
            // A resend failure is shown as an alert, because the form's error row belongs to
            // confirmation.
            view()->showErrorAlert(errorText(error));
        });
}

// The fields are set before the view loads, because viewDidLoad and the button's action read them.
std::unique_ptr<EmailConfirmationViewController> EmailConfirmationViewController::create(SignInViewControllerDelegate* delegate, int64_t userId,
    const std::string& email, int64_t secondsUntilResendCode)
{
    auto screen = std::make_unique<EmailConfirmationViewController>();
    screen->delegate = delegate;
    screen->userId = userId;
    screen->email = email;
    screen->secondsUntilResendCode = secondsUntilResendCode;
    return screen;
}

EmailConfirmationViewController::EmailConfirmationViewController()
    : AccountScreen { AccountDI::accountRepository() }
{
}

EmailConfirmationViewController::~EmailConfirmationViewController() = default;

std::vector<DiffAdapterDelegatePtr> EmailConfirmationViewController::delegates()
{
    // Delegates for the form's three kinds of rows: the code field, the resend button and the
    // error text.
    return { std::make_shared<TextFieldAdapterDelegate>(this, false), std::make_shared<SecondaryButtonAdapterDelegate>(this),
        std::make_shared<TextAdapterDelegate>() };
}

void EmailConfirmationViewController::viewDidLoad()
{
    AccountScreen::viewDidLoad();
    setupForm(localized("account_btn_sign_up"));
    // The button belongs to this screen's view: its action cannot outlive it.
    confirmEmailButton = &addButton(localized("account_btn_confirm_email"), [this] { presenter().confirmEmail(userId, email); });
    confirmEmailButton->setAccessibilityIdentifier("confirm_email_button");
    // The button exists before the presenter attaches, so the form's first state can set whether
    // it is enabled.
    attachPresenter();
    // Started after attaching, because the ticks run only while a view is attached.
    presenter().startCountdown(secondsUntilResendCode);
}

void EmailConfirmationViewController::onTextChanged(const std::string& itemId, const std::string& text)
{
    // Only the code row feeds the presenter.
    if (itemId == "code")
        presenter().emailCodeSubject.onNext(text);
}

// Every secondary-button tap resends; the form's only secondary button is the resend row.
void EmailConfirmationViewController::onSecondaryButtonTap(const std::string&) { presenter().resendCode(userId); }

void EmailConfirmationViewController::setConfirmButtonEnabled(bool enabled)
{
    // Each form emission calls this method, so the button animates only when its state actually
    // changes.
    if (confirmEmailButton && confirmEmailButton->enabled() != enabled)
        confirmEmailButton->setEnabled(enabled, { .animated = true });
}
