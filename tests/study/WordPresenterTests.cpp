/*
 * Exercises WordPresenter against a FakeWordView that records the states, alerts, discards,
 * dialogs, undo flags and countdown ticks it receives, with the study fixture's database,
 * simulated time and notification fake behind it. A typical test seeds words, attaches the view,
 * loads a fresh state and runs the loop until idle, because loading, answering and undo complete
 * asynchronously. Assertions then read back the swipe history, the stored queues and the log row
 * counts. Later tests cover the rating gates, the review countdown measured against both elapsed
 * time and the wall clock, and the daily goal taken from settings.
 */
#include "StudyFixture.h"

#include "learning/rules/WordStatus.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "core/DI.h"
#include "core/Localization.h"
#include "persistence/Category.h"
#include "core/RatingDefaults.h"
#include "learning/rules/WordCardStateHelper.h"
#include "learning/rules/WordsForReviewInfo.h"
#include "study/WordPresenter.h"
#include "tests/support/fixtures/TestData.h"

#include <type_traits>

using Mode = WordCardsAppearanceMode;

namespace {

class WordPresenterTest : public StudyTest {
protected:
    // Running until idle lets the work that attach starts finish first; the first-dialog test
    // relies on the memorized count being read by then.
    void attach()
    {
        presenter.attach(view);
        runUntilIdle();
    }
    void loadNext(Mode mode = Mode::Smart)
    {
        // Loads the state that freshState gives for the mode and waits until the asynchronous load
        // has completed.
        presenter.loadState(mode, presenter.freshState(mode));
        runUntilIdle();
    }
    // This is null when the last shown state is a message or a countdown; shownId dereferences
    // without checking, so callers assert shownWord first.
    StateWord* shownWord() const { return dynamic_cast<StateWord*>(presenter.lastShownState.get()); }
    int64_t shownId() const { return *shownWord()->wordData->word->id; }

    FakeWordView view;
    WordPresenter presenter;
};

TEST_F(WordPresenterTest, TheFirstCardHasNoUndoAndTheSecondHas)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    attach();
    loadNext();
    ASSERT_NE(view.last<StateWord>(), nullptr);
    // The first card's history holds only its own entry, so there is nothing to undo; a right
    // swipe adds the next card's entry and turns undo on.
    EXPECT_FALSE(view.last<StateWord>()->undoEnabled);
    EXPECT_EQ(presenter.swipeHistoryItems.size(), 1u);
    presenter.onSwipe(false, Mode::Smart);
    runUntilIdle();
    ASSERT_NE(view.last<StateWord>(), nullptr);
    EXPECT_TRUE(view.last<StateWord>()->undoEnabled);
    EXPECT_EQ(presenter.swipeHistoryItems.size(), 2u);
    EXPECT_EQ(view.states.size(), 2u);
}

// The answer of a swipe: the card's status, the side and the setting pick one of six answers.
TEST_F(WordPresenterTest, TheSwipeSideSettingAndStatusPickTheAnswer)
{
    struct Case {
        const char* name;
        int64_t queue;
        bool inverted;
        bool left;
        int64_t expectedQueue;
        int64_t expectedLogRows;
    };
    // The queue is set on both modes; 0 is new, 1 in progress and 2 learned. For example, a new
    // word swiped left with no inversion goes to 3 with two log rows, while the same word swiped
    // right goes to 1 with none.
    const Case cases[] = {
        { "new, left: already known", 0, false, true, 3, 2 },
        { "new, right: start learning", 0, false, false, 1, 0 },
        { "new, inverted, right: already known", 0, true, false, 3, 2 },
        { "new, inverted, left: start learning", 0, true, true, 1, 0 },
        { "in progress, right: learn again", 1, false, false, 1, 0 },
        { "learned, right: review failure", 2, false, false, 2, 0 },
        { "learned long ago, left: review success completes it", 2, false, true, 4, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are emptied per case, so each case starts with one word and no log rows.
        SQLiteBase::shared().execute("DELETE FROM log");
        SQLiteBase::shared().execute("DELETE FROM word_category");
        SQLiteBase::shared().execute("DELETE FROM word");
        // The inversion is written both as a setting and as a preference, so both stores agree
        // whichever one the presenter reads.
        setSetting("inverted_swipes", c.inverted ? "true" : "false");
        prefs.standard().setBool("inverted_swipes", c.inverted);
        auto w = addWord("der Hund", "собака", c.queue, c.queue);
        // Setting the review times to 1 makes a learned word's review long overdue, which the last
        // case's name relies on.
        if (c.queue >= 2)
            SQLiteBase::shared().execute("UPDATE word SET t_rec = 1, i_rec = 1, t_rep = 1, i_rep = 1 WHERE id = ?", SQLParams { *w.id });
        // A fresh view and presenter per case keep history and view records from leaking between
        // cases.
        FakeWordView fresh;
        WordPresenter p;
        p.attach(fresh);
        runUntilIdle();
        p.loadState(Mode::Smart, p.freshState(Mode::Smart));
        runUntilIdle();
        ASSERT_NE(fresh.last<StateWord>(), nullptr);
        p.onSwipe(c.left, Mode::Smart);
        runUntilIdle();
        auto stored = word(*w.id);
        ASSERT_TRUE(stored);
        // The expected queue is read from the mode the history's first entry recorded; Recognition
        // is assumed when there is no entry.
        const auto mode = p.swipeHistoryItems.empty() ? WordCardMode::Recognition : p.swipeHistoryItems.front()->cardMode;
        EXPECT_EQ(mode == WordCardMode::Recognition ? stored->queueRecognition : stored->queueReproduction, c.expectedQueue);
        EXPECT_EQ(count("SELECT COUNT(*) FROM log"), c.expectedLogRows);
        if (!p.swipeHistoryItems.empty()) {
            EXPECT_EQ(int64_t(p.swipeHistoryItems.front()->createdLogsIds.size()), c.expectedLogRows);
        }
    }
}

TEST_F(WordPresenterTest, ASecondLoadWhileOneRunsIsDropped)
{
    addWord("der Hund", "собака");
    attach();
    presenter.loadState(Mode::Smart, presenter.freshState(Mode::Smart));
    EXPECT_TRUE(presenter.isFetchingNow);
    // The second load arrives while isFetchingNow is still true and is dropped: one state and one
    // history entry in the end.
    presenter.loadState(Mode::Smart, presenter.freshState(Mode::Smart));
    runUntilIdle();
    EXPECT_FALSE(presenter.isFetchingNow);
    EXPECT_EQ(view.states.size(), 1u);
    EXPECT_EQ(presenter.swipeHistoryItems.size(), 1u);
}

TEST_F(WordPresenterTest, TheSameMessageRendersOnce)
{
    // With no words, both loads produce the same message, which the view receives only once;
    // screenState still holds it.
    attach();
    loadNext();
    loadNext();
    ASSERT_EQ(view.states.size(), 1u);
    EXPECT_NE(view.last<StateMessage>(), nullptr);
    EXPECT_NE(presenter.screenState, nullptr);
}

TEST_F(WordPresenterTest, ProgressNumbersPerMode)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    struct Case {
        const char* name;
        Mode mode;
        std::optional<std::string> goal;
        std::optional<int> wordsLearned, wordsReviewed, current, maximum;
    };
    // Without a goal, the maximum is nullopt; NewOnly reports no reviewed count, while Smart
    // reports 0.
    const Case cases[] = {
        { "smart without a goal", Mode::Smart, std::nullopt, 0, 0, 0, std::nullopt },
        { "smart with a goal", Mode::Smart, "10", 0, 0, 0, 10 },
        { "new only with a goal", Mode::NewOnly, "5", 0, std::nullopt, 0, 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SQLiteBase::shared().execute("DELETE FROM daily_goal");
        setSetting("daily_goal", c.goal.value_or("none"));
        FakeWordView fresh;
        WordPresenter p;
        p.attach(fresh);
        runUntilIdle();
        p.loadState(c.mode, p.freshState(c.mode));
        runUntilIdle();
        auto* state = fresh.last<StateWord>();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->wordsLearned, c.wordsLearned);
        EXPECT_EQ(state->wordsReviewed, c.wordsReviewed);
        EXPECT_EQ(state->currentProgress, c.current);
        EXPECT_EQ(state->maxProgress, c.maximum);
    }
}

TEST_F(WordPresenterTest, RatingIsAskedOnlyWhenEveryGateOpens)
{
    struct Case {
        const char* name;
        Mode mode;
        std::optional<int64_t> memorized;
        bool rated;
        int64_t lastAlertAgo; // 0: never
        bool expected;
    };
    // The asking mode is NewOnly only; the memorised count must be known and at least five, and
    // above a threshold that 10 misses but 20 meets; the last alert must be more than a day old.
    const Case cases[] = {
        { "all gates open", Mode::NewOnly, 20, false, 0, true },
        { "smart mode", Mode::Smart, 20, false, 0, false },
        { "review mode", Mode::ReviewOnly, 20, false, 0, false },
        { "fewer than five", Mode::NewOnly, 4, false, 0, false },
        { "count unknown", Mode::NewOnly, std::nullopt, false, 0, false },
        { "already rated", Mode::NewOnly, 20, true, 0, false },
        { "below the remote threshold", Mode::NewOnly, 10, false, 0, false },
        { "asked a day ago", Mode::NewOnly, 20, false, 86400, false },
        { "asked two days ago", Mode::NewOnly, 20, false, 172800, true },
    };
    // The info has no goal and no next review time, so only the gates varied per case decide.
    const DailyGoalInfo info(DailyGoal("2026-05-05", std::nullopt, std::nullopt), 0, std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DI::ratingDefaults().setIsRated(c.rated);
        // A value of 0 stands for never asked; otherwise the alert is placed that many seconds
        // before kNow.
        DI::ratingDefaults().setLastRateAlert(c.lastAlertAgo ? kNow - c.lastAlertAgo : 0);
        presenter.memorizedInAnyModeCount = c.memorized;
        EXPECT_EQ(presenter.shouldAskForRating(c.mode, info), c.expected);
    }
}

TEST_F(WordPresenterTest, TheHistoryKeepsTwoHundredEntries)
{
    addWord("der Hund", "собака");
    attach();
    for (int i = 0; i < 201; ++i)
        presenter.swipeHistoryItems.push_back(std::make_shared<WordSwipeHistoryItem>(1000 + i, SRS::WordFields {}, std::vector<int64_t> {},
            WordCardMode::Recognition, std::vector<int64_t> {}));
    // Entries 1000..1200 are pushed and the first is removed, leaving 1001..1200, exactly 200.
    presenter.swipeHistoryItems.erase(presenter.swipeHistoryItems.begin());
    ASSERT_EQ(presenter.swipeHistoryItems.size(), 200u);
    loadNext();
    // Loading adds the shown word's entry and drops the oldest, so the cap stays 200 and the front
    // moves from 1001 to 1002.
    EXPECT_EQ(presenter.swipeHistoryItems.size(), 200u);
    EXPECT_EQ(presenter.swipeHistoryItems.front()->wordId, 1002);
    EXPECT_EQ(presenter.swipeHistoryItems.back()->wordId, shownId());
}

TEST_F(WordPresenterTest, UndoFromACardRestoresTheAnswerAndItsLogRows)
{
    auto w = addWord("der Hund", "собака");
    attach();
    loadNext();
    const auto before = word(*w.id);
    presenter.onSwipe(true, Mode::Smart); // already known: two log rows
    runUntilIdle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 2);
    presenter.undo(Mode::Smart);
    runUntilIdle();
    // Undo deletes both rows and puts the queue back to its value from before the swipe.
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
    EXPECT_EQ(word(*w.id)->queueRecognition, before->queueRecognition);
    ASSERT_NE(shownWord(), nullptr);
    EXPECT_EQ(shownId(), *w.id);
    EXPECT_EQ(presenter.swipeHistoryItems.size(), 1u);
    EXPECT_FALSE(shownWord()->undoEnabled);
    // One entry while a card is shown: nothing to undo, but the event is logged.
    presenter.undo(Mode::Smart);
    runUntilIdle();
    const auto events = eventNames();
    // Two undo events are logged: the one that worked and the one with nothing to take back.
    EXPECT_EQ(std::count(events.begin(), events.end(), "word_undo_swipe"), 2);
    EXPECT_EQ(presenter.swipeHistoryItems.size(), 1u);
}

TEST_F(WordPresenterTest, UndoFromAPageTakesBackTheLastAnswer)
{
    auto w = addWord("der Hund", "собака");
    attach();
    loadNext();
    presenter.onSwipe(true, Mode::Smart);
    runUntilIdle();
    ASSERT_NE(view.last<StateMessage>(), nullptr);
    EXPECT_TRUE(view.last<StateMessage>()->undoVisible);
    presenter.undo(Mode::Smart);
    runUntilIdle();
    ASSERT_NE(shownWord(), nullptr);
    EXPECT_EQ(shownId(), *w.id);
    EXPECT_EQ(word(*w.id)->queueRecognition, 0);
}

TEST_F(WordPresenterTest, UndoOfLearnAgainPutsItsDeletedRowsBack)
{
    auto w = addWord("der Hund", "собака", 1, 1);
    // A log row for the word is inserted before the session; the count taken next includes it, so
    // the undo below must restore it as well.
    SQLiteBase::shared().execute("INSERT INTO log (timestamp, local_date, word_id, mode, queue, step, nqueue, flags) VALUES (?, '2026-05-05', ?, 1, 0, 1, 1, 0)",
        SQLParams { kNow - 100, *w.id });
    const int64_t rowsBefore = count("SELECT COUNT(*) FROM log");
    attach();
    loadNext();
    ASSERT_NE(shownWord(), nullptr);
    presenter.onSwipe(false, Mode::Smart); // learn again
    runUntilIdle();
    presenter.undo(Mode::Smart);
    runUntilIdle();
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), rowsBefore);
}

TEST_F(WordPresenterTest, UndoOfADeletedWordDropsItsEntryAndRefreshesTheFlag)
{
    auto w = addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    attach();
    loadNext();
    const int64_t first = shownId();
    presenter.onSwipe(true, Mode::Smart);
    runUntilIdle();
    // The answered word is deleted outside the presenter; undo then finds no word, drops that
    // entry, keeps only the shown card's, and tells the view that undo is off.
    SQLiteBase::shared().execute("DELETE FROM word WHERE id = ?", SQLParams { first });
    presenter.undo(Mode::Smart);
    runUntilIdle();
    EXPECT_EQ(presenter.swipeHistoryItems.size(), 1u);
    ASSERT_FALSE(view.undoEnabledCalls.empty());
    EXPECT_FALSE(view.undoEnabledCalls.back());
    EXPECT_FALSE(shownWord()->undoEnabled);
    (void)w;
}

TEST_F(WordPresenterTest, AFailedAnswerShowsTheAlertAndLoadsTheNextCard)
{
    auto w = addWord("der Hund", "собака");
    attach();
    loadNext();
    // The trigger aborts every insert into log, so the answer fails: one alert, an unchanged
    // queue, and the next state still loaded.
    SQLiteBase::shared().execute("CREATE TRIGGER fail_log BEFORE INSERT ON log BEGIN SELECT RAISE(ABORT, 'no'); END");
    presenter.onSwipe(true, Mode::Smart);
    runUntilIdle();
    EXPECT_EQ(view.alerts.size(), 1u);
    EXPECT_EQ(word(*w.id)->queueRecognition, 0);
    ASSERT_NE(shownWord(), nullptr);
    EXPECT_EQ(view.states.size(), 2u);
}

TEST_F(WordPresenterTest, AFailedWordActionShowsTheErrorAlert)
{
    auto w = addWord("der Hund", "собака");
    testdata::addCategory({ .id = "mine", .nameRus = "Мои", .isCustom = true });
    attach();
    loadNext();
    ASSERT_NE(shownWord(), nullptr);
    // Writes to word and word_category fail from here on, so each action must end in the localized
    // error alert with the card neither discarded nor changed.
    testdata::refuseWrites({ "word", "word_category" });
    struct Case {
        const char* name;
        std::function<void(WordPresenter&)> act;
    };
    const Case cases[] = {
        { "reset", [](WordPresenter& p) { p.resetShownWord(); } },
        { "copy", [](WordPresenter& p) { p.copyShownWordToCategory("mine"); } },
        { "remove", [](WordPresenter& p) { p.removeShownWord(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.alerts.clear();
        c.act(presenter);
        runUntilIdle();
        EXPECT_EQ(view.alerts, std::vector<std::string> { localized("error_try_again") });
        EXPECT_EQ(view.discards, 0);
        EXPECT_EQ(shownId(), *w.id);
    }
    EXPECT_TRUE(word(*w.id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM word_category WHERE category_id = 'mine'"), 0);
}

// The presenter goes with its next state, the memorized count and the countdown on their way:
// none of them reaches the view or the presenter after (ASan).
TEST_F(WordPresenterTest, APresenterDestroyedWithWorkInFlightRunsNothingAfter)
{
    addWord("der Hund", "собака");
    FakeWordView own;
    // The presenter sits in a unique_ptr so it can be destroyed while a load is in flight; the
    // view is declared first and outlives it.
    auto doomed = std::make_unique<WordPresenter>();
    doomed->attach(own);
    doomed->loadState(Mode::Smart, doomed->freshState(Mode::Smart));
    ASSERT_TRUE(doomed->isFetchingNow);
    doomed.reset();
    // Sixty simulated seconds give any pending work time to run; the view must receive nothing.
    time.advanceSeconds(60);
    EXPECT_TRUE(own.states.empty());
    EXPECT_TRUE(own.alerts.empty());
}

TEST_F(WordPresenterTest, ASwipeThatStoresNothingLoadsTheNextState)
{
    auto w = addWord("der Hund", "собака");
    attach();
    loadNext();
    ASSERT_NE(shownWord(), nullptr);
    // A queue outside the statuses.
    presenter.wordData->word->queueRecognition = 7;
    presenter.wordData->word->queueReproduction = 7;
    presenter.onSwipe(true, Mode::Smart);
    runUntilIdle();
    EXPECT_EQ(view.states.size(), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
    (void)w;
}

TEST_F(WordPresenterTest, RemovingTheWordDropsItsEntriesAndDiscardsItsCard)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    attach();
    loadNext();
    presenter.onSwipe(false, Mode::Smart);
    runUntilIdle();
    // After one answer, the history holds the first word and the shown one; removing the shown
    // word deletes its row, drops its entries and discards its card once.
    const int64_t id = shownId();
    presenter.removeShownWord();
    runUntilIdle();
    EXPECT_EQ(view.discards, 1);
    for (const auto& item : presenter.swipeHistoryItems)
        EXPECT_NE(item->wordId, id);
    EXPECT_FALSE(word(id));
}

TEST_F(WordPresenterTest, ReloadAndResetApplyOnlyToTheShownCard)
{
    auto w = addWord("der Hund", "собака", 1, 1);
    attach();
    loadNext();
    ASSERT_NE(shownWord(), nullptr);
    SQLiteBase::shared().execute("UPDATE word SET word = 'der große Hund' WHERE id = ?", SQLParams { *w.id });
    // The reload reads the changed text from the database and updates the shown card once.
    presenter.reloadShownWord();
    runUntilIdle();
    EXPECT_EQ(presenter.wordData->word->word(), "der große Hund");
    EXPECT_EQ(view.shownCardUpdates, 1);
    presenter.resetShownWord();
    runUntilIdle();
    EXPECT_EQ(presenter.wordData->word->queueRecognition, 0);
    // Reset puts queue 0 both on the word and in the newest history entry.
    EXPECT_EQ(presenter.swipeHistoryItems.back()->srsFields.queueRecognition, 0);
    EXPECT_EQ(view.shownCardUpdates, 2);
    // A reload whose word went: the card is discarded.
    SQLiteBase::shared().execute("DELETE FROM word WHERE id = ?", SQLParams { *w.id });
    presenter.reloadShownWord();
    runUntilIdle();
    EXPECT_EQ(view.discards, 1);
}

TEST_F(WordPresenterTest, APastReviewTimeReloadsFiveSecondsLaterWithoutATick)
{
    auto w = addWord("der Hund", "собака", 2, 2);
    SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, i_rec = 100000, t_rep = ?, i_rep = 100000 WHERE id = ?",
        SQLParams { kNow, kNow, *w.id });
    attach();
    // The next review lies 10 s in the past: the presenter does not tick but loads once after five
    // seconds, so there is nothing at 4.9 s and one state by 5.1 s. The word's long interval keeps
    // it from being due, so that state is again the countdown.
    const DailyGoalInfo info(DailyGoal("2026-05-05", std::nullopt, std::nullopt), 0, kNow - 10);
    presenter.startWordsForReviewCountdown(Mode::ReviewOnly, info);
    time.advanceSeconds(4.9);
    EXPECT_EQ(view.countdownTicks, 0);
    EXPECT_TRUE(view.states.empty());
    time.advanceSeconds(0.2);
    runUntilIdle();
    EXPECT_EQ(view.countdownTicks, 0);
    ASSERT_EQ(view.states.size(), 1u);
    EXPECT_NE(view.last<StateWordsForReviewCountdown>(), nullptr);
}

TEST_F(WordPresenterTest, TheCountdownTicksEveryFiveSeconds)
{
    attach();
    // With the next review 12 s ahead, ticks at 5 s and 10 s give two by 10.5 s; after the stop,
    // neither a tick nor a state follows.
    const DailyGoalInfo info(DailyGoal("2026-05-05", std::nullopt, std::nullopt), 0, kNow + 12);
    presenter.startWordsForReviewCountdown(Mode::ReviewOnly, info);
    time.advanceSeconds(10.5);
    EXPECT_EQ(view.countdownTicks, 2);
    presenter.stopWordsForReviewCountdown();
    time.advanceSeconds(30);
    EXPECT_EQ(view.countdownTicks, 2);
    EXPECT_TRUE(view.states.empty());
}

// A machine that sleeps an hour past the next review leaves the elapsed-time timer far from its
// end; the next tick sees the wall clock and loads the cards.
TEST_F(WordPresenterTest, TheCountdownFollowsTheWallClockAcrossASleep)
{
    auto w = addWord("der Hund", "собака", 2, 2);
    SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, i_rec = 1800, t_rep = ?, i_rep = 1800 WHERE id = ?",
        SQLParams { kNow, kNow, *w.id });
    attach();
    const DailyGoalInfo info(DailyGoal("2026-05-05", std::nullopt, std::nullopt), 0, kNow + 1800);
    presenter.startWordsForReviewCountdown(Mode::ReviewOnly, info);
    time.advanceSeconds(12);
    EXPECT_EQ(view.countdownTicks, 2);
    // The review is due at kNow + 1800. After 12 elapsed seconds and two ticks, the wall clock
    // jumps to kNow + 5400 while only 3 more seconds elapse, so the tick at 15 s sees the review
    // past due and loads the word instead of counting.
    time.clock().setWall(double(kNow + 5400));
    time.advanceSeconds(3);
    runUntilIdle();
    EXPECT_EQ(view.countdownTicks, 2);
    ASSERT_EQ(view.states.size(), 1u);
    EXPECT_EQ(view.last<StateWordsForReviewCountdown>(), nullptr) << "the due word is shown, not the countdown";
    EXPECT_NE(view.last<StateWord>(), nullptr);
    // The countdown is over: no tick follows.
    time.advanceSeconds(60);
    EXPECT_EQ(view.countdownTicks, 2);
}

TEST_F(WordPresenterTest, TheFirstLearntAnswerShowsTheDialogThenAsksForNotifications)
{
    addWord("der Hund", "собака", 1, 1);
    addWord("die Katze", "кошка", 1, 1);
    attach();
    // The count was read during attach: none memorised yet, so the first learnt answer is due to
    // bring the dialog.
    ASSERT_EQ(presenter.memorizedInAnyModeCount, 0);
    EXPECT_TRUE(presenter.needShowFirstMemorizedWordDialog);
    loadNext();
    presenter.onSwipe(true, Mode::Smart); // learnt
    runUntilIdle();
    ASSERT_EQ(view.firstMemorizedDialogs.size(), 1u);
    EXPECT_EQ(int(notifications.authorizationRequests.size()), 0);
    // Running the dialog's callback is what asks for notifications; the second learnt answer, with
    // no dialog, asks at once.
    view.firstMemorizedDialogs.front()();
    EXPECT_EQ(int(notifications.authorizationRequests.size()), 1);
    EXPECT_EQ(presenter.memorizedInAnyModeCount, 1);
    presenter.onSwipe(true, Mode::Smart);
    runUntilIdle();
    EXPECT_EQ(view.firstMemorizedDialogs.size(), 1u);
    EXPECT_EQ(int(notifications.authorizationRequests.size()), 2);
}

} // namespace

namespace {

// One review-information type: the repository's value is the one the message rules take.
static_assert(std::is_same_v<decltype(std::declval<DataRepository&>().getWordsForReviewInfo()), WordsForReviewInfo>);

TEST_F(WordPresenterTest, TheRepositoryHandsItsReviewInformationToTheMessageRules)
{
    // A default info reviews from selected categories; the fixture's repository reports selected
    // categories, and the smart message for that info is the no-new-words key.
    EXPECT_TRUE(WordsForReviewInfo {}.reviewFromSelectedCategories);
    const WordsForReviewInfo info = RepositoryDI::dataRepository().getWordsForReviewInfo();
    EXPECT_TRUE(info.hasSelectedCategories);
    EXPECT_EQ(WordCardStateHelper::smartMessage(info).key, "state_no_new_words");
}

TEST_F(WordPresenterTest, TodaysGoalComesFromTheSettingOnFirstUse)
{
    struct Case {
        const char* setting;
        std::optional<int64_t> goal;
    };
    const Case cases[] = { { "none", std::nullopt }, { "15", 15 }, { "many", std::nullopt } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // The daily_goal table is emptied so today's goal is taken from the setting again: "none"
        // and a non-number give no goal, and "15" gives 15 as both the goal and the adjusted goal.
        SQLiteBase::shared().execute("DELETE FROM daily_goal");
        setSetting("daily_goal", c.setting);
        const auto info = presenter.dailyGoalInfoProvider().loadNow();
        EXPECT_EQ(info.dailyGoal.goal, c.goal);
        EXPECT_EQ(info.dailyGoal.adjustedGoal, c.goal);
        EXPECT_EQ(info.learnedToday, 0);
        EXPECT_EQ(info.nextWordForReviewAppearanceTs, std::nullopt);
    }
}

} // namespace
