/*
 * Covers the start tab and the side menu through their presenters and screens: the sections built
 * from a snapshot, the contents and comparison of rows, the categories strip's fade, refresh and
 * the review countdown, and how failed loads and failed goal storage are handled. Further tests
 * close the start tab while it loads, order its load before the vocabulary tab's, and check that
 * taps log their events and open only screens that exist. Others cover the menu's rate and backup
 * rows, the release notes and the daily-goal sheet. Recording views keep what presenters tell
 * them, and virtual time drives every timer and queue.
 */
#include "ShellFixture.h"

#include "categories/AllAssets.h"
#include "categories/CategoriesPresenter.h"
#include "core/DI.h"
#include "core/MiscHelper.h"
#include "core/RatingDefaults.h"
#include "persistence/repository/RepositoryDI.h"
#include "persistence/SQLiteBase.h"
#include "platform/base/Log.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/DailyGoalSelectionDialogController.h"
#include "shell/MainViewController.h"
#include "shell/MenuViewController.h"
#include "shell/ShellOpeners.h"
#include "shell/StartMenuController.h"
#include "shell/StartMenuRows.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TextInput.h"
#include "platform/rx/Error.h"
#include "platform/rx/TestScheduler.h"
#include "platform/services/RecordingSystemActions.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/ViewController.h"
#include "ui/ActionFab.h"
#include "ui/ButtonRows.h"
#include "ui/CustomNavigationController.h"
#include "ui/DiffDataSource.h"
#include "platform/kit/Label.h"
#include "ui/ModalInfoViewController.h"

#include <functional>

using namespace platform::kit;

namespace {

// The ids of the sections, in list order.
std::vector<std::string> sectionIds(const std::vector<SectionItem>& sections)
{
    std::vector<std::string> ids;
    for (const auto& section : sections)
        ids.push_back(section.id);
    return ids;
}

// The ids of every row, section after section, in list order.
std::vector<std::string> rowIds(const std::vector<SectionItem>& sections)
{
    std::vector<std::string> ids;
    for (const auto& section : sections)
        for (const auto& item : section.items)
            ids.push_back(item->id);
    return ids;
}

// Returns the first row with the id cast to `T`; null when no row has the id, and also when the
// first match is of another type, since the search stops there.
template <class T>
const T* row(const std::vector<SectionItem>& sections, const std::string& id)
{
    for (const auto& section : sections)
        for (const auto& item : section.items)
            if (item->id == id)
                return dynamic_cast<const T*>(item.get());
    return nullptr;
}

// Keeps each full list, each single-row update and each error text the presenter sends, in order.
class RecordingStartView final : public StartMenuView {
public:
    std::vector<std::vector<SectionItem>> lists;
    std::vector<std::pair<std::string, ListItemPtr>> updates;
    void showSections(std::vector<SectionItem> sections, bool) override { lists.push_back(std::move(sections)); }
    void updateItem(const std::string& sectionId, ListItemPtr item) override { updates.emplace_back(sectionId, std::move(item)); }
    void showError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// Each action the presenter asks for becomes a string in `calls`; `sections` holds only the latest
// list shown.
class RecordingMenuView final : public MenuView {
public:
    std::vector<std::string> calls;
    std::vector<SectionItem> sections;
    void showSections(std::vector<SectionItem> s, bool) override { sections = std::move(s); }
    void confirmResetAllProgress() override { calls.push_back("confirm_reset"); }
    void openSupport() override { calls.push_back("support"); }
    void openEntry(const std::string& rowId) override { calls.push_back("open:" + rowId); }
    void showProgress() override { calls.push_back("progress"); }
    void flashSuccess() override { calls.push_back("flash"); }
    void hideProgress() override { calls.push_back("hide"); }
    void showError(const std::string&) override { calls.push_back("error"); }
    void showMessage(std::optional<std::string>, std::string message, std::function<void()>) override { calls.push_back("message:" + message); }
    void showRestoreSucceeded(const std::string& message) override { calls.push_back("restored:" + message); }
    void showBackupFailed(const rx::Error& error) override { calls.push_back("backup_failed:" + error.message()); }
    void showRestoreFailed(const rx::Error& error) override { calls.push_back("restore_failed:" + error.message()); }
    void updateBadges() override { calls.push_back("badges"); }
};

} // namespace

TEST_F(ShellTest, StartListHasItsSectionsRowsAndTexts)
{
    StartMenuSnapshot snapshot;
    snapshot.learnedToday = 3;
    snapshot.todayGoal = 10;
    const auto sections = StartMenuPresenter::buildSections(snapshot);
    // With learned 3 and goal 10, the section order and the row order below are the list the start
    // tab shows.
    EXPECT_EQ(sectionIds(sections), (std::vector<std::string> { "top_space", "sr", "extra_modes", "daily_goal", "stats" }));
    EXPECT_EQ(rowIds(sections),
        (std::vector<std::string> { "top", "categories", "learn", "review", "mixed", "browse_flashcards_manual", "browse_flashcards_auto",
            "streak", "daily_goal", "stats_period", "stats_chart", "stats_legend" }));
    auto* learn = row<StartMenuItemAdapterDelegate::Item>(sections, "learn");
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(learn->subtitle, "Learned today: 3 of 10");
    EXPECT_EQ(learn->accessibilityIdentifier, "start_menu_learn_new_words");
    // Only the learn row carries an accessibility identifier.
    for (const char* id : { "review", "mixed", "browse_flashcards_manual", "browse_flashcards_auto" })
        EXPECT_FALSE(row<StartMenuItemAdapterDelegate::Item>(sections, id)->accessibilityIdentifier) << id;
    EXPECT_FALSE(row<StartMenuItemAdapterDelegate::Item>(sections, "browse_flashcards_manual")->subtitle);
    auto* categories = row<StartMenuSelectedCategoriesAdapterDelegate::Item>(sections, "categories");
    ASSERT_NE(categories, nullptr);
    EXPECT_TRUE(categories->categoriesIconNames.empty());
    // No categories are selected, so the title shows a count of 0.
    EXPECT_NE(categories->title.find('0'), std::string::npos) << categories->title;

    // The same snapshot again: every row has the same content.
    const auto again = StartMenuPresenter::buildSections(snapshot);
    // Two builds from the same snapshot agree row by row, so a rebuild with nothing changed leaves
    // every row's content as it was.
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t r = 0; r < sections[s].items.size(); ++r)
            EXPECT_TRUE(sections[s].items[r]->isContentTheSame(*again[s].items[r])) << sections[s].items[r]->id;
}

TEST_F(ShellTest, TheCategoriesRowShowsEachSelectedCategorysIconInOrder)
{
    StartMenuSnapshot snapshot;
    Category shipped;
    shipped.id = "top100";
    shipped.isCustom = 0;
    Category custom;
    custom.id = "mine";
    custom.customIcon = "cat_ic_birds";
    Category bare;
    bare.id = "no_such_icon";
    // The selection order is custom, shipped, bare, and the icon names must follow that order, not
    // the order of ids.
    snapshot.selectedCategories = { custom, shipped, bare };
    const auto sections = StartMenuPresenter::buildSections(snapshot);
    auto* categories = row<StartMenuSelectedCategoriesAdapterDelegate::Item>(sections, "categories");
    ASSERT_NE(categories, nullptr);
    // An id with neither a known icon nor a custom icon gets an empty name in its place, so the
    // names still line up with the selection.
    EXPECT_EQ(categories->categoriesIconNames,
        (std::vector<std::string> { AllAssets::categoryIconName(custom), AllAssets::categoryIconName(shipped), "" }));
    EXPECT_FALSE(categories->categoriesIconNames[0].empty());
    EXPECT_FALSE(categories->categoriesIconNames[1].empty());
}

TEST_F(ShellTest, LearnedTodayTextWithAndWithoutAGoal)
{
    // Without a goal the text stops at the count; with one it adds "of" and the goal.
    EXPECT_EQ(StartMenuPresenter::learnedTodayText(0, std::nullopt), "Learned today: 0");
    EXPECT_EQ(StartMenuPresenter::learnedTodayText(3, 10), "Learned today: 3 of 10");
}

TEST_F(ShellTest, EntryRowsDifferingOnlyInTintAreDifferentContent)
{
    StartMenuItemAdapterDelegate::Item a("learn", "ic_new_words", Color::rgb(1, 0, 0), "t", std::nullopt, std::nullopt);
    StartMenuItemAdapterDelegate::Item b("learn", "ic_new_words", Color::rgb(0, 0, 1), "t", std::nullopt, std::nullopt);
    // `c` differs from `a` only in an empty string where `a` has no value, and that too counts as
    // different content.
    StartMenuItemAdapterDelegate::Item c("learn", "ic_new_words", Color::rgb(1, 0, 0), "t", std::string(""), std::nullopt);
    EXPECT_TRUE(a.isContentTheSame(a));
    EXPECT_FALSE(a.isContentTheSame(b));
    EXPECT_FALSE(a.isContentTheSame(c));
}

TEST_F(ShellTest, CategoriesStripFadesOnlyWhenTheIconsReachTheEdge)
{
    struct Case {
        size_t icons;
        bool faded;
    };
    // Icons are 30 points wide in a 200-point strip: 6 take 180 points and fit, 7 take 210 and
    // reach past the edge, so only then is the fade shown.
    for (const auto& c : { Case { 0, false }, Case { 6, false }, Case { 7, true } }) {
        StartMenuSelectedCategoriesAdapterDelegateCell cell;
        cell.setFrame({ 0, 0, 232, 80 });
        cell.layoutIfNeeded(); // the strip: 200 × 30 points
        // Names may be empty; a view is still placed for each entry, as the subview count below
        // checks.
        cell.placeIcons(std::vector<std::string>(c.icons));
        cell.layoutIfNeeded();
        EXPECT_EQ(cell.iconsTotalWidth, 30.0 * double(c.icons));
        EXPECT_EQ(!cell.gradientView->isHidden(), c.faded) << c.icons;
        EXPECT_EQ(cell.categoriesIconsContainer->subviews().size(), c.icons);
    }
}

TEST_F(ShellTest, StartTabLoadsOnRefreshAndRefreshesTheReviewRowEveryTenSeconds)
{
    RecordingStartView view;
    StartMenuPresenter presenter;
    presenter.attach(view);
    time.runUntilIdle();
    // Attaching alone loads nothing; only `refresh` does.
    EXPECT_TRUE(view.lists.empty()); // nothing before the first refresh
    presenter.refresh();
    time.runUntilIdle();
    ASSERT_EQ(view.lists.size(), 1u);
    // At 9 seconds the countdown has not fired; at 10 it updates just the review row of the "sr"
    // section, without rebuilding the list.
    time.advanceSeconds(9);
    EXPECT_TRUE(view.updates.empty());
    time.advanceSeconds(1);
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0].first, "sr");
    EXPECT_EQ(view.updates[0].second->id, "review");
    // After the countdown stops, 30 more seconds bring no update.
    presenter.stopWordsForReviewCountdown();
    time.advanceSeconds(30);
    EXPECT_EQ(view.updates.size(), 1u);
    presenter.detach();
}

TEST_F(ShellTest, AFailedStartTabLoadKeepsTheListAndTheNextRefreshLoadsAgain)
{
    RecordingStartView view;
    StartMenuPresenter presenter;
    presenter.attach(view);
    presenter.refresh();
    time.runUntilIdle();
    ASSERT_EQ(view.lists.size(), 1u);
    // The working loader is kept so it can be put back after the failing one.
    const auto working = presenter.sectionsLoader;
    {
        platform::LogCapture log;
        // The loader throws when called instead of returning a failing Single; the refresh must
        // catch that too, keep the shown list and log the cause.
        presenter.sectionsLoader = [](int) -> rx::Single<std::vector<SectionItem>> { throw std::runtime_error("database swapped"); };
        presenter.refresh();
        time.runUntilIdle();
        EXPECT_EQ(view.lists.size(), 1u);
        EXPECT_TRUE(log.contains("the start tab could not load: database swapped"));
    }
    // With the working loader back, the next refresh loads again: a failure does not stop later
    // refreshes.
    presenter.sectionsLoader = working;
    presenter.refresh();
    time.runUntilIdle();
    EXPECT_EQ(view.lists.size(), 2u);
    presenter.detach();
}

// Today's goal row cannot be made: the setting stays and the learner is told.
TEST_F(ShellTest, AGoalThatCannotBeStoredLeavesTheSettingAndSaysSo)
{
    SettingsDI::settingsDefaults().setDailyGoal(20);
    RecordingStartView view;
    StartMenuPresenter presenter;
    presenter.attach(view);
    // With the table empty and every insert aborted by the trigger, storing any goal fails.
    SQLiteBase::shared().execute("DELETE FROM daily_goal");
    SQLiteBase::shared().execute("CREATE TRIGGER no_new_day BEFORE INSERT ON daily_goal BEGIN SELECT RAISE(ABORT, 'refused'); END");
    platform::LogCapture log;
    presenter.setDailyGoal(30);
    time.runUntilIdle();
    // After the failure the setting, the table and the view show that nothing changed, and the
    // learner gets exactly one sentence.
    EXPECT_EQ(SettingsDI::settingsDefaults().dailyGoal(), 20);
    EXPECT_TRUE(SQLiteBase::shared().query("SELECT * FROM daily_goal").empty());
    EXPECT_EQ(view.errors, std::vector<std::string> { "Your daily goal could not be saved. It stays as it was." });
    presenter.detach();
}

// The goal is stored off the main thread: the tap returns at once, the setting follows the row.
TEST_F(ShellTest, AChosenGoalIsStoredInTheBackgroundThenReloadsTheTab)
{
    rx::BackgroundOnMainLoop background; // the storage work waits on the loop, as on a busy queue
    SettingsDI::settingsDefaults().setDailyGoal(20);
    RecordingStartView view;
    StartMenuPresenter presenter;
    presenter.attach(view);
    presenter.setDailyGoal(30);
    // Right after the tap the background work has not run, so the setting still reads 20.
    EXPECT_EQ(SettingsDI::settingsDefaults().dailyGoal(), 20) << "nothing was stored on the main thread";
    time.runUntilIdle();
    // Once the loop runs, the setting, the one stored row and the single reload all follow the new
    // goal.
    EXPECT_EQ(SettingsDI::settingsDefaults().dailyGoal(), 30);
    const auto goals = SQLiteBase::shared().query("SELECT GOAL FROM daily_goal");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].at("GOAL"), SQLValue(int64_t(30)));
    EXPECT_EQ(view.lists.size(), 1u) << "the tab reloads once the goal is stored";
    EXPECT_TRUE(view.errors.empty());
    presenter.detach();
}

// The tab goes while its load waits for the background queue, or while its result is already on
// the way to the main loop: neither the load nor the delivery reaches the presenter (under ASan,
// a delivery to the destroyed screen would be a use after free).
TEST_F(ShellTest, ClosingTheStartTabWhileItLoadsRunsNothingOfItsPresenter)
{
    struct Case {
        // With `queued` the load waits on the loop; without it the fixture's immediate scheduler
        // runs it at once.
        bool queued; // the load has not started yet
        int loadsAfterClosing;
    };
    // Expected loads before closing: 1 when the load already ran during layout, 0 when it is still
    // queued.
    for (const auto& c : { Case { false, 1 }, Case { true, 0 } }) {
        SCOPED_TRACE(c.queued ? "queued" : "on its way");
        std::optional<rx::BackgroundOnMainLoop> background;
        if (c.queued)
            background.emplace();
        auto loads = std::make_shared<int>(0);
        Window window(*DeviceProfile::named("phone"));
        auto screen = std::make_unique<StartMenuController>();
        // The loader counts its calls through a shared counter, which shows both how often it ran
        // and whether the presenter still holds a copy of it.
        screen->presenter().sectionsLoader = [loads](int period) {
            ++*loads;
            return rx::Single<std::vector<SectionItem>>::just(StartMenuPresenter::buildSections(StartMenuSnapshot { .periodIndex = period }));
        };
        auto* start = screen.get();
        setRootViewController(window, std::move(screen));
        window.layoutIfNeeded(); // loaded and appearing: the first load starts
        ASSERT_TRUE(start->isViewLoaded());
        EXPECT_EQ(*loads, c.loadsAfterClosing);
        // Replacing the root takes the start screen and its presenter away while the load is
        // queued or its result is pending.
        setRootViewController(window, std::make_unique<ViewController>());
        time.runUntilIdle();
        // Two countdown intervals would bring a refresh if any timer had outlived the screen; the
        // count must stay the same.
        time.advanceSeconds(StartMenuPresenter::kCountdownInterval.count() * 2);
        EXPECT_EQ(*loads, c.loadsAfterClosing);
        // Only the test's own pointer is left, so the presenter's copy of the loader was destroyed
        // with the screen.
        EXPECT_EQ(loads.use_count(), 1) << "the presenter's loader went with it";
    }
}

namespace {

// A vocabulary tab whose category list tells each time it is shown.
class RecordingCategoriesScreen final : public ViewController, public CategoriesView {
public:
    // `shown` runs each time the presenter shows the category list.
    explicit RecordingCategoriesScreen(std::function<void()> shown)
        : m_shown(std::move(shown))
    {
    }
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        // The presenter is attached when the view loads, as the real vocabulary tab's would be.
        m_presenter.attach(*this);
    }
    void updateTexts() override { }
    void showSections(std::vector<SectionItem>, bool) override { m_shown(); }

private:
    std::function<void()> m_shown;
    // The presenter reads the same data repository and settings defaults that the start tab uses.
    CategoriesPresenter m_presenter { RepositoryDI::dataRepository(), SettingsDI::settingsDefaults(), {} };
};

} // namespace

// The start list is shown before the vocabulary tab's category list loads, so its counts never hold
// the connection while the start list waits for it; a learner who chooses the vocabulary tab first
// has its list at once.
TEST_F(ShellTest, TheVocabularyListLoadsOnceTheStartListIsShownOrItsTabIsChosen)
{
    for (const bool startLoads : { true, false }) {
        SCOPED_TRACE(startLoads ? "the start list loads" : "the start list never comes");
        // Loads wait on the loop and run in the order they were asked for, so which one was asked
        // for first decides what is shown first.
        rx::BackgroundOnMainLoop background; // loads wait on the loop, in the order they were asked for
        MainViewController* main = nullptr;
        std::vector<bool> startShownAtEachList;
        // Each time the category list is shown, this records whether the start list's sections
        // were already in its data source.
        shellOpeners().vocabularyTab = [&]() -> ShellOpeners::Screen {
            return std::make_unique<RecordingCategoriesScreen>([&] {
                startShownAtEachList.push_back(main && !main->startMenuController->adapter().dataSource()->sections().empty());
            });
        };
        Window window(*DeviceProfile::named("phone"));
        auto screen = MainViewController::create(std::nullopt, std::nullopt);
        main = screen.get();
        // Loading the view sets up every tab before the screen joins the window.
        screen->view(); // every tab set up, as before it is first shown
        if (!startLoads)
            main->startMenuController->presenter().sectionsLoader = [](int) { return rx::Single<std::vector<SectionItem>>::never(); };
        setRootViewController(window, std::make_unique<CustomNavigationController>(std::move(screen)));
        window.layoutIfNeeded();
        time.runUntilIdle();
        if (startLoads) {
            ASSERT_FALSE(startShownAtEachList.empty());
            // The first category list came after the start list was in place.
            EXPECT_TRUE(startShownAtEachList.front()) << "the category list came before the start list";
        } else {
            EXPECT_TRUE(startShownAtEachList.empty()) << "the category list waits for the start list";
            // Choosing the vocabulary tab loads its list even though the start list never came,
            // and loads it exactly once.
            main->selectTab(MainViewController::kVocabularyTab);
            time.runUntilIdle();
            EXPECT_EQ(startShownAtEachList.size(), 1u);
        }
        // Clearing the root and running the loop destroys both screens before the next run builds
        // new ones.
        setRootViewController(window, nullptr);
        time.runUntilIdle();
    }
}

TEST_F(ShellTest, StartRowTapsLogTheirEventAndOpenOnlyWhatExists)
{
    RecordingStartView view;
    StartMenuPresenter presenter;
    presenter.attach(view);
    ViewController from;
    std::vector<std::string> opened;
    shellOpeners().smartMode = [&](ViewController&) { opened.push_back("smart"); };
    shellOpeners().browseFlashcards = [&](ViewController&, bool handsFree) { opened.push_back(handsFree ? "hands_free" : "manual"); };
    platform::LogCapture log;
    // "mixed" and "browse_flashcards_auto" log an event and open their screen; "learn" logs its
    // event but has no opener set, so nothing opens and a line is logged; "streak" does neither.
    for (const char* id : { "mixed", "browse_flashcards_auto", "learn", "streak" })
        presenter.onItemClicked(ListItem(id), from);
    EXPECT_EQ(eventNames(), (std::vector<std::string> { "start_smart_mode", "start_browse_flashcards_hands_free", "start_learn_new_words" }));
    EXPECT_EQ(opened, (std::vector<std::string> { "smart", "hands_free" }));
    EXPECT_TRUE(log.contains("\"learn\" is not available"));
    presenter.detach();
}

TEST_F(ShellTest, MenuSectionsFollowTheRatingAndTheBackupWarning)
{
    // Not rated and no backup text: the rate row is listed and the backup row has no subtitle.
    const auto plain = MenuPresenter::buildSections(std::nullopt, false);
    EXPECT_EQ(sectionIds(plain), (std::vector<std::string> { "section_settings", "section_apps", "section_backup_restore", "section_other" }));
    EXPECT_EQ(rowIds(plain),
        (std::vector<std::string> { "settings", "other_langs", "rate_app", "backup", "restore", "reset_all_progress", "support", "about" }));
    EXPECT_EQ(row<ButtonAdapterDelegate::Item>(plain, "settings")->accessibilityIdentifier, "menu_btn_settings");
    EXPECT_FALSE(row<ButtonAdapterDelegate::Item>(plain, "backup")->subtitle);

    // Once rated, the rate row is gone; a backup text becomes the backup row's subtitle and brings
    // a note.
    const auto rated = MenuPresenter::buildSections(std::string("Last backup: long ago"), true);
    EXPECT_EQ(row<ButtonAdapterDelegate::Item>(rated, "rate_app"), nullptr);
    auto* backup = row<ButtonAdapterDelegate::Item>(rated, "backup");
    EXPECT_EQ(backup->subtitle, "Last backup: long ago");
    EXPECT_TRUE(backup->note.has_value());
}

// On the desktop "Rate the app" opens the store's review page (there is no in-app prompt there);
// the entry goes once the page opened, and stays, with the link shown, when it could not be opened.
TEST_F(ShellTest, TheRateEntryOpensTheReviewPageAndGoesOnceItOpened)
{
    std::vector<std::string> notices;
    platform::setOpenUrlFailureNotice([&](const std::string& url) { notices.push_back(url); });
    const std::string review(MiscHelper::kStoreReviewUrl);
    // The failing run comes first: a run that opens the page marks the app rated, and the rate row
    // would then be missing from a later run.
    for (const bool opens : { false, true }) {
        SCOPED_TRACE(opens ? "opened" : "not opened");
        platform::RecordingSystemActions actions;
        // With no in-app review available, the tap opens the store's review URL instead.
        actions.setCanRequestReview(false);
        actions.setOpens(opens);
        platform::setSystemActions(&actions);
        RecordingMenuView view;
        MenuPresenter presenter;
        presenter.attach(view);
        auto has = [&](const char* id) { return row<ButtonAdapterDelegate::Item>(view.sections, id) != nullptr; };
        ASSERT_TRUE(has("rate_app"));
        presenter.onItemClick(ListItem("rate_app"));
        time.runUntilIdle();
        EXPECT_EQ(actions.openedUrls(), std::vector<std::string> { review });
        EXPECT_EQ(actions.reviewRequests(), 0);
        // Rated, and the row gone, only when the page opened; otherwise the failure notice
        // receives the URL.
        EXPECT_EQ(DI::ratingDefaults().isRated(), opens);
        EXPECT_EQ(has("rate_app"), !opens);
        EXPECT_EQ(notices, opens ? std::vector<std::string> {} : std::vector<std::string> { review });
        notices.clear();
        presenter.detach();
        platform::setSystemActions(nullptr);
    }
    platform::setOpenUrlFailureNotice(nullptr);
}

TEST_F(ShellTest, MenuTapsLogTheirEventsAndResetReportsItsOutcome)
{
    RecordingMenuView view;
    MenuPresenter presenter;
    presenter.attach(view);
    // Settings and support log an event and act; reset only asks for confirmation; backup opens
    // without an event; "user" is not a menu row and does nothing.
    for (const char* id : { "settings", "support", "reset_all_progress", "backup", "user" })
        presenter.onItemClick(ListItem(id));
    EXPECT_EQ(eventNames(), (std::vector<std::string> { "side_menu_settings_clicked", "side_menu_contact_us_clicked" }));
    EXPECT_EQ(view.calls, (std::vector<std::string> { "open:settings", "support", "confirm_reset", "open:backup" }));

    view.calls.clear();
    presenter.resetAllProgress();
    time.runUntilIdle();
    // A reset that succeeds shows progress, then a success flash.
    EXPECT_EQ(view.calls, (std::vector<std::string> { "progress", "flash" }));

    view.calls.clear();
    // Without the log table the reset fails: progress is hidden again and an error is shown
    // instead of the flash.
    SQLiteBase::shared().execute("DROP TABLE log");
    presenter.resetAllProgress();
    time.runUntilIdle();
    EXPECT_EQ(view.calls, (std::vector<std::string> { "progress", "hide", "error" }));
    presenter.detach();
}

TEST_F(ShellTest, ReleaseNotesAppearOnceAndOnlyTheirButtonClosesThem)
{
    // The flag asks for the release notes on the next start.
    prefs.standard().setBool("need_show_rec_rep_dialog", true);
    {
        Window window(*DeviceProfile::named("phone"));
        auto& main = showMainScreen(window);
        // The notes are presented as the main screen appears, and showing them clears the flag.
        auto* notes = dynamic_cast<ModalInfoViewController*>(main.navigationController()->presentedViewController());
        ASSERT_NE(notes, nullptr);
        EXPECT_FALSE(prefs.standard().getBool("need_show_rec_rep_dialog", true));
        EXPECT_EQ(notes->titleString, "Important changes in version 4.0");
        ASSERT_TRUE(notes->text.has_value());
        EXPECT_NE(notes->text->plainText().find("• "), std::string::npos);
        EXPECT_EQ(notes->acceptButtonTitle, "Got it");
        EXPECT_FALSE(notes->insetGrouped);
        // The notes cannot be dismissed by other means: only their accept button closes them.
        EXPECT_FALSE(notes->allowDismiss);
    }
    // A second start, after the first window has gone, presents nothing, because the flag is now
    // false.
    Window window(*DeviceProfile::named("phone"));
    auto& main = showMainScreen(window);
    EXPECT_EQ(main.navigationController()->presentedViewController(), nullptr);
}

// A goal of the learner's own opens the sheet with its field focused: on the small phone the note
// and the buttons stay whole and in the window, with no keyboard drawn over them.
TEST_F(ShellTest, TheGoalSheetKeepsItsButtonsWholeWhileTheCustomGoalIsTyped)
{
    // A goal of 25 opens the sheet on the learner's own goal, with its text field focused.
    SettingsDI::settingsDefaults().setDailyGoal(25);
    Window window(*DeviceProfile::named("phone-small"));
    auto& main = showMainScreen(window);
    main.startMenuController->onEditGoalClicked();
    // One and a half seconds let the sheet's presentation and focusing finish before the layout is
    // read.
    time.advanceSeconds(1.5);
    window.layoutIfNeeded();
    auto* sheet = dynamic_cast<DailyGoalSelectionDialogController*>(main.navigationController()->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(dynamic_cast<TextInput*>(window.firstResponder()), nullptr);
    // The small phone draws no keyboard, so it covers nothing.
    EXPECT_TRUE(window.keyboardFrame().isEmpty());
    std::vector<View*> shown;
    // Collects the visible buttons that have a title, skipping hidden views and everything beneath
    // them.
    std::function<void(View&)> collect = [&](View& view) {
        if (view.isHidden())
            return;
        if (auto* fab = dynamic_cast<ActionFab*>(&view); fab && !fab->titleView()->text().empty())
            shown.push_back(fab);
        for (const auto& child : view.subviews())
            collect(*child);
    };
    collect(sheet->view());
    ASSERT_EQ(shown.size(), 2u);
    const Rect table = sheet->dialogDelegate().tableView().convertTo(sheet->dialogDelegate().tableView().bounds(), nullptr);
    // Half a point of slack on each edge allows for rounding in the converted frames.
    const auto inside = [](const Rect& outer, const Rect& inner) {
        return inner.minX() >= outer.minX() - 0.5 && inner.maxX() <= outer.maxX() + 0.5 && inner.minY() >= outer.minY() - 0.5
            && inner.maxY() <= outer.maxY() + 0.5;
    };
    // Each titled button must lie wholly inside both the window and the sheet's table.
    for (View* button : shown) {
        const Rect frame = button->convertTo(button->bounds(), nullptr);
        SCOPED_TRACE(static_cast<ActionFab*>(button)->titleView()->text());
        EXPECT_TRUE(inside(window.bounds(), frame));
        EXPECT_TRUE(inside(table, frame));
    }
    sheet->dismiss(false);
    time.advanceSeconds(1);
}

TEST_F(ShellTest, GoalRowOpensTheGoalSheetWithTheStoredGoalAndStoresTheChoice)
{
    SettingsDI::settingsDefaults().setDailyGoal(20);
    Window window(*DeviceProfile::named("phone"));
    auto& main = showMainScreen(window);
    main.startMenuController->onEditGoalClicked();
    time.advanceSeconds(1);
    auto* sheet = dynamic_cast<DailyGoalSelectionDialogController*>(main.navigationController()->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    // The sheet opens on the stored goal, both as its initial value and as its current choice.
    EXPECT_EQ(sheet->initialGoalValue, 20);
    EXPECT_EQ(sheet->currentGoalValue, 20);
    ASSERT_TRUE(sheet->onGoalSelectedListener);
    // Calling the listener directly stands for a choice in the sheet; after the loop runs, the
    // setting holds 30.
    sheet->onGoalSelectedListener(30);
    time.runUntilIdle();
    EXPECT_EQ(SettingsDI::settingsDefaults().dailyGoal(), 30);
    sheet->dismiss(false);
    time.advanceSeconds(1);
}
