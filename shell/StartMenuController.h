#pragma once

#include "persistence/Category.h"
#include "persistence/DailyGoal.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/RunLoop.h"
#include "platform/rx/PublishSubject.h"
#include "shell/MainViewController.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "stats/GoalProgressAdapterDelegate.h"
#include "ui/SegmentedControls.h"
#include "ui/ListItem.h"
#include "ui/MvpController.h"
#include "ui/Presenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::kit {
class TableView;
}

class StartMenuView {
public:
    virtual ~StartMenuView() = default;
    virtual void showSections(std::vector<SectionItem> sections, bool animated) = 0;
    virtual void updateItem(const std::string& sectionId, ListItemPtr item) = 0;
    // An alert with `text`: a change the learner made could not be stored.
    virtual void showError(const std::string& text) = 0;
};

// What the start tab shows, loaded together.
struct StartMenuSnapshot {
    struct StatData {
        std::vector<DataRepository::StatValue> timeline;
        DataRepository::CombinedStatValue values;
        bool isWeek = true;
        DataRepository::StatGroupBy groupBy = DataRepository::StatGroupBy::DAY;
    };
    std::vector<Category> selectedCategories;
    WordsForReviewInfo reviewInfo;
    std::optional<int64_t> todayGoal; // the goal of today's daily-goal row
    int64_t learnedToday = 0;
    std::vector<DataRepository::StatValue> weekStats;
    DataRepository::StreakData streak;
    StatData stats;
    int periodIndex = 0;
};

// Loads the start tab's content, builds its rows and turns taps into the entries' steps. Loads run
// on the background queue; a load that a newer one superseded is dropped, and a failed one is
// logged and leaves the list as it was (the next refresh loads again). While the review countdown
// runs, a new day loads everything again. Owned by its screen. Main
// thread.
class StartMenuPresenter final : public Presenter<StartMenuView> {
public:
    static constexpr auto kCountdownInterval = std::chrono::seconds(10);

    void detach() override;
    // Reloads everything (each appearance, each activation).
    void refresh();
    void selectPeriod(int index);
    int periodIndex() const { return m_periodIndex; }
    void onItemClicked(const ListItem& item, platform::kit::ViewController& from);
    void startWordsForReviewCountdown();
    void stopWordsForReviewCountdown();
    // Stores the goal for today and in the setting, then reloads; a goal that cannot be stored
    // leaves the setting as it was and says so.
    void setDailyGoal(std::optional<int64_t> goal);

    // What a load builds for a period: the repository's snapshot made into rows (tests replace it).
    // Called where the load runs, off the main thread.
    std::function<rx::Single<std::vector<SectionItem>>(int periodIndex)> sectionsLoader = [](int periodIndex) {
        return loadSnapshot(periodIndex).map([](const StartMenuSnapshot& snapshot) { return buildSections(snapshot); });
    };
    // Called once, after the first load has been handed to the view (or has failed).
    std::function<void()> firstContentShown;

    static rx::Single<StartMenuSnapshot> loadSnapshot(int periodIndex);
    static rx::Single<StartMenuSnapshot::StatData> loadStatData(int periodIndex);
    static std::vector<SectionItem> buildSections(const StartMenuSnapshot& snapshot);
    static ListItemPtr buildReviewItem(const WordsForReviewInfo& info, int64_t now);
    static std::string learnedTodayText(int64_t learnedToday, std::optional<int64_t> goal);

private:
    void load();
    void notifyFirstContent();
    int m_periodIndex = 0;
    uint64_t m_generation = 0;
    // The day of the last load: a countdown tick on a later day loads every row again, so what
    // shows the day (today's mark on the week, today's counts) follows the calendar.
    std::optional<int64_t> m_loadedDay;
    rx::PublishSubject<rx::Unit> m_countdownStopped;
};

class StartMenuController final : public MvpController<StartMenuView, StartMenuPresenter>,
                                  public StartMenuView,
                                  public DiffAdapterListener,
                                  public GoalProgressAdapterDelegateListener,
                                  public SegmentedControlAdapterDelegateListener,
                                  public MainScrollableTab {
public:
    StartMenuController();
    ~StartMenuController() override;

    StartMenuPresenter& presenter() const { return *m_presenter; }
    platform::kit::TableView* tableView() const { return m_table; }
    DiffAdapter& adapter() { return *m_adapter; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void refresh();
    // The release notes, once after the upgrade that asked for them ("need_show_rec_rep_dialog").
    void showReleaseNotesIfNeeded();
    // The daily-goal sheet of the goal row, opened with the stored goal.
    void showDailyGoalDialog();
    void scrollToTop() override;

    void showSections(std::vector<SectionItem> sections, bool animated) override;
    void updateItem(const std::string& sectionId, ListItemPtr item) override;
    void showError(const std::string& text) override;
    void onItemClick(const ListItemPtr& item) override;
    void onEditGoalClicked() override;
    void onSegmentSelected(const std::string& rowId, int index) override;

private:
    std::unique_ptr<StartMenuPresenter> m_presenter = std::make_unique<StartMenuPresenter>();
    std::unique_ptr<DiffAdapter> m_adapter;
    platform::kit::TableView* m_table = nullptr;
    uint64_t m_activeObserver = 0;
};
