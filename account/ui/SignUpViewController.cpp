/*
 * Runs the sign-up step of the account flow. The presenter folds the inherited e-mail and error
 * subjects and its two password subjects into form sections and an enabled state for the button.
 * It checks locally that the two passwords match before the repository call. The screen builds its
 * buttons in viewDidLoad, attaches the presenter and then seeds the e-mail. It pushes the
 * confirmation, link-accounts and sign-in screens onto its own navigation stack, each with the
 * same delegate.
 */
#include "account/ui/SignUpViewController.h"

#include "account/AccountDI.h"
#include "account/ui/AccountTexts.h"
#include "account/ui/EmailConfirmationViewController.h"
#include "account/ui/EnterPasswordToLinkAccountsViewController.h"
#include "account/ui/ProviderAuthorization.h"
#include "account/ui/SignInViewController.h"
#include "core/AttributedStrings.h"
#include "core/ColorScheme.h"
#include "core/DI.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/MiscHelper.h"
#include "platform/base/Log.h"
#include "platform/kit/NavigationController.h"
#include "platform/rx/Rx.h"
#include "ui/ActionFab.h"
#include "ui/CustomNavigationController.h"
#include "ui/TextRows.h"
#include "ui/UiUtils.h"

using namespace platform::kit;

SignUpPresenter::SignUpPresenter(AccountRepository& accountRepository)
    : AccountFlowPresenter(accountRepository)
{
}

// The row ids "email", "password" and "repeat_password" are the ones onTextChanged and
// onReturnPressed match on. The error section is added only when errorSection returns one for the
// text.
std::vector<SectionItem> SignUpPresenter::buildSections(const std::string& email, const std::string& password, const std::string& repeatPassword,
    const std::string& errorText)
{
    using Field = TextFieldAdapterDelegate::Item;
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<Field>("email", email, localized("account_email"), Field::Style::email),
                              makeItem<Field>("password", password, localized("account_password"), Field::Style::password),
                              makeItem<Field>("repeat_password", repeatPassword, localized("account_repeat_password"), Field::Style::password) },
        "section");
    if (auto error = errorSection(errorText))
        sections.push_back(std::move(*error));
    // The addresses are the application's own; the localised text decides where they stand.
    std::string legal = accountTexts::formatTexts(localized("account_creation_legal"),
        { accountTexts::escapeHtml(MiscHelper::termsUrl()), accountTexts::escapeHtml(MiscHelper::privacyUrl()) });
    // If the HTML can't be parsed, the raw string, tags included, shows as plain text rather than
    // leaving the row empty.
    auto text = htmlAttributedString(legal).value_or(AttributedText(legal));
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TextHtmlAdapterDelegate::Item>("legal", text, ColorScheme::mainBackground(),
                              Fonts::mediumSmallText(), true, ColorScheme::textLight()) },
        "legal_section");
    return sections;
}

void SignUpPresenter::attach(AccountFlowView& view)
{
    AccountFlowPresenter::attach(view);
    // Bound to this attachment: the form stops with the view.
    auto form = rx::combineLatest(std::vector<rx::Observable<std::string>> { emailSubject.asObservable(), passwordSubject.asObservable(),
                                      repeatPasswordSubject.asObservable(), errorTextSubject.asObservable() })
                    .map([](const std::vector<std::string>& v) {
                        // The indices follow the subject order above: 0 e-mail, 1 password, 2
                        // repeat, 3 error. Only the three fields decide the button: "a@b", "x", ""
                        // gives false. Passwords that differ still enable it, since signUp checks
                        // them.
                        return std::make_pair(buildSections(v[0], v[1], v[2], v[3]), !v[0].empty() && !v[1].empty() && !v[2].empty());
                    });
    run(
        form,
        [this](const std::pair<std::vector<SectionItem>, bool>& state) {
            // When no view implementing SignUpView is attached, the dynamic_cast yields null and
            // the state is dropped.
            if (!signUpView())
                return;
            signUpView()->showSections(state.first);
            signUpView()->setSignUpButtonEnabled(state.second);
        },
        [](const rx::Error& error) { platform::log("sign-up form: " + error.message()); });
}

void SignUpPresenter::onTextChanged(const std::string& rowId, const std::string& text)
{
    // Any other row id is ignored.
    if (rowId == "email")
        emailSubject.onNext(text);
    else if (rowId == "password")
        passwordSubject.onNext(text);
    else if (rowId == "repeat_password")
        repeatPasswordSubject.onNext(text);
}

void SignUpPresenter::signUp()
{
    std::string password = passwordSubject.value();
    // The mismatch is caught before any request. For example, "abc" against "abd" sets the error
    // row, and no progress overlay or repository call starts.
    if (password != repeatPasswordSubject.value()) {
        errorTextSubject.onNext(localized("account_passwords_dont_match"));
        return;
    }
    startRequest();
    // The e-mail is captured by value, so the reply is handled with the address that was sent even
    // if the field changes meanwhile.
    std::string email = emailSubject.value();
    run(
        m_accountRepository.signUp(email, password), [this, email](const SignUpResult& result) { onEmailReply(result, email, AccountOperation::SignUp); },
        [this](const rx::Error& error) { onFailure(error); });
}

void SignUpPresenter::openSignIn()
{
    if (signUpView())
        signUpView()->openSignIn(emailSubject.value());
}

std::unique_ptr<ViewController> SignUpViewController::create(SignInViewControllerDelegate* delegate, const std::string& email, SignInFlow flow)
{
    auto screen = std::make_unique<SignUpViewController>();
    screen->delegate = delegate;
    screen->prefilledEmail = email;
    screen->flow = flow;
    // Only SIGN_UP_FIRST wraps the screen. Any other flow returns the bare screen for pushing.
    if (flow != SignInFlow::SIGN_UP_FIRST)
        return screen;
    auto navigation = std::make_unique<CustomNavigationController>(std::move(screen));
    navigation->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    return navigation;
}

SignUpViewController::SignUpViewController()
    : AccountScreen { AccountDI::accountRepository() }
{
}

SignUpViewController::~SignUpViewController() = default;

std::vector<DiffAdapterDelegatePtr> SignUpViewController::delegates()
{
    return { std::make_shared<TextFieldAdapterDelegate>(this, false), std::make_shared<TextAdapterDelegate>(), std::make_shared<TextHtmlAdapterDelegate>() };
}

void SignUpViewController::viewDidLoad()
{
    AccountScreen::viewDidLoad();
    setupForm(localized("account_btn_sign_up"));
    // The bar items and buttons belong to this screen: their actions cannot outlive it.
    signUpButton = &addButton(localized("account_btn_sign_up"), [this] { presenter().signUp(); });
    signInButton = &addButton(localized("account_btn_already_have_account"), [this] { presenter().openSignIn(); });
    signInButton->setAppearance(ActionFab::Appearance::ClearAccent, false);
    // An unset flow compares unequal to SIGN_UP_FIRST, so this button shows only under the same
    // condition as the Cancel item.
    signInButton->setHidden(flow != SignInFlow::SIGN_UP_FIRST);
    if (flow == SignInFlow::SIGN_UP_FIRST)
        navigationItem().setLeftItems({ UiUtils::makeCancelBarButton(std::nullopt, [this] { dismiss(true); }).item });
    signUpWithGoogleButton = &addButton(localized("account_btn_sign_up_with_google"), [this] { requestGoogleAuthorization(); });
    signUpWithAppleButton = &addButton(localized("account_btn_sign_up_with_apple"), [this] { requestAppleAuthorization(); });
    // Both provider buttons get the same layout and look; only the icon differs.
    for (auto [button, icon] : { std::pair { signUpWithGoogleButton, "ic_google_logo" }, std::pair { signUpWithAppleButton, "ic_apple_logo_black" } }) {
        button->leftSpaceView()->setHidden(false);
        button->rightSpaceView()->setHidden(false);
        button->setIcon(icon);
        button->setAppearance(ActionFab::Appearance::Foreground, true);
    }
    // The configuration is read once per load, so later changes don't toggle the provider buttons
    // on a loaded screen.
    const RemoteConfig& config = remoteConfig ? *remoteConfig : DI::remoteConfig();
    signUpWithAppleButton->setHidden(!config.isSignInWithAppleEnabled());
    signUpWithGoogleButton->setHidden(!config.isSignInWithGoogleEnabled());
    signUpButton->setAccessibilityIdentifier("sign_up_button");
    // Attaching comes after every button exists, so the first form state finds signUpButton set.
    // The prefilled e-mail is sent afterwards, so it flows through the form stream that attach
    // just started.
    attachPresenter();
    if (prefilledEmail)
        presenter().emailSubject.onNext(*prefilledEmail);
}

void SignUpViewController::setSignUpButtonEnabled(bool enabled)
{
    // Skipping unchanged states keeps each keystroke from re-running the animation.
    if (signUpButton && signUpButton->enabled() != enabled)
        signUpButton->setEnabled(enabled, { .animated = true });
}

void SignUpViewController::openEmailConfirmation(int64_t userId, const std::string& email, int64_t secondsUntilResendCode)
{
    // Without a navigation controller nothing opens. The pushed screen gets the same delegate, so
    // the menu hears of the sign-in from whichever screen completes it.
    if (auto* navigation = navigationController())
        navigation->pushViewController(EmailConfirmationViewController::create(delegate, userId, email, secondsUntilResendCode), true);
}

void SignUpViewController::openLinkAccounts(const LinkAccountsRequest& request)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(EnterPasswordToLinkAccountsViewController::create(delegate, request), true);
}

void SignUpViewController::openSignIn(const std::string& email)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(SignInViewController::create(delegate, email, flow.value_or(SignInFlow::SIGN_UP_FIRST)), true);
}

void SignUpViewController::requestAppleAuthorization()
{
    // Any earlier error row is cleared before the provider sheet starts.
    presenter().clearError();
    // The callbacks run only while this screen lives (guarded by providerAuthorization).
    providerAuthorization::requestApple(
        *this, [this](std::string email, std::string code, std::string token) { presenter().signUpWithApple(email, code, token); },
        [this](std::string user, std::string password) {
            // A user and password handed back fill the e-mail and both password fields, so the
            // match check in signUp passes and the button enables.
            presenter().emailSubject.onNext(user);
            presenter().passwordSubject.onNext(password);
            presenter().repeatPasswordSubject.onNext(password);
        },
        [this](rx::Error error) { presenter().onFailure(error); });
}

void SignUpViewController::requestGoogleAuthorization()
{
    presenter().clearError();
    // signUpWithGoogle forwards to signInWithGoogle, so signing up and signing in with Google send
    // the same request.
    providerAuthorization::requestGoogle(*this, [this](std::string idToken) { presenter().signUpWithGoogle(idToken); },
        [this](rx::Error error) { presenter().onFailure(error); });
}
