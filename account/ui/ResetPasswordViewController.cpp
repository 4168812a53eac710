/*
 * Lets the learner ask for a password-reset e-mail. viewDidLoad adds the button, attaches the
 * presenter and then seeds the e-mail subject with the prefilled address. The presenter combines
 * the e-mail and error subjects into the form sections and the button's enabled state. A send
 * clears the error and shows progress. On success an alert appears whose OK pops back to the
 * screen below and focuses its first empty field; on failure the error text goes on the form.
 */
#include "account/ui/ResetPasswordViewController.h"

#include "account/AccountDI.h"
#include "account/ui/AccountFlowPresenter.h"
#include "core/ErrorText.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/NavigationController.h"
#include "platform/rx/Rx.h"
#include "ui/ActionFab.h"
#include "ui/TextRows.h"

using namespace platform::kit;

ResetPasswordPresenter::ResetPasswordPresenter(AccountRepository& accountRepository)
    : m_accountRepository(accountRepository)
{
}

// Sections in order: the description hint, the e-mail field, then an error section when
// AccountFlowPresenter::errorSection yields one for errorText.
std::vector<SectionItem> ResetPasswordPresenter::buildSections(const std::string& email, const std::string& errorText)
{
    using Field = TextFieldAdapterDelegate::Item;
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TextAdapterDelegate::Item>("top_hint", Fonts::mediumText(), localized("account_reset_password_description"),
                              std::nullopt, ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(), TextAlignment::Left, 16, 16, false) },
        "hint");
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<Field>("email", email, localized("account_email"), Field::Style::email) }, "section");
    if (auto error = AccountFlowPresenter::errorSection(errorText))
        sections.push_back(std::move(*error));
    return sections;
}

void ResetPasswordPresenter::attach(ResetPasswordView& view)
{
    Presenter::attach(view);
    // Bound to this attachment: the form stops with the view.
    auto form = rx::combineLatest(emailSubject.asObservable(), errorTextSubject.asObservable())
                    .map([](const std::tuple<std::string, std::string>& state) {
                        const auto& [email, error] = state;
                        // Any non-empty address enables the button; no format check is made here.
                        return std::make_pair(buildSections(email, error), !email.empty());
                    });
    run(
        form,
        [this](const std::pair<std::vector<SectionItem>, bool>& state) {
            this->view()->showSections(state.first);
            this->view()->setResetButtonEnabled(state.second);
        },
        [](const rx::Error& error) { platform::log("reset form: " + error.message()); });
    // Focus is asked for before the prefill arrives, because viewDidLoad seeds emailSubject only
    // after attachPresenter returns.
    view.focusItem("email");
}

void ResetPasswordPresenter::sendResetLink()
{
    // The old error row is cleared before progress shows, so only the new outcome can fill it.
    errorTextSubject.onNext("");
    if (view())
        view()->showProgress();
    run(
        m_accountRepository.accountService().sendPasswordResetLink(emailSubject.value()),
        [this] {
            // Without a view the success is dropped, alert included.
            if (!view())
                return;
            view()->hideProgress();
            view()->showEmailSentAlert();
        },
        [this](const rx::Error& error) {
            // The error row is filled even when the view is gone; progress is hidden only when
            // there is a view.
            errorTextSubject.onNext(errorText(error));
            if (view())
                view()->hideProgress();
        });
}

ResetPasswordViewController::ResetPasswordViewController()
    : AccountScreen { AccountDI::accountRepository() }
{
}

ResetPasswordViewController::~ResetPasswordViewController() = default;

std::vector<DiffAdapterDelegatePtr> ResetPasswordViewController::delegates()
{
    // TextAdapterDelegate renders the hint row and TextFieldAdapterDelegate, handed this screen,
    // renders the e-mail field.
    return { std::make_shared<TextAdapterDelegate>(), std::make_shared<TextFieldAdapterDelegate>(this, false) };
}

void ResetPasswordViewController::viewDidLoad()
{
    AccountScreen::viewDidLoad();
    setupForm(localized("account_btn_reset_password"));
    // The button belongs to this screen's view: its action cannot outlive it.
    resetButton = &addButton(localized("account_btn_reset_password"), [this] { presenter().sendResetLink(); });
    resetButton->setAccessibilityIdentifier("reset_password_button");
    attachPresenter();
    // Seeding after attach re-renders the form with the address and enables the button when it is
    // non-empty; without a prefill the empty string keeps the button off.
    presenter().emailSubject.onNext(prefilledEmail.value_or(""));
}

void ResetPasswordViewController::onTextChanged(const std::string& itemId, const std::string& text)
{
    if (itemId == "email")
        presenter().emailSubject.onNext(text);
}

void ResetPasswordViewController::setResetButtonEnabled(bool enabled)
{
    // Only a real change is applied, so repeated emissions do not replay the animation.
    if (resetButton && resetButton->enabled() != enabled)
        resetButton->setEnabled(enabled, { .animated = true });
}

void ResetPasswordViewController::showEmailSentAlert()
{
    auto alert = std::make_unique<AlertController>(localized("account_btn_reset_password"), localized("account_reset_password_email_sent"));
    // The OK action holds only a weak pointer, so a tap after the screen is gone does nothing.
    auto screen = weakPtr();
    alert->addAction({ localized("common_ok"), AlertActionStyle::Default, [screen] {
                          NavigationController* navigation = screen ? screen->navigationController() : nullptr;
                          if (!navigation)
                              return;
                          // Back on the form below, the learner types on where it is still empty.
                          const auto stack = navigation->viewControllers();
                          // The target is the screen just below the top, read before the pop; with
                          // one screen on the stack `below` stays empty and the completion does
                          // nothing.
                          auto below = stack.size() > 1 ? stack[stack.size() - 2]->weakPtr() : platform::WeakPtr<ViewController> {};
                          (void)navigation->popViewController(true, [below] {
                              // Only an AccountScreenBase below gets the focus; any other screen,
                              // or one freed meanwhile, is left alone.
                              if (auto* form = dynamic_cast<AccountScreenBase*>(below.get()))
                                  form->focusFirstEmptyField();
                          });
                      } });
    present(std::move(alert), true);
}
