// The account gallery: each page shows one account screen in one state, over a scripted account
// service and a throwaway preference store, in a desktop window or photographed offscreen.
//
//   accountgallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]

#include "tools/gallerycommon/GalleryCommon.h"

#include "account/AccountDI.h"
#include "account/ui/AccountRows.h"
#include "account/ui/EmailConfirmationViewController.h"
#include "account/ui/EnterPasswordToLinkAccountsViewController.h"
#include "account/ui/ResetPasswordViewController.h"
#include "account/ui/SignInViewController.h"
#include "account/ui/SignUpViewController.h"
#include "core/AccountDefaults.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "core/RemoteConfig.h"
#include "core/RemoteConfigStorage.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowHost.h"
#include "platform/rx/TestScheduler.h"
#include "shell/MenuViewController.h"
#include "ui/CustomNavigationController.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform::kit;

namespace {

// This is set by --ui-language during argument parsing. The fixture reads it only once, in its
// constructor, which main first triggers after parsing.
std::string g_uiLanguage = "en";

// Every request fails with the server's text, so the error page shows its red row.
class GalleryAccountService final : public AccountService {
public:
    // Builds a single that is already failed with one fixed message. Every overridden request that
    // uses it ends in that error.
    template <class T>
    static rx::Single<T> fail()
    {
        return rx::Single<T>::error(rx::Error("Wrong e-mail or password"));
    }
    rx::Single<SignInWithAppleResult> signInWithApple(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return fail<SignInWithAppleResult>();
    }
    rx::Single<SignInWithGoogleResult> signInWithGoogle(const std::string&, const std::string&) override { return fail<SignInWithGoogleResult>(); }
    // Sign-in, sign-up, the two provider sign-ins, confirmation and code resend all fail. That is
    // six requests.
    rx::Single<SignInResult> signIn(const std::string&, const std::string&) override { return fail<SignInResult>(); }
    rx::Single<SignUpResult> signUp(const std::string&, const std::string&) override { return fail<SignUpResult>(); }
    rx::Single<ConfirmEmailResult> confirmEmail(int64_t, const std::string&) override { return fail<ConfirmEmailResult>(); }
    rx::Single<ResendEmailConfirmationCodeResult> resendCode(int64_t) override { return fail<ResendEmailConfirmationCodeResult>(); }
    // Password reset and account deletion are the two requests that complete successfully.
    rx::Completable sendPasswordResetLink(const std::string&) override { return rx::Completable::complete(); }
    rx::Completable deleteAccount() override { return rx::Completable::complete(); }
};

// Remote values from a map, for the provider buttons.
class MapStorage final : public RemoteConfigStorage {
public:
    // The map is moved in. fetch, fetchIfNeeded and waitForFetch do nothing, so the values never
    // change during the storage's life.
    explicit MapStorage(std::map<std::string, std::string> values)
        : m_values(std::move(values))
    {
    }
    void fetch() override { }
    void fetchIfNeeded() override { }
    rx::Completable waitForFetch(int64_t) override { return rx::Completable::complete(); }
    // An absent key gives nullopt. A present key gives its text unchanged.
    std::optional<std::string> getOptionalString(const std::string& key) const override
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // The typed getters reuse the string lookup. A missing key stays nullopt, and otherwise the
    // result is whatever parseInteger or parseBool gives for the text.
    std::optional<int64_t> getOptionalInt(const std::string& key) const override
    {
        auto text = getOptionalString(key);
        return text ? parseInteger(*text) : std::nullopt;
    }
    std::optional<bool> getOptionalBool(const std::string& key) const override
    {
        auto text = getOptionalString(key);
        return text ? parseBool(*text) : std::nullopt;
    }

private:
    std::map<std::string, std::string> m_values;
};

// There is one instance, built lazily by fixture(). Member order matters: repository is given
// service, which is declared just above it, and both configs read AccountDefaults.
struct Fixture {
    platform::ScopedMemoryPreferences prefs;
    GalleryAccountService service;
    AccountRepository repository { service, AccountDefaults::shared() };
    // emailOnly has no ios_sign_in_options key at all. allProviders lists "email,apple,google" in
    // one value. Each sign-in page picks one of the two.
    RemoteConfig emailOnly { std::make_shared<MapStorage>(std::map<std::string, std::string> {}), AccountDefaults::shared() };
    RemoteConfig allProviders { std::make_shared<MapStorage>(std::map<std::string, std::string> { { "ios_sign_in_options", "email,apple,google" } }),
        AccountDefaults::shared() };

    Fixture()
    {
        // The language goes into the scoped in-memory store, so the chosen code stays out of the
        // persistent preferences.
        prefs.standard().setString("ui_language", g_uiLanguage);
        // Hands AccountDI the addresses of this fixture's service and repository. The fixture is a
        // function-local static, so both live until the process exits.
        AccountDI::override(&service, &repository);
    }
};

Fixture& fixture()
{
    // Built on the first call and reused by every page afterwards.
    static Fixture f;
    return f;
}

// Returns the top screen of a navigation controller that has one. Any other controller, or an
// empty navigation stack, returns root itself.
ViewController& topScreen(ViewController& root)
{
    if (auto* nav = dynamic_cast<NavigationController*>(&root); nav && nav->topViewController())
        return *nav->topViewController();
    return root;
}

std::unique_ptr<ViewController> signIn(const RemoteConfig& config)
{
    auto flow = SignInViewController::create(nullptr, "", SignInFlow::SIGN_IN_FIRST);
    // The reference dynamic_cast throws std::bad_cast if the top screen is not a
    // SignInViewController. The config is stored by address, which is why both configs live in the
    // static fixture.
    dynamic_cast<SignInViewController&>(topScreen(*flow)).remoteConfig = &config;
    return flow;
}

// The form scrolled to its end, as far as the learner can scroll it.
void scrollToEnd(ViewController& root, TestDriver& driver)
{
    // Reaches the table through AccountScreenBase. It then sets the offset to the table's maximum,
    // the furthest a user could scroll, through the ScrollView base.
    auto& table = dynamic_cast<AccountScreenBase&>(topScreen(root)).tableView();
    static_cast<ScrollView&>(table).setContentOffset(table.maximumContentOffset());
    // One second of driver time passes so the new offset is drawn before the picture.
    driver.advance(1);
}

// The form filled in with a password the server refuses, and sent.
void signInRefused(ViewController& root, TestDriver& driver)
{
    auto& screen = dynamic_cast<SignInViewController&>(topScreen(root));
    // The fields are filled through the screen's text-change handler, the same path typing takes.
    // Half a second then passes before the form is sent.
    screen.onTextChanged("email", "learner@example.org");
    screen.onTextChanged("password", "wrong");
    driver.advance(0.5);
    // Sends through the presenter directly. The scripted service rejects signIn, so after the next
    // second the screen is in its error state.
    screen.presenter().signIn();
    driver.advance(1);
}

std::unique_ptr<ViewController> signUp()
{
    auto flow = SignUpViewController::create(nullptr, "", SignInFlow::SIGN_UP_FIRST);
    // Sign-up always gets the three-provider config.
    dynamic_cast<SignUpViewController&>(topScreen(*flow)).remoteConfig = &fixture().allProviders;
    return flow;
}

std::unique_ptr<ViewController> inNavigation(std::unique_ptr<ViewController> screen)
{
    return std::make_unique<CustomNavigationController>(std::move(screen));
}

// The menu's two account rows in one list.
class RowsScreen final : public ViewController, public DiffAdapterListener, public SignInAdapterDelegateListener, public UserAdapterDelegateListener {
public:
    // There is one adapter delegate per row kind, and this screen is the listener of both. The
    // adapter exists before viewDidLoad attaches it to the table.
    RowsScreen()
        : m_adapter(std::vector<DiffAdapterDelegatePtr> { std::make_shared<SignInAdapterDelegate>(this), std::make_shared<UserAdapterDelegate>(this) })
    {
    }
    ~RowsScreen() override { m_table = nullptr; }
    void viewDidLoad() override
    {
        setTitle("Menu");
        view().setBackgroundColor(ColorScheme::mainBackground());
        m_table = view().addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
        m_table->setBackgroundColor(ColorScheme::mainBackground());
        m_table->setFrame(view().bounds());
        m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        // The adapter is attached before its data source receives the two sections. Each section
        // holds one row and has its own section id.
        m_adapter.attach(*m_table, this);
        m_adapter.dataSource()->update({ SectionItem({ makeItem<SignInAdapterDelegate::Item>("sign_in", localized("account_btn_sign_in")) }, "sign_in_section"),
                                           SectionItem({ makeItem<UserAdapterDelegate::Item>("user", "learner@example.org") }, "user_section") },
            false);
    }
    // Row taps are ignored, since the page only shows the rows.
    void onSignInClicked(const std::string&) override { }
    void onUserClicked(const std::string&) override { }

private:
    DiffAdapter m_adapter;
    TableView* m_table = nullptr;
};

// make builds the root controller. stage is left empty on pages that need no steps after creation,
// and otherwise receives the root and the driver.
struct Page {
    std::string name;
    std::string title;
    std::function<std::unique_ptr<ViewController>()> make;
    std::function<void(ViewController& root, TestDriver& driver)> stage;
};

const std::vector<Page>& pages()
{
    // The table is built once. The lambdas capture nothing and call fixture() only when run, so
    // listing or choosing a page does not build the fixture.
    static const std::vector<Page> all {
        { "sign-in", "Sign-in, e-mail only, button disabled", [] { return signIn(fixture().emailOnly); }, {} },
        { "sign-in-providers", "Sign-in with Apple and Google", [] { return signIn(fixture().allProviders); },
            [](ViewController& root, TestDriver& driver) {
                auto& screen = dynamic_cast<SignInViewController&>(topScreen(root));
                screen.onTextChanged("email", "learner@example.org");
                screen.onTextChanged("password", "secret");
                driver.advance(1);
            } },
        { "sign-in-error", "Sign-in with the server's error", [] { return signIn(fixture().emailOnly); },
            [](ViewController& root, TestDriver& driver) {
                signInRefused(root, driver);
            } },
        { "sign-in-error-providers", "Sign-in with Apple, Google and the server's error",
            [] { return signIn(fixture().allProviders); },
            [](ViewController& root, TestDriver& driver) {
                signInRefused(root, driver);
            } },
        { "sign-in-error-providers-end", "Sign-in with Apple, Google and the server's error, scrolled to its end",
            [] { return signIn(fixture().allProviders); },
            [](ViewController& root, TestDriver& driver) {
                signInRefused(root, driver);
                scrollToEnd(root, driver);
            } },
        { "sign-in-sheet", "Sign-in with Apple and Google, as the menu presents it",
            [] {
                // The access token in the shared account defaults is cleared before the menu is
                // made. The menu-sign-in page does the same.
                AccountDefaults::shared().setAccessToken("");
                return inNavigation(std::make_unique<MenuViewController>());
            },
            [](ViewController& root, TestDriver& driver) {
                // The menu gets one second before the sign-in flow with all providers is presented
                // over its top screen without animation. Another second then passes.
                driver.advance(1);
                topScreen(root).present(signIn(fixture().allProviders), false);
                driver.advance(1);
            } },
        { "sign-up", "Sign-up with the legal text", signUp, {} },
        { "sign-up-end", "Sign-up scrolled to its end", signUp, scrollToEnd },
        { "confirmation-30", "E-mail confirmation, 30 s to wait",
            [] { return inNavigation(EmailConfirmationViewController::create(nullptr, 42, "learner@example.org", 30)); }, {} },
        { "confirmation-0", "E-mail confirmation, resend enabled",
            [] { return inNavigation(EmailConfirmationViewController::create(nullptr, 42, "learner@example.org", 0)); }, {} },
        { "link", "Linking with the e-mail account",
            [] {
                return inNavigation(EnterPasswordToLinkAccountsViewController::create(nullptr, { "learner@example.org", "code", "token", std::nullopt }));
            },
            {} },
        { "link-end", "Linking scrolled to its end",
            [] {
                return inNavigation(EnterPasswordToLinkAccountsViewController::create(nullptr, { "learner@example.org", "code", "token", std::nullopt }));
            },
            scrollToEnd },
        { "reset", "Password reset",
            [] {
                auto screen = std::make_unique<ResetPasswordViewController>();
                screen->prefilledEmail = "learner@example.org";
                return inNavigation(std::move(screen));
            },
            {} },
        { "menu-rows", "The menu's sign-in and user rows", [] { return inNavigation(std::make_unique<RowsScreen>()); }, {} },
        { "menu-sign-in", "Menu tab with the sign-in row",
            [] {
                AccountDefaults::shared().setAccessToken("");
                return inNavigation(std::make_unique<MenuViewController>());
            },
            {} },
        { "menu-user", "Menu tab signed in",
            [] {
                // A sign-in with a fixed token string and the e-mail is stored through the
                // repository before the menu is built.
                fixture().repository.storeSignIn("h.eyJ1c2VyX3V1aWQiOiJ1LTEifQ.s", "learner@example.org");
                return inNavigation(std::make_unique<MenuViewController>());
            },
            {} },
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    gallery::GalleryOptions options;
    const Page* page = nullptr;
    // Handles the flag this tool adds. --ui-language with a value returns 2, so two arguments are
    // consumed. Any other flag returns 0.
    const auto own = [&](const std::string& flag, const char* value) {
        if (flag == "--ui-language" && value) {
            g_uiLanguage = value;
            return 2;
        }
        return 0;
    };
    // A returned status ends the run with that status. Otherwise page points at the chosen entry,
    // which main then dereferences.
    if (auto status = gallery::parseGalleryPage(argc, argv,
            "usage: accountgallery [--device NAME] [--dark] [--page NAME] [--ui-language CODE] [--list] [--screenshot FILE [--scale N]]", options,
            pages(), page, own))
        return *status;

    gallery::GalleryWindow galleryWindow(argc, argv, options);
    Window& window = galleryWindow.window();
    window.makeKey();
    // The fixture is built here, after the language flag is parsed and the window is created, so
    // its preferences hold the chosen language.
    fixture();
    // The page's make and stage are handed to the shared page runner together with the window
    // title.
    return gallery::showGalleryPage(galleryWindow, options, { page->make, page->stage }, "Lexafy Account Gallery");
}
