/*
 * Tests for the account screens (sign-in, sign-up, account linking, e-mail confirmation and
 * password reset), run in a simulated window with a fake keyboard, pointer and clock. A scripted
 * AccountService replaces the backend through AccountDI::override. Each of its operations answers
 * with a value or an error message, or is held until the test fires the stored emitter. The
 * fixture opens a device window with an empty root controller and presents a flow over it. It
 * settles the fake clock so that animations and replies land before the assertions. Tests check
 * rows, button states, keyboard focus, layout geometry, and what reached the service and
 * AccountDefaults.
 */
#include "account/AccountDI.h"
#include "account/ui/AccountRows.h"
#include "account/ui/EmailConfirmationViewController.h"
#include "account/ui/EnterPasswordToLinkAccountsViewController.h"
#include "account/ui/ResetPasswordViewController.h"
#include "account/ui/SignInViewController.h"
#include "account/ui/SignUpViewController.h"
#include "core/AccountDefaults.h"
#include "core/RemoteConfig.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Label.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "tests/account/AccountFixture.h"
#include "tests/core/MapRemoteConfigStorage.h"
#include "ui/CustomNavigationController.h"
#include "ui/ActionFab.h"
#include "ui/ButtonRows.h"
#include "ui/TextRows.h"

#include <functional>
#include <utility>

using namespace platform::kit;

namespace {

// Replies scripted per operation; a pending reply is held until the test answers it.
class ScriptedAccountService final : public AccountService {
public:
    // One operation's script. reply is either the value to succeed with or the message to fail
    // with. Its default is the message "not scripted", so an unscripted call fails at once instead
    // of hanging.
    template <class T>
    struct Script {
        std::variant<T, std::string> reply = std::string("not scripted");
        // When true, single() hands out a Single that does not finish by itself. The test answers
        // it later through emitter. This wins over reply, so a pending script with a value reply
        // still waits.
        bool pending = false;
        // Only the latest held emitter is kept; a second held request overwrites the first. Tests
        // use std::exchange on it so that one emitter is answered once.
        std::optional<rx::SingleEmitter<T>> emitter;
        // Counted each time single() is called, held or not. A test can therefore tell that a
        // request was sent even when it never gets an answer.
        int calls = 0;

        // Steps run in this order: count the call, then check pending, then return the scripted
        // value, then fall back to failing with the scripted text. For example, reply = "Wrong
        // password" with pending false gives an error Single carrying that message.
        rx::Single<T> single()
        {
            ++calls;
            // The create callback stores the emitter it is handed, which lets the test later call
            // onSuccess or onError on the exact request the screen is waiting on.
            if (pending)
                return rx::Single<T>::create([this](rx::SingleEmitter<T> e) { emitter = e; });
            if (auto* value = std::get_if<T>(&reply))
                return rx::Single<T>::just(*value);
            return rx::Single<T>::error(rx::Error(std::get<std::string>(reply)));
        }
    };

    // Each scripted override first records its arguments in a last* vector and then returns its
    // script's Single. Tests can therefore compare what a screen sent, argument by argument, even
    // for requests that stay held.
    rx::Single<SignInWithAppleResult> signInWithApple(const std::string& code, const std::string& idToken, const std::string& email,
        const std::string& password) override
    {
        lastApple = { code, idToken, email, password };
        return apple.single();
    }
    rx::Single<SignInWithGoogleResult> signInWithGoogle(const std::string& idToken, const std::string& password) override
    {
        lastGoogle = { idToken, password };
        return google.single();
    }
    rx::Single<SignInResult> signIn(const std::string& email, const std::string& password) override
    {
        lastSignIn = { email, password };
        return signInScript.single();
    }
    rx::Single<SignUpResult> signUp(const std::string& email, const std::string& password) override
    {
        lastSignUp = { email, password };
        return signUpScript.single();
    }
    rx::Single<ConfirmEmailResult> confirmEmail(int64_t userId, const std::string& code) override
    {
        // The user id is stored as decimal text so that all of lastConfirm compares as strings;
        // for example, userId 77 and code "0042" give {"77", "0042"}.
        lastConfirm = { std::to_string(userId), code };
        return confirm.single();
    }
    // Records no arguments; tests read resend.calls and the countdown the reply starts.
    rx::Single<ResendEmailConfirmationCodeResult> resendCode(int64_t) override { return resend.single(); }
    // Not scripted through Script: it fails at once with resetFailure when that is set and
    // completes at once otherwise, so it is never held. This is why the reset case in the
    // failed-Return test has no fail function.
    rx::Completable sendPasswordResetLink(const std::string& email) override
    {
        lastReset = email;
        ++resetCalls;
        if (resetFailure)
            return rx::Completable::error(rx::Error(*resetFailure));
        return rx::Completable::complete();
    }
    // Account deletion completes immediately; no test here scripts it.
    rx::Completable deleteAccount() override { return rx::Completable::complete(); }

    // One script per operation that returns a Single; tests set reply or pending on these before
    // the screen sends its request.
    Script<SignInWithAppleResult> apple;
    Script<SignInWithGoogleResult> google;
    Script<SignInResult> signInScript;
    Script<SignUpResult> signUpScript;
    Script<ConfirmEmailResult> confirm;
    Script<ResendEmailConfirmationCodeResult> resend;
    // When set, sendPasswordResetLink fails with this text; reset() makes the next call succeed.
    std::optional<std::string> resetFailure;
    int resetCalls = 0;
    std::vector<std::string> lastApple, lastGoogle, lastSignIn, lastSignUp, lastConfirm;
    std::string lastReset;
};

// Counts onSignedIn so that tests can require the delegate to hear exactly once after a sign-in,
// and not at all when nobody is signed in.
struct RecordingDelegate final : SignInViewControllerDelegate {
    void onSignedIn() override { ++calls; }
    int calls = 0;
};

// Section ids in display order. Comparing them shows which sections a screen currently offers,
// such as error_section appearing between section and register_section.
std::vector<std::string> sectionIds(const std::vector<SectionItem>& sections)
{
    std::vector<std::string> ids;
    for (const auto& section : sections)
        ids.push_back(section.id);
    return ids;
}

// The search stops at the first item whose id matches in any section. If that item is not an
// ItemT, the dynamic_cast returns nullptr rather than searching on, and nullptr also means no row
// has the id.
template <class ItemT>
const ItemT* findRow(const std::vector<SectionItem>& sections, const std::string& id)
{
    for (const auto& section : sections)
        for (const auto& item : section.items)
            if (item->id == id)
                return dynamic_cast<const ItemT*>(item.get());
    return nullptr;
}

class AccountScreensTest : public AccountTest {
protected:
    // The service and repository are overridden before any screen is created, so every screen
    // built in a test reaches the scripted service. The default window is then opened with the
    // phone-notch profile.
    AccountScreensTest()
    {
        Application::ensure();
        AccountDI::override(&service, &repository);
        openWindow("phone-notch");
    }
    // A fresh window of the device `name` in place of the current one.
    void openWindow(const std::string& name)
    {
        // Replacing a window takes three steps in order: dismiss whatever the old root presents,
        // advance two seconds so the dismissal finishes, then destroy the window together with the
        // root it owns.
        if (window) {
            rootScreen->dismiss(false);
            time.advanceSeconds(2);
            window.reset();
        }
        // The window takes its size and insets from the named device profile, which drives the
        // per-device layout checks further down.
        window = std::make_unique<Window>(*DeviceProfile::named(name));
        window->makeKey();
        auto root = std::make_unique<ViewController>();
        // rootScreen is a raw pointer into the window's ownership, so it is valid only until the
        // window is reset or replaced.
        rootScreen = root.get();
        setRootViewController(*window, std::move(root));
        // Lays the window out so the root has its final size before any flow is presented over it.
        window->layoutIfNeeded();
    }
    // Teardown follows openWindow's order: dismiss, let the clock run two seconds, drop the
    // window. Only after the screens are gone is the DI override cleared, leaving both pointers
    // null.
    ~AccountScreensTest() override
    {
        rootScreen->dismiss(false);
        time.advanceSeconds(2);
        window.reset();
        AccountDI::override(nullptr, nullptr);
    }

    // Presents the flow the menu opens and returns its root screen.
    template <class Screen>
    Screen& present(std::unique_ptr<ViewController> flow)
    {
        // The flow must be a NavigationController. The pointer is taken before ownership moves
        // into present, and it is used after settling to find the root screen.
        auto* navigation = dynamic_cast<NavigationController*>(flow.get());
        rootScreen->present(std::move(flow), false);
        settle();
        // The cast's result is dereferenced, so the caller must name the type of the flow's actual
        // top screen.
        return *dynamic_cast<Screen*>(navigation->topViewController());
    }
    // The sign-in and sign-up flows with every provider's button offered.
    template <class Screen>
    std::unique_ptr<ViewController> flowWithEveryProvider(SignInFlow start)
    {
        // The flow's root screen gets allProviders before the flow is presented. Its
        // "ios_sign_in_options" is "email,apple,google", so the screen is laid out with all three
        // ways of signing in.
        auto flow = Screen::create(&delegate, "", start);
        dynamic_cast<Screen&>(*dynamic_cast<NavigationController&>(*flow).topViewController()).remoteConfig = &allProviders;
        return flow;
    }
    // Null when the root presents nothing, or when what it presents is not a navigation
    // controller.
    NavigationController* flowNavigation() const { return dynamic_cast<NavigationController*>(rootScreen->presentedViewController()); }
    // The page currently on top of the presented flow, or null when there is no flow.
    ViewController* top() const { return flowNavigation() ? flowNavigation()->topViewController() : nullptr; }
    // The rows the screen's adapter currently feeds its table; these change as presenters publish
    // new state.
    const std::vector<SectionItem>& sections(AccountScreenBase& screen) { return screen.adapter().dataSource()->sections(); }
    // An empty string means no error shows: either there is no "error" row or its text is unset,
    // which lets tests compare against "".
    std::string errorText(AccountScreenBase& screen)
    {
        auto* row = findRow<TextAdapterDelegate::Item>(sections(screen), "error");
        return row && row->text ? *row->text : std::string();
    }
    // Only an alert presented directly by the given screen counts; any other presented controller
    // yields "".
    std::string alertMessage(ViewController& screen)
    {
        auto* alert = dynamic_cast<AlertController*>(screen.presentedViewController());
        return alert ? alert->message() : std::string();
    }
    // Three steps in order: run queued work, advance the fake clock by seconds (default 1), then
    // run the work that the timers released. Callers pass 2 where a success mark holds the flow
    // open before it closes.
    void settle(double seconds = 1)
    {
        time.runUntilIdle();
        time.advanceSeconds(seconds);
        time.runUntilIdle();
    }
    SignInViewController& signInScreen(const RemoteConfig* config = nullptr)
    {
        // With no config passed, remoteConfig is null. The first test shows that both provider
        // buttons are then hidden.
        auto flow = SignInViewController::create(&delegate, "", SignInFlow::SIGN_IN_FIRST);
        auto* navigation = dynamic_cast<NavigationController*>(flow.get());
        auto* screen = dynamic_cast<SignInViewController*>(navigation->topViewController());
        // The config must be set before presenting, while only the raw pointer is stored. A caller
        // passing a local config must dismiss the screen before that config goes out of scope.
        screen->remoteConfig = config;
        rootScreen->present(std::move(flow), false);
        settle();
        return *screen;
    }

    // Tab round the stops until the ring stands on `stop`; whether it does.
    bool tabTo(const View* stop)
    {
        // Tab is pressed at most 30 times. A false result means the stop was never reached, for
        // example because the view is not a keyboard stop.
        for (int i = 0; i < 30 && window->keyFocus() != stop; ++i)
            window->sendKey("Tab");
        return window->keyFocus() == stop;
    }
    // The frames of a slide, each settling the focus as a drawn frame does, then the rest.
    void slide()
    {
        // Twenty frames of 0.05 s give one second of animation, each advanced through the driver
        // as a drawn frame would be. settle then runs whatever the animation scheduled.
        TestDriver driver(*window);
        for (int frame = 0; frame < 20; ++frame)
            driver.advance(0.05);
        settle();
    }

    // The text field of the form's row `id`, when the row is laid out.
    static TextField* fieldOf(AccountScreenBase& screen, const char* id)
    {
        // Null when the row has no laid-out cell or when its cell is not a text field cell, so
        // callers assert on it before using the field.
        auto* cell = dynamic_cast<TextFieldAdapterDelegateCell*>(screen.adapter().cellForItem(id));
        return cell ? cell->textField : nullptr;
    }

    ScriptedAccountService service;
    // Declared after service because it is built from a reference to it; member order makes
    // service exist first.
    AccountRepository repository { service, AccountDefaults::shared() };
    RecordingDelegate delegate;
    // Built once per fixture with every option turned on; flowWithEveryProvider hands it out
    // through allProviders.
    std::shared_ptr<coretest::MapRemoteConfigStorage> everyProvider = [] {
        auto storage = std::make_shared<coretest::MapRemoteConfigStorage>();
        storage->values["ios_sign_in_options"] = "email,apple,google";
        return storage;
    }();
    // Declared after everyProvider, from which it is constructed.
    RemoteConfig allProviders { everyProvider, AccountDefaults::shared() };
    std::unique_ptr<Window> window;
    // Null until the constructor's openWindow sets it.
    ViewController* rootScreen = nullptr;
};

} // namespace

// With the default config only the form and register sections show, and the provider buttons are
// hidden. The sign-in button needs both fields to be non-empty.
TEST_F(AccountScreensTest, SignInButtonWaitsForEmailAndPassword)
{
    auto& screen = signInScreen();
    EXPECT_EQ(sectionIds(sections(screen)), (std::vector<std::string> { "section", "register_section" }));
    EXPECT_FALSE(screen.signInButton->enabled());
    EXPECT_TRUE(screen.signInWithAppleButton->isHidden());
    EXPECT_TRUE(screen.signInWithGoogleButton->isHidden());
    screen.onTextChanged("email", "a@b.c");
    settle();
    EXPECT_FALSE(screen.signInButton->enabled());
    // A real tap through the driver rather than calling the listener, so that the disabled state
    // is what stops it.
    TestDriver(*window).tap(*screen.signInButton);
    EXPECT_EQ(service.signInScript.calls, 0); // a disabled button takes no taps
    screen.onTextChanged("password", " ");
    settle();
    EXPECT_TRUE(screen.signInButton->enabled()); // blanks count: nothing is trimmed
}

TEST_F(AccountScreensTest, ProviderButtonsFollowTheRemoteOptions)
{
    struct Case {
        const char* options;
        bool apple;
        bool google;
    };
    // Each case builds its own storage and config and presents a fresh sign-in. For example,
    // "email,google" shows Google only and "apple" shows Apple only.
    for (const Case& c : { Case { "email", false, false }, Case { "email,google", false, true }, Case { "apple", true, false } }) {
        auto storage = std::make_shared<coretest::MapRemoteConfigStorage>();
        storage->values["ios_sign_in_options"] = c.options;
        RemoteConfig config(storage, AccountDefaults::shared());
        auto& screen = signInScreen(&config);
        EXPECT_EQ(!screen.signInWithAppleButton->isHidden(), c.apple) << c.options;
        EXPECT_EQ(!screen.signInWithGoogleButton->isHidden(), c.google) << c.options;
        // Dismissed inside the iteration, while config still exists, so the screen never keeps a
        // pointer to a config that has gone.
        rootScreen->dismiss(false);
        settle();
    }
}

TEST_F(AccountScreensTest, SuccessfulSignInStoresClosesAndTellsTheDelegateOnce)
{
    auto& screen = signInScreen();
    // The e-mail contains + and &. The asserts below show that it reaches the service and the
    // stored "user_email" unchanged.
    screen.onTextChanged("email", "a+b&c@b.c");
    screen.onTextChanged("password", "pw");
    // The reply is scripted after typing but before the tap; the screen builds its request only
    // when the listener runs.
    service.signInScript.reply = SignInResult { token(R"({"user_uuid":"u-1"})"), std::nullopt, false, 1 };
    settle();
    // Calls the button's listener directly; settle above has already enabled the button.
    screen.signInButton->listener();
    EXPECT_EQ(service.lastSignIn, (std::vector<std::string> { "a+b&c@b.c", "pw" }));
    EXPECT_EQ(AccountDefaults::shared().getString("user_email"), "a+b&c@b.c");
    EXPECT_EQ(delegate.calls, 0); // the success mark shows first
    // Two seconds let the success mark finish, after which the delegate hears once and the whole
    // flow is dismissed.
    settle(2);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
}

// From the keyboard: Return in the e-mail goes on to the password, Return there signs in once the
// form is filled; before that it only ends the typing.
TEST_F(AccountScreensTest, ReturnInThePasswordSignsIn)
{
    auto& screen = signInScreen();
    TestDriver driver(*window);
    auto field = [&](const char* id) { return fieldOf(screen, id); };
    ASSERT_TRUE(field("email") && field("password"));
    ASSERT_TRUE(field("email")->becomeFirstResponder());
    // The typed newline acts as Return in the e-mail field, moving the keyboard to the password
    // field.
    driver.type("a@b.c\n");
    ASSERT_TRUE(field("password")->isFirstResponder());
    // The password is still empty here, so Return only ends the typing and sends nothing.
    window->sendKey("Return");
    settle();
    EXPECT_EQ(service.signInScript.calls, 0);
    EXPECT_EQ(window->firstResponder(), nullptr);

    // Scripted before the password is typed, so the second Return's request succeeds at once.
    service.signInScript.reply = SignInResult { token(R"({"user_uuid":"u-1"})"), std::nullopt, false, 1 };
    ASSERT_TRUE(field("password")->becomeFirstResponder());
    driver.type("pw");
    settle();
    window->sendKey("Return");
    // Checked without settling: the request goes out synchronously as Return is handled.
    EXPECT_EQ(service.signInScript.calls, 1);
    EXPECT_EQ(service.lastSignIn, (std::vector<std::string> { "a@b.c", "pw" }));
    settle(2);
    EXPECT_EQ(delegate.calls, 1);
}

// Return in a form's last field does what the screen's button does, once the button is enabled;
// before that it only ends the typing.
TEST_F(AccountScreensTest, ReturnInTheLastFieldDoesWhatTheButtonDoes)
{
    // Each case names a screen, the fields filled before the last one, the last field and its
    // text, and the counter of the request its button sends.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ViewController>()> make;
        std::vector<std::pair<const char*, const char*>> before; // fields typed first
        const char* field;
        const char* text;
        std::function<int()> requests;
    };
    // These held requests never answer, so each screen stays up for its checks. The reset screen
    // stays because its request fails.
    service.google.pending = true;
    service.confirm.pending = true;
    service.signUpScript.pending = true;
    service.resetFailure = "not now"; // the screen stays
    // The sign-up flow comes from SignUpViewController::create, which already returns a navigation
    // controller. The other screens are wrapped in CustomNavigationController because present
    // requires one.
    const std::vector<Case> cases {
        { "linking", [&] { return std::make_unique<CustomNavigationController>(EnterPasswordToLinkAccountsViewController::create(&delegate, { "a@b.c", std::nullopt, std::nullopt, "gid" })); },
            {}, "password", "secret", [&] { return service.google.calls; } },
        { "confirmation", [&] { return std::make_unique<CustomNavigationController>(EmailConfirmationViewController::create(&delegate, 77, "a@b.c", 30)); }, {},
            "code", "0042", [&] { return service.confirm.calls; } },
        { "sign-up", [&] { return SignUpViewController::create(&delegate, "", SignInFlow::SIGN_UP_FIRST); }, { { "email", "new@b.c" }, { "password", "pw" } },
            "repeat_password", "pw", [&] { return service.signUpScript.calls; } },
        { "password reset", [&] { return std::make_unique<CustomNavigationController>(std::make_unique<ResetPasswordViewController>()); }, {}, "email",
            "a@b.c", [&] { return service.resetCalls; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // present finds the screen as the flow's top page and returns it as the shared base class;
        // fieldOf then reaches its rows by id.
        auto& screen = present<AccountScreenBase>(c.make());
        TestDriver driver(*window);
        auto field = [&](const char* id) { return fieldOf(screen, id); };
        for (const auto& [id, text] : c.before) {
            ASSERT_TRUE(field(id) && field(id)->becomeFirstResponder());
            driver.type(text);
        }
        // The last field takes the keyboard while still empty, so the first Return meets a
        // disabled button.
        ASSERT_TRUE(field(c.field) && field(c.field)->becomeFirstResponder());
        settle();
        window->sendKey("Return");
        settle();
        EXPECT_EQ(c.requests(), 0) << "nothing typed yet";

        // The keyboard is given back to the field explicitly, since the first Return ended the
        // typing.
        ASSERT_TRUE(field(c.field)->becomeFirstResponder());
        driver.type(c.text);
        settle();
        window->sendKey("Return");
        // Read right after Return, without settling: the request is already counted.
        EXPECT_EQ(c.requests(), 1);
        EXPECT_EQ(window->firstResponder(), nullptr) << "the typing ended";
        rootScreen->dismiss(false);
        settle();
    }
    // The last-call records outlive the dismissed screens, so what each case sent is checked after
    // the loop. For example, linking sent the Google id token "gid" with the password "secret".
    EXPECT_EQ(service.lastGoogle, (std::vector<std::string> { "gid", "secret" }));
    EXPECT_EQ(service.lastConfirm, (std::vector<std::string> { "77", "0042" }));
    EXPECT_EQ(service.lastSignUp, (std::vector<std::string> { "new@b.c", "pw" }));
    EXPECT_EQ(service.lastReset, "a@b.c");
}

// Return pauses the typing while its request runs; a failure (or a check that stops the request)
// gives the keyboard back to the field Return was pressed in, so the learner corrects what they
// typed there and presses Return again.
TEST_F(AccountScreensTest, AfterAFailedReturnTheFieldHasTheKeyboardAgain)
{
    // Each case types text, presses Return, fails, appends correction and presses Return again.
    // sentByFirstReturn is 0 where a local check stops the first request.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ViewController>()> make;
        std::vector<std::pair<const char*, const char*>> before; // fields typed first
        const char* field;
        const char* text;
        const char* correction;
        std::function<int()> requests;
        // Fails the request that waits for its answer, if one does; empty for a service that fails at once.
        std::function<void()> fail;
        int sentByFirstReturn;
    };
    // Takes the held emitter out with std::exchange so that it fires once and the next request can
    // store a fresh one. If nothing is held, the function does nothing.
    auto failWith = [](auto& script, const char* text) -> std::function<void()> {
        return [&script, text] {
            if (auto emitter = std::exchange(script.emitter, std::nullopt))
                emitter->onError(rx::Error(text));
        };
    };
    service.signInScript.pending = true;
    service.google.pending = true;
    service.confirm.pending = true;
    service.signUpScript.pending = true;
    // The reset request fails at once with this text, so its case has no fail function.
    service.resetFailure = "No account has this e-mail";
    // The sign-up case types "one" then "on", which differ, so the first Return sends nothing. The
    // correction "e" makes "one", and the second Return sends a request that the script then
    // fails.
    const std::vector<Case> cases {
        { "sign-in", [&] { return SignInViewController::create(&delegate, "", SignInFlow::SIGN_IN_FIRST); }, { { "email", "a@b.c" } }, "password", "pw", "9",
            [&] { return service.signInScript.calls; }, failWith(service.signInScript, "Wrong password"), 1 },
        { "sign-up with passwords that differ", [&] { return SignUpViewController::create(&delegate, "", SignInFlow::SIGN_UP_FIRST); },
            { { "email", "new@b.c" }, { "password", "one" } }, "repeat_password", "on", "e", [&] { return service.signUpScript.calls; },
            failWith(service.signUpScript, "This e-mail is taken"), 0 },
        { "linking",
            [&] { return std::make_unique<CustomNavigationController>(EnterPasswordToLinkAccountsViewController::create(&delegate, { "a@b.c", std::nullopt, std::nullopt, "gid" })); },
            {}, "password", "secret", "9", [&] { return service.google.calls; }, failWith(service.google, "Wrong password"), 1 },
        { "confirmation", [&] { return std::make_unique<CustomNavigationController>(EmailConfirmationViewController::create(&delegate, 77, "a@b.c", 30)); }, {},
            "code", "0000", "9", [&] { return service.confirm.calls; }, failWith(service.confirm, "Wrong code"), 1 },
        { "password reset", [&] { return std::make_unique<CustomNavigationController>(std::make_unique<ResetPasswordViewController>()); }, {}, "email", "x@b.c",
            "9", [&] { return service.resetCalls; }, {}, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screen = present<AccountScreenBase>(c.make());
        TestDriver driver(*window);
        auto field = [&](const char* id) { return fieldOf(screen, id); };
        // Return, then the failure: at once, or once the request that waits is answered.
        auto returnThenFail = [&](int sent) {
            // before lets fail run only when this Return actually sent a request. After the
            // sign-up mismatch, requests() does not grow, so the error row comes from the local
            // check alone.
            const int before = c.requests();
            window->sendKey("Return");
            EXPECT_EQ(c.requests(), sent);
            if (c.fail && c.requests() > before) {
                // Settles first, so that the screen has taken the keyboard away while the request
                // runs, and only then fails it.
                settle();
                EXPECT_EQ(window->firstResponder(), nullptr) << "no typing while the request runs";
                c.fail();
            }
            settle();
            EXPECT_NE(errorText(screen), "");
            ASSERT_NE(field(c.field), nullptr);
            // The field is looked up again after settling because its cell may have been laid out
            // anew.
            EXPECT_EQ(window->firstResponder(), field(c.field)) << "the keyboard is back in the field";
        };
        for (const auto& [id, text] : c.before) {
            ASSERT_TRUE(field(id) && field(id)->becomeFirstResponder());
            driver.type(text);
        }
        ASSERT_TRUE(field(c.field) && field(c.field)->becomeFirstResponder());
        driver.type(c.text);
        settle();
        returnThenFail(c.sentByFirstReturn);

        // The correction goes where the learner typed, and Return sends it.
        driver.type(c.correction);
        // The correction lands after the earlier text; for example, "0000" plus "9" gives "00009",
        // showing that the field kept its contents when the keyboard came back.
        EXPECT_EQ(field(c.field)->text(), std::string(c.text) + c.correction);
        settle();
        returnThenFail(c.sentByFirstReturn + 1);
        rootScreen->dismiss(false);
        settle();
    }
    // Each service saw the corrected text on the second Return. The sign-up saw "one" because its
    // first Return was stopped before sending.
    EXPECT_EQ(service.lastSignIn, (std::vector<std::string> { "a@b.c", "pw9" }));
    EXPECT_EQ(service.lastSignUp, (std::vector<std::string> { "new@b.c", "one" }));
    EXPECT_EQ(service.lastGoogle, (std::vector<std::string> { "gid", "secret9" }));
    EXPECT_EQ(service.lastConfirm, (std::vector<std::string> { "77", "00009" }));
    EXPECT_EQ(service.lastReset, "x@b.c9");
}

// A request sent by Return that ends in an alert (a reply that signs nobody in): once the learner
// has closed the alert, with the keyboard too, the field Return was pressed in has the keyboard
// again and takes what is typed next.
TEST_F(AccountScreensTest, AfterAnAlertThatEndsAReturnTheFieldHasTheKeyboardAgain)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ViewController>()> make;
        std::vector<std::pair<const char*, const char*>> before; // fields typed first
        const char* field;
        const char* text;
    };
    // Default-constructed replies carry neither a token nor a confirmation nor a link request.
    // Each screen therefore ends the attempt with an "Unknown error" alert.
    service.signInScript.reply = SignInResult {};
    service.signUpScript.reply = SignUpResult {};
    service.google.reply = SignInWithGoogleResult {};
    const std::vector<Case> cases {
        { "sign-in", [&] { return SignInViewController::create(&delegate, "", SignInFlow::SIGN_IN_FIRST); }, { { "email", "a@b.c" } }, "password", "pw" },
        { "sign-up", [&] { return SignUpViewController::create(&delegate, "", SignInFlow::SIGN_UP_FIRST); }, { { "email", "new@b.c" }, { "password", "pw" } },
            "repeat_password", "pw" },
        { "linking",
            [&] { return std::make_unique<CustomNavigationController>(EnterPasswordToLinkAccountsViewController::create(&delegate, { "a@b.c", std::nullopt, std::nullopt, "gid" })); },
            {}, "password", "secret" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screen = present<AccountScreenBase>(c.make());
        TestDriver driver(*window);
        auto field = [&](const char* id) { return fieldOf(screen, id); };
        for (const auto& [id, text] : c.before) {
            ASSERT_TRUE(field(id) && field(id)->becomeFirstResponder());
            driver.type(text);
        }
        ASSERT_TRUE(field(c.field) && field(c.field)->becomeFirstResponder());
        driver.type(c.text);
        settle();
        window->sendKey("Return");
        settle();
        // Stops the case if no alert came, since the steps below close that alert.
        ASSERT_EQ(alertMessage(screen), "Unknown error");
        EXPECT_EQ(window->firstResponder(), nullptr) << "the alert has the keyboard";

        // Return presses the alert's OK button, which dismisses it.
        window->sendKey("Return"); // its OK
        settle();
        EXPECT_EQ(screen.presentedViewController(), nullptr);
        ASSERT_NE(field(c.field), nullptr);
        EXPECT_EQ(window->firstResponder(), field(c.field)) << "the keyboard is back in the field";
        driver.type("9");
        // The typed "9" is appended to the field's text, so the keyboard is back in the same field
        // with its contents kept.
        EXPECT_EQ(field(c.field)->text(), std::string(c.text) + "9");
        rootScreen->dismiss(false);
        settle();
    }
}

// A sign-in that ends while something stands above the flow (an alert, a sheet still closing)
// closes the whole flow, not only what is on top.
TEST_F(AccountScreensTest, ASignInClosesTheWholeFlowWhateverItPresents)
{
    auto& screen = signInScreen();
    // Puts an alert above the sign-in screen before the sign-in completes.
    screen.showErrorAlert("Something");
    settle();
    ASSERT_NE(dynamic_cast<AlertController*>(screen.presentedViewController()), nullptr);
    // Completing the sign-in must dismiss from the root, taking the alert and the flow away
    // together, and must tell the delegate once after the two-second wait.
    screen.completeSignIn();
    settle(2);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
    EXPECT_EQ(delegate.calls, 1);
}

TEST_F(AccountScreensTest, FailuresShowInTheRedRowUntilTheNextRequest)
{
    auto& screen = signInScreen();
    screen.onTextChanged("email", "a@b.c");
    screen.onTextChanged("password", "pw");
    // A string reply makes the scripted Single fail with that text, which the screen shows in its
    // error row.
    service.signInScript.reply = std::string("Wrong password");
    settle();
    screen.signInButton->listener();
    settle();
    EXPECT_EQ(errorText(screen), "Wrong password");
    // The error section is inserted between the form and the register section.
    EXPECT_EQ(sectionIds(sections(screen)), (std::vector<std::string> { "section", "error_section", "register_section" }));
    // The next request clears the row as it starts.
    service.signInScript.pending = true;
    screen.signInButton->listener();
    settle();
    EXPECT_EQ(errorText(screen), "");
    EXPECT_EQ(delegate.calls, 0);
}

TEST_F(AccountScreensTest, EmailRepliesThatSignNobodyIn)
{
    // Each case is a sign-in reply and what it should produce: the error row text, the alert text,
    // and whether the confirmation page is pushed.
    struct Case {
        const char* name;
        SignInResult reply;
        std::string errorRow;
        std::string alert;
        bool opensConfirmation;
    };
    // The cases show the reply's fields in order as token, seconds until a resend, the
    // confirmation flag, and the user id. The confirmation page needs all three of the last
    // fields; a missing id or wait gives "Sign in error", as does a token whose user_uuid is the
    // number 5.
    const Case cases[] = {
        { "neither confirmation nor token", { std::nullopt, std::nullopt, false, 5 }, "", "Unknown error", false },
        { "confirmation without a user id", { std::nullopt, 30, true, std::nullopt }, "Sign in error", "", false },
        { "confirmation without the wait", { std::nullopt, std::nullopt, true, 7 }, "Sign in error", "", false },
        { "token that cannot be kept", { token(R"({"user_uuid":5})"), std::nullopt, std::nullopt, std::nullopt }, "Sign in error", "", false },
        { "confirmation", { std::nullopt, 60, true, 42 }, "", "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screen = signInScreen();
        screen.onTextChanged("email", "typed@b.c");
        screen.onTextChanged("password", "pw");
        service.signInScript.reply = c.reply;
        settle();
        screen.signInButton->listener();
        settle();
        EXPECT_EQ(errorText(screen), c.errorRow);
        EXPECT_EQ(alertMessage(screen), c.alert);
        // The confirmation page is pushed inside the same flow, so it shows up as the flow's top
        // page.
        auto* confirmation = dynamic_cast<EmailConfirmationViewController*>(top());
        EXPECT_EQ(confirmation != nullptr, c.opensConfirmation);
        if (confirmation) {
            // The page takes the reply's id 42 and wait of 60 seconds, together with the e-mail as
            // typed on the form.
            EXPECT_EQ(confirmation->userId, 42);
            EXPECT_EQ(confirmation->email, "typed@b.c");
            EXPECT_EQ(confirmation->secondsUntilResendCode, 60);
        }
        EXPECT_EQ(delegate.calls, 0);
        // None of these replies stores an access token.
        EXPECT_FALSE(AccountDefaults::shared().accessToken());
        rootScreen->dismiss(false);
        settle();
    }
}

TEST_F(AccountScreensTest, AReplyToAClosedFlowDoesNothing)
{
    auto& screen = signInScreen();
    screen.onTextChanged("email", "a@b.c");
    screen.onTextChanged("password", "pw");
    service.signInScript.pending = true;
    settle();
    screen.signInButton->listener();
    // Dismissing the flow while the request is held. The late answer below must not push a page or
    // tell the delegate.
    rootScreen->dismiss(false); // Cancel: nobody is told
    settle();
    // Makes sure the request was really subscribed and held before answering it.
    ASSERT_TRUE(service.signInScript.emitter);
    service.signInScript.emitter->onSuccess(SignInResult { std::nullopt, 30, true, 1 });
    settle(2);
    EXPECT_EQ(delegate.calls, 0);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
}

TEST_F(AccountScreensTest, ProviderRepliesLinkSignInOrFail)
{
    auto& screen = signInScreen();
    // The e-mail stored from an earlier Apple credential; the link page uses it because the reply
    // names none.
    platform::PreferenceStore::standard().setString("apple_id_credential_email", "stored@b.c");
    // Asks for the password: the link screen names the stored e-mail when the reply has none.
    service.apple.reply = SignInWithAppleResult { std::nullopt, std::nullopt, true, 3 };
    // Calls the presenter directly with the e-mail, the authorisation code and an empty identity
    // token. lastApple below records them in the service's order: code, token, e-mail, password.
    screen.presenter().signInWithApple("stored@b.c", "code", "");
    settle();
    auto* link = dynamic_cast<EnterPasswordToLinkAccountsViewController*>(top());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->email, "stored@b.c");
    EXPECT_EQ(link->appleAuthorizationCode, "code");
    EXPECT_EQ(link->appleIdToken, "");
    EXPECT_EQ(service.lastApple, (std::vector<std::string> { "code", "", "stored@b.c", "" }));

    // The password on the link screen repeats the sign-in with it.
    EXPECT_FALSE(link->continueButton->enabled());
    link->onTextChanged("password", "secret");
    settle();
    EXPECT_TRUE(link->continueButton->enabled());
    service.apple.reply = SignInWithAppleResult { std::nullopt, std::nullopt, true, 3 };
    link->onContinueClicked();
    settle();
    // Asked to link again, the reply still has no token, and the screen gives up with an alert
    // instead of pushing another link page.
    EXPECT_EQ(alertMessage(*link), "Unknown error"); // no token, even when asked again
    // Dismisses what the link page presents, which is the alert, leaving the link page on top.
    link->dismiss(false);
    settle();
    service.apple.reply = SignInWithAppleResult { std::nullopt, token(R"({"user_uuid":"apple"})"), std::nullopt, 3 };
    link->onContinueClicked();
    // The repeated sign-in carries the typed password as the fourth argument.
    EXPECT_EQ(service.lastApple, (std::vector<std::string> { "code", "", "stored@b.c", "secret" }));
    settle(2);
    EXPECT_EQ(delegate.calls, 1);
    // The e-mail stored is the one the link page showed.
    EXPECT_EQ(AccountDefaults::shared().getString("user_email"), "stored@b.c");
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
}

TEST_F(AccountScreensTest, GoogleReplyWithNeitherTokenNorLinkIsUnknown)
{
    auto& screen = signInScreen();
    // The reply names an e-mail but has no token, and its third field is false, so no link page
    // opens.
    service.google.reply = SignInWithGoogleResult { "g@b.c", std::nullopt, false, 1 };
    screen.presenter().signInWithGoogle("gid");
    settle();
    EXPECT_EQ(alertMessage(screen), "Unknown error");
    // No page was pushed; the sign-in stays on top with the alert.
    EXPECT_EQ(top(), &screen);
    EXPECT_EQ(service.lastGoogle, (std::vector<std::string> { "gid", "" }));
}

TEST_F(AccountScreensTest, LinkTextEscapesTheEmail)
{
    // The e-mail contains characters that are special in HTML. Finding it verbatim in the plain
    // text of the parsed markup shows that it was escaped before being put into the HTML.
    auto sections = EnterPasswordToLinkAccountsPresenter::buildSections("a&<b>\"x\"@b.c", "", "");
    auto* top = findRow<TextHtmlAdapterDelegate::Item>(sections, "top_text");
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->attrStringFromHtml.plainText().find("a&<b>\"x\"@b.c"), std::string::npos) << top->attrStringFromHtml.plainText();
}

TEST_F(AccountScreensTest, SignUpChecksThePasswordsAndHandsOverToTheConfirmation)
{
    auto& screen = present<SignUpViewController>(SignUpViewController::create(&delegate, "", SignInFlow::SIGN_UP_FIRST));
    // The sign-up offers the form and the legal section, and a visible button to switch to signing
    // in.
    EXPECT_EQ(sectionIds(sections(screen)), (std::vector<std::string> { "section", "legal_section" }));
    EXPECT_FALSE(screen.signInButton->isHidden());
    screen.onTextChanged("email", "new@b.c");
    screen.onTextChanged("password", "one");
    screen.onTextChanged("repeat_password", "two");
    settle();
    // Differing passwords still enable the button; the mismatch is checked only when it is
    // pressed, and no request is sent.
    EXPECT_TRUE(screen.signUpButton->enabled());
    screen.signUpButton->listener();
    settle();
    EXPECT_EQ(errorText(screen), "The passwords don't match");
    EXPECT_EQ(service.signUpScript.calls, 0);

    screen.onTextChanged("repeat_password", "one");
    // A confirmation reply for user 77 with a 30-second wait.
    service.signUpScript.reply = SignUpResult { std::nullopt, 30, true, 77 };
    settle();
    // Typing a matching password does not clear the row; only the next press does.
    EXPECT_EQ(errorText(screen), "The passwords don't match"); // editing leaves the row
    screen.signUpButton->listener();
    settle();
    auto* confirmation = dynamic_cast<EmailConfirmationViewController*>(top());
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->userId, 77);
    EXPECT_EQ(confirmation->email, "new@b.c");
}

TEST_F(AccountScreensTest, TypingLeavesTheButtonsWhereTheyAreForNoKeyboardIsDrawn)
{
    auto& screen = present<SignUpViewController>(SignUpViewController::create(&delegate, "", SignInFlow::SIGN_UP_FIRST));
    settle();
    const auto before = screen.signUpButton->frame();
    // The first row's cell is the e-mail field, which takes the keyboard.
    auto* cell = dynamic_cast<TextFieldAdapterDelegateCell*>(screen.tableView().cellForRow({ 0, 0 }));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->textField->becomeFirstResponder());
    ASSERT_NE(screen.view().window(), nullptr);
    // The simulated window draws no keyboard, so its keyboard frame is empty and nothing has a
    // reason to move.
    EXPECT_TRUE(screen.view().window()->keyboardFrame().isEmpty());
    // Gives any keyboard-driven layout a full second to run before the frame is compared.
    time.advanceSeconds(1);
    settle();
    EXPECT_EQ(screen.signUpButton->frame(), before);
    // Ends the editing so the fixture's teardown dismisses a screen with no active field.
    cell->textField->resignFirstResponder();
}

namespace {

// Where the form's rows and the visible buttons stand, in the screen's coordinates.
struct FormGeometry {
    // Every row of every section, including rows scrolled out of view.
    std::vector<Rect> rows;
    // Only the buttons that are not hidden, in the layout's order, so back() is the lowest one.
    std::vector<Rect> buttons;
};

// Rows and buttons are converted into the screen view's coordinates, so both lists can be compared
// against each other and against the view's height.
FormGeometry formGeometry(AccountScreenBase& screen)
{
    FormGeometry g;
    auto& table = screen.tableView();
    for (int s = 0; s < table.numberOfSections(); ++s)
        for (int r = 0; r < table.numberOfRows(s); ++r)
            g.rows.push_back(table.convertTo(table.rectForRow({ s, r }), &screen.view()));
    for (auto* button : screen.layout().buttons)
        if (!button->isHidden())
            g.buttons.push_back(button->convertTo(button->bounds(), &screen.view()));
    return g;
}

// For failure messages, for example a rect from y 700 to 744 prints as its two edges joined by
// "..".
std::string span(const Rect& r) { return std::to_string(r.minY()) + ".." + std::to_string(r.maxY()); }

// Every button is compared with every row, whether that row is on screen or not.
void expectNoRowUnderAButton(const FormGeometry& g)
{
    for (const Rect& button : g.buttons)
        for (const Rect& row : g.rows)
            EXPECT_FALSE(row.intersects(button)) << "row " << span(row) << " under button " << span(button);
}

} // namespace

TEST_F(AccountScreensTest, NoRowOfTheFormLiesUnderTheButtons)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ViewController>()> make;
    };
    const std::vector<Case> screens {
        { "sign-in",
            [&] { return flowWithEveryProvider<SignInViewController>(SignInFlow::SIGN_IN_FIRST); } },
        { "sign-up",
            [&] { return flowWithEveryProvider<SignUpViewController>(SignInFlow::SIGN_UP_FIRST); } },
        { "link",
            [&] {
                return std::make_unique<CustomNavigationController>(
                    EnterPasswordToLinkAccountsViewController::create(&delegate, { "a@b.c", "code", "token", std::nullopt }));
            } },
        { "reset", [&] { return std::make_unique<CustomNavigationController>(std::make_unique<ResetPasswordViewController>()); } },
        { "confirmation",
            [&] { return std::make_unique<CustomNavigationController>(EmailConfirmationViewController::create(&delegate, 42, "a@b.c", 30)); } },
    };
    // The window is reopened for each device, and every screen is presented fresh in it.
    for (const char* device : { "phone-small", "phone", "phone-notch", "tablet" }) {
        openWindow(device);
        for (const Case& c : screens) {
            SCOPED_TRACE(std::string(device) + " " + c.name);
            auto& screen = present<AccountScreenBase>(c.make());
            const Rect area = screen.view().bounds();
            // The lowest point the buttons may use: the view's height minus its bottom safe-area
            // inset. For example, a height of 812 with an inset of 34 gives 778.
            const double bottom = area.height() - screen.view().safeAreaInsets().bottom;
            const FormGeometry atRest = formGeometry(screen);
            ASSERT_FALSE(atRest.buttons.empty());
            expectNoRowUnderAButton(atRest);
            // On every device except the smallest, the last button's bottom stands exactly kMargin
            // above that line.
            if (std::string(device) != "phone-small") { // roomy: the column stands at the bottom
                EXPECT_DOUBLE_EQ(atRest.buttons.back().maxY(), bottom - AccountScreenLayout::kMargin);
            } else if (std::string(c.name) == "sign-in") { // its three buttons just fit below the form, clear of the edge
                EXPECT_NEAR(atRest.buttons.back().maxY(), bottom - AccountScreenLayout::kMargin, 0.5);
            }

            // Typing once leaves the room for the buttons.
            for (auto* cell : screen.tableView().visibleCells())
                if (auto* field = dynamic_cast<TextFieldAdapterDelegateCell*>(cell); field && field->textField) {
                    ASSERT_TRUE(field->textField->becomeFirstResponder());
                    settle();
                    field->textField->resignFirstResponder();
                    settle();
                    break;
                }

            // The learner drags the form up to its end, beside the buttons.
            TestDriver driver(*window);
            // A drag from 10 points above the safe bottom up to a fifth of the view's height, near
            // the left edge, with both points converted into the window's coordinates for the
            // driver.
            const Point from = screen.view().convertTo(Point { 4, bottom - 10 }, nullptr);
            const Point to = screen.view().convertTo(Point { 4, area.height() * 0.2 }, nullptr);
            // Three drags with three seconds each let any deceleration finish and reach the end of
            // the content.
            for (int i = 0; i < 3; ++i) {
                driver.drag(from, to);
                settle(3);
            }
            auto& table = screen.tableView();
            // The table must rest at its largest offset, so the learner can reach the end of the
            // form.
            EXPECT_NEAR(table.contentOffset().y, table.maximumContentOffset().y, 0.5);
            const FormGeometry atEnd = formGeometry(screen);
            expectNoRowUnderAButton(atEnd);
            // At the end, the last row stops above the first button, so the form never runs under
            // the column.
            EXPECT_LE(atEnd.rows.back().maxY(), atEnd.buttons.front().minY());
            EXPECT_NEAR(atEnd.buttons.back().maxY(), bottom - AccountScreenLayout::kMargin, 0.5); // every button in reach
            rootScreen->dismiss(false);
            settle();
        }
    }
}

// On the smallest phone the sign-up's buttons, and the sign-in's with an error row once the learner
// is back at the top, reach below the edge: a wheel turned anywhere on the page, over the buttons
// too, scrolls the last one fully into view, and so does the keyboard's focus reaching it.
TEST_F(AccountScreensTest, ButtonsBelowTheEdgeComeIntoViewByWheelOrKeyboard)
{
    // The smallest profile, where these two pages have more buttons than fit below the form.
    openWindow("phone-small");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ViewController>()> make;
        std::function<void(AccountScreenBase&)> stage;
    };
    const std::vector<Case> cases {
        { "sign-up",
            [&] { return flowWithEveryProvider<SignUpViewController>(SignInFlow::SIGN_UP_FIRST); },
            [](AccountScreenBase&) { } },
        { "sign-in with an error",
            [&] { return flowWithEveryProvider<SignInViewController>(SignInFlow::SIGN_IN_FIRST); },
            [this](AccountScreenBase& screen) {
                // Publishes an error through the presenter, which adds the error row. Scrolling
                // back to the minimum offset then puts the last button below the edge.
                dynamic_cast<SignInViewController&>(screen).presenter().errorTextSubject.onNext("Wrong e-mail or password");
                settle();
                static_cast<ScrollView&>(screen.tableView()).setContentOffset(screen.tableView().minimumContentOffset());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screen = present<AccountScreenBase>(c.make());
        c.stage(screen);
        settle();
        const double bottom = screen.view().bounds().height() - screen.view().safeAreaInsets().bottom;
        ActionFab* last = screen.layout().buttons.back();
        auto lastFrame = [&] { return last->convertTo(last->bounds(), &screen.view()); };
        // Guards the premise: without a button below the edge, the checks below would pass
        // vacuously.
        ASSERT_GT(lastFrame().maxY(), bottom) << "the case needs a button below the edge";

        // The wheel over the lowest button that still shows, until the form goes no further.
        ActionFab* shown = nullptr;
        // The lowest visible button whose top lies at least 10 points above the edge, so a point 5
        // points into it is on screen.
        for (auto* button : screen.layout().buttons)
            if (!button->isHidden() && button->convertTo(button->bounds(), &screen.view()).minY() < bottom - 10)
                shown = button;
        ASSERT_NE(shown, nullptr);
        // The wheel is placed horizontally centred, 5 points below the top of that button, to show
        // that scrolling works over the buttons and not only over the table.
        const Point over = shown->convertTo(Point { shown->bounds().width() / 2, 5 }, nullptr);
        // Twenty ticks of 40 points each, more than the form can move, so scrolling stops at its
        // end.
        for (int i = 0; i < 20; ++i)
            window->sendScroll(over, Point { 0, 40 });
        settle();
        // At the end, the last button sits kMargin above the edge, give or take half a point, and
        // its top is not above the view.
        EXPECT_LE(lastFrame().maxY(), bottom - AccountScreenLayout::kMargin + 0.5);
        EXPECT_GE(lastFrame().minY(), 0);

        // Back at the top, the keyboard's focus goes to the last button and brings it into view.
        static_cast<ScrollView&>(screen.tableView()).setContentOffset(screen.tableView().minimumContentOffset());
        settle();
        ASSERT_GT(lastFrame().maxY(), bottom);
        ASSERT_TRUE(tabTo(last));
        settle();
        // Tab focus on the last button scrolls it fully into view, without the extra kMargin the
        // wheel leaves.
        EXPECT_LE(lastFrame().maxY(), bottom + 0.5);
        EXPECT_GE(lastFrame().minY(), 0);
        // Ends any editing left over so the flow dismisses cleanly before the next case.
        if (auto* responder = window->firstResponder())
            responder->resignFirstResponder();
        rootScreen->dismiss(false);
        settle();
    }
}

// On the smallest phone an error row that appears while the whole column shows (the sign-in page
// at rest, the sign-up page scrolled to its end) leaves every button where it was and whole: the
// form makes the room by scrolling up, rather than pushing the lowest button below the edge.
TEST_F(AccountScreensTest, AnErrorRowLeavesAWholeColumnWhole)
{
    openWindow("phone-small");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ViewController>()> make;
        bool scrollToTheEnd;
        std::function<void(AccountScreenBase&, const std::string&)> fail;
    };
    // Each case publishes an error through its own presenter type. The sign-up case first scrolls
    // to its end so that its whole column shows.
    const std::vector<Case> cases {
        { "sign-in at rest", [&] { return flowWithEveryProvider<SignInViewController>(SignInFlow::SIGN_IN_FIRST); }, false,
            [](AccountScreenBase& screen, const std::string& text) { dynamic_cast<SignInViewController&>(screen).presenter().errorTextSubject.onNext(text); } },
        { "sign-up at its end", [&] { return flowWithEveryProvider<SignUpViewController>(SignInFlow::SIGN_UP_FIRST); }, true,
            [](AccountScreenBase& screen, const std::string& text) { dynamic_cast<SignUpViewController&>(screen).presenter().errorTextSubject.onNext(text); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screen = present<AccountScreenBase>(c.make());
        settle();
        if (c.scrollToTheEnd) {
            // Scrolls with the wheel at mid-height, near the left edge, 20 ticks of 40 points, to
            // reach the sign-up's end.
            const Point over = screen.view().convertTo(Point { 4, screen.view().bounds().height() / 2 }, nullptr);
            for (int i = 0; i < 20; ++i)
                window->sendScroll(over, Point { 0, 40 });
            settle();
        }
        const double bottom = screen.view().bounds().height() - screen.view().safeAreaInsets().bottom;
        const FormGeometry before = formGeometry(screen);
        // At least three buttons must show. The last one must end within the safe bottom, with
        // half a point of slack, so the whole column is in view before the error appears.
        ASSERT_GE(before.buttons.size(), 3u);
        ASSERT_LE(before.buttons.back().maxY(), bottom + 0.5) << "the case needs the whole column in view";

        // The message is long enough to take more than one line in the row.
        c.fail(screen, "Signing in with Apple did not work. Please try again.");
        settle();
        ASSERT_NE(errorText(screen), "");
        const FormGeometry after = formGeometry(screen);
        ASSERT_EQ(after.buttons.size(), before.buttons.size());
        // Each button keeps its top within half a point of where it stood, so the form made the
        // room by scrolling rather than moving the column.
        for (size_t i = 0; i < after.buttons.size(); ++i)
            EXPECT_NEAR(after.buttons[i].minY(), before.buttons[i].minY(), 0.5) << "button " << i;
        EXPECT_LE(after.buttons.back().maxY(), bottom + 0.5);
        expectNoRowUnderAButton(after);
        rootScreen->dismiss(false);
        settle();
    }
}

TEST_F(AccountScreensTest, ConfirmationCountsDownAndConfirms)
{
    // The confirmation page is opened from the sign-up, as a page pushed in the same flow, for
    // user 77 with a 30-second wait.
    auto& signUp = present<SignUpViewController>(SignUpViewController::create(&delegate, "", SignInFlow::SIGN_UP_FIRST));
    signUp.openEmailConfirmation(77, "new@b.c", 30);
    // Runs queued work without advancing the clock, so the label is read at the start of the
    // countdown.
    time.runUntilIdle();
    auto& screen = *dynamic_cast<EmailConfirmationViewController*>(top());
    auto resendLabel = [&] {
        auto* row = findRow<SecondaryButtonAdapterDelegate::Item>(sections(screen), "resend");
        return std::make_pair(row->rightLabel.value_or(""), row->enabled);
    };
    // The resend row shows the seconds as its right label and stays disabled while counting.
    EXPECT_EQ(resendLabel(), std::make_pair(std::string("30"), false));
    time.advanceSeconds(1);
    // One second in, the label still reads 30. It first drops at two seconds, and 31 seconds in
    // all leave it empty with the row enabled.
    EXPECT_EQ(resendLabel(), std::make_pair(std::string("30"), false));
    time.advanceSeconds(1);
    EXPECT_EQ(resendLabel(), std::make_pair(std::string("29"), false));
    time.advanceSeconds(29);
    EXPECT_EQ(resendLabel(), std::make_pair(std::string(""), true));

    // The code field has the keyboard half a second after the screen loaded.
    auto* cell = dynamic_cast<TextFieldAdapterDelegateCell*>(screen.tableView().cellForRow({ 0, 0 }));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->textField->isFirstResponder());
    // A replacement containing a letter is refused and the all-digit "0042" is accepted.
    EXPECT_FALSE(cell->shouldChangeCharacters("", 0, 0, "12a"));
    EXPECT_TRUE(cell->shouldChangeCharacters("", 0, 0, "0042"));

    // A new code restarts the countdown; a failure to get one is an alert.
    service.resend.reply = ResendEmailConfirmationCodeResult { 5 };
    screen.onSecondaryButtonTap("resend");
    time.runUntilIdle();
    EXPECT_EQ(resendLabel(), std::make_pair(std::string("5"), false));
    // Seven seconds let the 5-second countdown run out, so the row can be pressed again.
    time.advanceSeconds(7);
    service.resend.reply = std::string("Too many codes");
    screen.onSecondaryButtonTap("resend");
    time.runUntilIdle();
    // A failed resend shows an alert, not the form's error row.
    EXPECT_EQ(alertMessage(screen), "Too many codes");
    EXPECT_EQ(errorText(screen), "");
    // Closes the alert before the confirmation part of the test.
    screen.dismiss(false);
    settle();

    // A wrong code shows in the error row, and the service records user 77 with the typed code.
    service.confirm.reply = std::string("Wrong code");
    screen.onTextChanged("code", "0042");
    settle();
    screen.confirmEmailButton->listener();
    settle();
    EXPECT_EQ(errorText(screen), "Wrong code");
    EXPECT_EQ(service.lastConfirm, (std::vector<std::string> { "77", "0042" }));
    // A token reply signs in. The stored "user_uuid" comes from the token and "user_email" from
    // the address the page was opened with.
    service.confirm.reply = ConfirmEmailResult { token(R"({"user_uuid":"u-77"})") };
    screen.confirmEmailButton->listener();
    settle(2);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(AccountDefaults::shared().getString("user_uuid"), "u-77");
    EXPECT_EQ(AccountDefaults::shared().getString("user_email"), "new@b.c");
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
}

TEST_F(AccountScreensTest, CountdownClampsTheServersSeconds)
{
    // The presenter is built directly on the fixture's repository, with no screen, to check the
    // clamping alone.
    EmailConfirmationPresenter presenter(repository);
    struct Case {
        int64_t seconds;
        int64_t shown;
    };
    // The server's seconds are clamped to the range 0 to 86,400: -5 and 0 both show 0, while
    // 86,401 and INT64_MAX both show 86,400.
    for (const Case& c : { Case { -5, 0 }, Case { 0, 0 }, Case { 86'401, 86'400 }, Case { INT64_MAX, 86'400 } }) {
        presenter.startCountdown(c.seconds);
        EXPECT_EQ(presenter.secondsBeforeResendEmailSubject.value(), c.shown) << c.seconds;
    }
}

TEST_F(AccountScreensTest, ResetPasswordSendsTheTypedEmailAndReturns)
{
    auto& signIn = signInScreen();
    // The e-mail has spaces on both sides. They reach the reset request unchanged, as the check on
    // lastReset shows.
    signIn.onTextChanged("email", " spaced@b.c ");
    settle();
    // The link row opens the reset page inside the flow with the typed e-mail, which already
    // enables its button.
    signIn.onSecondaryButtonTap("forgot_password");
    settle();
    auto* reset = dynamic_cast<ResetPasswordViewController*>(top());
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->resetButton->enabled());
    // The first request fails, so its text appears in the reset page's error row.
    service.resetFailure = "Unknown address";
    reset->resetButton->listener();
    settle();
    EXPECT_EQ(errorText(*reset), "Unknown address");
    // The next request succeeds, which clears the row and shows the alert.
    service.resetFailure.reset();
    reset->resetButton->listener();
    settle();
    EXPECT_EQ(service.lastReset, " spaced@b.c ");
    EXPECT_EQ(errorText(*reset), "");
    auto* alert = dynamic_cast<AlertController*>(reset->presentedViewController());
    ASSERT_NE(alert, nullptr);
    // Runs the alert's first action and then dismisses it, after which the flow's top is the
    // sign-in page again.
    alert->actions().at(0).handler();
    reset->dismiss(false);
    settle();
    EXPECT_EQ(top(), &signIn);
}

// "Forgot your password?" and "Send the code again" are one keyboard stop each: the row. Return and
// Space on it do what the words do, and so does a click on the row beside the words. A row that
// waits (the code's countdown) is no stop, and a click on it does nothing.
TEST_F(AccountScreensTest, ALinkRowIsOneStopThatActsFromAnywhereOnIt)
{
    // Each case names a screen, its link row, how long the row waits before it can act, how to
    // tell that it acted, and how to undo that before the next check.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ViewController>()> make;
        const char* row;
        int waitSeconds; // until the row may act
        std::function<bool()> acted;
        std::function<void()> back; // to the form, nothing acted
    };
    // A zero wait in the reply leaves no countdown after each send, so the row can act again at
    // once for the Space and click checks.
    service.resend.reply = ResendEmailConfirmationCodeResult { 0 };
    // The forgot-password case undoes its action by popping the reset page. The resend case undoes
    // it by zeroing the call count.
    const std::vector<Case> cases {
        { "forgot password", [&] { return SignInViewController::create(&delegate, "", SignInFlow::SIGN_IN_FIRST); }, "forgot_password", 0,
            [&] { return dynamic_cast<ResetPasswordViewController*>(top()) != nullptr; },
            [&] {
                (void)flowNavigation()->popViewController(false);
                settle();
            } },
        { "send the code again", [&] { return std::make_unique<CustomNavigationController>(EmailConfirmationViewController::create(&delegate, 77, "a@b.c", 2)); },
            "resend", 3, [&] { return service.resend.calls == 1; }, [&] { service.resend.calls = 0; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screen = present<AccountScreenBase>(c.make());
        TestDriver driver(*window);
        // Looked up again each time, since the cell for the row can be replaced when the table
        // reloads.
        auto row = [&] { return screen.adapter().cellForItem(c.row); };
        ASSERT_NE(row(), nullptr);
        // The stops met going round with Tab once, that lie on the row.
        auto stopsOnTheRow = [&] {
            std::vector<View*> round, onRow;
            for (int i = 0; i < 30; ++i) {
                window->sendKey("Tab");
                View* at = window->keyFocus() ? window->keyFocus() : window->firstResponder();
                if (!round.empty() && at == round.front())
                    break;
                round.push_back(at);
                if (at && (at == row() || at->isDescendantOf(row())))
                    onRow.push_back(at);
            }
            return onRow;
        };
        // A point 24 points in from the row's right edge, at half its height: beside the words,
        // not on them.
        const Point besideTheWords = row()->convertTo(Point { row()->bounds().width() - 24, row()->bounds().height() / 2 }, nullptr);
        // While the countdown runs, the row is no stop, and neither a click beside the words nor a
        // tap on its button sends anything.
        if (c.waitSeconds > 0) {
            EXPECT_TRUE(stopsOnTheRow().empty()) << "a waiting row is no stop";
            driver.tap(besideTheWords);
            driver.tap(*dynamic_cast<SecondaryButtonAdapterDelegateCell*>(row())->buttonView);
            settle();
            EXPECT_FALSE(c.acted());
            settle(c.waitSeconds);
        }
        const std::vector<View*> stops = stopsOnTheRow();
        // Exactly one stop, and it is the row itself rather than a button inside it.
        ASSERT_EQ(stops, std::vector<View*> { row() }) << "one stop, the row";

        auto focusTheRow = [&] { ASSERT_TRUE(tabTo(row())); };
        focusTheRow();
        // Return on the focused row acts.
        window->sendKey("Return");
        settle();
        EXPECT_TRUE(c.acted()) << "Return";
        c.back();

        focusTheRow();
        // Space, sent as text, acts as well.
        window->sendText(" ");
        settle();
        EXPECT_TRUE(c.acted()) << "Space";
        c.back();

        driver.tap(besideTheWords);
        settle();
        EXPECT_TRUE(c.acted()) << "a click beside the words";
        c.back();
        rootScreen->dismiss(false);
        settle();
    }
}

// With the keyboard alone: the link row opens the reset page, Return in its e-mail sends the link,
// Return closes the alert and goes back, and the sign-in form's first empty field has the keyboard
// (not the sheet's close button, which one more Return would press).
TEST_F(AccountScreensTest, AfterTheResetAlertTheSignInFormsFirstEmptyFieldHasTheKeyboard)
{
    // Each case gives the fields filled on the sign-in form first, the text typed on the reset
    // page after what it shows, and the sign-in field expected to have the keyboard afterwards.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> typed; // on the sign-in form first
        const char* resetEmail; // typed on the reset page after what it shows
        const char* expected;
    };
    // With nothing typed, the reset page needs its own e-mail and the sign-in e-mail gets the
    // keyboard. With the e-mail typed, or both fields typed, the password gets it.
    const std::vector<Case> cases {
        { "nothing typed", {}, "x@b.c", "email" },
        { "an e-mail typed", { { "email", "a@b.c" } }, "", "password" },
        { "both typed", { { "email", "a@b.c" }, { "password", "pw" } }, "", "password" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& signIn = signInScreen();
        TestDriver driver(*window);
        for (const auto& [id, text] : c.typed) {
            ASSERT_TRUE(fieldOf(signIn, id) && fieldOf(signIn, id)->becomeFirstResponder());
            driver.type(text);
        }
        settle();
        // The link row's cell; the ring counts as on the row when its focus is the cell or any
        // view inside it.
        auto* forgot = signIn.adapter().cellForItem("forgot_password");
        ASSERT_NE(forgot, nullptr);
        auto onForgot = [&] { return window->keyFocus() && (window->keyFocus() == forgot || window->keyFocus()->isDescendantOf(forgot)); };
        for (int i = 0; i < 30 && !onForgot(); ++i)
            window->sendKey("Tab");
        ASSERT_TRUE(onForgot());
        window->sendKey("Return");
        settle();
        auto* reset = dynamic_cast<ResetPasswordViewController*>(top());
        ASSERT_NE(reset, nullptr);
        // The reset page gives its e-mail field the keyboard as soon as it opens.
        ASSERT_EQ(window->firstResponder(), fieldOf(*reset, "email"));
        driver.type(c.resetEmail);
        // Return in the reset e-mail sends the link; the script succeeds, so an alert appears.
        window->sendKey("Return");
        settle();
        ASSERT_NE(dynamic_cast<AlertController*>(reset->presentedViewController()), nullptr);
        window->sendKey("Return"); // its OK
        settle();
        ASSERT_EQ(top(), &signIn);
        ASSERT_NE(fieldOf(signIn, c.expected), nullptr);
        EXPECT_EQ(window->firstResponder(), fieldOf(signIn, c.expected));
        // No key focus stands on the sheet's close button, so the next Return cannot close the
        // sheet.
        EXPECT_EQ(window->keyFocus(), nullptr);
        window->sendKey("Return");
        settle();
        EXPECT_EQ(top(), &signIn) << "the sheet stays";
        rootScreen->dismiss(false);
        settle();
    }
}

// Escape on a page pushed inside the sign-in sheet goes back one page, as its back button does, and
// what was typed on the first page stays and its first empty field has the keyboard; on the first
// page it closes the sheet. From a field being edited, as the learner presses it.
TEST_F(AccountScreensTest, EscapeOnAPagePushedInTheSheetGoesBackOnePage)
{
    struct Case {
        const char* page;
        std::function<void(SignInViewController&)> open;
        std::vector<const char*> fields;
    };
    // Each case opens a page directly from the sign-in screen and names the fields to fill there.
    // The last case has neither and opens the reset page by tapping the link row.
    const std::vector<Case> cases {
        { "sign up", [](SignInViewController& s) { s.openSignUp(""); }, { "email", "password", "repeat_password" } },
        { "link", [](SignInViewController& s) { s.openLinkAccounts({ .email = "me@b.c", .googleIdToken = "gid" }); }, { "password" } },
        { "confirmation code", [](SignInViewController& s) { s.openEmailConfirmation(77, "me@b.c", 30); }, { "code" } },
        { "reset password", [](SignInViewController& s) { s.openResetPassword("me@b.c"); }, { "email" } },
        // Clicked open, its own field taking the keyboard as it comes.
        { "reset password by a click", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        auto& signIn = signInScreen();
        TestDriver driver(*window);
        ASSERT_NE(fieldOf(signIn, "email"), nullptr);
        // The e-mail field is tapped, not focused in code, so the learner is editing when the page
        // is opened.
        ASSERT_TRUE(driver.tap(*fieldOf(signIn, "email")));
        ASSERT_EQ(window->firstResponder(), fieldOf(signIn, "email"));
        driver.type("me@b.c");
        if (c.open)
            c.open(signIn);
        else
            ASSERT_TRUE(driver.tap(*signIn.adapter().cellForItem("forgot_password")));
        settle();
        auto* page = dynamic_cast<AccountScreenBase*>(top());
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page, &signIn);
        // Each field on the pushed page gets "12345", so the Escape below comes from a field being
        // edited.
        for (const char* id : c.fields) {
            TextField* field = fieldOf(*page, id);
            ASSERT_NE(field, nullptr) << id;
            ASSERT_TRUE(field->becomeFirstResponder()) << id;
            driver.type("12345");
        }

        window->sendKey("Escape");
        // slide runs the pop animation frame by frame, as the focus is settled on drawn frames.
        slide();
        ASSERT_NE(flowNavigation(), nullptr) << "the sheet stays";
        EXPECT_EQ(top(), &signIn);
        ASSERT_NE(fieldOf(signIn, "email"), nullptr);
        EXPECT_EQ(fieldOf(signIn, "email")->text(), "me@b.c");
        // The presenter still holds the typed e-mail, not only the field.
        EXPECT_EQ(signIn.presenter().emailSubject.value(), "me@b.c");
        // The keyboard goes on where the form is still empty, not to the sheet's close button,
        // which one more Return would press.
        EXPECT_EQ(window->firstResponder(), fieldOf(signIn, "password"));
        // No key focus is left on the sheet's controls.
        EXPECT_EQ(window->keyFocus(), nullptr);
        window->sendKey("Return");
        settle();
        EXPECT_EQ(top(), &signIn) << "Return keeps the sheet";

        // On the first page Escape closes the whole sheet.
        window->sendKey("Escape");
        settle();
        EXPECT_EQ(rootScreen->presentedViewController(), nullptr) << "the first page closes the sheet";
    }
}

// With the keyboard alone, Escape on the page the ring opened brings the ring back to the row that
// opened it.
TEST_F(AccountScreensTest, EscapeOnAPageTheRingOpenedGivesTheRingBackToItsRow)
{
    auto& signIn = signInScreen();
    TestDriver driver(*window);
    // The e-mail field is tapped and filled before the ring moves to the link row.
    ASSERT_TRUE(driver.tap(*fieldOf(signIn, "email")));
    driver.type("me@b.c");
    auto* forgot = signIn.adapter().cellForItem("forgot_password");
    ASSERT_NE(forgot, nullptr);
    ASSERT_TRUE(tabTo(forgot));
    window->sendKey("Return");
    settle();
    ASSERT_NE(dynamic_cast<ResetPasswordViewController*>(top()), nullptr);

    window->sendKey("Escape");
    slide();
    ASSERT_EQ(top(), &signIn);
    // Because the page was opened with the ring, the ring goes back to the link row, and no field
    // takes the keyboard.
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(window->keyFocus(), signIn.adapter().cellForItem("forgot_password"));
    EXPECT_EQ(fieldOf(signIn, "email")->text(), "me@b.c");
}

// With the keyboard alone, a new code sent from "Send the code again" gives the code field the
// keyboard, as the new code is typed next; the ring does not fall to the back arrow, which one more
// Return would press.
TEST_F(AccountScreensTest, ANewCodeSentByTheKeyboardGivesTheCodeFieldTheKeyboard)
{
    auto& signUp = present<SignUpViewController>(SignUpViewController::create(&delegate, "", SignInFlow::SIGN_UP_FIRST));
    // A 2-second wait; settle(3) below lets it run out so the resend row can act.
    signUp.openEmailConfirmation(77, "new@b.c", 2);
    settle(3);
    auto& screen = *dynamic_cast<EmailConfirmationViewController*>(top());
    TestDriver driver(*window);
    // "12" goes into the code field, which holds the keyboard, as its text shows at the end.
    driver.type("12");
    auto* resend = screen.adapter().cellForItem("resend");
    ASSERT_NE(resend, nullptr);
    ASSERT_TRUE(tabTo(resend));
    // A 60-second wait for the new code, so the row is busy again after this send.
    service.resend.reply = ResendEmailConfirmationCodeResult { 60 };
    window->sendKey("Return");
    settle();
    ASSERT_EQ(service.resend.calls, 1);
    ASSERT_EQ(top(), &screen);
    EXPECT_EQ(window->firstResponder(), fieldOf(screen, "code"));
    // The ring leaves the resend row and stands on nothing, so it does not fall to the back arrow.
    EXPECT_EQ(window->keyFocus(), nullptr);
    window->sendKey("Return");
    settle();
    EXPECT_EQ(top(), &screen) << "the page stays";
    EXPECT_EQ(fieldOf(screen, "code")->text(), "12");
}

TEST_F(AccountScreensTest, AccountRowsBindAndReportTaps)
{
    // Records each tap as the row kind followed by the item id, in the order the taps arrive.
    struct Listener : SignInAdapterDelegateListener, UserAdapterDelegateListener {
        void onSignInClicked(const std::string& id) override { ids.push_back("sign_in:" + id); }
        void onUserClicked(const std::string& id) override { ids.push_back("user:" + id); }
        std::vector<std::string> ids;
    } listener;
    SignInAdapterDelegate signInRows(&listener);
    UserAdapterDelegate userRows(&listener);
    SignInAdapterDelegateCell signInCell;
    UserAdapterDelegateCell userCell;

    signInCell.signInClicked(); // no listener yet: ignored
    // Binding attaches the listener to the cell. The user row is bound with an empty e-mail, which
    // its label shows as empty text.
    signInRows.bind(signInCell, SignInAdapterDelegate::Item("sign_in", "Sign in"), false);
    userRows.bind(userCell, UserAdapterDelegate::Item("user", ""), false);
    signInCell.signInClicked();
    // These two taps come after binding and are reported in order: sign-in first, then user.
    userCell.handleTap();
    EXPECT_EQ(listener.ids, (std::vector<std::string> { "sign_in:sign_in", "user:user" }));
    EXPECT_EQ(userCell.emailLabel->text(), "");
    EXPECT_EQ(signInCell.signInButton->currentTitle(), "Sign in");

    // isContentTheSame compares the items' shown text: the same title matches, while another title
    // or another e-mail does not.
    EXPECT_TRUE(SignInAdapterDelegate::Item("sign_in", "Sign in").isContentTheSame(SignInAdapterDelegate::Item("sign_in", "Sign in")));
    EXPECT_FALSE(SignInAdapterDelegate::Item("sign_in", "Sign in").isContentTheSame(SignInAdapterDelegate::Item("sign_in", "Войти")));
    EXPECT_FALSE(UserAdapterDelegate::Item("user", "a@b.c").isContentTheSame(UserAdapterDelegate::Item("user", "b@b.c")));
}

#include "platform/services/FakeAppleSignIn.h"
#include "platform/services/FakeGoogleSignIn.h"

TEST_F(AccountScreensTest, GoogleRestoresAFreshTokenOrSignsInInteractively)
{
    platform::FakeGoogleSignIn google;
    // Installs the fake Google service for this test and removes it at the end, so later tests do
    // not meet it.
    platform::setGoogleSignIn(&google);
    auto& screen = signInScreen();
    // The service asks to link, so a sign-in that reaches it pushes the link page.
    service.google.reply = SignInWithGoogleResult { std::nullopt, std::nullopt, true, 1 };
    const double now = time.clock().now();
    // A fake Google user whose token expires expiresIn seconds after the test's current clock
    // time.
    auto user = [&](double expiresIn, std::string email = "g@b.c") {
        auto u = platform::FakeGoogleSignIn::makeUser(std::move(email), {}, now + expiresIn);
        return u;
    };

    // A token good for 400 s is used at once.
    screen.requestGoogleAuthorization();
    // A token good for 400 s needs only the restore step: the service is called once and the link
    // page is pushed.
    ASSERT_TRUE(google.answer(user(400)));
    time.runUntilIdle();
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore" }));
    EXPECT_EQ(service.google.calls, 1);
    EXPECT_NE(dynamic_cast<EnterPasswordToLinkAccountsViewController*>(top()), nullptr);
    // Back to the sign-in page before the next attempt.
    flowNavigation()->popToRootViewController(false);
    settle();

    // 200 s is too short: the interactive sign-in starts; cancelling it changes nothing.
    google.calls.clear();
    // A token that expires in 200 s makes the screen follow the restore with the interactive
    // sign-in.
    screen.requestGoogleAuthorization();
    ASSERT_TRUE(google.answer(user(200)));
    time.runUntilIdle();
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore", "signIn" }));
    // Cancelling the interactive step sends nothing to the service and leaves no error.
    ASSERT_TRUE(google.answer(std::nullopt, platform::GoogleSignInError { platform::GoogleSignInError::Kind::Cancelled, "" }));
    time.runUntilIdle();
    EXPECT_EQ(service.google.calls, 1);
    EXPECT_EQ(errorText(screen), "");
    platform::setGoogleSignIn(nullptr);
}

// From the tap until the provider has answered, more taps on its buttons start nothing; an answer,
// a cancellation too, lets the next tap through.
TEST_F(AccountScreensTest, AProviderSignInTakesNoSecondTapUntilItHasAnswered)
{
    platform::FakeGoogleSignIn google;
    // The fake Apple and Google services are both installed so that taps on either provider can be
    // counted.
    platform::setGoogleSignIn(&google);
    platform::FakeAppleSignIn apple;
    platform::setAppleSignIn(&apple);
    auto& screen = signInScreen();
    // Held, so a Google answer that reaches the service would leave the attempt open.
    service.google.pending = true;

    // The second Google tap and the Apple tap arrive while the restore is unanswered, and both
    // start nothing.
    screen.requestGoogleAuthorization();
    screen.requestGoogleAuthorization();
    screen.requestAppleAuthorization();
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore" }));
    EXPECT_TRUE(apple.requests.empty());
    // No earlier sign-in: the round goes on to the interactive step by itself.
    ASSERT_TRUE(google.answer(std::nullopt, platform::GoogleSignInError { platform::GoogleSignInError::Kind::NoPreviousSignIn, "" }));
    time.runUntilIdle();
    // This tap comes while the round is still open, so the calls show only the interactive step it
    // had already started.
    screen.requestGoogleAuthorization();
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore", "signIn" }));
    // A cancellation ends the round.
    ASSERT_TRUE(google.answer(std::nullopt, platform::GoogleSignInError { platform::GoogleSignInError::Kind::Cancelled, "" }));
    time.runUntilIdle();

    screen.requestAppleAuthorization();
    // The second Apple tap meets an unanswered request, so only one request is made.
    screen.requestAppleAuthorization();
    EXPECT_EQ(apple.requests.size(), 1u);
    ASSERT_TRUE(apple.answer(std::nullopt, platform::AppleSignInError { platform::AppleSignInError::Kind::Cancelled, "" }));
    time.runUntilIdle();
    // After the Apple cancellation, a Google tap is let through and starts a new round with a
    // restore.
    screen.requestGoogleAuthorization();
    EXPECT_EQ(google.calls.size(), 3u);
    EXPECT_EQ(google.calls.back(), "restore");
    platform::setAppleSignIn(nullptr);
    platform::setGoogleSignIn(nullptr);
}

TEST_F(AccountScreensTest, AppleCredentialsSignInOrFillTheForm)
{
    platform::FakeAppleSignIn apple;
    platform::setAppleSignIn(&apple);
    auto& screen = signInScreen();
    // Held, so each credential's request is recorded but never signs anyone in or leaves the page.
    service.apple.pending = true;
    // Turns text into the bytes an Apple credential carries as its identity token.
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };

    // The first credential names the e-mail; it is remembered for later ones.
    screen.requestAppleAuthorization();
    // The request asks for the e-mail scope only.
    EXPECT_EQ(apple.requests.at(0), (std::vector<platform::AppleScope> { platform::AppleScope::Email }));
    // The credential's fields are the user, the e-mail, the authorisation code and the
    // identity-token bytes. The service gets the code, the token as text and the e-mail, and the
    // e-mail is stored for later credentials.
    ASSERT_TRUE(apple.answer(platform::AppleIdCredential { "u", "first@b.c", "code-1", bytes("idt") }));
    time.runUntilIdle();
    EXPECT_EQ(service.lastApple, (std::vector<std::string> { "code-1", "idt", "first@b.c", "" }));
    EXPECT_EQ(platform::PreferenceStore::standard().getString("apple_id_credential_email"), "first@b.c");

    screen.requestAppleAuthorization();
    // A credential with no e-mail and no token: the stored e-mail is sent and the token is empty.
    ASSERT_TRUE(apple.answer(platform::AppleIdCredential { "u", std::nullopt, "code-2", std::nullopt }));
    time.runUntilIdle();
    EXPECT_EQ(service.lastApple, (std::vector<std::string> { "code-2", "", "first@b.c", "" }));

    // Without an authorisation code nothing is sent; a password credential fills the form.
    screen.requestAppleAuthorization();
    // No authorisation code, so nothing reaches the service and its count stays at 2.
    ASSERT_TRUE(apple.answer(platform::AppleIdCredential { "u", std::nullopt, std::nullopt, std::nullopt }));
    time.runUntilIdle();
    EXPECT_EQ(service.apple.calls, 2);
    screen.requestAppleAuthorization();
    // A saved password credential fills both form fields through the presenter instead of calling
    // the service.
    ASSERT_TRUE(apple.answer(platform::PasswordCredential { "saved@b.c", "saved-pw" }));
    settle();
    EXPECT_EQ(service.apple.calls, 2);
    EXPECT_EQ(screen.presenter().emailSubject.value(), "saved@b.c");
    EXPECT_EQ(screen.presenter().passwordSubject.value(), "saved-pw");
    EXPECT_TRUE(screen.signInButton->enabled());
    platform::setAppleSignIn(nullptr);
}


// The form's error row tells about the last attempt only: a new one clears it as it starts, so an
// attempt that ends without a word (a cancelled provider round) leaves no older failure up.
TEST_F(AccountScreensTest, ANewAttemptClearsTheLastAttemptsError)
{
    platform::FakeGoogleSignIn google;
    platform::setGoogleSignIn(&google);
    platform::FakeAppleSignIn apple;
    platform::setAppleSignIn(&apple);
    using Kind = platform::GoogleSignInError::Kind;
    // Ends one Google round: the restore is answered with NoPreviousSignIn, and then the
    // interactive step is answered with error, or with nothing.
    auto googleEnds = [&](std::optional<platform::GoogleSignInError> error) {
        ASSERT_TRUE(google.answer(std::nullopt, platform::GoogleSignInError { Kind::NoPreviousSignIn, "" })); // restore
        time.runUntilIdle();
        ASSERT_TRUE(google.answer(std::nullopt, error));
        time.runUntilIdle();
    };
    struct Screen {
        const char* name;
        std::function<AccountScreenBase&()> open;
        std::function<void(AccountScreenBase&)> apple;
        std::function<void(AccountScreenBase&)> google;
    };
    // The sign-in and sign-up pages are both shown with every provider offered; each case reaches
    // its provider calls through its own screen type.
    const std::vector<Screen> screens {
        { "sign-in", [&]() -> AccountScreenBase& { return present<SignInViewController>(flowWithEveryProvider<SignInViewController>(SignInFlow::SIGN_IN_FIRST)); },
            [](AccountScreenBase& s) { dynamic_cast<SignInViewController&>(s).requestAppleAuthorization(); },
            [](AccountScreenBase& s) { dynamic_cast<SignInViewController&>(s).requestGoogleAuthorization(); } },
        { "sign-up", [&]() -> AccountScreenBase& { return present<SignUpViewController>(flowWithEveryProvider<SignUpViewController>(SignInFlow::SIGN_UP_FIRST)); },
            [](AccountScreenBase& s) { dynamic_cast<SignUpViewController&>(s).requestAppleAuthorization(); },
            [](AccountScreenBase& s) { dynamic_cast<SignUpViewController&>(s).requestGoogleAuthorization(); } },
    };
    for (const auto& shown : screens) {
        SCOPED_TRACE(shown.name);
        auto& screen = shown.open();
        shown.google(screen);
        // A NotConfigured failure leaves its own message in the error row, which the Apple attempt
        // below must clear.
        googleEnds(platform::GoogleSignInError { Kind::NotConfigured, "" });
        ASSERT_EQ(errorText(screen), "Google sign-in is not configured");

        // Apple, cancelled: the row is empty from the start of the attempt on.
        shown.apple(screen);
        // Only queued work runs, without advancing time, and the Apple request is still
        // unanswered. The row is already empty at the start of the attempt.
        time.runUntilIdle();
        EXPECT_EQ(errorText(screen), "");
        ASSERT_TRUE(apple.answer(std::nullopt, platform::AppleSignInError { platform::AppleSignInError::Kind::Cancelled, "" }));
        settle();
        EXPECT_EQ(errorText(screen), "");

        // The same for Google after a failure of its own.
        shown.google(screen);
        // A network failure puts text in the row; the cancelled round that follows must leave it
        // empty.
        googleEnds(platform::GoogleSignInError { Kind::Network, "" });
        ASSERT_NE(errorText(screen), "");
        shown.google(screen);
        googleEnds(platform::GoogleSignInError { Kind::Cancelled, "" });
        EXPECT_EQ(errorText(screen), "");
        rootScreen->dismiss(false);
        settle();
    }
    platform::setAppleSignIn(nullptr);
    platform::setGoogleSignIn(nullptr);
}
