/*
 * Runs the Apple and Google sign-ins through the account repository and routes their outcomes to
 * the view. startRequest shows progress and clears the old error. Replies go to onProviderReply or
 * onEmailReply, and failures go to onFailure, which feeds errorTextSubject. errorSection turns
 * that text into the red error row.
 */
#include "account/ui/AccountFlowPresenter.h"

#include "core/AccountDefaults.h"
#include "core/PreferenceKeys.h"
#include "core/ColorScheme.h"
#include "core/ErrorText.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/rx/Rx.h"
#include "ui/TextRows.h"

namespace {
constexpr std::string_view kAppleEmail = PreferenceKeys::appleIdCredentialEmail;
} // namespace

AccountFlowPresenter::AccountFlowPresenter(AccountRepository& accountRepository)
    : m_accountRepository(accountRepository)
{
}

std::optional<SectionItem> AccountFlowPresenter::errorSection(const std::string& errorText)
{
    if (errorText.empty())
        return std::nullopt;
    return SectionItem(std::vector<ListItemPtr> { makeItem<TextAdapterDelegate::Item>("error", Fonts::mediumSmallText(), errorText, std::nullopt,
                           ColorScheme::mainRed(), TextAdapterDelegate::CellBackground::clear(), platform::kit::TextAlignment::Left, 16, 16, false) },
        "error_section");
}

void AccountFlowPresenter::startRequest()
{
    if (view())
        view()->showProgress();
    clearError();
}

// The error text is published even when no view is attached; only hiding the progress needs the
// view.
void AccountFlowPresenter::onFailure(const rx::Error& error)
{
    errorTextSubject.onNext(errorText(error));
    if (view())
        view()->hideProgress();
}

void AccountFlowPresenter::onEmailReply(const SignInResult& result, const std::string& email, AccountOperation operation)
{
    // A reply that arrives after the view is gone is dropped, including the error paths below.
    if (!view())
        return;
    view()->hideProgress();
    // An absent needs_email_confirmation counts as false, so the token check decides.
    if (result.needs_email_confirmation.value_or(false)) {
        // Without the account's id or the resend delay there is nothing to confirm with.
        if (!result.user_id || !result.seconds_until_resend_code) {
            errorTextSubject.onNext(errorText(accountFailure(operation)));
            return;
        }
        view()->openEmailConfirmation(*result.user_id, email, *result.seconds_until_resend_code);
    } else if (result.access_token) {
        view()->completeSignIn();
    } else {
        // Neither a confirmation nor a token: nothing was signed in.
        view()->showErrorAlert(localized(kUnknownErrorTextKey));
    }
}

void AccountFlowPresenter::onProviderReply(const SignInWithGoogleResult& result, const LinkAccountsRequest& link)
{
    if (!view())
        return;
    view()->hideProgress();
    if (result.needs_enter_password.value_or(false))
        view()->openLinkAccounts(link);
    else if (result.access_token)
        view()->completeSignIn();
    else
        view()->showErrorAlert(localized(kUnknownErrorTextKey));
}

void AccountFlowPresenter::signInWithApple(const std::string& email, const std::string& authorizationCode, const std::string& identityToken)
{
    startRequest();
    AccountRepository* repository = &m_accountRepository;
    // The service call goes to the server directly, and its result passes through the repository's
    // signInWithApple in map before reaching the handler. The Google path uses the repository's
    // own method instead.
    auto signIn = m_accountRepository.accountService()
                      .signInWithApple(authorizationCode, identityToken, email, "")
                      .map([repository](const SignInWithAppleResult& result) { return repository->signInWithApple(result); });
    run(
        signIn,
        [this, authorizationCode, identityToken](const SignInWithAppleResult& result) {
            // The reply's e-mail wins, else the one stored under kAppleEmail, else an empty
            // string; it fills the link request.
            std::string email = result.email ? *result.email : AccountDefaults::shared().getString(kAppleEmail).value_or("");
            onProviderReply(result, { email, authorizationCode, identityToken, std::nullopt });
        },
        [this](const rx::Error& error) { onFailure(error); });
}

void AccountFlowPresenter::signInWithGoogle(const std::string& idToken)
{
    startRequest();
    run(
        m_accountRepository.signInWithGoogle(idToken, ""),
        [this, idToken](const SignInWithGoogleResult& result) { onProviderReply(result, { result.email.value_or(""), std::nullopt, std::nullopt, idToken }); },
        [this](const rx::Error& error) { onFailure(error); });
}
