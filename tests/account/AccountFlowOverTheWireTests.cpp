/*
 * Runs the account screens end to end against a fake HTTP server: the real account service,
 * repository and view controllers live in a window, replies are queued per route, and the main
 * loop and virtual clock are pumped until the screens show an outcome. The tests check that error
 * rows and alerts read in the interface language, that the menu's account rows follow the stored
 * sign-in, and how a Google sign-in through a recording browser starts, fails, is cancelled and is
 * ended. The fixture installs its service and repository through AccountDI and removes them on
 * teardown.
 */
#include "account/AccountDI.h"
#include "account/ServerAccountService.h"
#include "account/ui/EmailConfirmationViewController.h"
#include "account/ui/SignInViewController.h"
#include "core/AccountDefaults.h"
#include "core/BaseService.h"
#include "core/Localization.h"
#include "platform/base/Log.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/services/AppleSignIn.h"
#include "platform/services/BrowserAuthorization.h"
#include "platform/services/DesktopGoogleSignIn.h"
#include "platform/services/ServiceTexts.h"
#include "settings/SettingsDefaults.h"
#include "shell/MenuViewController.h"
#include "tests/account/AccountFixture.h"
#include "tests/core/MapRemoteConfigStorage.h"
#include "tests/support/fakeserver/AccountRoutes.h"
#include "tests/support/fakeserver/FakeGoogle.h"
#include "tests/support/fakeserver/MainLoopPump.h"
#include "tests/support/fixtures/InterfaceTexts.h"
#include "ui/ActionFab.h"
#include "ui/TextRows.h"

#include <nlohmann/json.hpp>

using namespace platform::kit;

namespace {

// Counts onSignedIn calls so a test can check that the flow reported exactly one sign-in.
struct RecordingDelegate final : SignInViewControllerDelegate {
    void onSignedIn() override { ++calls; }
    int calls = 0;
};

// The sign-in flow in a window against the fake server: the real service, repository and screens.
class AccountFlowTest : public AccountTest {
protected:
    AccountFlowTest()
    {
        Application::ensure();
        // The base fixture clears the API base; pointing it at the fake server's "/api" makes the
        // service's requests land on the routes the tests reply on.
        BaseService::setApiBase(server.baseUrl() + "/api");
        service = std::make_unique<ServerAccountService>(AccountDefaults::shared(), settings);
        repository = std::make_unique<AccountRepository>(*service, AccountDefaults::shared());
        // Installs this service and repository as the ones the screens and the menu look up; the
        // destructor passes nulls to remove them.
        AccountDI::override(service.get(), repository.get());
        // A keyed window with a plain root controller gives the tests something to present the
        // sign-in flow from and lets TestDriver tap real buttons.
        window = std::make_unique<Window>(*DeviceProfile::named("phone-notch"));
        window->makeKey();
        auto root = std::make_unique<ViewController>();
        rootScreen = root.get();
        setRootViewController(*window, std::move(root));
        window->layoutIfNeeded();
    }
    ~AccountFlowTest() override
    {
        // Teardown order: dismiss whatever the root presented, advance two seconds so closing
        // animations and timers finish, drop the window with its screens, and only then clear the
        // overrides the screens used.
        rootScreen->dismiss(false);
        time.advanceSeconds(2);
        window.reset();
        AccountDI::override(nullptr, nullptr);
    }

    // The sign-in flow as the menu presents it; its first screen.
    SignInViewController& openSignIn()
    {
        auto flow = SignInViewController::create(&delegate, "", SignInFlow::SIGN_IN_FIRST);
        // create returns a navigation controller; the sign-in screen is taken from its top before
        // ownership moves into present, after which only the raw pointer reaches it.
        auto* screen = dynamic_cast<SignInViewController*>(dynamic_cast<NavigationController&>(*flow).topViewController());
        rootScreen->present(std::move(flow), false);
        // Lets the presentation settle so the returned screen is loaded and laid out.
        time.runUntilIdle();
        return *screen;
    }
    // The text of a screen's red error row; empty without one.
    static std::string errorRow(AccountScreenBase& screen)
    {
        // Scans every section for an item with id "error" that is a text row and returns the first
        // such text; a row whose text is unset also reads as empty.
        for (const auto& section : screen.adapter().dataSource()->sections())
            for (const auto& item : section.items)
                if (auto* text = dynamic_cast<const TextAdapterDelegate::Item*>(item.get()); text && item->id == "error")
                    return text->text.value_or("");
        return std::string();
    }
    // The message of the alert a screen shows; empty without one.
    static std::string alertMessage(ViewController& screen)
    {
        auto* alert = dynamic_cast<AlertController*>(screen.presentedViewController());
        return alert ? alert->message() : std::string();
    }
    // Unlike fakes::runMainLoopUntil it is handed the virtual time, so clock-driven work can move
    // on while the test waits.
    bool pumpUntil(const std::function<bool()>& done) { return fakes::runMainLoopAndClockUntil(time, done); }
    // What `read` shows once `act` has had its answer: the row is cleared as a request starts, so
    // the first text after that is the answer's.
    std::string shownAfter(const std::function<void()>& act, const std::function<std::string()>& read)
    {
        act();
        time.runUntilIdle();
        // The pump's result is ignored: if it gives up, read() returns an empty text and the
        // caller's comparison fails instead.
        pumpUntil([&] { return !read().empty(); });
        return read();
    }

    fakes::FakeServer server;
    fakes::AccountRoutes routes { server };
    SettingsDefaults settings;
    std::unique_ptr<ServerAccountService> service;
    std::unique_ptr<AccountRepository> repository;
    RecordingDelegate delegate;
    std::unique_ptr<Window> window;
    ViewController* rootScreen = nullptr;
};

} // namespace

TEST_F(AccountFlowTest, SignInOverTheWireShowsErrorsThenSignsIn)
{
    auto* screen = &openSignIn();
    TestDriver driver(*window);
    screen->onTextChanged("email", "a+b@example.org");
    screen->onTextChanged("password", "pw");
    // Gives the text changes half a second of virtual time before the first tap.
    driver.advance(0.5);

    // The first attempt gets a 401 with a server text, which the screen shows in its error row.
    routes.reply("sign_in", R"({"success":false,"error":"Wrong password"})", 401);
    ASSERT_TRUE(driver.tap(*screen->signInButton));
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return errorRow(*screen) == "Wrong password"; }));

    // The second attempt's reply carries a token whose payload holds a user_uuid; storing it is
    // what the next wait looks for.
    routes.reply("sign_in", R"({"success":true,"data":{"access_token":")" + token(R"({"user_uuid":"u-9"})") + R"("}})");
    ASSERT_TRUE(driver.tap(*screen->signInButton));
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return AccountDefaults::shared().accessToken().has_value(); }));
    // Two seconds let the flow's dismissal finish before checking that nothing is presented any
    // more.
    driver.advance(2);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
    EXPECT_EQ(AccountDefaults::shared().getString("user_email"), "a+b@example.org");
    // Request 1 is the second, successful attempt; the plus in the address survives form encoding
    // and decoding.
    EXPECT_EQ(fakes::AccountRoutes::parseForm(routes.requests("sign_in").at(1).body).at("email"), "a+b@example.org");
}

TEST_F(AccountFlowTest, MenuShowsTheAccountRowsForAStoredSignIn)
{
    // Collects item ids only from the sign-in and sign-out sections, so other menu rows do not
    // affect the comparisons.
    auto ids = [](const std::vector<SectionItem>& sections) {
        std::vector<std::string> result;
        for (const auto& section : sections)
            for (const auto& item : section.items)
                if (section.id == "sign_in_section" || section.id == "sign_out_section")
                    result.push_back(item->id);
        return result;
    };
    EXPECT_EQ(ids(MenuPresenter::buildSections(std::nullopt, true, MenuPresenter::accountRows())), std::vector<std::string> {});
    AccountDefaults::shared().setAccessToken("");
    EXPECT_EQ(ids(MenuPresenter::buildSections(std::nullopt, true, MenuPresenter::accountRows())), (std::vector<std::string> { "sign_in" }));
    // Storing the sign-in through the repository is enough for accountRows to read the email back
    // and for the menu to offer the user row, sign-out and account deletion, in that order.
    ASSERT_TRUE(repository->storeSignIn(token(R"({"user_uuid":"u"})"), "me@example.org"));
    auto rows = MenuPresenter::accountRows();
    EXPECT_EQ(rows.userEmail, "me@example.org");
    EXPECT_EQ(ids(MenuPresenter::buildSections(std::nullopt, true, rows)), (std::vector<std::string> { "user", "sign_out", "delete_account" }));
}

namespace {

// Records the sections it was last shown and, as text steps in call order, progress, success,
// hide, error and confirmation; every other view call is ignored.
struct RecordingMenuView final : MenuView {
    void showSections(std::vector<SectionItem> s, bool) override { sections = std::move(s); }
    void confirmResetAllProgress() override { }
    void openSupport() override { }
    void openEntry(const std::string&) override { }
    void showProgress() override { steps.push_back("progress"); }
    void flashSuccess() override { steps.push_back("success"); }
    void hideProgress() override { steps.push_back("hide"); }
    void showError(const std::string& text) override { steps.push_back("error:" + text); }
    void confirmAccountDeletion() override { steps.push_back("confirm"); }
    void showMessage(std::optional<std::string>, std::string, std::function<void()>) override { }
    void showRestoreSucceeded(const std::string&) override { }
    void showBackupFailed(const rx::Error&) override { }
    void showRestoreFailed(const rx::Error&) override { }
    void updateBadges() override { }
    std::vector<SectionItem> sections;
    std::vector<std::string> steps;
};

bool hasSection(const std::vector<SectionItem>& sections, const std::string& id)
{
    for (const auto& section : sections)
        if (section.id == id)
            return true;
    return false;
}

} // namespace

TEST_F(AccountFlowTest, MenuSignsOutAndDeletesTheAccount)
{
    ASSERT_TRUE(repository->storeSignIn(token(R"({"user_uuid":"u"})"), "me@example.org"));
    RecordingMenuView view;
    MenuPresenter presenter;
    // attach shows the sections at once, which is why the sign-out section can be checked without
    // pumping.
    presenter.attach(view);
    EXPECT_TRUE(hasSection(view.sections, "sign_out_section"));

    // A failed deletion keeps the sign-in and shows the server's text.
    routes.reply("delete", R"({"success":false,"error":"Try later"})");
    presenter.deleteAccount();
    // A failed deletion produces three steps, so the wait ends once all of them are in.
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return view.steps.size() >= 3; }));
    EXPECT_EQ(view.steps, (std::vector<std::string> { "progress", "hide", "error:Try later" }));
    EXPECT_TRUE(AccountDefaults::shared().accessToken());
    // The delete request carries the stored token as a bearer authorization header.
    EXPECT_EQ(routes.requests("delete").at(0).header("authorization"), "Bearer " + *AccountDefaults::shared().accessToken());

    view.steps.clear();
    routes.reply("delete", R"({"success":true})");
    presenter.deleteAccount();
    // A successful deletion records only progress and success, no hide step, so two steps end the
    // wait.
    ASSERT_TRUE(fakes::runMainLoopUntil([&] { return view.steps.size() >= 2; }));
    EXPECT_EQ(view.steps, (std::vector<std::string> { "progress", "success" }));
    EXPECT_FALSE(AccountDefaults::shared().accessToken());
    EXPECT_FALSE(hasSection(view.sections, "sign_in_section"));

    // Sign-out from a stored sign-in brings the sign-in row back while the rows stay visible.
    ASSERT_TRUE(repository->storeSignIn(token(R"({"user_uuid":"u"})"), "me@example.org"));
    // Rebuilds the view's sections from the sign-in just stored through the repository.
    presenter.reload();
    EXPECT_TRUE(hasSection(view.sections, "sign_out_section"));
    // Tapping delete_account only asks the view to confirm; it sends no request.
    presenter.onItemClick(ListItem("delete_account"));
    EXPECT_EQ(view.steps.back(), "confirm");
    // Sign-out takes effect without pumping: the token is gone and the sections are rebuilt by the
    // time the click returns.
    presenter.onItemClick(ListItem("sign_out"));
    EXPECT_FALSE(AccountDefaults::shared().accessToken());
    EXPECT_FALSE(hasSection(view.sections, "sign_out_section"));
    presenter.detach();
}

// Every failure the account screens show reads in the interface language, whatever the server or
// the connection did; what went wrong technically goes to the log.
TEST_F(AccountFlowTest, EveryFailureOfTheFlowReadsInTheInterfaceLanguage)
{
    // Russian is chosen before the screen opens so its texts load in that language; LogCapture
    // keeps the log lines that the technical causes are checked against.
    prefs.standard().setString("ui_language", "ru");
    platform::LogCapture log;
    auto& screen = openSignIn();
    TestDriver driver(*window);
    screen.onTextChanged("email", "a@b.c");
    screen.onTextChanged("password", "pw");
    driver.advance(0.5);

    // A reply that closes the connection without answering.
    fakes::FakeResponse dropped;
    dropped.dropConnection = true;
    // Builds a 200 reply with a JSON body.
    auto json = [](std::string body) { return fakes::FakeResponse { 200, "application/json", std::move(body), {} }; };
    struct Case {
        const char* name;
        fakes::FakeResponse reply;
        const char* textKey;
    };
    // Each case pairs a reply with the text key its row must show; several different faults all
    // end in the same generic sign-in text.
    const Case cases[] = {
        { "no answer", dropped, "account_error_server_unreachable" },
        { "not JSON", { 502, "text/html", "<html><body>Bad Gateway</body></html>", {} }, "account_error_reply_unreadable" },
        { "success without data", json(R"({"success":true})"), "account_error_sign_in" },
        { "failure without a text", json(R"({"success":false})"), "account_error_sign_in" },
        { "a token that cannot be kept", json(R"({"success":true,"data":{"access_token":")" + token(R"({"user_uuid":5})") + R"("}})"),
            "account_error_sign_in" },
        { "a confirmation without its values", json(R"({"success":true,"data":{"needs_email_confirmation":true}})"), "account_error_sign_in" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routes.reply("sign_in", c.reply);
        // The ASSERT inside the lambda returns from the lambda only; a failed tap is still
        // recorded, and the empty row then fails the comparison.
        const std::string shown = shownAfter([&] { ASSERT_TRUE(driver.tap(*screen.signInButton)); }, [&] { return errorRow(screen); });
        EXPECT_EQ(shown, localized(c.textKey));
        // Checks the shown text against the Russian interface texts, so no server or transport
        // wording slips through.
        EXPECT_TRUE(fixtures::isMadeOfInterfaceTexts(shown, "ru")) << shown;
    }
    // The technical causes appear only in the log: the unreadable reply and the sign-in error.
    EXPECT_TRUE(log.contains("not valid JSON"));
    EXPECT_TRUE(log.contains("Sign in error"));

    // Neither a token nor a confirmation: the alert.
    routes.reply("sign_in", json(R"({"success":true,"data":{}})"));
    const std::string unknown = shownAfter([&] { ASSERT_TRUE(driver.tap(*screen.signInButton)); }, [&] { return alertMessage(screen); });
    EXPECT_EQ(unknown, localized("account_error_unknown"));
    EXPECT_TRUE(fixtures::isMadeOfInterfaceTexts(unknown, "ru")) << unknown;
    // Taps the alert's first action to close it, and a second of virtual time lets it go before
    // the next screen is pushed.
    dynamic_cast<AlertController&>(*screen.presentedViewController()).tapAction(0);
    driver.advance(1);

    // The confirmation screen: its own fixed text in the row, the resend's in an alert.
    auto* navigation = screen.navigationController();
    // The confirmation screen is pushed directly onto the sign-in navigation; the same 7 is later
    // passed to confirmEmail and resendCode.
    navigation->pushViewController(EmailConfirmationViewController::create(&delegate, 7, "a@b.c", 0), false);
    auto& confirmation = dynamic_cast<EmailConfirmationViewController&>(*navigation->topViewController());
    driver.advance(1);
    confirmation.onTextChanged("code", "1234");
    routes.reply("confirm_email", json(R"({"success":false})"));
    // The presenter is called directly rather than through a tap; a failed confirmation shows its
    // fixed text in the row.
    const std::string confirmFailed = shownAfter([&] { confirmation.presenter().confirmEmail(7, "a@b.c"); }, [&] { return errorRow(confirmation); });
    EXPECT_EQ(confirmFailed, localized("account_error_confirm_email"));
    routes.reply("resend_code", json(R"({"success":false})"));
    // A failed resend is reported in an alert rather than in the row.
    const std::string resendFailed = shownAfter([&] { confirmation.presenter().resendCode(7); }, [&] { return alertMessage(confirmation); });
    EXPECT_EQ(resendFailed, localized("account_error_resend_code"));
    for (const auto& shown : { confirmFailed, resendFailed })
        EXPECT_TRUE(fixtures::isMadeOfInterfaceTexts(shown, "ru")) << shown;
}

namespace {

// The desktop Google client against FakeGoogle on the test's server, keeping its tokens in the
// test's secrets store; the browser only records the pages it is sent to. Installed as the
// process's client while it lives.
struct BrowserGoogle {
    // openBrowser records every page it is asked to open and reports success; the client's tokens
    // go to the process's secrets store.
    BrowserGoogle(fakes::FakeServer& server, double now, platform::GoogleConfiguration configuration)
        : google(server)
        , client(platform::GoogleSignInEnvironment {
              .configuration = std::move(configuration),
              .secrets = &platform::PreferenceStore::secrets(),
              .openBrowser = [this](const std::string& url) {
                  opened.push_back(url);
                  return true;
              },
          })
    {
        // The fake's ID tokens expire 3600 seconds after the test's virtual now.
        google.idTokenExpiry = now + 3600;
        // Installed for the object's lifetime; the destructor removes it so no later test reaches
        // a destroyed client.
        platform::setGoogleSignIn(&client);
    }
    ~BrowserGoogle() { platform::setGoogleSignIn(nullptr); }

    // The learner agrees on the page the browser shows last.
    bool agree() { return !opened.empty() && client.handleUrl(google.consent(opened.back())); }

    // Members are built in declaration order, so the fake endpoints and the list the browser
    // lambda fills exist before the client does, and the client is destroyed first.
    fakes::FakeGoogle google;
    std::vector<std::string> opened;
    platform::DesktopGoogleSignIn client;
};

} // namespace

TEST_F(AccountFlowTest, FailedProviderSignInsSayWhyAndACancelledOneStaysSilent)
{
    prefs.standard().setString("ui_language", "ru");
    BrowserGoogle google(server, time.clock().now(), { "test-client-id", server.baseUrl() });
    auto& screen = openSignIn();
    // An attempt clears the row as it starts; its failure is the next text the row shows.
    auto rowAfter = [&](const std::function<void()>& act) {
        act();
        pumpUntil([&] { return !errorRow(screen).empty(); });
        return errorRow(screen);
    };

    std::vector<std::string> opened;
    // A client with an empty configuration; the check below expects it to open no browser.
    platform::DesktopGoogleSignIn unconfigured({ {}, &platform::PreferenceStore::secrets(), [&](const std::string& url) {
                                                    opened.push_back(url);
                                                    return true;
                                                } });
    // The unconfigured client is installed for one attempt only, then the fixture's client comes
    // back.
    platform::setGoogleSignIn(&unconfigured);
    const std::string notConfigured = rowAfter([&] { screen.requestGoogleAuthorization(); });
    platform::setGoogleSignIn(&google.client);
    EXPECT_EQ(notConfigured, localized("account_error_google_not_configured"));
    EXPECT_TRUE(opened.empty());

    // Agreed in the browser, then the token endpoint fails: the learner is told.
    google.google.setNextTokenReply({ 500, "application/json", R"({"error":"internal"})", {} });
    const std::string failed = rowAfter([&] {
        screen.requestGoogleAuthorization();
        // An ASSERT here returns from the lambda only; rowAfter then waits for a row text that may
        // not come.
        ASSERT_TRUE(pumpUntil([&] { return !google.opened.empty(); }));
        ASSERT_TRUE(google.agree());
    });
    EXPECT_EQ(failed, localized("account_error_google_failed"));
    EXPECT_TRUE(routes.requests("sign_in_with_google").empty());

    // Closing the waiting sheet adds nothing.
    screen.requestGoogleAuthorization();
    // The failed round opened the first page, so a second page means this attempt reached the
    // browser.
    ASSERT_TRUE(pumpUntil([&] { return google.opened.size() == 2; }));
    ASSERT_NE(google.client.runningRound(), nullptr);
    // Cancels the waiting round; two seconds and idle let the cancellation finish before checking
    // that the row stayed empty.
    google.client.runningRound()->cancel();
    time.advanceSeconds(2);
    time.runUntilIdle();
    EXPECT_TRUE(google.client.runningRound()->isFinished());
    EXPECT_EQ(errorRow(screen), "") << "a cancellation says nothing, and the last failure went as it started";

    // An Apple client whose browser callback always reports success; the attempt is still expected
    // to end in the unavailable text.
    platform::DesktopAppleSignIn apple({ { "app.lexafy.de-ru", "" }, [](const std::string&) { return true; } });
    platform::setAppleSignIn(&apple);
    const std::string unavailable = rowAfter([&] { screen.requestAppleAuthorization(); });
    // Removed before the checks so no later code reaches the local client.
    platform::setAppleSignIn(nullptr);
    EXPECT_EQ(unavailable, localized("account_error_apple_unavailable"));

    for (const auto& shown : { notConfigured, failed, unavailable })
        EXPECT_TRUE(fixtures::isMadeOfInterfaceTexts(shown, "ru")) << shown;
}

// No browser opens Google's sign-in page: the learner reads why in one alert over the form, which
// adds no row of its own, and the alert offers no address to open by hand (the sign-in round that
// would have taken the reply has ended).
TEST_F(AccountFlowTest, ABrowserThatCannotBeOpenedIsToldOnceWithTheReason)
{
    std::vector<std::string> tried;
    // The browser callback records the attempt and reports that nothing could be opened.
    platform::DesktopGoogleSignIn google({ { "test-client-id", server.baseUrl() }, &platform::PreferenceStore::secrets(), [&](const std::string& url) {
                                              tried.push_back(url);
                                              return false;
                                          } });
    platform::setGoogleSignIn(&google);
    auto& screen = openSignIn();
    // Walks the presentation chain from the root to the topmost controller and returns it only if
    // it is an alert.
    auto alertOnTop = [&]() -> AlertController* {
        ViewController* top = rootScreen;
        while (top->presentedViewController())
            top = top->presentedViewController();
        return dynamic_cast<AlertController*>(top);
    };
    screen.requestGoogleAuthorization();
    ASSERT_TRUE(pumpUntil([&] { return alertOnTop() != nullptr; }));
    // Advancing the clock shows that nothing else appears later: one browser attempt, no retry,
    // and no row text besides the alert.
    time.advanceSeconds(2);
    time.runUntilIdle();
    ASSERT_EQ(tried.size(), 1u);
    EXPECT_EQ(errorRow(screen), "") << "the alert is the one message";
    AlertController* alert = alertOnTop();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), platform::serviceText("platform_signin_no_browser"));
    // The alert's message holds no address of the local server.
    EXPECT_EQ(alert->message().find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(alert->message().find(server.baseUrl()), std::string::npos);
    // The client is a local of this test, so it is removed before the test ends.
    platform::setGoogleSignIn(nullptr);
}

TEST_F(AccountFlowTest, SigningOutOrDeletingTheAccountEndsTheGoogleSignIn)
{
    BrowserGoogle google(server, time.clock().now(), { "test-client-id", server.baseUrl() });
    // Both replies are queued before any sign-in, so each Google sign-in and the deletion meet a
    // successful answer.
    routes.reply("sign_in_with_google",
        R"({"success":true,"data":{"email":"learner@example.com","access_token":")" + token(R"({"user_uuid":"g-1"})") + R"("}})");
    routes.reply("delete", R"({"success":true})");
    // Opens a fresh sign-in flow each time and waits for either a browser page or a restored
    // token, since either can come first.
    auto signInWithGoogle = [&] {
        auto& screen = openSignIn();
        screen.requestGoogleAuthorization();
        // The browser opens only when no earlier sign-in could be restored.
        pumpUntil([&] { return !google.opened.empty() || AccountDefaults::shared().accessToken().has_value(); });
        if (!AccountDefaults::shared().accessToken()) {
            EXPECT_TRUE(google.agree());
        }
        EXPECT_TRUE(pumpUntil([&] { return AccountDefaults::shared().accessToken().has_value(); }));
        // Two seconds and idle let the flow close before the next step.
        time.advanceSeconds(2);
        time.runUntilIdle();
    };

    signInWithGoogle();
    EXPECT_EQ(google.opened.size(), 1u);
    MenuPresenter menu;
    // Signing out from the menu must also remove the Google sign-in kept among the secrets.
    menu.signOut();
    EXPECT_FALSE(platform::PreferenceStore::secrets().has(platform::kGoogleSignInSecretKey));

    google.opened.clear();
    signInWithGoogle();
    EXPECT_EQ(google.opened.size(), 1u) << "signing in after a sign-out goes through the browser again";
    EXPECT_EQ(routes.requests("sign_in_with_google").size(), 2u);

    bool deleted = false;
    // Deletes through the repository directly and waits on the completion; an error is ignored,
    // and the wait then fails.
    auto subscription = AccountDI::accountRepository().deleteAccount().asObservable().subscribe([](const rx::Unit&) {}, [](const rx::Error&) {},
        [&] { deleted = true; });
    ASSERT_TRUE(pumpUntil([&] { return deleted; }));
    // After deletion the secrets store holds no keys at all, and the Google client has no current
    // user.
    EXPECT_EQ(platform::PreferenceStore::secrets().keys(), std::vector<std::string> {}) << "nothing of the account is left among the secrets";
    EXPECT_FALSE(google.client.currentUser());
}

// Agreed in the browser, the sign-in waits for Google's tokens: the sheet stays up with progress,
// so a second tap reaches no button and starts no second round; once the tokens are here, the
// server signs the learner in and the whole flow closes.
TEST_F(AccountFlowTest, ASecondTapWhileGooglesTokensAreFetchedIsIgnoredAndTheFlowCloses)
{
    BrowserGoogle google(server, time.clock().now(), { "test-client-id", server.baseUrl() });
    routes.reply("sign_in_with_google",
        R"({"success":true,"data":{"email":"learner@example.com","access_token":")" + token(R"({"user_uuid":"g-1"})") + R"("}})");
    // Remote config whose sign-in options include Google, so the screen shows the Google button;
    // it is set before the flow is presented.
    auto storage = std::make_shared<coretest::MapRemoteConfigStorage>();
    storage->values["ios_sign_in_options"] = "email,google";
    RemoteConfig withGoogle(storage, AccountDefaults::shared());
    auto flow = SignInViewController::create(&delegate, "", SignInFlow::SIGN_IN_FIRST);
    auto& screen = *dynamic_cast<SignInViewController*>(dynamic_cast<NavigationController&>(*flow).topViewController());
    screen.remoteConfig = &withGoogle;
    rootScreen->present(std::move(flow), false);
    TestDriver driver(*window);
    driver.advance(1);
    ASSERT_FALSE(screen.signInWithGoogleButton->isHidden());

    ASSERT_TRUE(driver.tap(*screen.signInWithGoogleButton));
    ASSERT_TRUE(pumpUntil([&] { return google.opened.size() == 1; }));
    driver.advance(1);
    // FakeGoogle keeps token requests pending from here on, so the flow stays in its waiting state
    // until they are released.
    google.google.holdTokenReplies();
    ASSERT_TRUE(google.agree());
    ASSERT_TRUE(pumpUntil([&] { return google.google.heldTokenRequests() == 1; }));
    driver.advance(1);
    // From the redirect on, the sheet with progress stays presented over the screen.
    EXPECT_NE(screen.presentedViewController(), nullptr) << "the sheet shows progress from the redirect on";

    // The learner taps again, with the pointer and from the keyboard.
    driver.tap(*screen.signInWithGoogleButton);
    screen.requestGoogleAuthorization();
    driver.advance(1);
    EXPECT_EQ(google.opened.size(), 1u) << "no second browser round";

    // Releasing the held token reply lets the round finish and the server sign the learner in.
    google.google.releaseTokenReplies();
    ASSERT_TRUE(pumpUntil([&] { return delegate.calls > 0; }));
    driver.advance(2);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr) << "the whole flow closed";
    EXPECT_TRUE(AccountDefaults::shared().accessToken().has_value());
    // Only one request ever reached sign_in_with_google, and only one browser page was opened.
    EXPECT_EQ(routes.requests("sign_in_with_google").size(), 1u);
    EXPECT_EQ(google.opened.size(), 1u);
}
