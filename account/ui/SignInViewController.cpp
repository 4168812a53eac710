/*
 * Drives the e-mail and password sign-in, the Apple and Google sign-ins, and the move to the
 * sign-up, reset, confirmation and account-linking screens. SignInPresenter feeds its e-mail,
 * password and error subjects into the form and the sign-in button's state. It sends sign-in
 * requests whose replies go to onEmailReply and onFailure. The screen builds its buttons in
 * viewDidLoad, attaches the presenter and then applies any prefilled e-mail. Provider taps go
 * through providerAuthorization and end in the presenter's signInWithApple, signInWithGoogle or
 * onFailure. The open* methods push onto this screen's navigation controller and do nothing
 * outside one; the confirmation, linking and sign-up screens get the same delegate.
 */
#include "account/ui/SignInViewController.h"

#include "account/AccountDI.h"
#include "account/ui/EmailConfirmationViewController.h"
#include "account/ui/EnterPasswordToLinkAccountsViewController.h"
#include "account/ui/ProviderAuthorization.h"
#include "account/ui/ResetPasswordViewController.h"
#include "account/ui/SignUpViewController.h"
#include "core/DI.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Window.h"
#include "platform/rx/Rx.h"
#include "ui/ActionFab.h"
#include "ui/CustomNavigationController.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"

using namespace platform::kit;

SignInPresenter::SignInPresenter(AccountRepository& accountRepository)
    : AccountFlowPresenter(accountRepository)
{
}

// Order: the e-mail and password fields share one section, then the error section when
// errorSection yields one, then the forgot-password button. An error therefore shows between the
// fields and that button.
std::vector<SectionItem> SignInPresenter::buildSections(const std::string& email, const std::string& password, const std::string& errorText)
{
    using Field = TextFieldAdapterDelegate::Item;
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<Field>("email", email, localized("account_email"), Field::Style::email),
                              makeItem<Field>("password", password, localized("account_password"), Field::Style::password) },
        "section");
    if (auto error = errorSection(errorText))
        sections.push_back(std::move(*error));
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<SecondaryButtonAdapterDelegate::Item>("forgot_password", localized("account_btn_forgot_password")) },
        "register_section");
    return sections;
}

void SignInPresenter::attach(AccountFlowView& view)
{
    // The base attach runs first, and the form is then bound on top of it.
    AccountFlowPresenter::attach(view);
    // Bound to this attachment: the form stops with the view.
    auto form = rx::combineLatest(std::vector<rx::Observable<std::string>> { emailSubject.asObservable(), passwordSubject.asObservable(),
                                      errorTextSubject.asObservable() })
                    .map([](const std::vector<std::string>& values) {
                        // The indexes follow the vector above: 0 is the e-mail, 1 the password, 2
                        // the error text. The e-mail and password are also passed along for the
                        // button state.
                        return std::make_tuple(buildSections(values[0], values[1], values[2]), values[0], values[1]);
                    });
    run(
        form,
        [this](const std::tuple<std::vector<SectionItem>, std::string, std::string>& state) {
            // Emissions that arrive while no sign-in view is attached are dropped.
            if (!signInView())
                return;
            signInView()->showSections(std::get<0>(state));
            // Both fields must be non-empty. Example: e-mail "a@b" with an empty password keeps
            // the button off.
            signInView()->setSignInButtonEnabled(!std::get<1>(state).empty() && !std::get<2>(state).empty());
        },
        [](const rx::Error& error) { platform::log("sign-in form: " + error.message()); });
}

// Rows other than the e-mail and the password are ignored.
void SignInPresenter::onTextChanged(const std::string& rowId, const std::string& text)
{
    if (rowId == "email")
        emailSubject.onNext(text);
    else if (rowId == "password")
        passwordSubject.onNext(text);
}

void SignInPresenter::signIn()
{
    startRequest();
    // The e-mail is copied before the request, so the reply is handled with the address that was
    // sent even if the field changes meanwhile.
    std::string email = emailSubject.value();
    std::string password = passwordSubject.value();
    run(
        m_accountRepository.signIn(email, password), [this, email](const SignInResult& result) { onEmailReply(result, email, AccountOperation::SignIn); },
        [this](const rx::Error& error) { onFailure(error); });
}

void SignInPresenter::openSignUp()
{
    // The typed e-mail goes along to the sign-up form.
    if (signInView())
        signInView()->openSignUp(emailSubject.value());
}

std::unique_ptr<ViewController> SignInViewController::create(SignInViewControllerDelegate* delegate, const std::string& prefilledEmail, SignInFlow flow)
{
    auto screen = std::make_unique<SignInViewController>();
    screen->delegate = delegate;
    screen->prefilledEmail = prefilledEmail;
    screen->flow = flow;
    // In the sign-up-first flow the screen is returned bare, to be pushed on an existing stack.
    // Otherwise it gets its own navigation controller shown as a page sheet, which the open*
    // pushes rely on.
    if (flow == SignInFlow::SIGN_UP_FIRST)
        return screen;
    auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
    navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    return navigation;
}

SignInViewController::SignInViewController()
    : AccountScreen { AccountDI::accountRepository() }
{
}

SignInViewController::~SignInViewController() = default;

std::vector<DiffAdapterDelegatePtr> SignInViewController::delegates()
{
    return { std::make_shared<TextFieldAdapterDelegate>(this, false), std::make_shared<SecondaryButtonAdapterDelegate>(this),
        std::make_shared<TextAdapterDelegate>() };
}

void SignInViewController::viewDidLoad()
{
    AccountScreen::viewDidLoad();
    setupForm(localized("account_btn_sign_in"));
    // Cancel and the sign-up shortcut appear only in the sign-in-first flow; when flow is unset
    // neither shows.
    if (flow == SignInFlow::SIGN_IN_FIRST) {
        // The bar items' actions run while the screen is on screen, which owns the items.
        navigationItem().setLeftItems({ UiUtils::makeCancelBarButton(std::nullopt, [this] { dismiss(true); }).item });
        navigationItem().setRightItems({ BarButtonItem { localized("account_btn_sign_up"), std::nullopt, [this] { presenter().openSignUp(); } } });
    }
    // The buttons belong to this screen's view: their actions cannot outlive it.
    signInButton = &addButton(localized("account_btn_sign_in"), [this] { presenter().signIn(); });
    signInWithGoogleButton = &addButton(localized("account_btn_sign_in_with_google"), [this] { requestGoogleAuthorization(); });
    signInWithAppleButton = &addButton(localized("account_btn_sign_in_with_apple"), [this] { requestAppleAuthorization(); });
    // Both provider buttons get their logo, visible side spacers and the foreground appearance.
    for (auto [button, icon] : { std::pair { signInWithGoogleButton, "ic_google_logo" }, std::pair { signInWithAppleButton, "ic_apple_logo_black" } }) {
        button->leftSpaceView()->setHidden(false);
        button->rightSpaceView()->setHidden(false);
        button->setIcon(icon);
        button->setAppearance(ActionFab::Appearance::Foreground, true);
    }
    // An injected remoteConfig, when set, takes the place of the shared one. Each provider button
    // is hidden when its flag is off, though its action stays wired.
    const RemoteConfig& config = remoteConfig ? *remoteConfig : DI::remoteConfig();
    signInWithAppleButton->setHidden(!config.isSignInWithAppleEnabled());
    signInWithGoogleButton->setHidden(!config.isSignInWithGoogleEnabled());
    signInButton->setAccessibilityIdentifier("sign_in_button");
    // The prefill is applied after attach, so it reaches the form through emailSubject just like
    // typed text.
    attachPresenter();
    if (prefilledEmail)
        presenter().emailSubject.onNext(*prefilledEmail);
}

void SignInViewController::onSecondaryButtonTap(const std::string& itemId)
{
    // The reset screen opens with whatever e-mail is typed, empty included.
    if (itemId == "forgot_password")
        openResetPassword(presenter().emailSubject.value());
}

bool SignInViewController::onReturnPressed(const std::string& itemId)
{
    // Return in the e-mail field does nothing here; only the password field triggers the sign-in
    // button.
    return itemId == "password" && pressOnReturn(itemId, signInButton);
}

void SignInViewController::setSignInButtonEnabled(bool enabled)
{
    // Only a real change is applied, so repeated emissions do not replay the animation.
    if (signInButton && signInButton->enabled() != enabled)
        signInButton->setEnabled(enabled, { .animated = true });
}

void SignInViewController::openResetPassword(const std::string& email)
{
    if (auto* navigation = navigationController()) {
        auto screen = std::make_unique<ResetPasswordViewController>();
        // The reset screen gets no delegate: it only sends a link and pops back.
        screen->prefilledEmail = email;
        navigation->pushViewController(std::move(screen), true);
    }
}

void SignInViewController::openEmailConfirmation(int64_t userId, const std::string& email, int64_t secondsUntilResendCode)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(EmailConfirmationViewController::create(delegate, userId, email, secondsUntilResendCode), true);
}

void SignInViewController::openLinkAccounts(const LinkAccountsRequest& request)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(EnterPasswordToLinkAccountsViewController::create(delegate, request), true);
}

void SignInViewController::openSignUp(const std::string& email)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(SignUpViewController::create(delegate, email, flow.value_or(SignInFlow::SIGN_IN_FIRST)), true);
}

void SignInViewController::requestAppleAuthorization()
{
    // Any old error is cleared at the tap, before the provider answers.
    presenter().clearError();
    // The callbacks run only while this screen lives (guarded by providerAuthorization).
    providerAuthorization::requestApple(
        *this, [this](std::string email, std::string code, std::string token) { presenter().signInWithApple(email, code, token); },
        [this](std::string user, std::string password) {
            presenter().emailSubject.onNext(user);
            presenter().passwordSubject.onNext(password);
        },
        [this](rx::Error error) { presenter().onFailure(error); });
}

void SignInViewController::requestGoogleAuthorization()
{
    presenter().clearError();
    // Only the ID token reaches the presenter, and failures share the e-mail sign-in's error path.
    providerAuthorization::requestGoogle(*this, [this](std::string idToken) { presenter().signInWithGoogle(idToken); },
        [this](rx::Error error) { presenter().onFailure(error); });
}
