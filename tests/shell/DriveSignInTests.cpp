/*
 * Tests the menu tab's Google Drive backup and restore sign-in flow against a fake Google sign-in
 * and a fake Drive service. The fixture swaps the menu's Drive operations for recorders: each logs
 * its name and whether the service had an authoriser, then answers with the next scripted entry in
 * `results`. Each test presses a menu row, answers the fake sign-in step by step with
 * `google.answer`, drives the clock, and checks `google.calls`, `operations` and the alert on
 * screen. The destructor dismisses what is showing and unhooks every fake it installed.
 */
#include "ShellFixture.h"

#include "core/Localization.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/NavigationController.h"
#include "platform/rx/Rx.h"
#include "platform/services/FakeDriveService.h"
#include "platform/services/FakeGoogleSignIn.h"
#include "platform/services/RecordingCloudContainer.h"
#include "settings/ui/TextFormat.h"
#include "shell/MainViewController.h"
#include "shell/MenuViewController.h"
#include "tests/support/fakeserver/MainLoopPump.h"
#include "tests/support/fixtures/InterfaceTexts.h"
#include "transfer/BackupRestore.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::kit;

namespace {

// The menu tab in a window with fake Google and Drive clients; the Drive operations record the
// client they were given and answer with the next scripted result.
class DriveSignInTest : public ShellTest {
protected:
    // Installs the sign-in, the service maker and the operations before the main screen is shown,
    // then switches to the menu tab and runs the clock until nothing is pending.
    DriveSignInTest()
    {
        setGoogleSignIn(&google);
        // `drive` keeps a raw pointer to the last service built, while the caller owns it, so it
        // is only usable while that service lives.
        setDriveServiceMaker([this] {
            auto service = std::make_unique<FakeDriveService>();
            drive = service.get();
            return service;
        });
        // `name` is always a string literal here, so the inner lambda can keep the pointer past
        // this call.
        auto operation = [this](const char* name) {
            return [this, name](DriveService& service) {
                // A backup run on a service holding an authoriser records "backup authorised";
                // without one it records "backup unauthorised".
                operations.push_back(std::string(name) + (service.authorizer() ? " authorised" : " unauthorised"));
                // With nothing scripted, every operation completes. Otherwise the front entry is
                // used up: an empty entry completes and an error fails, so two expiry errors fail
                // the first two calls and later ones complete.
                if (results.empty())
                    return rx::Completable::complete();
                auto result = results.front();
                results.erase(results.begin());
                return result ? rx::Completable::error(*result) : rx::Completable::complete();
            };
        };
        menuDriveOperations().backupToGoogleDrive = operation("backup");
        menuDriveOperations().restoreFromGoogleDrive = operation("restore");
        main = &showMainScreen(window);
        menu = main->menuViewController;
        main->switchToTab(MainViewController::kMenuTab);
        time.runUntilIdle();
    }
    // The first two-second advance lets running presentations settle, tapping the first action
    // closes any alert, and the second advance lets that dismissal finish. The global hooks are
    // then cleared so later tests do not see this fixture's fakes.
    ~DriveSignInTest() override
    {
        // Let running presentations finish and close what is on screen before the window goes.
        time.advanceSeconds(2);
        if (auto* shown = alert())
            shown->tapAction(0);
        time.advanceSeconds(2);
        menuDriveOperations() = {};
        setDriveServiceMaker(nullptr);
        setGoogleSignIn(nullptr);
    }

    // The alert on screen, if any.
    AlertController* alert() const { return dynamic_cast<AlertController*>(main->navigationController()->presentedViewController()); }

    // Both users share one address, so a test varies only whether the Drive file scope was
    // granted.
    static GoogleUser driveUser() { return FakeGoogleSignIn::makeUser("learner@example.com", { kGoogleDriveFileScope }); }
    static GoogleUser plainUser() { return FakeGoogleSignIn::makeUser("learner@example.com", {}); }

    FakeGoogleSignIn google;
    FakeDriveService* drive = nullptr;
    std::vector<std::string> operations;
    // One entry per Drive operation call, used front first; an empty optional means success.
    std::vector<std::optional<rx::Error>> results;
    Window window { *DeviceProfile::named("phone") };
    MainViewController* main = nullptr;
    MenuViewController* menu = nullptr;
};

// Only the check for a previous sign-in is made, with no interactive screen or scope request, and
// the backup's alert names the backup file.
TEST_F(DriveSignInTest, APreviousSignInWithTheDriveScopeRunsTheBackupWithoutAnySignInScreen)
{
    menu->backupToGoogleDrive();
    ASSERT_TRUE(google.answer(driveUser()));
    time.runUntilIdle();
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore" }));
    EXPECT_EQ(operations, (std::vector<std::string> { "backup authorised" }));
    ASSERT_NE(alert(), nullptr);
    EXPECT_NE(alert()->message().find("lexafy_de.backup"), std::string::npos);
}

// A plain user triggers one addScopes round. No operation runs until that round answers with the
// scope, and afterwards no sign-in request is left waiting.
TEST_F(DriveSignInTest, ASignedInLearnerWithoutTheScopeGoesThroughOneRoundThatAddsIt)
{
    menu->restoreFromGoogleDrive();
    google.answer(plainUser());
    time.runUntilIdle();
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore", std::string("addScopes ") + kGoogleDriveFileScope }));
    EXPECT_TRUE(operations.empty());
    google.answer(driveUser());
    time.runUntilIdle();
    EXPECT_EQ(operations, (std::vector<std::string> { "restore authorised" }));
    EXPECT_EQ(google.waiting(), 0u);
}

// NoPreviousSignIn leads to an interactive signIn. Its plain user then leads to the scope round,
// and only the scoped answer runs the backup.
TEST_F(DriveSignInTest, WithoutAPreviousSignInTheInteractiveSignInComesFirstAndThenTheScopeRequest)
{
    menu->backupToGoogleDrive();
    google.answer(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::NoPreviousSignIn, "none" });
    time.runUntilIdle();
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore", "signIn" }));
    google.answer(plainUser());
    time.runUntilIdle();
    EXPECT_EQ(google.calls.back(), std::string("addScopes ") + kGoogleDriveFileScope);
    EXPECT_TRUE(operations.empty());
    google.answer(driveUser());
    time.runUntilIdle();
    EXPECT_EQ(operations, (std::vector<std::string> { "backup authorised" }));
}

// The round that adds Drive can fail like the sign-in itself; it then says why, as the sign-in does.
TEST_F(DriveSignInTest, AFailedScopeRoundShowsTheAuthenticationErrorWithItsReason)
{
    struct Case {
        const char* name;
        std::optional<GoogleUser> user;
        std::optional<GoogleSignInError> error;
        const char* reasonKey;
    };
    const Case cases[] = {
        { "the token endpoint answers 500", std::nullopt,
            GoogleSignInError { GoogleSignInError::Kind::InvalidReply, "The token endpoint answered with status 500" }, "account_error_google_failed" },
        { "the learner refuses in the browser", std::nullopt, GoogleSignInError { GoogleSignInError::Kind::Cancelled, "refused" },
            "account_error_google_cancelled" },
        { "Google cannot be reached", std::nullopt, GoogleSignInError { GoogleSignInError::Kind::Network, "down" },
            "account_error_google_unreachable" },
        // Signed in, but without Drive: no sign-in was cancelled, Drive was not allowed.
        { "the Drive box left unticked", plainUser(), std::nullopt, "drive_error_access_not_granted" },
    };
    // Each case first gives the service an authoriser, so the check that a failure clears it means
    // something. The last case answers with a user and no error, yet fails because that user still
    // lacks the scope.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu->driveService().setAuthorizer(std::make_shared<FakeGoogleAuthorizer>());
        menu->backupToGoogleDrive();
        google.answer(plainUser());
        time.runUntilIdle();
        ASSERT_EQ(google.calls.back(), std::string("addScopes ") + kGoogleDriveFileScope);
        google.answer(c.user, c.error);
        // Stops the case if no alert appears, so alert() is never dereferenced while null.
        ASSERT_TRUE(fakes::runMainLoopAndClockUntil(time, [&] { return alert() != nullptr; }));
        EXPECT_EQ(alert()->title(), localized("drive_authentication_error_title"));
        EXPECT_EQ(alert()->message(), localized(c.reasonKey));
        EXPECT_EQ(menu->driveService().authorizer(), nullptr);
        EXPECT_TRUE(operations.empty());
        // Closing the alert and letting it animate away leaves the screen empty before the next
        // case presses the row.
        alert()->tapAction(0);
        time.advanceSeconds(2);
    }
}

// Unlike the localized keys above, this compares the English wording directly.
TEST_F(DriveSignInTest, AFailedInteractiveSignInShowsTheAuthenticationErrorAndClearsTheAuthoriser)
{
    menu->driveService().setAuthorizer(std::make_shared<FakeGoogleAuthorizer>());
    menu->backupToGoogleDrive();
    google.answer(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::NoPreviousSignIn, "none" });
    time.runUntilIdle();
    google.answer(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::Network, "The network is down" });
    time.runUntilIdle();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Authentication Error");
    EXPECT_EQ(alert()->message(), "Google cannot be reached. Check your internet connection and try again.");
    EXPECT_EQ(menu->driveService().authorizer(), nullptr);
    EXPECT_TRUE(operations.empty());
}

// A browser that could not be opened ends the sign-in round with its own alert: the menu adds none.
TEST_F(DriveSignInTest, ABrowserThatDidNotOpenIsToldOnlyByTheRound)
{
    // false fails the interactive sign-in reached after NoPreviousSignIn; true fails the scope
    // round reached after a plain user. Both end with BrowserNotOpened and expect no alert from
    // the menu, no authoriser and no operation.
    for (const bool scopeRound : { false, true }) {
        SCOPED_TRACE(scopeRound ? "the round that adds Drive" : "the sign-in");
        menu->driveService().setAuthorizer(std::make_shared<FakeGoogleAuthorizer>());
        menu->backupToGoogleDrive();
        // The scope pass answers with a plain user and no error; the sign-in pass answers with no
        // user and a NoPreviousSignIn error.
        google.answer(scopeRound ? std::optional<GoogleUser>(plainUser()) : std::nullopt,
            scopeRound ? std::nullopt : std::optional<GoogleSignInError>(GoogleSignInError { GoogleSignInError::Kind::NoPreviousSignIn, "none" }));
        time.runUntilIdle();
        google.answer(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::BrowserNotOpened, "The browser could not be opened" });
        time.advanceSeconds(2);
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(menu->driveService().authorizer(), nullptr);
        EXPECT_TRUE(operations.empty());
    }
}

// The backup's sign-in is cancelled at both steps and any alert closed. The restore row is pressed
// next, and its immediate Drive-scoped answer must run the restore rather than the earlier backup.
TEST_F(DriveSignInTest, TheRowPressedLastIsTheActionRunEvenWhenTheSignInAnswersAtOnce)
{
    // A backup was chosen before; the restore row sets its action before the sign-in can answer.
    menu->backupToGoogleDrive();
    google.answer(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::Cancelled, "closed" });
    time.runUntilIdle();
    google.answer(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::Cancelled, "closed" });
    time.runUntilIdle();
    if (auto* shown = alert())
        shown->tapAction(0);
    time.runUntilIdle();
    menu->restoreFromGoogleDrive();
    google.answer(driveUser());
    time.runUntilIdle();
    EXPECT_EQ(operations, (std::vector<std::string> { "restore authorised" }));
}

TEST_F(DriveSignInTest, AnExpiredAuthorisationSignsInAgainOnceThenReportsTheFailure)
{
    // Two expiry errors: the first triggers exactly one fresh interactive signIn and a repeat of
    // the restore, and the second is reported.
    results = { BackupRestore::driveAuthorizationExpiredError(), BackupRestore::driveAuthorizationExpiredError() };
    menu->restoreFromGoogleDrive();
    google.answer(driveUser());
    time.runUntilIdle();
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore", "signIn" }));
    EXPECT_EQ(alert(), nullptr);
    // Signing in repeats the restore; a second expiry is shown, with the failure template.
    google.answer(driveUser());
    time.runUntilIdle();
    EXPECT_EQ(operations, (std::vector<std::string> { "restore authorised", "restore authorised" }));
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "The restore failed: Google no longer accepts the sign-in. Please sign in again");
    EXPECT_EQ(google.waiting(), 0u);

    // A new request from the sheet may sign in again.
    alert()->tapAction(0);
    time.runUntilIdle();
    // After the alert is closed, a new backup that expires again is allowed one more signIn, seen
    // as the last recorded call.
    results = { BackupRestore::driveAuthorizationExpiredError() };
    menu->backupToGoogleDrive();
    google.answer(driveUser());
    time.runUntilIdle();
    EXPECT_EQ(google.calls.back(), "signIn");
}

// A failure that is not an expiry is shown once under the "Error" title with the failure template,
// and it triggers no sign-in beyond the first check.
TEST_F(DriveSignInTest, OtherDriveFailuresShowTheFailureTemplateOnce)
{
    results = { rx::Error("Backup file does not exist") };
    menu->restoreFromGoogleDrive();
    google.answer(driveUser());
    time.runUntilIdle();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Error");
    EXPECT_EQ(alert()->message(), "The restore failed: Backup file does not exist");
    EXPECT_EQ(google.calls, (std::vector<std::string> { "restore" }));
}

// In a Russian interface the backup sheet's failures read in Russian alone: no English reason from
// the iCloud folder, the Drive client or the Google sign-in reaches the alert.
TEST_F(DriveSignInTest, BackupFailuresReadInTheInterfaceLanguage)
{
    // The recording container stands in for iCloud. The restore goes through
    // BackupRestore::shared, so its reason comes from that code rather than from a scripted
    // result.
    PreferenceStore::standard().setString("ui_language", "ru");
    RecordingCloudContainer noCloud;
    setCloudContainer(&noCloud);
    menuDriveOperations().restoreFromGoogleDrive = [](DriveService& service) { return BackupRestore::shared().restoreFromGoogleDrive(service); };
    // Builds the expected text by filling a localized template with a localized reason, for
    // example the restore-failed template filled with the no-backup reason.
    auto failure = [](const char* templateKey, const char* reasonKey) {
        return settings_ui::formatWithTexts(localized(templateKey), { localized(reasonKey) });
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string title;
        std::string message;
    };
    const Case cases[] = {
        { "iCloud backup without iCloud", [&] { menu->onBackupToICloud(); }, localized("error"),
            failure("settings_backup_failed", "backup_error_icloud_not_set_up") },
        { "iCloud restore without iCloud", [&] { menu->onRestoreFromICloud(); }, localized("error"),
            failure("settings_restore_failed", "backup_error_icloud_not_set_up") },
        { "Drive restore without a backup",
            [&] {
                menu->restoreFromGoogleDrive();
                google.answer(driveUser());
            },
            localized("error"), failure("settings_restore_failed", "backup_error_drive_no_backup") },
        { "a failed Google sign-in",
            [&] {
                menu->backupToGoogleDrive();
                google.answer(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::NoPreviousSignIn, "none" });
                time.runUntilIdle();
                google.answer(std::nullopt, GoogleSignInError { GoogleSignInError::Kind::NotConfigured, kGoogleNotConfigured });
            },
            localized("drive_authentication_error_title"), localized("account_error_google_not_configured") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        ASSERT_TRUE(fakes::runMainLoopAndClockUntil(time, [&] { return alert() != nullptr; }));
        EXPECT_EQ(alert()->title(), c.title);
        EXPECT_EQ(alert()->message(), c.message);
        // Both title and message must consist only of Russian interface texts; the text itself is
        // printed on failure.
        for (const auto& shown : { alert()->title(), alert()->message() })
            EXPECT_TRUE(fixtures::isMadeOfInterfaceTexts(shown, "ru")) << shown;
        alert()->tapAction(0);
        time.advanceSeconds(2);
    }
    // Unhooks the cloud container so later tests do not record into this local object after it is
    // gone.
    setCloudContainer(nullptr);
}

} // namespace
