#pragma once

#include "learning/DailyGoalInfoProvider.h"
#include "learning/ScreenStates.h"
#include "learning/rules/CardModes.h"
#include "persistence/SQLiteBase.h"
#include "persistence/repository/DataRepository.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Single.h"
#include "study/WordSwipeHistoryItem.h"
#include "study/WordView.h"
#include "ui/Presenter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RatingDefaults;
class RemoteConfig;
class SettingsDefaults;

// The presenter of the learning screen. It asks the database for the next card, turns the result
// into exactly one screen state, refuses a second computation while one runs, skips rendering a
// state equal to the shown one, runs the review countdown, stores the learner's answers and keeps
// the undo history.
//
// A swipe never waits for the disk or the next card's query. While a card is shown, the next state
// for each of its two answers is prepared in the background: the answer is stored in a transaction
// that is rolled back, and the next state is computed from what it left, exactly as after the real
// answer. On the swipe, a prepared state still valid (the database unchanged since, no due time or
// day passed) is shown at once, while the answer itself is stored and committed in the background.
// Only what is committed is shown as done: the progress and the undo of the answer come with its
// commit, and until then no other answer or undo starts. Without a valid prepared state the answer
// is stored first and the next state computed after it, as before.
//
// Database work runs on the background scheduler; its result comes back to the main thread, where
// everything the screen reads lives: the shown card, the states and the swipe history (a computation
// only describes its changes to the history; the main thread applies them). Owned by its screen;
// main thread.
class WordPresenter : public Presenter<WordView> {
public:
    static constexpr std::size_t kMaxHistory = 200;
    static constexpr std::int64_t kPostponeSeconds = 86400;
    static constexpr const char* kUndoWordDeleted = "Word was deleted";

    // The shared services; tests hand in their own.
    struct Services {
        const DataRepository* dataRepository = nullptr;
        const SettingsDefaults* settings = nullptr;
        RatingDefaults* ratingPreferences = nullptr;
        const RemoteConfig* remoteConfig = nullptr;
        // The "daily_goal" setting.
        DailyGoalInfoProvider::DailyGoalSetting dailyGoalSetting;
    };
    static Services sharedServices();

    WordPresenter();
    explicit WordPresenter(Services services);
    ~WordPresenter() override;

    // What one computation hands to the main thread: the state to show with its goal info, and the
    // history changes, applied in this order: the answer's log rows (into the entry of the answered
    // word, when it is still the last one), the entries an undo took back, the new card's entry.
    struct Computed {
        std::shared_ptr<ScreenState> state;
        DailyGoalInfo goalInfo { DailyGoal("", std::nullopt, std::nullopt), 0, std::nullopt };
        struct Answer {
            std::int64_t wordId = 0;
            std::vector<std::int64_t> logsIds;
            std::vector<DataRepository::DeletedLog> deletedLogs;
        };
        std::optional<Answer> answer;
        std::vector<std::shared_ptr<WordSwipeHistoryItem>> undone;
        std::shared_ptr<WordSwipeHistoryItem> newEntry;
        // An undo found its word deleted: only the undone entry goes and the undo flag is refreshed.
        bool undoWordDeleted = false;
    };
    using Computation = rx::Single<Computed>;

    // What to do when a computation fails.
    enum class OnFailure {
        Ignore,             // keep the screen as it is
        AlertAndLoadNext,   // an answer could not be stored: tell the learner, then the next card
        Alert,              // an undo could not be stored: tell the learner, keep screen and history
    };

    // ---- States (learning-screen states) --------------------------------------------------
    void attach(WordView& view) override;
    void detach() override;
    Computation nextState(const DailyGoalInfo& info, WordCardsAppearanceMode mode, std::optional<std::int64_t> answeredWordId) const;
    // The computation that loads today's goal info, then the next card.
    Computation freshState(WordCardsAppearanceMode mode) const;
    // Picks the one state to show. Runs where the computation runs; touches no history.
    Computed buildScreenState(WordCardsAppearanceMode mode, const DailyGoalInfo& info, const std::shared_ptr<WordCardData>& data,
        bool afterUndo) const;
    bool shouldAskForRating(WordCardsAppearanceMode mode, const DailyGoalInfo& info) const;
    void loadState(WordCardsAppearanceMode mode, Computation computation, OnFailure onFailure = OnFailure::Ignore);
    void startWordsForReviewCountdown(WordCardsAppearanceMode mode, const DailyGoalInfo& info);
    void stopWordsForReviewCountdown();
    void finishWordsForReviewCountdown(WordCardsAppearanceMode mode);
    void increaseDailyGoal(WordCardsAppearanceMode mode, const DailyGoalInfo& info, std::int64_t amount);

    // ---- Answers, history and undo -----------------------------------------------------------
    void onSwipe(bool swipedToTheLeft, WordCardsAppearanceMode mode);
    void answerStartLearning(WordCardsAppearanceMode mode);
    void answerAlreadyKnown(WordCardsAppearanceMode mode);
    void answerLearnt(WordCardsAppearanceMode mode);
    void answerLearnAgain(WordCardsAppearanceMode mode);
    void answerReviewSuccess(WordCardsAppearanceMode mode);
    void answerReviewFailure(WordCardsAppearanceMode mode);
    void postponeShownWord(WordCardsAppearanceMode mode);
    void requestWordActions(const std::shared_ptr<WordCardData>& data);
    void resetShownWord();
    void copyShownWordToCategory(const std::string& categoryId);
    void removeShownWord();
    void reloadShownWord();
    // Makes the shown card's data, progress and prepared answers anew, for another native language:
    // the screen shows the same card again (or the next one when the word has no translation in
    // it).
    void reloadShownCard(WordCardsAppearanceMode mode);
    void undo(WordCardsAppearanceMode mode);
    std::shared_ptr<WordSwipeHistoryItem> lastHistoryItem(std::int64_t wordId) const;
    // Prepares the next states of the shown card's answers anew (the screen appeared: settings may
    // have changed meanwhile).
    void refreshPreparedAnswers(WordCardsAppearanceMode mode);
    // The shown state was made before today began: its figures count an earlier day's words.
    bool shownStateIsFromEarlierDay() const;
    // Whether next states are being prepared, and for how many answers they are ready (benchmarks,
    // tests).
    bool isPreparingAnswers() const { return m_preparing; }
    std::size_t preparedAnswerCount() const { return m_prepared.size(); }

    // Read by the screen.
    std::shared_ptr<WordCardData> wordData;
    std::shared_ptr<ScreenState> screenState;
    std::shared_ptr<ScreenState> lastShownState;
    std::vector<std::shared_ptr<WordSwipeHistoryItem>> swipeHistoryItems;
    bool isFetchingNow = false;
    std::optional<rx::Disposable> wordsForReviewCountdown;
    std::optional<std::int64_t> memorizedInAnyModeCount;
    bool needShowFirstMemorizedWordDialog = false;

    const DataRepository& dataRepository() const { return *m_services.dataRepository; }
    const SettingsDefaults* sharedSettings() const { return m_services.settings; }
    RatingDefaults* ratingPreferences() const { return m_services.ratingPreferences; }
    const RemoteConfig* remoteConfig() const { return m_services.remoteConfig; }
    const DailyGoalInfoProvider& dailyGoalInfoProvider() const { return m_dailyGoalInfoProvider; }

    // What a state computation needs of the presenter, copied on the main thread when it starts:
    // the computation runs in the background and may outlive the presenter.
    struct Snapshot {
        Services services;
        std::optional<std::int64_t> memorizedInAnyModeCount;
        // Computed ahead of an answer: the states it builds are not shown yet, so they log nothing.
        bool ahead = false;
    };
    Snapshot snapshot() const { return { m_services, memorizedInAnyModeCount }; }
    static Computation nextStateFor(const Snapshot& snapshot, const DailyGoalInfo& info, WordCardsAppearanceMode mode,
        std::optional<std::int64_t> answeredWordId);
    static Computed buildScreenStateFor(const Snapshot& snapshot, WordCardsAppearanceMode mode, const DailyGoalInfo& info,
        const std::shared_ptr<WordCardData>& data, bool afterUndo);

private:
    // One stored answer: the repository operation, run inside the computation.
    using AnswerOperation = std::function<rx::Single<DataRepository::WordWithDeletedLogs>(const DataRepository&, const Word&, WordCardMode)>;
    enum class AnswerKind { AlreadyKnown, StartLearning, Learnt, LearnAgain, ReviewSuccess, ReviewFailure, Postpone };
    static AnswerOperation operationFor(AnswerKind kind);
    // The next state after `kind`'s answer to the shown card, prepared while it is shown.
    struct Prepared {
        std::int64_t wordId = 0;
        WordCardMode cardMode = WordCardMode::Recognition;
        AnswerKind kind = AnswerKind::AlreadyKnown;
        Computed computed;
        DatabaseContentVersion version; // of the database it was prepared from
        std::int64_t validUntil = 0;    // the first second at which it may no longer hold
    };
    void answer(WordCardsAppearanceMode mode, bool needsCardMode, AnswerKind kind);
    // Shows the prepared next state at once and stores the answer behind it.
    void answerAhead(WordCardsAppearanceMode mode, AnswerKind kind, Prepared prepared);
    void prepareAnswers(WordCardsAppearanceMode mode);
    void dropPreparedAnswers();
    std::optional<Prepared> takePrepared(WordCardsAppearanceMode mode, AnswerKind kind);
    void apply(Computed computed, WordCardsAppearanceMode mode);
    void showState(const std::shared_ptr<ScreenState>& state, const DailyGoalInfo& info, WordCardsAppearanceMode mode);
    void handleUndoError();
    bool inverted() const;
    // The shown card's word id while a card is shown.
    std::optional<std::int64_t> shownWordId() const;
    void flashSuccess();

    Services m_services;
    DailyGoalInfoProvider m_dailyGoalInfoProvider;
    std::vector<Prepared> m_prepared;
    std::uint64_t m_preparation = 0; // counts the preparations begun; only the last one lands
    bool m_preparing = false;
    // Set when the running preparation is dropped: it stops at its next step.
    std::shared_ptr<std::atomic<bool>> m_preparationCancelled;
    // The start of the day on which the shown state was shown.
    std::optional<std::int64_t> m_shownDayStart;
};
