/*
 * The start tab, split into a presenter that loads and a controller that shows. The presenter
 * loads a snapshot off the main thread: selected categories, review info, today's goal, streak and
 * the chosen period's statistics. It turns that snapshot into table sections, and the controller
 * hands them to a diff adapter. Each load() gets a generation number so only the newest result is
 * shown, and a shown result starts a repeating countdown that refreshes the review row or reloads
 * on a new day. The controller refreshes on every appearance and app activation, stops the
 * countdown when hidden and passes row taps to the presenter, which opens shell screens.
 */
#include "shell/StartMenuController.h"

#include "categories/AllAssets.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "core/StringHelper.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/PreferenceStore.h"
#include "core/PreferenceKeys.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TableView.h"
#include "platform/rx/Rx.h"
#include "platform/services/AppLifecycle.h"
#include "persistence/repository/RepositoryDI.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/DailyGoalSelectionDialogController.h"
#include "settings/ui/TextFormat.h"
#include "shell/AdsEntries.h"
#include "shell/ReviewText.h"
#include "shell/ShellOpeners.h"
#include "shell/StartMenuRows.h"
#include "stats/StatHelper.h"
#include "stats/StatsChartAdapterDelegate.h"
#include "stats/StatsLegendAdapterDelegate.h"
#include "stats/StreakProgressViewAdapterDelegate.h"
#include "ui/AlertFactory.h"
#include "ui/LayoutRows.h"
#include "ui/ModalInfoViewController.h"
#include "ui/PanModalPresentable.h"

#include <utility>

using namespace platform::kit;
using GroupBy = DataRepository::StatGroupBy;

namespace {

// Takes entries 0, 1, 2 and 4 of the localized "stats_periods" array as the four segment titles,
// skipping entry 3. A missing entry becomes an empty title, so the result always holds four
// strings, which buildSections relies on when it indexes it by the clamped period.
std::vector<std::string> periodTitles()
{
    const auto all = StringHelper::localizedArray("stats_periods");
    std::vector<std::string> titles;
    for (size_t index : { size_t(0), size_t(1), size_t(2), size_t(4) })
        titles.push_back(index < all.size() ? all[index] : "");
    return titles;
}

// The start of today in the current calendar, in unix seconds. load() stores it, and each
// countdown tick compares it again to notice that the day has changed.
int64_t currentDay() { return platform::Calendar::current()->startOfDay(platform::currentClock().unixSeconds()); }

} // namespace

// With a goal, the "n of m" text is formatted twice, first with learnedToday and then with the
// goal, so both numbers appear, e.g. 5 and 20. Without a goal, the single-number text is used.
std::string StartMenuPresenter::learnedTodayText(int64_t learnedToday, std::optional<int64_t> goal)
{
    if (!goal)
        return formatWithInteger(localized("stats_learned_today_n"), learnedToday);
    return formatWithInteger(formatWithInteger(localized("stats_learned_today_n_of_m"), learnedToday), *goal);
}

// Shared by buildSections and the countdown so both produce the same "review" item. Its subtitle
// depends on `now`, which is why each tick rebuilds it instead of reusing the loaded one.
ListItemPtr StartMenuPresenter::buildReviewItem(const WordsForReviewInfo& info, int64_t now)
{
    return makeItem<StartMenuItemAdapterDelegate::Item>("review", "ic_repeat_words", ColorScheme::mainYellow(),
        localized("btn_review_words"), reviewEntryText(info, now), std::nullopt);
}

// Builds five sections in a fixed order: top space, "sr", "extra_modes", "daily_goal" and "stats".
// Their ids are the keys updateItem and the diff adapter match on, so the countdown's update
// relies on the review row staying in "sr".
std::vector<SectionItem> StartMenuPresenter::buildSections(const StartMenuSnapshot& s)
{
    const int64_t now = platform::currentClock().unixSeconds();
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<SpaceAdapterDelegate::Item>("top", 12, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false) },
        "top_space");

    // A category without an icon shows an empty square.
    std::vector<std::string> iconNames;
    iconNames.reserve(s.selectedCategories.size());
    for (const Category& category : s.selectedCategories)
        iconNames.push_back(AllAssets::categoryIconName(category));
    sections.emplace_back(
        std::vector<ListItemPtr> {
            makeItem<StartMenuSelectedCategoriesAdapterDelegate::Item>("categories",
                localizedFormat("selected_categories_hint", int64_t(s.selectedCategories.size())), iconNames),
            makeItem<StartMenuItemAdapterDelegate::Item>("learn", "ic_new_words", ColorScheme::mainPink(), localized("btn_learn_new_words"),
                learnedTodayText(s.learnedToday, s.todayGoal), std::string("start_menu_learn_new_words")),
            buildReviewItem(s.reviewInfo, now),
            makeItem<StartMenuItemAdapterDelegate::Item>("mixed", "ic_mixed_mode", ColorScheme::mainBlue(), localized("btn_mixed_mode"),
                localized("smart_mode_subtitle"), std::nullopt),
        },
        "sr", localized("section_spaced_repetition"));
    sections.emplace_back(
        std::vector<ListItemPtr> {
            makeItem<StartMenuItemAdapterDelegate::Item>("browse_flashcards_manual", "ic_review_words", ColorScheme::mainGreen(),
                localized("btn_browse_flashcards"), std::nullopt, std::nullopt),
            makeItem<StartMenuItemAdapterDelegate::Item>("browse_flashcards_auto", "ic_car", ColorScheme::textLight(),
                localized("btn_hands_free_mode"), std::nullopt, std::nullopt),
        },
        "extra_modes", localized("section_extra_modes"));
    // The streak item reads the daily goal from the settings at build time, while the goal
    // progress uses the snapshot's goal for today, shown as 0 when today has none.
    sections.emplace_back(
        std::vector<ListItemPtr> {
            makeItem<StreakProgressViewAdapterDelegate::Item>("streak", s.weekStats, s.streak, SettingsDI::settingsDefaults().dailyGoal()),
            makeItem<GoalProgressAdapterDelegate::Item>("daily_goal", s.learnedToday, s.todayGoal.value_or(0)),
        },
        "daily_goal", localized("main_bottom_navigation_title_stats"));
    const auto titles = periodTitles();
    // The period is clamped to 0–3 so titles[period] stays in range. A stored 7, for example,
    // shows the year segment and its legend title.
    const int period = std::clamp(s.periodIndex, 0, 3);
    sections.emplace_back(
        std::vector<ListItemPtr> {
            makeItem<SegmentedControlAdapterDelegate::Item>("stats_period", titles, period),
            makeItem<StatsChartAdapterDelegate::Item>("stats_chart", s.stats.timeline, s.stats.groupBy, s.stats.isWeek),
            makeItem<StatsLegendAdapterDelegate::Item>("stats_legend", titles[size_t(period)], s.stats.values),
        },
        "stats");
    return sections;
}

rx::Single<StartMenuSnapshot::StatData> StartMenuPresenter::loadStatData(int periodIndex)
{
    // Deferred: the period's bounds read the log too, so they are worked out where the load runs.
    return rx::Single<StartMenuSnapshot::StatData>::deferred([periodIndex] {
        auto& repository = RepositoryDI::dataRepository();
        auto calendar = platform::Calendar::current();
        const int64_t end = StatHelper::startOfNextDay();
        StartMenuSnapshot::StatData data;
        int64_t start = 0;
        // Every period ends at the start of tomorrow. Case 0 covers 7 days by day and is marked as
        // a week, case 1 covers 30 days by day, case 2 covers 90 days by week, and any other index
        // runs from January 1 of the first activity year by month.
        switch (periodIndex) {
        case 0:
            start = calendar->addDays(end, -7);
            data.groupBy = GroupBy::DAY;
            data.isWeek = true;
            break;
        case 1:
            start = calendar->addDays(end, -30);
            data.groupBy = GroupBy::DAY;
            data.isWeek = false;
            break;
        case 2:
            start = calendar->addDays(end, -90);
            data.groupBy = GroupBy::WEEK;
            data.isWeek = false;
            break;
        default: {
            const int year = int(repository.getFirstActivityYear());
            // When the calendar cannot build that date, the start equals the end, so the range is
            // empty.
            start = calendar->date(year, 1, 1).value_or(end);
            data.groupBy = GroupBy::MONTH;
            data.isWeek = false;
            break;
        }
        }
        // The timeline and the combined totals load together. The map copies the period's grouping
        // and week flag into the result, so the chart receives data and settings as one value.
        return rx::zip(repository.getStatTimeline(data.groupBy, start, end), repository.getCombinedStat(start, end))
            .map([data](const std::tuple<std::vector<DataRepository::StatValue>, DataRepository::CombinedStatValue>& parts) {
                auto filled = data;
                filled.timeline = std::get<0>(parts);
                filled.values = std::get<1>(parts);
                return filled;
            });
    });
}

rx::Single<StartMenuSnapshot> StartMenuPresenter::loadSnapshot(int periodIndex)
{
    // Only categories, week stats and the period's statistics are zipped streams. Review info,
    // today's goal row, the memorized count and the streak are read synchronously inside the map,
    // wherever the zip delivers. Today's goal is requested with the settings' daily goal as its
    // argument.
    return rx::Single<StartMenuSnapshot>::deferred([periodIndex] {
        auto& repository = RepositoryDI::dataRepository();
        return rx::zip(repository.getCategories({ .includeUnselected = false }), repository.getWeekStats(), loadStatData(periodIndex))
            .map([periodIndex](const std::tuple<std::vector<Category>, std::vector<DataRepository::StatValue>, StartMenuSnapshot::StatData>& parts) {
                auto& repository = RepositoryDI::dataRepository();
                StartMenuSnapshot s;
                s.selectedCategories = std::get<0>(parts);
                s.reviewInfo = repository.getWordsForReviewInfo();
                const DailyGoal today = repository.getOrCreateTodayGoal(SettingsDI::settingsDefaults().dailyGoal());
                s.todayGoal = today.goal;
                s.learnedToday = repository.countMemorizedWords({ .todayOnly = true });
                s.weekStats = std::get<1>(parts);
                s.streak = repository.getStreakData();
                s.stats = std::get<2>(parts);
                s.periodIndex = periodIndex;
                return s;
            });
    });
}

// The countdown is stopped before the base detach, so no further tick calls view() on a presenter
// without a view.
void StartMenuPresenter::detach()
{
    stopWordsForReviewCountdown();
    Presenter::detach();
}

void StartMenuPresenter::refresh() { load(); }

void StartMenuPresenter::selectPeriod(int index)
{
    // Keeps an out-of-range segment index inside 0–3 before it is stored and used by the next
    // load.
    m_periodIndex = std::clamp(index, 0, 3);
    load();
}

void StartMenuPresenter::load()
{
    if (!isAttached())
        return;
    // Each load bumps the generation. A result whose number no longer matches is dropped, so a
    // slow older load cannot overwrite a newer period's list.
    const uint64_t generation = ++m_generation;
    // Recorded when the load starts. The countdown reloads everything once currentDay() differs
    // from this value.
    m_loadedDay = currentDay();
    // Deferred, so even making the loader's stream happens off the main thread.
    auto sections = rx::Single<std::vector<SectionItem>>::deferred([loader = sectionsLoader, period = m_periodIndex] { return loader(period); });
    run(
        sections,
        [this, generation](const std::vector<SectionItem>& loaded) {
            if (generation != m_generation)
                return; // a newer load is on its way
            view()->showSections(loaded, true);
            // Restarted after every shown result. startWordsForReviewCountdown ends any earlier
            // interval first, so only one runs at a time.
            startWordsForReviewCountdown();
            notifyFirstContent();
        },
        [this](const rx::Error& error) {
            platform::log("the start tab could not load: " + error.message());
            // A failed load keeps whatever the list already shows, but still releases the
            // first-content callback so its waiter is not left hanging.
            notifyFirstContent();
        });
}

void StartMenuPresenter::notifyFirstContent()
{
    // std::exchange clears the callback before it runs, so it fires at most once however many
    // loads finish, until it is set again.
    if (auto shown = std::exchange(firstContentShown, nullptr))
        shown();
}

void StartMenuPresenter::startWordsForReviewCountdown()
{
    // Ends any earlier interval through m_countdownStopped, which every interval's takeUntil
    // listens to.
    stopWordsForReviewCountdown();
    if (!isAttached())
        return; // the review row belongs to a view
    auto ticks = rx::interval(kCountdownInterval, rx::schedulers::main()).takeUntil(m_countdownStopped.asObservable());
    observe(ticks, [this](int64_t) {
        // A new day invalidates the whole list, including the learned-today count and the stats,
        // so it is fully reloaded. That reload restarts the countdown when it succeeds.
        if (m_loadedDay != currentDay()) {
            load();
            return;
        }
        // On the same day, only the review row in section "sr" is rebuilt, from fresh review info
        // and the current time.
        run(
            RepositoryDI::dataRepository().getWordsForReviewInfoSingle(),
            [this](const WordsForReviewInfo& info) { view()->updateItem("sr", buildReviewItem(info, platform::currentClock().unixSeconds())); },
            [](const rx::Error& error) { platform::log("the review row could not load: " + error.message()); });
    });
}

void StartMenuPresenter::stopWordsForReviewCountdown() { m_countdownStopped.onNext(rx::Unit {}); }

void StartMenuPresenter::setDailyGoal(std::optional<int64_t> goal)
{
    // The setting follows today's row only once that row is stored.
    run(
        RepositoryDI::dataRepository().setTodayGoal(goal, goal),
        [this, goal](const DailyGoal&) {
            SettingsDI::settingsDefaults().setDailyGoal(goal);
            load();
        },
        [this](const rx::Error& error) {
            platform::log("the daily goal could not be stored: " + error.message());
            if (view())
                view()->showError(localized("daily_goal_not_saved"));
            // Reloaded on failure as well, so the list shows the goal that is actually stored
            // rather than the one just chosen.
            load();
        });
}

void StartMenuPresenter::onItemClicked(const ListItem& item, ViewController& from)
{
    struct Entry {
        const char* id;
        const char* event;
    };
    // Maps each tappable row id to its analytics event. Ids not listed here, such as the spacer,
    // goal or stats rows, return before anything is logged.
    static constexpr Entry kEntries[] { { "categories", "start_select_categories" }, { "learn", "start_learn_new_words" },
        { "review", "start_spaced_repetition" }, { "mixed", "start_smart_mode" },
        { "browse_flashcards_manual", "start_browse_flashcards_manual" },
        { "browse_flashcards_auto", "start_browse_flashcards_hands_free" } };
    const Entry* entry = nullptr;
    for (const auto& e : kEntries)
        if (item.id == e.id)
            entry = &e;
    if (!entry)
        return;
    // The event is logged even when the presenter has no view; only the opening of a screen needs
    // one.
    Analytics::logEvent(entry->event);
    if (!view())
        return;
    auto& openers = shellOpeners();
    const std::string id = entry->id;
    bool opened = true;
    // Each branch uses the form `bool(opener) && (call, true)`, which calls the opener only when
    // it is set and records whether it was. The last branch serves both browse ids, with
    // hands-free true only for "browse_flashcards_auto".
    if (id == "categories")
        opened = bool(openers.categorySelection) && (openers.categorySelection(from), true);
    else if (id == "learn" || id == "review")
        opened = bool(openers.learnOrReview) && (openers.learnOrReview(from, id == "review"), true);
    else if (id == "mixed")
        opened = bool(openers.smartMode) && (openers.smartMode(from), true);
    else
        opened = bool(openers.browseFlashcards) && (openers.browseFlashcards(from, id == "browse_flashcards_auto"), true);
    if (!opened)
        platform::log("start tab: the screen of \"" + id + "\" is not available");
}

// The goal progress and segmented control delegates receive the controller, which answers their
// taps through onEditGoalClicked and onSegmentSelected.
StartMenuController::StartMenuController()
    : m_adapter(std::make_unique<DiffAdapter>(std::vector<DiffAdapterDelegatePtr> { std::make_shared<SpaceAdapterDelegate>(),
          std::make_shared<StartMenuSelectedCategoriesAdapterDelegate>(), std::make_shared<StartMenuItemAdapterDelegate>(),
          std::make_shared<StreakProgressViewAdapterDelegate>(), std::make_shared<GoalProgressAdapterDelegate>(this),
          std::make_shared<SegmentedControlAdapterDelegate>(this), std::make_shared<StatsChartAdapterDelegate>(),
          std::make_shared<StatsLegendAdapterDelegate>() }))
{
}

StartMenuController::~StartMenuController()
{
    // The lifecycle observer is added in viewDidLoad, so it exists only when the view has loaded;
    // removing it stops activations from refreshing a destroyed screen.
    if (m_activeObserver)
        platform::appLifecycle().removeObserver(m_activeObserver);
    detachPresenter();
}

void StartMenuController::viewDidLoad()
{
    MvpController::viewDidLoad();
    setTitle(localized("main_bottom_navigation_title_learn"));
    auto header = std::make_unique<ImageView>(Image::named("header_logo", 28));
    header->setContentMode(ContentMode::ScaleAspectFit);
    header->setFrame({ 0, 0, 160, 32 });
    navigationItem().setTitleView(std::move(header));
    view().setBackgroundColor(ColorScheme::mainBackground());
    m_table = view().addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
    m_table->setBackgroundColor(ColorScheme::mainBackground());
    m_table->setFrame(view().bounds());
    m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The adapter is attached before the presenter, so the table exists when the first
    // showSections arrives.
    m_adapter->attach(*m_table, this);
    attachPresenter(*m_presenter);
    // Once for the screen's life: each activation refreshes the list.
    m_activeObserver = platform::appLifecycle().addObserver(platform::guard(*this, [this](platform::LifecycleEvent event) {
        // Activation can happen before the view has loaded; refreshing is skipped then, since
        // viewWillAppear refreshes anyway.
        if (event == platform::LifecycleEvent::DidBecomeActive && isViewLoaded())
            refresh();
    }));
}

void StartMenuController::viewWillAppear(bool animated)
{
    MvpController::viewWillAppear(animated);
    // Refreshing on every appearance also restarts the countdown that viewWillDisappear stopped,
    // once the load succeeds.
    refresh();
    AdsEntries::requestTrackingIfEarly(*this);
}

void StartMenuController::viewDidAppear(bool animated)
{
    MvpController::viewDidAppear(animated);
    showReleaseNotesIfNeeded();
}

void StartMenuController::showReleaseNotesIfNeeded()
{
    auto& store = platform::PreferenceStore::standard();
    // Shows the release notes only while this preference is true; it defaults to false when unset.
    if (!store.getBool(PreferenceKeys::needShowRecRepDialog, false))
        return;
    // Cleared first: the notes are shown once even if the sheet never finishes appearing.
    store.setBool(PreferenceKeys::needShowRecRepDialog, false);
    auto sheet = std::make_unique<ModalInfoViewController>();
    sheet->titleString = settings_ui::formatWithTexts(localized("release_notes_title_important_changes_in_version"), { "4.0" });
    sheet->text = AttributedText(settings_ui::formatWithTexts(localized("release_notes_recognition_reproduction"),
        { localized("settings_learning_word_card_mode"), localized("settings_review_word_card_mode"),
            localized("settings_review_interval_completely_learned") }));
    sheet->acceptButtonTitle = localized("release_notes_btn_continue");
    sheet->insetGrouped = false;
    sheet->allowDismiss = false;
    presentPanModal(*this, std::move(sheet));
}

void StartMenuController::showDailyGoalDialog()
{
    const auto goal = SettingsDI::settingsDefaults().dailyGoal();
    auto dialog = std::make_unique<DailyGoalSelectionDialogController>();
    // The dialog starts with the stored goal. A choice goes to the presenter, which stores today's
    // row before the setting.
    dialog->initialGoalValue = goal;
    dialog->currentGoalValue = goal;
    dialog->onGoalSelectedListener = platform::guard(*this, [this](std::optional<int64_t> chosen) { m_presenter->setDailyGoal(chosen); });
    presentPanModal(*this, std::move(dialog));
}

void StartMenuController::viewWillDisappear(bool animated)
{
    MvpController::viewWillDisappear(animated);
    // No countdown runs while the tab is hidden; the next viewWillAppear refresh starts it again.
    m_presenter->stopWordsForReviewCountdown();
}

void StartMenuController::refresh() { m_presenter->refresh(); }

void StartMenuController::scrollToTop()
{
    // Scrolls so the content's top sits just below the adjusted inset, rather than at offset 0
    // under the bars.
    if (m_table)
        m_table->setContentOffset({ 0, -m_table->adjustedContentInset().top }, true);
}

void StartMenuController::showSections(std::vector<SectionItem> sections, bool animated)
{
    // Animates only when the table already holds sections, so the first fill appears without
    // animation.
    m_adapter->dataSource()->update(std::move(sections), animated && !m_adapter->dataSource()->sections().empty());
}

void StartMenuController::updateItem(const std::string& sectionId, ListItemPtr item) { m_adapter->dataSource()->updateItem(sectionId, std::move(item)); }

void StartMenuController::onItemClick(const ListItemPtr& item)
{
    // A tap with no item behind it is ignored.
    if (item)
        m_presenter->onItemClicked(*item, *this);
}

void StartMenuController::onEditGoalClicked() { showDailyGoalDialog(); }

void StartMenuController::showError(const std::string& text) { present(AlertFactory::errorAlert(*this, view(), text, {}), true); }

void StartMenuController::onSegmentSelected(const std::string&, int index) { m_presenter->selectPeriod(index); }
