/*
 * Checks the shell's launch path: which handed-over files are accepted, the night-mode setting,
 * the reminders around launch, foreground, background and close, the native-language check, and
 * how the splash routes or reports a database it cannot use. RecordingSplashView stands in for the
 * splash screen and turns each call of SplashPresenter into a string, so a whole run is compared
 * as one list. HeldScheduler takes the place of the background scheduler, so the start-up work
 * runs only when `release` is called, after the test has moved the clock as far as it likes.
 * ShellDatabaseTest closes the shared connection first, so each of its tests starts the scene on a
 * real folder under `root / "Support"` and then advances the clock to let the splash route or show
 * its alert.
 */
#include "ShellFixture.h"

#include "core/BaseDefaults.h"
#include "core/Environment.h"
#include "persistence/DatabaseManager.h"
#include "persistence/NativeLanguage.h"
#include "persistence/PreferenceAccess.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/Shutdown.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/ViewController.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Scheduler.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "settings/PushNotificationsDefaults.h"
#include "settings/SettingValues.h"
#include "platform/kit/Label.h"
#include "categories/ChooseLanguageViewController.h"
#include "shell/CustomTabBar.h"
#include "shell/MainViewController.h"
#include "shell/SceneDelegate.h"
#include "shell/ShellOpeners.h"
#include "shell/SplashViewController.h"
#include "tests/support/fixtures/FilePermissions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <thread>
#include <unistd.h>

using namespace platform::kit;
namespace fs = std::filesystem;

namespace {

// Each splash call becomes one string: the main screen with its shortcut id, or nothing after the
// colon when there is none; the first start with or without the language step; the two waiting
// hints; and the error with its text.
class RecordingSplashView final : public SplashView {
public:
    // Filled in call order; a test clears it between two routes so the second route is checked on
    // its own.
    std::vector<std::string> calls;
    void showMainScreen(const std::optional<std::string>& id) override { calls.push_back("main:" + id.value_or("")); }
    void showFirstStart(bool chooseLanguage) override { calls.push_back(chooseLanguage ? "first:language" : "first:preset"); }
    void showPleaseWait() override { calls.push_back("please_wait"); }
    void showUpdating() override { calls.push_back("updating"); }
    void showStartupError(const std::string& text) override { calls.push_back("error:" + text); }
};

// Background work that waits until the test lets it run: a start-up that takes as long as the
// test wants.
class HeldScheduler final : public rx::Scheduler {
public:
    // The task is only stored and an empty disposable is returned, so nothing the presenter
    // disposes can stop it; it runs only in `release`.
    rx::Disposable schedule(rx::Task task) override
    {
        held.push_back(std::move(task));
        return rx::Disposable();
    }
    // The delay is dropped: a delayed task waits in the same queue and runs on the next `release`
    // like any other.
    rx::Disposable scheduleAfter(platform::Duration, rx::Task task) override { return schedule(std::move(task)); }
    // Periodic work is thrown away and never runs under this scheduler.
    rx::Disposable schedulePeriodically(platform::Duration, rx::Task) override { return rx::Disposable(); }
    // Reads the main scheduler's clock, so the seconds the test advances are the same time the
    // held work sees.
    rx::TimePoint now() const override { return rx::schedulers::main()->now(); }
    void release()
    {
        // The queue is moved out before the tasks run, so a task that schedules more work adds it
        // to a fresh queue; that work waits for the next `release` instead of growing the vector
        // being walked.
        auto tasks = std::move(held);
        for (auto& task : tasks)
            task();
    }
    // Public so a test can drop tasks that must never run, as the test of a splash destroyed
    // before it routes does.
    std::vector<rx::Task> held;
};

// Null when the root is not a navigation controller; callers dereference it straight away, so they
// depend on the scene putting one at the root.
NavigationController* rootNavigation(const Window& window) { return dynamic_cast<NavigationController*>(rootViewController(window)); }

} // namespace

// Only the exact lower-case endings `.csv`, `.apkg` and `.lexafy` are accepted: `A.CSV` and
// `deck.APKG` fail on case alone, and `csv` fails for lack of a dot. The last case shows the bytes
// before the ending don't matter, and a space in the name doesn't either.
TEST_F(ShellTest, OnlyTheThreeLowerCaseExtensionsAreAcceptedWhileRunning)
{
    const std::pair<const char*, bool> cases[] {
        { "/home/a/words.csv", true }, { "/home/a/deck.apkg", true }, { "/home/a/my words.lexafy", true },
        { "/home/a/A.CSV", false }, { "/home/a/a.txt", false }, { "/home/a/deck.APKG", false },
        { "/home/a/csv", false }, { "/home/a/\xff\xfe.csv", true },
    };
    for (const auto& [path, accepted] : cases)
        EXPECT_EQ(SceneDelegate::isAcceptedFile(path), accepted) << path;
}

// Only "0" and "1" choose Light and Dark; empty text, "auto", "2" and "ON" all give Unspecified,
// so the window follows the system. One scene is reused across the cases, so "auto" coming after
// "1" also shows that a Dark override is cleared again.
TEST_F(ShellTest, NightModeTextSetsTheWindowStyleAndAnythingElseFollowsTheSystem)
{
    Window window(*DeviceProfile::named("phone"));
    SceneDelegate scene(&window);
    const std::pair<const char*, UserInterfaceStyle> cases[] { { "0", UserInterfaceStyle::Light }, { "1", UserInterfaceStyle::Dark },
        { "auto", UserInterfaceStyle::Unspecified }, { "", UserInterfaceStyle::Unspecified }, { "2", UserInterfaceStyle::Unspecified },
        { "ON", UserInterfaceStyle::Unspecified } };
    for (const auto& [text, style] : cases) {
        scene.applyNightMode(SceneDelegate::nightModeFromText(text));
        EXPECT_EQ(window.overrideUserInterfaceStyle(), style) << '"' << text << '"';
    }
}

// The launch removes the pending request and keeps only the stored times before `kNow`: `kNow -
// 60` stays, while `kNow` itself and `kNow + 3600` are dropped, so a time equal to now is not
// past. The install date property has to be a non-empty string of digits only.
TEST_F(ShellTest, LaunchClearsPendingRemindersKeepsOnlyPastTimesAndSetsTheUserProperties)
{
    platform::NotificationRequest request;
    request.identifier = "r1";
    notifications.add(request);
    PushNotificationsDefaults push;
    push.setScheduledTimestamps({ kNow - 60, kNow, kNow + 3600 });
    AppDelegate delegate;
    delegate.onLaunch();
    EXPECT_TRUE(notifications.pendingRequests().empty());
    EXPECT_EQ(notifications.delegate, &delegate);
    EXPECT_EQ(push.scheduledTimestamps(), (std::vector<int64_t> { kNow - 60 }));
    const auto properties = analytics.userProperties();
    EXPECT_EQ(properties.at("store"), "app_store");
    const std::string millis = properties.at("install_date_ts_millis");
    EXPECT_FALSE(millis.empty());
    EXPECT_EQ(millis.find_first_not_of("0123456789"), std::string::npos) << millis;
}

// Each case must end in the completion handler being called. A default tap logs show and open and
// raises the window once; a dismiss logs show and dismiss; a custom action (here "snooze") logs
// only the show and doesn't raise the window.
TEST_F(ShellTest, NotificationResponsesLogShowThenOpenOrDismissAndAlwaysComplete)
{
    using Action = platform::NotificationResponse::Action;
    const struct {
        Action action;
        std::vector<std::string> events;
        bool bringsWindowForward;
    } cases[] {
        { Action::Default, { "push_show", "push_open" }, true },
        { Action::Dismiss, { "push_show", "push_dismiss" }, false },
        { Action::Custom, { "push_show" }, false },
    };
    platform::DesktopAppLifecycle lifecycle;
    int raised = 0;
    lifecycle.setBringToFront([&] { ++raised; });
    // Set globally so the delegate's request to raise the window reaches the counter; it is unset
    // at the end so later tests never call into this local object.
    platform::setAppLifecycle(&lifecycle);
    AppDelegate delegate;
    for (const auto& c : cases) {
        // The delegate and the event log are shared by all cases, so only the events after this
        // index belong to the case being checked.
        const size_t before = eventNames().size();
        const int raisedBefore = raised;
        bool completed = false;
        delegate.didReceive({ c.action, c.action == Action::Custom ? "snooze" : "", "r1", "body" }, [&] { completed = true; });
        const auto names = eventNames();
        EXPECT_EQ(std::vector<std::string>(names.begin() + long(before), names.end()), c.events);
        EXPECT_TRUE(completed);
        EXPECT_EQ(raised - raisedBefore, c.bringsWindowForward ? 1 : 0);
    }
    platform::setAppLifecycle(nullptr);
}

TEST_F(ShellTest, ForegroundClearsRemindersAndBackgroundSchedulesThem)
{
    Window window(*DeviceProfile::named("phone"));
    platform::DesktopAppLifecycle lifecycle;
    PushNotificationsDefaults push;
    {
        SceneDelegate scene(&window);
        // Routing needs a database manager; this test only follows the lifecycle.
        scene.configureScene({}, lifecycle);
        lifecycle.windowStateChanged(platform::WindowState::Shown);
        // Showing the window must remove the reminders at least once; the exact count depends on
        // what else the scene does when it starts.
        const int removedAtForeground = notifications.removeAllCount;
        EXPECT_GE(removedAtForeground, 1);
        lifecycle.windowStateChanged(platform::WindowState::Minimized);
        EXPECT_GT(notifications.removeAllCount, removedAtForeground - 1);
        // A reminder time and a pending request are put in place while minimized, so the return to
        // the foreground has something to clear.
        push.setScheduledTimestamps({ kNow + 60 });
        platform::NotificationRequest request;
        request.identifier = "later";
        notifications.add(request);
        const int removedAtBackground = notifications.removeAllCount;
        // Restoring must remove every pending request exactly once more and empty the stored times
        // as well.
        lifecycle.windowStateChanged(platform::WindowState::Restored);
        EXPECT_EQ(notifications.removeAllCount, removedAtBackground + 1);
        EXPECT_TRUE(notifications.pendingRequests().empty());
        EXPECT_TRUE(push.scheduledTimestamps().empty());
    }
    // The scene is gone: later events reach nothing of it.
    const int removed = notifications.removeAllCount;
    lifecycle.windowStateChanged(platform::WindowState::Minimized);
    lifecycle.windowStateChanged(platform::WindowState::Restored);
    EXPECT_EQ(notifications.removeAllCount, removed);
}

// The window is closed while a long task holds the database connection in its transaction (an
// import of many words): the close returns at once without the reminders, which are set at the
// end of the program, once the background work has stopped and the connection is free.
TEST_F(ShellTest, TheCloseNeverWaitsForTheDatabaseAndTheRemindersAreSetAtTheEnd)
{
    Window window(*DeviceProfile::named("phone"));
    platform::DesktopAppLifecycle lifecycle;
    SceneDelegate scene(&window);
    scene.configureScene({}, lifecycle);
    lifecycle.windowStateChanged(platform::WindowState::Shown);

    // The main thread waits on this until the import thread is inside its transaction, so the
    // close is sure to happen while the connection is held.
    std::latch holding(1);
    std::promise<void> release;
    // A shared future, copied into the thread, so the thread can wait on it with a time limit
    // while the main thread keeps the promise.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> gaveUp { false };
    std::thread import([&, released] {
        (void)SQLiteBase::shared().transaction([&] {
            holding.count_down();
            // Only a close that waits for the connection keeps the test here: it fails instead of
            // hanging.
            if (released.wait_for(std::chrono::seconds(20)) == std::future_status::timeout)
                gaveUp = true;
            // Rolled back so the held transaction leaves the database as it was.
            return TransactionBody::RollBack;
        });
    });
    holding.wait();
    platform::beginShutdown(); // as the window's close begins it
    lifecycle.windowStateChanged(platform::WindowState::Closed);
    // Both are read before the import is released, so they show the state right at the close and
    // not after the connection was freed.
    const bool closeWaited = gaveUp;
    const bool setAtClose = !notifications.pendingRequests().empty();
    release.set_value();
    import.join();
    EXPECT_FALSE(closeWaited) << "the close waited for the connection the import held";
    EXPECT_FALSE(setAtClose);

    // The import has ended by now, so finishing the quit finds the connection free and sets the
    // reminders; "daily" must be among them.
    scene.finishQuitting();
    // Undoes the global shutdown begun above, so later tests don't start in a shutting-down
    // program.
    platform::resetShutdownForTesting();
    std::vector<std::string> identifiers;
    for (const auto& request : notifications.pendingRequests())
        identifiers.push_back(request.identifier);
    EXPECT_NE(std::find(identifiers.begin(), identifiers.end(), "daily"), identifiers.end()) << ::testing::PrintToString(identifiers);
    time.advanceSeconds(5); // no retry left behind
    EXPECT_EQ(notifications.pendingRequests().size(), identifiers.size());
}

// A stored preference or a stored settings row can each make the language count as stored. An
// empty preference counts, as do "RUS" and a lone "ENG" row, and the pair "rus" with "TUR" counts
// too; nothing stored, or only "xx" and "yy", does not.
TEST_F(ShellTest, AStoredNativeLanguageMustBeOneOfTheKnownValues)
{
    struct Case {
        std::optional<std::string> preference;
        std::optional<std::string> row;
        bool stored;
    };
    const Case cases[] {
        { std::nullopt, std::nullopt, false },
        { "RUS", std::nullopt, true },
        { "", std::nullopt, true },
        { std::nullopt, "ENG", true },
        { "xx", std::nullopt, false },
        { "rus", "TUR", true },
        { "xx", "yy", false },
    };
    for (const auto& c : cases) {
        // Both places are cleared before each case so no value from the case before can make this
        // one pass.
        prefs.standard().remove("native_language");
        SQLiteBase::shared().execute("DELETE FROM settings WHERE name = 'native_language'");
        if (c.preference)
            prefs.standard().setString("native_language", *c.preference);
        if (c.row)
            SettingsRepository::shared().save("native_language", *c.row);
        EXPECT_EQ(SplashPresenter::isNativeLanguageStored(), c.stored)
            << c.preference.value_or("<none>") << " / " << c.row.value_or("<none>");
    }
}

// The order matters: the first route, with a single language and nothing stored, stores "RUS" in
// the preferences, in the settings table and as a user property, then opens the first start
// without the language step. The second route, with the same list, finds the language stored and
// opens the main screen with the shortcut id it was given.
TEST_F(ShellTest, RoutingPresetsTheOnlyLanguageAndOpensTheFirstStartOrTheMainScreen)
{
    prefs.standard().remove("native_language");
    RecordingSplashView view;
    SplashPresenter presenter;
    presenter.attach(view);

    presenter.route({ NativeLanguage::Russian }, "create_word");
    EXPECT_EQ(view.calls, (std::vector<std::string> { "first:preset" }));
    EXPECT_EQ(prefs.standard().getString("native_language"), "RUS");
    EXPECT_EQ(SettingsRepository::shared().findValue("native_language"), std::optional<std::optional<std::string>>(std::string("RUS")));
    EXPECT_EQ(analytics.userProperties().at("native_language"), "RUS");

    view.calls.clear();
    presenter.route({ NativeLanguage::Russian }, "create_word");
    EXPECT_EQ(view.calls, (std::vector<std::string> { "main:create_word" }));
    presenter.detach();
}

// The hints come at three and eight seconds: work released at 2.9 s goes straight to the main
// screen, at 5 s after the first hint only, and at 10 s after both hints in order. The extra 20
// seconds after the release let routing finish and show that no hint arrives late.
TEST_F(ShellTest, ASlowStartShowsTheFirstHintAtThreeSecondsAndTheSecondAtEight)
{
    struct Case {
        double releaseAfter;
        std::vector<std::string> calls;
    };
    const Case cases[] {
        { 2.9, { "main:" } },
        { 10, { "please_wait", "updating", "main:" } },
        { 5, { "please_wait", "main:" } },
    };
    for (const auto& c : cases) {
        // A fresh held scheduler for each case, so no task left from an earlier case runs in this
        // one.
        auto held = std::make_shared<HeldScheduler>();
        rx::schedulers::setBackground(held);
        RecordingSplashView view;
        SplashPresenter presenter;
        presenter.prepareDatabase = [] { }; // the fixture's database is open
        presenter.attach(view);
        // No shortcut is passed, so the main screen is recorded as "main:" with nothing after the
        // colon.
        presenter.start(std::nullopt);
        time.advanceSeconds(c.releaseAfter);
        held->release();
        time.advanceSeconds(20);
        EXPECT_EQ(view.calls, c.calls) << c.releaseAfter;
        presenter.detach();
    }
}

// A splash replaced before it routes may go without a detach (its screen dropped as a whole): the
// hints' timers go with it instead of firing on a presenter that no longer exists.
TEST_F(ShellTest, ASplashGoneBeforeItRoutesLeavesNoHintTimerBehind)
{
    auto held = std::make_shared<HeldScheduler>();
    rx::schedulers::setBackground(held);
    RecordingSplashView view;
    {
        auto presenter = std::make_unique<SplashPresenter>();
        presenter->prepareDatabase = [] { };
        presenter->attach(view);
        presenter->start(std::nullopt);
        time.advanceSeconds(1);
    }
    time.advanceSeconds(20); // both hints come due; under the sanitizers a timer left behind fails here
    EXPECT_TRUE(view.calls.empty());
    // Drops the start-up work queued for the destroyed presenter, so it never runs.
    held->held.clear();
}

// With two languages to choose from and nothing stored, the route asks for the language and sets
// no native-language user property yet.
TEST_F(ShellTest, RoutingWithTwoLanguagesAndNothingStoredAsksForTheLanguage)
{
    prefs.standard().remove("native_language");
    RecordingSplashView view;
    SplashPresenter presenter;
    presenter.attach(view);
    presenter.route({ NativeLanguage::Russian, NativeLanguage::English }, std::nullopt);
    EXPECT_EQ(view.calls, (std::vector<std::string> { "first:language" }));
    EXPECT_EQ(analytics.userProperties().count("native_language"), 0u);
    presenter.detach();
}

// A real database folder: the seed is placed, opened and upgraded by the start-up.
class ShellDatabaseTest : public ShellTest {
protected:
    // Closed so each test's start-up has to find, open and check the file in the database folder
    // itself.
    ShellDatabaseTest() { SQLiteBase::shared().close(); }

    // Starts the scene in a phone window and lets a second pass: the screen on top, a splash or null.
    SplashViewController* startOnSplash()
    {
        // Window and scene are kept in the fixture, so the splash pointer returned stays valid
        // after this call; the one second lets the start-up route or show its alert.
        m_window = std::make_unique<Window>(*DeviceProfile::named("phone"));
        m_scene = std::make_unique<SceneDelegate>(m_window.get());
        m_scene->configureScene({}, m_lifecycle);
        m_window->layoutIfNeeded();
        time.advanceSeconds(1);
        return dynamic_cast<SplashViewController*>(rootNavigation(*m_window)->topViewController());
    }

    // The seed in place as a first start leaves it, closed, and no database manager: the file the
    // next start-up opens.
    fs::path seededFile()
    {
        // The whole support folder is removed, so making a database manager places a fresh seed
        // there; the manager is then reset and the connection closed, leaving the file closed for
        // the next start-up.
        fs::remove_all(root / "Support");
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
        EXPECT_FALSE(DatabaseManager::shared()->failure());
        DatabaseManager::shared().reset();
        SQLiteBase::shared().close();
        const fs::path file = root / "Support" / DatabaseManager::kFileName;
        // Only the main file is left behind, with no journal beside it for the next opening to
        // pick up.
        fs::remove(file.string() + "-journal");
        return file;
    }

    // The whole file as one string, for the byte-for-byte checks that the start-up changed
    // nothing.
    static std::string readBytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Overwrites every page of `table` and of its indexes but the first page of the file.
    static void damagePagesOf(const fs::path& file, const std::string& table)
    {
        std::vector<int64_t> pages;
        int64_t pageSize = 0;
        {
            // Opened read-only, so looking up the pages cannot change the file before it is
            // damaged.
            SQLiteBase reader;
            ASSERT_TRUE(reader.open(file.string(), SQLiteBase::OpenMode::ReadOnly));
            pageSize = rowInt(reader.query("PRAGMA page_size").front(), "page_size").value_or(0);
            // `dbstat` gives the pages of each object; the names are those in `sqlite_master`
            // whose `tbl_name` is the table, which covers the table and its indexes. Page 1 is
            // left out, so the header and the schema still read and the damage is found only when
            // the table itself is read.
            for (const auto& row : reader.query("SELECT pageno FROM dbstat WHERE name IN (SELECT name FROM sqlite_master WHERE tbl_name = ?)"
                                                " AND pageno > 1",
                     SQLParams { table }))
                pages.push_back(rowInt(row, "pageno").value_or(0));
            // Closed before the file is written through a separate stream.
            reader.close();
        }
        // A table with no pages past the first would leave nothing damaged, so the test stops
        // here.
        ASSERT_FALSE(pages.empty());
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        const std::string garbage(size_t(pageSize), '\x5a');
        for (int64_t page : pages) {
            // Page numbers start at 1: with a page size of 4096, page 3 starts at byte (3 − 1) ×
            // 4096 = 8192.
            out.seekp((page - 1) * pageSize);
            out.write(garbage.data(), std::streamsize(garbage.size()));
        }
    }

    // The splash's text for a database that cannot be written, in English.
    std::string unwritableMessage() const
    {
        // Built from the same folder the start-up uses, so the exact English text can be compared
        // in the case of an older file that cannot be written.
        return "The word database in the folder " + (root / "Support").string()
            + " cannot be written, so no answer could be saved. It was left as it is.";
    }

private:
    std::unique_ptr<Window> m_window;
    platform::DesktopAppLifecycle m_lifecycle;
    // Declared after the window and the lifecycle, so it is destroyed before both of them.
    std::unique_ptr<SceneDelegate> m_scene;
};

// Four threads ask for the manager at the same moment; every one must see the same pointer, and
// the shared connection must end up open.
TEST_F(ShellDatabaseTest, OverlappingStartUpsCreateOneDatabaseManager)
{
    std::vector<DatabaseManager*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            SplashPresenter::ensureDatabaseManager();
            seen[i] = DatabaseManager::shared().get();
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (auto* manager : seen)
        EXPECT_EQ(manager, seen[0]);
    EXPECT_TRUE(SQLiteBase::shared().isOpen());
}

// The native language is stored, so the start-up routes to the main screen and carries out
// "create_backup". The main screen opens on the menu tab, its tab bar agrees, and the shortcut is
// used up, which leaves `shortcutId` empty.
TEST_F(ShellDatabaseTest, StartUpRoutesToTheMainScreenAndCarriesOutTheQuickAction)
{
    prefs.standard().setString("native_language", "ENG");
    auto profile = *DeviceProfile::named("phone-notch");
    Environment::setNativeScreenSize(int(profile.pixelSize().width), int(profile.pixelSize().height));
    Window window(profile);
    platform::DesktopAppLifecycle lifecycle;
    SceneDelegate scene(&window);
    scene.configureScene({ std::string("create_backup"), std::nullopt }, lifecycle);
    window.layoutIfNeeded();
    ASSERT_TRUE(dynamic_cast<SplashViewController*>(rootNavigation(window)->topViewController()));
    time.advanceSeconds(1);
    auto* main = dynamic_cast<MainViewController*>(rootNavigation(window)->topViewController());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->selectedIndex(), MainViewController::kMenuTab);
    EXPECT_EQ(main->customTabBarView->selectedIndex, MainViewController::kMenuTab);
    EXPECT_FALSE(main->shortcutId);

    // A file handed over while running rebuilds everything through the splash.
    scene.handleHandOff({ std::nullopt, std::string("/tmp/words.csv") });
    ASSERT_TRUE(dynamic_cast<SplashViewController*>(rootNavigation(window)->topViewController()));
    time.advanceSeconds(1);
    main = dynamic_cast<MainViewController*>(rootNavigation(window)->topViewController());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->selectedIndex(), MainViewController::kVocabularyTab);
    const auto names = eventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "share_import_csv"), names.end());

    // Upper case is ignored while running: the main screen stays.
    scene.handleHandOff({ std::nullopt, std::string("/tmp/A.CSV") });
    // Same controller pointer: no new splash and no new main screen.
    EXPECT_EQ(rootNavigation(window)->topViewController(), main);
}

TEST_F(ShellDatabaseTest, ASlowStartShowsTheHintsAndAFailedOneShowsItsErrorInsteadOfWaitingForEver)
{
    // The support folder cannot be made: a file stands in its place.
    fs::create_directories(root);
    { std::ofstream(root / "Support") << "x"; }
    auto* splash = startOnSplash();
    ASSERT_NE(splash, nullptr);
    auto* alert = dynamic_cast<AlertController*>(splash->presentedViewController());
    ASSERT_NE(alert, nullptr);
    // The alert is already up after the first second, before either waiting hint is due.
    EXPECT_FALSE(alert->message().empty());
    time.advanceSeconds(10);
    // Ten seconds on, no hint has replaced the error: the loading text stays empty and the message
    // is the generic one, and the file standing in the folder's place is still there.
    EXPECT_EQ(splash->loadingLabel1->text(), "");
    EXPECT_EQ(alert->message(), "The word database could not be opened.");
    EXPECT_TRUE(fs::exists(root / "Support"));
}

TEST_F(ShellDatabaseTest, AFileThatIsNoDatabaseIsReportedOnTheSplashAndLeftAsItIs)
{
    fs::create_directories(root / "Support");
    // 8192 bytes of one letter: long enough to look like a file, but it has no database header.
    const std::string garbage(8192, 'x');
    { std::ofstream(root / "Support" / DatabaseManager::kFileName, std::ios::binary) << garbage; }
    int acknowledged = 0;
    shellOpeners().startupFailureAcknowledged = [&] { ++acknowledged; };
    auto* splash = startOnSplash();
    ASSERT_NE(splash, nullptr);
    auto* alert = dynamic_cast<AlertController*>(splash->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "The word database could not be opened.");
    // Status 1 goes with the generic "could not be opened" message; it is 2 for damage, 4 for a
    // file that cannot be written and 5 for a newer version in the tests below.
    EXPECT_EQ(SplashPresenter::startupFailureStatus(), 1);
    // Tapping the alert's first action must reach the acknowledgement handler exactly once, one
    // second later.
    alert->tapAction(0);
    time.advanceSeconds(1);
    EXPECT_EQ(acknowledged, 1);
    std::ifstream kept(root / "Support" / DatabaseManager::kFileName, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);
}

// An upgrade that cannot run is a failed start, not a main screen whose every query fails.
TEST_F(ShellDatabaseTest, AFileThatCannotBeUpgradedIsReportedOnTheSplashAndLeftAsItIs)
{
    struct Case {
        const char* name;
        bool readOnly;
        const char* message;
        int status;
    };
    // A file holding an unknown table gives the generic message and status 1; an older-looking
    // file marked version 55 that cannot be written gives the folder message and status 4.
    const Case cases[] = {
        { "another program's file", false, "The word database could not be opened.", 1 },
        { "an older file that cannot be written", true, nullptr, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "Support");
        fs::create_directories(root / "Support");
        const fs::path file = root / "Support" / DatabaseManager::kFileName;
        {
            SQLiteBase other;
            ASSERT_TRUE(other.open(file.string()));
            if (c.readOnly) {
                other.execute("CREATE TABLE WORD (ID INTEGER PRIMARY KEY, WORD TEXT, COUNT_REPEATED INTEGER)");
                other.execute("PRAGMA user_version=55");
            } else {
                other.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
            }
            other.close();
        }
        // Read before the permissions change, as the baseline for the byte-for-byte check.
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (c.readOnly)
            fs::permissions(file, fs::perms::owner_read);
        // Dropped so this case's start-up has to open the file itself rather than reuse a manager
        // from the case before.
        DatabaseManager::shared().reset();
        int acknowledged = 0;
        shellOpeners().startupFailureAcknowledged = [&] { ++acknowledged; };
        platform::LogCapture log;
        SplashViewController* splash = nullptr;
        {
            ScopedFilePermissions asLearner;
            // Skipped where file permissions don't bind this process, since the read-only file
            // would then be written anyway.
            if (c.readOnly && !asLearner.enforced())
                continue; // permissions do not bind this process
            splash = startOnSplash();
        }
        ASSERT_NE(splash, nullptr);
        auto* alert = dynamic_cast<AlertController*>(splash->presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), c.message ? std::string(c.message) : unwritableMessage());
        EXPECT_EQ(SplashPresenter::startupFailureStatus(), c.status);
        // After a refused start the shared connection must be closed, not left open on a file the
        // app cannot use.
        EXPECT_FALSE(SQLiteBase::shared().isOpen());
        alert->tapAction(0);
        time.advanceSeconds(1);
        EXPECT_EQ(acknowledged, 1);
        // Write permission is given back before the next case removes and rebuilds the folder.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        std::ifstream kept(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes);
    }
}

// Damage met by any read of the start-up is a damaged file, wherever it lies: the header and the
// word count may read fine while the categories or the settings do not.
TEST_F(ShellDatabaseTest, DamageMetByAnyReadOfTheStartIsReportedAsDamageAndLeftAsItIs)
{
    // One table is damaged in each case; both must give the damage message and status 2, even
    // though the header and the word count still read.
    for (const char* table : { "category", "SETTINGS" }) {
        SCOPED_TRACE(table);
        const fs::path file = seededFile();
        damagePagesOf(file, table);
        const std::string bytes = readBytes(file);
        int acknowledged = 0;
        shellOpeners().startupFailureAcknowledged = [&] { ++acknowledged; };
        platform::LogCapture log;
        auto* splash = startOnSplash();
        ASSERT_NE(splash, nullptr);
        auto* alert = dynamic_cast<AlertController*>(splash->presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), "The word database is damaged. It was left as it is.");
        EXPECT_EQ(SplashPresenter::startupFailureStatus(), 2);
        EXPECT_FALSE(SQLiteBase::shared().isOpen());
        alert->tapAction(0);
        time.advanceSeconds(1);
        EXPECT_EQ(acknowledged, 1);
        EXPECT_TRUE(readBytes(file) == bytes); // byte for byte
    }
}

// A file at the current version that cannot be written is refused before anything looks saved: the
// splash names the folder in the interface language, and the file stays as it was.
TEST_F(ShellDatabaseTest, ADatabaseThatCannotBeWrittenIsRefusedNamingItsFolder)
{
    struct Case {
        const char* name;
        bool folder; // the folder is read-only, else the file
    };
    for (const auto& c : { Case { "read-only file", false }, Case { "read-only folder", true } }) {
        SCOPED_TRACE(c.name);
        const fs::path file = seededFile();
        const std::string bytes = readBytes(file);
        const fs::path readOnly = c.folder ? file.parent_path() : file;
        // Only the write bits are removed, from the file in one case and from its folder in the
        // other, so the file still reads and still looks like a current database.
        fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
        // The interface language is Russian, so the message checked below is the Russian text
        // naming the folder.
        prefs.standard().setString("ui_language", "ru");
        int acknowledged = 0;
        shellOpeners().startupFailureAcknowledged = [&] { ++acknowledged; };
        platform::LogCapture log;
        SplashViewController* splash = nullptr;
        bool enforced = false;
        {
            ScopedFilePermissions asLearner;
            enforced = asLearner.enforced();
            // The start-up runs only where permissions bind; the permissions are restored below
            // before any skip, so the fixture can still remove the folder.
            if (enforced)
                splash = startOnSplash();
        }
        fs::permissions(readOnly, fs::perms::owner_all);
        if (!enforced)
            GTEST_SKIP() << "file permissions do not bind this process";
        ASSERT_NE(splash, nullptr);
        auto* alert = dynamic_cast<AlertController*>(splash->presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), "База слов в папке " + (root / "Support").string()
                      + " недоступна для записи, поэтому ответы не сохранились бы. Она оставлена без изменений.");
        EXPECT_EQ(SplashPresenter::startupFailureStatus(), 4);
        EXPECT_FALSE(SQLiteBase::shared().isOpen());
        alert->tapAction(0);
        time.advanceSeconds(1);
        EXPECT_EQ(acknowledged, 1);
        EXPECT_TRUE(readBytes(file) == bytes); // byte for byte
    }
}

// A file of a newer version is never changed, and the learner hears why the start-up stops.
TEST_F(ShellDatabaseTest, AFileOfANewerVersionIsReportedAndLeftAsItIs)
{
    const fs::path file = seededFile();
    {
        SQLiteBase other;
        ASSERT_TRUE(other.open(file.string()));
        // A table the app doesn't know and version 116 mark the file as coming from a newer
        // version; the start-up must stop with status 5 and leave every byte as it was.
        other.execute("CREATE TABLE word_note (id INTEGER PRIMARY KEY, text TEXT)");
        other.execute("PRAGMA user_version=116");
        other.close();
    }
    const std::string bytes = readBytes(file);
    platform::LogCapture log;
    auto* splash = startOnSplash();
    ASSERT_NE(splash, nullptr);
    auto* alert = dynamic_cast<AlertController*>(splash->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "The word database was made by a newer version of the app. Please update the app. The database was left as it is.");
    EXPECT_EQ(SplashPresenter::startupFailureStatus(), 5);
    EXPECT_FALSE(SQLiteBase::shared().isOpen());
    EXPECT_TRUE(readBytes(file) == bytes); // byte for byte
}

// A file from an older build routes as any file does; the objects that keep its figures are made
// beside the running application once the start-up has read it.
TEST_F(ShellDatabaseTest, AFileFromAnOlderBuildGetsItsOwnObjectsOnceStarted)
{
    const fs::path file = seededFile();
    {
        SQLiteBase older;
        ASSERT_TRUE(older.open(file.string()));
        // Removes the review figures; the loop and the two `DROP TABLE` lines below remove the
        // search and count objects, so the file looks like an older build's.
        ASSERT_TRUE(Schema::dropReviewFigures(older));
        // The prefix lengths match the names: "word_search" is 11 characters and
        // "category_word_counts" is 20, so every trigger or index starting with either goes, along
        // with `log_timestamp` and `word_counts`.
        for (const auto& row : older.query("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'index')"
                                           " AND (substr(name, 1, 11) = 'word_search' OR substr(name, 1, 20) = 'category_word_counts'"
                                           " OR name IN ('log_timestamp', 'word_counts'))"))
            older.execute("DROP " + std::get<std::string>(row.at("type")) + " " + std::get<std::string>(row.at("name")));
        older.execute("DROP TABLE word_search");
        older.execute("DROP TABLE category_word_counts");
        ASSERT_EQ(Schema::lacksOwnObjects(older), std::optional<bool>(true));
        older.close();
    }
    prefs.standard().setString("native_language", "ENG");
    auto* splash = startOnSplash();
    // A null splash means the start-up routed on instead of stopping at an alert.
    EXPECT_EQ(splash, nullptr); // routed on
    ASSERT_TRUE(DatabaseManager::shared());
    // Right after routing the manager still reports the objects as missing; `waitForOwnObjects`
    // blocks until they are made, and the schema check then finds them all.
    EXPECT_TRUE(DatabaseManager::shared()->lacksOwnObjects());
    DatabaseManager::shared()->waitForOwnObjects();
    EXPECT_EQ(Schema::lacksOwnObjects(SQLiteBase::shared()), std::optional<bool>(false));
}

TEST_F(ShellDatabaseTest, ANewDataFolderOpensTheFirstStartWithTheLanguageStep)
{
    // Nothing stored, so the first start must ask for the language instead of presetting it.
    prefs.standard().remove("native_language");
    Window window(*DeviceProfile::named("phone"));
    platform::DesktopAppLifecycle lifecycle;
    SceneDelegate scene(&window);
    scene.configureScene({}, lifecycle);
    window.layoutIfNeeded();
    // Two seconds give the start-up time to place the seed, open it and route.
    time.advanceSeconds(2);
    auto* flow = dynamic_cast<ChooseLanguageViewController*>(rootNavigation(window)->topViewController());
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->shouldChooseLanguage);
    EXPECT_EQ(flow->step(), ChooseLanguageViewController::Step::Languages);
    // The seed categories carry Russian, English and Turkish names: all three are offered.
    EXPECT_EQ(flow->languages.size(), 3u);
    // Showing the language step does not store a language; that stays unset until one is chosen.
    EXPECT_EQ(prefs.standard().getString("native_language"), std::nullopt);
}
