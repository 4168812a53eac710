/*
 * Collects the password of an existing e-mail account and repeats a pending Apple or Google
 * sign-in with it, so that the two accounts are linked. `create` copies a LinkAccountsRequest onto
 * the screen. viewDidLoad hands the e-mail to the presenter and then attaches it. The presenter
 * turns the password and error subjects into form sections and the continue button's state.
 * Continue takes the Apple path when an authorisation code is held, else the Google path. Both
 * paths show progress and clear the error, then end in `completeLink` for a reply with an access
 * token, an alert for a reply without one, or an error row on failure.
 */
#include "account/ui/EnterPasswordToLinkAccountsViewController.h"

#include "account/AccountDI.h"
#include "account/ui/AccountFlowPresenter.h"
#include "account/ui/AccountTexts.h"
#include "core/AttributedStrings.h"
#include "core/ColorScheme.h"
#include "core/ErrorText.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/rx/Rx.h"
#include "ui/ActionFab.h"
#include "ui/TextRows.h"

using namespace platform::kit;

EnterPasswordToLinkAccountsPresenter::EnterPasswordToLinkAccountsPresenter(AccountRepository& accountRepository)
    : m_accountRepository(accountRepository)
{
}

// Sections in order: the HTML text naming the e-mail, the password field, then an error section
// when AccountFlowPresenter::errorSection yields one for errorText.
std::vector<SectionItem> EnterPasswordToLinkAccountsPresenter::buildSections(const std::string& email, const std::string& password,
    const std::string& errorText)
{
    using Field = TextFieldAdapterDelegate::Item;
    std::string html = accountTexts::formatTexts(localized("account_enter_password_to_link_accounts"), { accountTexts::escapeHtml(email) });
    // If the HTML cannot be parsed, the markup string itself is shown as plain text rather than
    // nothing.
    auto text = htmlAttributedString(html).value_or(AttributedText(html));
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TextHtmlAdapterDelegate::Item>("top_text", text, Color::clear(), Fonts::mediumText(), true,
                              ColorScheme::textNormal()) },
        "top_text");
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<Field>("password", password, localized("account_password"), Field::Style::password) }, "section");
    if (auto error = AccountFlowPresenter::errorSection(errorText))
        sections.push_back(std::move(*error));
    return sections;
}

void EnterPasswordToLinkAccountsPresenter::attach(EnterPasswordToLinkAccountsView& view)
{
    Presenter::attach(view);
    // The e-mail is read once per attach and captured by value, so setting `email` after attach
    // does not change the text shown.
    std::string shownEmail = email.value_or("");
    // Bound to this attachment: the form stops with the view.
    auto form = rx::combineLatest(passwordSubject.asObservable(), errorTextSubject.asObservable())
                    .map([shownEmail](const std::tuple<std::string, std::string>& state) {
                        const auto& [password, error] = state;
                        // Any non-empty password enables the button; the error text only reshapes
                        // the sections. Example: password "a" with an error text gives the form
                        // with its error row and an enabled button.
                        return std::make_pair(buildSections(shownEmail, password, error), !password.empty());
                    });
    run(
        form,
        [this](const std::pair<std::vector<SectionItem>, bool>& state) {
            this->view()->showSections(state.first);
            this->view()->setContinueButtonEnabled(state.second);
        },
        [](const rx::Error& error) { platform::log("link form: " + error.message()); });
    view.focusField("password");
}

void EnterPasswordToLinkAccountsPresenter::startRequest()
{
    // Clearing the error re-renders the form without its error row while the request runs; this
    // happens even without a view.
    if (view())
        view()->showProgress();
    errorTextSubject.onNext("");
}

void EnterPasswordToLinkAccountsPresenter::onReply(const SignInWithGoogleResult& result)
{
    // Without a view the reply is dropped: neither progress nor completion has anywhere to show.
    if (!view())
        return;
    view()->hideProgress();
    // A reply without an access token does not count as a link; it gets the generic unknown-error
    // alert, not an error row.
    if (result.access_token)
        view()->completeLink();
    else
        view()->showErrorAlert(localized(AccountFlowPresenter::kUnknownErrorTextKey));
}

void EnterPasswordToLinkAccountsPresenter::onFailure(const rx::Error& error)
{
    // The failure text fills the form's error row, even when the view is gone, and stays there
    // until the next request clears it.
    errorTextSubject.onNext(errorText(error));
    if (view())
        view()->hideProgress();
}

void EnterPasswordToLinkAccountsPresenter::linkApple(const std::string& authorizationCode, const std::string& identityToken)
{
    startRequest();
    // The map passes the service's result through repository->signInWithApple, and onReply
    // receives what that returns.
    AccountRepository* repository = &m_accountRepository;
    auto link = m_accountRepository.accountService()
                    .signInWithApple(authorizationCode, identityToken, email.value_or(""), passwordSubject.value())
                    .map([repository](const SignInWithAppleResult& result) { return repository->signInWithApple(result); });
    // Both link paths share onReply and onFailure, so progress and errors look alike for Apple and
    // Google.
    run(link, [this](const SignInWithAppleResult& result) { onReply(result); }, [this](const rx::Error& error) { onFailure(error); });
}

void EnterPasswordToLinkAccountsPresenter::linkGoogle(const std::string& idToken)
{
    startRequest();
    // Unlike the Apple path, Google goes straight through the repository with the ID token and the
    // typed password; the e-mail is not sent.
    run(
        m_accountRepository.signInWithGoogle(idToken, passwordSubject.value()), [this](const SignInWithGoogleResult& result) { onReply(result); },
        [this](const rx::Error& error) { onFailure(error); });
}

std::unique_ptr<EnterPasswordToLinkAccountsViewController> EnterPasswordToLinkAccountsViewController::create(SignInViewControllerDelegate* delegate,
    const LinkAccountsRequest& request)
{
    // A request that carries both an Apple code and a Google token takes the Apple path when
    // continue is tapped.
    auto screen = std::make_unique<EnterPasswordToLinkAccountsViewController>();
    screen->delegate = delegate;
    screen->email = request.email;
    screen->appleAuthorizationCode = request.appleAuthorizationCode;
    screen->appleIdToken = request.appleIdToken;
    screen->googleIdToken = request.googleIdToken;
    return screen;
}

EnterPasswordToLinkAccountsViewController::EnterPasswordToLinkAccountsViewController()
    : AccountScreen { AccountDI::accountRepository() }
{
}

EnterPasswordToLinkAccountsViewController::~EnterPasswordToLinkAccountsViewController() = default;

std::vector<DiffAdapterDelegatePtr> EnterPasswordToLinkAccountsViewController::delegates()
{
    // The text field delegate is handed this screen; the other two render the plain and HTML text
    // rows.
    return { std::make_shared<TextFieldAdapterDelegate>(this, false), std::make_shared<TextAdapterDelegate>(), std::make_shared<TextHtmlAdapterDelegate>() };
}

void EnterPasswordToLinkAccountsViewController::viewDidLoad()
{
    AccountScreen::viewDidLoad();
    setupForm(localized("account_btn_sign_in"));
    // The button belongs to this screen's view: its action cannot outlive it.
    continueButton = &addButton(localized("account_btn_continue"), [this] { onContinueClicked(); });
    continueButton->setAccessibilityIdentifier("continue_button");
    // Must come before attachPresenter: attach reads the e-mail once for the top text.
    presenter().email = email;
    attachPresenter();
}

void EnterPasswordToLinkAccountsViewController::onTextChanged(const std::string& itemId, const std::string& text)
{
    if (itemId == "password")
        presenter().passwordSubject.onNext(text);
}

void EnterPasswordToLinkAccountsViewController::onContinueClicked()
{
    // With neither an Apple code nor a Google token the tap does nothing; a missing Apple identity
    // token is sent as an empty string.
    if (appleAuthorizationCode)
        presenter().linkApple(*appleAuthorizationCode, appleIdToken.value_or(""));
    else if (googleIdToken)
        presenter().linkGoogle(*googleIdToken);
}

void EnterPasswordToLinkAccountsViewController::setContinueButtonEnabled(bool enabled)
{
    // Only a real change is applied, so repeated emissions of the same state do not replay the
    // animation.
    if (continueButton && continueButton->enabled() != enabled)
        continueButton->setEnabled(enabled, { .animated = true });
}
