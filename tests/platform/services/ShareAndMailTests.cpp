/*
 * Tests the desktop versions of the share sheet and mail composer, the copy-saving helper, the
 * mailto builder and the notice for a link that cannot open. saveCopy and mailtoUrl are checked as
 * plain functions over tables of cases. The sheet tests present onto SheetFixture's root, drive
 * the sheets by accessibility identifier or visible text, and wait with pumpUntil until the
 * completion callback fires. Each sheet and composer gets an environment whose query and launch
 * lambdas record the command lines they are given, so no desktop program starts. launchWorks
 * decides whether a launch counts as succeeding.
 */
#include "tests/platform/services/SheetFixture.h"

#include "platform/services/DesktopMailComposer.h"
#include "platform/services/DesktopShareSheet.h"
#include "platform/services/FileBrowserController.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TextField.h"
#include "platform/services/ServiceTexts.h"
#include "platform/services/SystemActions.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Arguments = std::vector<std::string>;

// When the name is taken, saveCopy inserts " (n)" before the last extension, starting at 2 and
// counting past taken names. With Animals.lexafy and Animals (2).lexafy present, it saves Animals
// (3).lexafy. A name without a dot gets the suffix at its end.
TEST(SaveCopyTest, NeverReplacesAFile)
{
    struct Case {
        const char* name;
        std::vector<const char*> existing;
        const char* expected;
    };
    const Case cases[] = {
        { "Animals.lexafy", {}, "Animals.lexafy" },
        { "Animals.lexafy", { "Animals.lexafy" }, "Animals (2).lexafy" },
        { "Animals.lexafy", { "Animals.lexafy", "Animals (2).lexafy" }, "Animals (3).lexafy" },
        { "README", { "README" }, "README (2)" },
        { "2026-01-01_lexafy_de.backup", { "2026-01-01_lexafy_de.backup" }, "2026-01-01_lexafy_de (2).backup" },
    };
    for (const auto& c : cases) {
        // Each case gets its own pair of temporary folders, so names left by one case cannot
        // affect the next.
        TempFolder source, target;
        std::ofstream(source / c.name) << "new content";
        for (const char* name : c.existing)
            std::ofstream(target / name) << "old " << name;
        fs::path saved;
        ASSERT_TRUE(saveCopy(source / c.name, target.path(), &saved)) << c.name;
        EXPECT_EQ(saved, target / c.expected);
        EXPECT_EQ(SheetFixture::read(saved), "new content");
        // Every file that was already there must keep its old content, so nothing was overwritten.
        for (const char* name : c.existing)
            EXPECT_EQ(SheetFixture::read(target / name), std::string("old ") + name);
    }
}

TEST(SaveCopyTest, FailsWithoutLeavingAnythingWhenTheSourceIsGone)
{
    TempFolder target;
    // With a missing source, saveCopy returns false and leaves the target folder empty, with no
    // partial or placeholder file.
    EXPECT_FALSE(saveCopy(target / "missing.pdf", target.path()));
    EXPECT_TRUE(fs::is_empty(target.path()));
}

class ShareSheetTest : public SheetFixture {
protected:
    ShareSheetTest()
    {
        fs::create_directories(folder / "export");
        fs::create_directories(folder / "saved/Backups");
        write(folder / "export/Animals.lexafy", "category");
        write(folder / "saved/Backups/Animals.lexafy", "older");
    }

    // Presents the sheet for the exported file and checks that it has not closed before act runs.
    // It then pumps the main loop until the callback fires. An empty optional means the sheet
    // never closed within pumpUntil's time limit, and the tests assert against that.
    std::optional<bool> share(const std::function<void()>& act)
    {
        std::optional<bool> closed;
        sheet.present((folder / "export/Animals.lexafy").string(), root(), [&](bool completed) { closed = completed; });
        settle();
        EXPECT_FALSE(closed);
        act();
        pumpUntil([&] { return closed.has_value(); });
        return closed;
    }

    std::vector<Arguments> launched;
    bool launchWorks = true;
    // The chooser starts in saveFolder, which is why the first test can tap the Backups folder
    // inside it. Copies opened on the desktop go under privateFolder.
    DesktopShareSheet sheet { ShareSheetEnvironment {
        .saveFolder = folder / "saved",
        .privateFolder = folder / "private",
        .launch = [this](const Arguments& a) {
            launched.push_back(a);
            return launchWorks;
        },
    } };
};

// Backups already holds a file of that name, so the copy must become "Animals (2).lexafy". The
// saved message must show its full path, and nothing may be launched.
TEST_F(ShareSheetTest, SaveACopyChoosesAFolderKeepsWhatIsThereAndSaysWhereItSaved)
{
    auto closed = share([&] {
        EXPECT_TRUE(driver.findText("Animals.lexafy"));
        ASSERT_TRUE(tapId("share.saveCopy"));
        settle();
        ASSERT_TRUE(tapText("Backups"));
        settle();
        ASSERT_TRUE(tapId("picker.saveHere"));
        settle();
        auto* message = dynamic_cast<kit::Label*>(driver.find("share.savedMessage"));
        ASSERT_TRUE(message);
        EXPECT_NE(message->text().find((folder / "saved/Backups/Animals (2).lexafy").string()), std::string::npos) << message->text();
        ASSERT_TRUE(tapId("share.done"));
    });
    ASSERT_TRUE(closed);
    EXPECT_TRUE(*closed);
    EXPECT_EQ(read(folder / "saved/Backups/Animals.lexafy"), "older");
    EXPECT_EQ(read(folder / "saved/Backups/Animals (2).lexafy"), "category");
    EXPECT_TRUE(launched.empty());
}

// The chooser is expected to start in the last folder used for this kind of file. Removing that
// folder before saving must turn the save into a reported failure, with the sheet closing as not
// completed.
TEST_F(ShareSheetTest, SaveACopyStartsWhereTheLastCopyOfItsKindWentAndReportsAFailure)
{
    fs::create_directories(folder / "elsewhere/Exports");
    auto saved = share([&] {
        ASSERT_TRUE(tapId("share.saveCopy"));
        settle();
        // The chooser is the top controller of a navigation controller that is itself the window's
        // topmost presented controller.
        auto* chooser = dynamic_cast<FileBrowserController*>(
            dynamic_cast<kit::NavigationController*>(kit::topViewController(window))->topViewController());
        ASSERT_TRUE(chooser);
        ASSERT_TRUE(chooser->openTypedPath((folder / "elsewhere/Exports").string()));
        settle();
        ASSERT_TRUE(tapId("picker.saveHere"));
        settle();
        ASSERT_TRUE(tapId("share.done"));
    });
    ASSERT_TRUE(saved);
    EXPECT_TRUE(*saved);
    EXPECT_EQ(read(folder / "elsewhere/Exports/Animals.lexafy"), "category");

    // The next copy of such a file starts there; the folder goes before the learner saves.
    auto failed = share([&] {
        ASSERT_TRUE(tapId("share.saveCopy"));
        settle();
        auto* chooser = dynamic_cast<FileBrowserController*>(
            dynamic_cast<kit::NavigationController*>(kit::topViewController(window))->topViewController());
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->folder(), folder / "elsewhere/Exports");
        // The folder is removed after the chooser opened in it, so the save reaches a folder that
        // no longer exists.
        fs::remove_all(folder / "elsewhere/Exports");
        ASSERT_TRUE(tapId("picker.saveHere"));
        settle();
        auto* message = dynamic_cast<kit::Label*>(driver.find("share.savedMessage"));
        ASSERT_TRUE(message);
        // The failure message still names the folder that was chosen, so the user can see where
        // the save failed.
        EXPECT_NE(message->text().find((folder / "elsewhere/Exports").string()), std::string::npos) << message->text();
        ASSERT_TRUE(tapId("share.done"));
    });
    ASSERT_TRUE(failed);
    EXPECT_FALSE(*failed);
}

// Open copies the file into a fresh subfolder of privateFolder and launches xdg-open with that
// copy's path as a single argument.
TEST_F(ShareSheetTest, OpenHandsAPrivateCopyToTheDesktop)
{
    auto closed = share([&] { ASSERT_TRUE(tapId("share.open")); });
    ASSERT_TRUE(closed);
    EXPECT_TRUE(*closed);
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_EQ(launched[0].size(), 2u);
    EXPECT_EQ(launched[0][0], "xdg-open");
    // The copy's path is private, then a subfolder, then the file name; the checks below rely on
    // that two-level depth.
    const fs::path copy = launched[0][1];
    EXPECT_EQ(copy.filename(), "Animals.lexafy");
    EXPECT_EQ(copy.parent_path().parent_path(), folder / "private");
    // The caller empties its export folder once the sheet closes; the opened copy stays.
    fs::remove_all(folder / "export");
    EXPECT_EQ(read(copy), "category");
    // Only the owner may read, write or enter the subfolder: its permission bits equal owner_all
    // (0700).
    EXPECT_EQ(fs::status(copy.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ShareSheetTest, CancelAndFailedOpenReportNotCompleted)
{
    auto cancelled = share([&] { ASSERT_TRUE(tapId("share.cancel")); });
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(*cancelled);

    // The chooser offers no cancel button of its own; a user dismissal of the top controller must
    // end the whole sheet as not completed.
    auto chooserCancelled = share([&] {
        ASSERT_TRUE(tapId("share.saveCopy"));
        settle();
        EXPECT_FALSE(driver.find("picker.cancel")) << "the back button leads to Cancel";
        kit::topViewController(window)->dismissByUser();
    });
    ASSERT_TRUE(chooserCancelled);
    EXPECT_FALSE(*chooserCancelled);

    // From here every launch reports failure, so Open cannot hand the copy over and the sheet
    // closes as not completed.
    launchWorks = false;
    auto failed = share([&] { ASSERT_TRUE(tapId("share.open")); });
    ASSERT_TRUE(failed);
    EXPECT_FALSE(*failed);
}

// Every character outside a plain set is percent-encoded, including @, ?, =, &, CR and LF. Text in
// the address or subject therefore cannot add query fields or mail headers. An empty subject or
// body is left out entirely. Non-ASCII text is encoded as UTF-8 bytes: ö becomes %C3%B6.
TEST(MailtoTest, EncodesEveryPartSoNothingCanBeAdded)
{
    struct Case {
        MailDraft draft;
        const char* expected;
    };
    const Case cases[] = {
        { { "support@lexafy.app", "Lexafy", "" }, "mailto:support%40lexafy.app?subject=Lexafy" },
        { { "support@lexafy.app", "", "" }, "mailto:support%40lexafy.app" },
        { { "a@b.c?cc=evil@x.y", "Hi & bye", "" }, "mailto:a%40b.c%3Fcc%3Devil%40x.y?subject=Hi%20%26%20bye" },
        { { "a@b.c", "Wörter\r\nBcc: x@y", "Zeile 1\nZeile 2" }, "mailto:a%40b.c?subject=W%C3%B6rter%0D%0ABcc%3A%20x%40y&body=Zeile%201%0AZeile%202" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(mailtoUrl(c.draft), c.expected);
}

// canSendMail asks xdg-mime once for the mailto handler. It is true only when the output names
// something: a lone newline or a failed query (nullopt) both mean no mail program.
TEST(MailComposerTest, CanSendMailWhenTheDesktopNamesAMailProgram)
{
    struct Case {
        std::optional<std::string> handler;
        bool canSend;
    };
    const Case cases[] = { { "thunderbird.desktop\n", true }, { "\n", false }, { std::nullopt, false } };
    for (const auto& c : cases) {
        std::vector<Arguments> queries;
        DesktopMailComposer composer { MailComposerEnvironment {
            .query = [&](const Arguments& a) {
                queries.push_back(a);
                return c.handler;
            },
            .launch = {},
        } };
        EXPECT_EQ(composer.canSendMail(), c.canSend);
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(queries[0], (Arguments { "xdg-mime", "query", "default", "x-scheme-handler/mailto" }));
    }
}

class MailSheetTest : public SheetFixture {
protected:
    // Works like share: presents the composer with a fixed draft, checks no result yet, runs act
    // and pumps until the result callback fires.
    std::optional<MailComposeResult> compose(const std::function<void()>& act)
    {
        std::optional<MailComposeResult> result;
        composer.present(root(), { "support@lexafy.app", "Lexafy", "" }, [&](MailComposeResult r) { result = r; });
        settle();
        EXPECT_FALSE(result);
        act();
        pumpUntil([&] { return result.has_value(); });
        return result;
    }

    std::vector<Arguments> launched;
    bool launchWorks = true;
    DesktopMailComposer composer { MailComposerEnvironment {
        .query = [](const Arguments&) { return std::optional<std::string>("mail.desktop"); },
        .launch = [this](const Arguments& a) {
            launched.push_back(a);
            return launchWorks;
        },
    } };
};

// The edited subject, not the draft's, reaches the mailto address, with its space encoded as %20.
// The launch happens after the composer has closed back to the root.
TEST_F(MailSheetTest, SendHandsTheMailToTheDesktopAfterClosing)
{
    auto result = compose([&] {
        EXPECT_TRUE(driver.findText("support@lexafy.app"));
        auto* subject = dynamic_cast<kit::TextField*>(driver.find("mail.subject"));
        ASSERT_TRUE(subject);
        subject->setText("Lexafy 1.0");
        ASSERT_TRUE(tapId("mail.send"));
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, MailComposeResult::Sent);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (Arguments { "xdg-open", "mailto:support%40lexafy.app?subject=Lexafy%201.0" }));
    EXPECT_EQ(kit::topViewController(window), &root());
}

// The cancel button and a user dismissal both report Cancelled without launching anything. A
// launch that fails reports Failed.
TEST_F(MailSheetTest, CancelDragAndAFailedHandOver)
{
    auto cancelled = compose([&] { ASSERT_TRUE(tapId("mail.cancel")); });
    EXPECT_EQ(cancelled, MailComposeResult::Cancelled);
    auto dragged = compose([&] { kit::topViewController(window)->dismissByUser(); });
    EXPECT_EQ(dragged, MailComposeResult::Cancelled);
    EXPECT_TRUE(launched.empty());
    launchWorks = false;
    auto failed = compose([&] { ASSERT_TRUE(tapId("mail.send")); });
    EXPECT_EQ(failed, MailComposeResult::Failed);
}

} // namespace

namespace {

class LinkNoticeTest : public SheetFixture {
protected:
    // The notice is looked for on this window's root, so this window is made key.
    LinkNoticeTest() { window.makeKey(); }
};

} // namespace

TEST_F(LinkNoticeTest, ALinkThatCannotBeOpenedIsExplainedOverTheCurrentScreen)
{
    const struct {
        const char* language;
        const char* title;
        const char* ok;
    } cases[] = { { "en", "Cannot open the link", "OK" }, { "ru", "Не удаётся открыть ссылку", "ОК" }, { "tr", "Bağlantı açılamıyor", "Tamam" } };
    std::string language;
    // The language is read through the lambda each time, so assigning to language switches the
    // texts of every later notice.
    setServiceTextLanguage([&] { return language; });
    // Restores the default language source when the test ends, including when an ASSERT returns
    // early.
    struct Reset {
        ~Reset() { setServiceTextLanguage({}); }
    } reset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language = c.language;
        reportOpenUrlFailure("https://lexafy.app/tr/support");
        // reportOpenUrlFailure presents nothing at once; the alert only appears after settle runs
        // the main loop.
        EXPECT_EQ(root().presentedViewController(), nullptr) << "shown on the main loop, later";
        settle();
        auto* alert = dynamic_cast<kit::AlertController*>(root().presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), c.title);
        // The address follows a newline in the message, so it stands on its own line after the
        // explanation.
        EXPECT_NE(alert->message().find("\nhttps://lexafy.app/tr/support"), std::string::npos) << alert->message();
        ASSERT_TRUE(tapText(c.ok));
        settle();
        EXPECT_EQ(root().presentedViewController(), nullptr);
    }
}
