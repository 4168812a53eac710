/*
 * Drives a WordController in a notch-profile phone window through a TestDriver that advances
 * simulated time and injects drags, taps and keys. It then checks the card stack, the progress
 * line, the undo button and the answer rows stored in the log table. Each test seeds words through
 * the StudyTest fixture, makes the screen the window's root controller, lays it out and advances
 * the driver so the first state load and the card's entrance finish before any gesture. Answers
 * are detected through log row counts and word queue values, not through the view alone. The
 * coach-mark flags are set beforehand so no showcase sits over the card.
 */
#include "StudyFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TableViewCell.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "platform/services/DesktopAppLifecycle.h"
#include "study/CardBigButton.h"
#include "study/CardHintButton.h"
#include "study/StateControllerWithUndo.h"
#include "study/ViewControllerCardView.h"
#include "study/WordCardView.h"
#include "study/WordController.h"
#include "ui/BottomAlertViewController.h"
#include "ui/ProgressViews.h"

using namespace platform::kit;

namespace {

// Fixture that owns one window and its driver; each test builds at most one screen at a time
// through open() or by hand, and a later open() replaces the earlier screen as the root.
class WordControllerTest : public StudyTest {
protected:
    // The coach marks were seen in an earlier run: none covers the card here.
    WordControllerTest()
    {
        // The flags are written in the constructor, before any test builds a controller, so they
        // are already set when the screen first lays out.
        for (const char* key : { WordController::kSwipeLeftShowcaseKey, WordController::kSwipeRightShowcaseKey,
                 WordController::kKeyboardInputShowcaseKey, WordController::kGuessingGameShowcaseKey, WordController::kInputCheckShowcaseKey })
            prefs.standard().setBool(key, true);
    }
    WordController& open()
    {
        // A key window takes key events, which the Tab, Space and Return tests below depend on.
        window.makeKey();
        auto screen = std::make_unique<WordController>(WordCardsAppearanceMode::Smart);
        // The raw pointer is taken before ownership moves into the window, so the returned
        // reference stays valid only while the window keeps this controller as its root.
        auto* raw = screen.get();
        setRootViewController(window, std::move(screen));
        window.layoutIfNeeded();
        // One simulated second covers the entrance: the first test shows the card still fading at
        // 0.1 s and fully opaque by 0.6 s.
        driver.advance(1);
        return *raw;
    }
    Point cardCenter(WordController& screen)
    {
        auto* card = screen.kolodaView()->mainCard();
        // Converting to nullptr gives window coordinates, the space in which the driver's drags
        // and taps take their points.
        return card->convertTo(card->bounds().center(), nullptr);
    }

    // The named device profile fixes the screen size that every layout check below measures
    // against.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
};

TEST_F(WordControllerTest, TheFirstCardGrowsInAndASwipeStoresTheAnswer)
{
    setSetting("daily_goal", "10");
    auto w = addWord("der Hund", "собака", 1, 1);
    addWord("die Katze", "кошка", 1, 1);
    window.makeKey();
    auto screen = std::make_unique<WordController>(WordCardsAppearanceMode::Smart);
    auto* raw = screen.get();
    setRootViewController(window, std::move(screen));
    window.layoutIfNeeded();
    // At 0.1 s the card is still growing in: its alpha is below 1 and swipeCard refuses, so
    // nothing can be answered during the entrance.
    driver.advance(0.1);
    ASSERT_NE(raw->shownWordCard(), nullptr);
    EXPECT_LT(raw->kolodaView()->presentationAlpha(), 1);
    EXPECT_FALSE(raw->kolodaView()->swipeCard(SwipeResultDirection::left, false));
    driver.advance(0.5);
    EXPECT_DOUBLE_EQ(raw->kolodaView()->presentationAlpha(), 1);
    EXPECT_FALSE(raw->progressViewWrapper()->isHidden());
    EXPECT_EQ(raw->progressView()->value, 0);
    EXPECT_FALSE(raw->undoButton()->isEnabled());

    const int64_t firstId = *raw->presenter().wordData->word->id;
    const Point from = cardCenter(*raw);
    // An 80-point leftward drag in 8 steps over 0.3 s is enough to throw the card; the next
    // advance lets the throw and the next load finish.
    driver.drag(from, { from.x - 80, from.y }, 8, 0.3); // left: learnt
    driver.advance(1.5);
    // Either queue may move to 2, because the presenter picks the card mode and only that mode's
    // queue changes.
    EXPECT_EQ(word(firstId)->queueRecognition == 2 || word(firstId)->queueReproduction == 2, true);
    ASSERT_NE(raw->shownWordCard(), nullptr);
    EXPECT_TRUE(raw->undoButton()->isEnabled());
    EXPECT_EQ(raw->progressView()->value, 1);
    // Once the thrown card has gone, the stack holds only the next card's view.
    EXPECT_EQ(raw->kolodaView()->subviews().size(), 1u);
    // The first memorised word brings its sheet; closing it frees the screen.
    ASSERT_NE(dynamic_cast<BottomAlertViewController*>(raw->presentedViewController()), nullptr);
    EXPECT_TRUE(raw->firstLearnedWordDialogVisible);
    raw->presentedViewController()->dismiss(false);
    driver.advance(0.5);
    EXPECT_FALSE(raw->firstLearnedWordDialogVisible);

    // Undo brings back the first card with its recognition queue restored to 1; with the single
    // answer taken back, the button disables again.
    ASSERT_TRUE(driver.tap(*raw->undoButton()));
    driver.advance(1.5);
    EXPECT_EQ(*raw->presenter().wordData->word->id, firstId);
    EXPECT_EQ(word(firstId)->queueRecognition, 1);
    EXPECT_FALSE(raw->undoButton()->isEnabled());
    (void)w;
}

// The button under the stack takes back the last answers whatever the daily goal: with a number,
// where the progress line shows, and without one ("∞"), where no progress line shows.
TEST_F(WordControllerTest, TheUndoButtonFollowsWhetherAnAnswerCanBeTakenBack)
{
    // The same flow runs once with a numeric goal and once without; the second pass's open()
    // replaces the first pass's screen.
    for (const std::string goal : { "10", "none" }) {
        SCOPED_TRACE(goal);
        // Today's goal is the setting's, not the one the day started with.
        SQLiteBase::shared().execute("DELETE FROM daily_goal");
        setSetting("daily_goal", goal);
        for (const char* text : { "der Hund", "die Katze", "das Haus", "der Baum" })
            addWord(std::string(text) + " " + goal, "перевод");
        auto& screen = open();
        EXPECT_EQ(screen.progressViewWrapper()->isHidden(), goal == "none");
        EXPECT_FALSE(screen.undoButton()->isEnabled());
        std::vector<int64_t> answered;
        for (int n = 0; n < 3; ++n) {
            ASSERT_NE(screen.shownWordCard(), nullptr);
            answered.push_back(*screen.presenter().wordData->word->id);
            ASSERT_TRUE(screen.swipeLeft()); // already known
            driver.advance(1.5);
            // An answer may bring a sheet such as the first-memorised dialog; closing it lets the
            // next swipe reach the card.
            if (screen.presentedViewController()) {
                screen.presentedViewController()->dismiss(false);
                driver.advance(0.5);
            }
            EXPECT_TRUE(screen.undoButton()->isEnabled());
        }
        // At least one log row for the newest answer shows that the swipes were stored before any
        // undo runs.
        EXPECT_GT(count("SELECT COUNT(*) FROM log WHERE word_id = " + std::to_string(answered.back())), 0);
        // Each press brings the last answered card back and forgets its answer.
        for (auto it = answered.rbegin(); it != answered.rend(); ++it) {
            ASSERT_TRUE(screen.undoButton()->isEnabled());
            ASSERT_TRUE(driver.tap(*screen.undoButton()));
            driver.advance(1.5);
            ASSERT_NE(screen.presenter().wordData, nullptr);
            EXPECT_EQ(*screen.presenter().wordData->word->id, *it);
            // Each undo removes all log rows of that word, not just the last row.
            EXPECT_EQ(count("SELECT COUNT(*) FROM log WHERE word_id = " + std::to_string(*it)), 0);
        }
        // Nothing left to take back.
        EXPECT_FALSE(screen.undoButton()->isEnabled());
    }
}

TEST_F(WordControllerTest, AnUpwardDragSpringsBackAndAHintPressSwipes)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open();
    const Point from = cardCenter(screen);
    // A 200-point upward drag is not an answer direction: no log row is written, and the history
    // keeps only the shown card's entry.
    driver.drag(from, { from.x, from.y - 200 }, 8, 0.3);
    driver.advance(1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
    EXPECT_EQ(screen.presenter().swipeHistoryItems.size(), 1u);
    ASSERT_NE(screen.shownWordCard(), nullptr);
    // The left hint answers as a left swipe does; the new word writes two log rows and the next
    // card adds the second history entry.
    ASSERT_TRUE(driver.tap(*screen.shownWordCard()->swipeLeftHint()));
    driver.advance(1.5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 2); // already known
    EXPECT_EQ(screen.presenter().swipeHistoryItems.size(), 2u);
}

// A revealed card lists its examples under the answer: a sideways drag that starts on an example
// row, or on the closing row under them, swipes the card as one on the word does.
TEST_F(WordControllerTest, ARevealedCardSwipesFromItsExampleRows)
{
    for (auto [text, translation] : { std::pair { "der Hund", "собака" }, std::pair { "die Katze", "кошка" } }) {
        Word w = addWord(text, translation);
        w.setExamples({ { "Ich sehe ein Tier.", "Я вижу зверя." }, { "Es schläft.", "Оно спит." } }, NativeLanguage::Russian);
        // The UPDATE writes into the word's row the examplesRus value that setExamples built for
        // Russian.
        SQLiteBase::shared().execute("UPDATE word SET examples_rus = ? WHERE id = ?", SQLParams { *w.examplesRus, *w.id });
    }
    auto& screen = open();
    for (bool closingRow : { false, true }) {
        SCOPED_TRACE(closingRow ? "the closing row" : "an example row");
        WordCardView* card = screen.shownWordCard();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(driver.tap(*card->showTranslationButton));
        driver.advance(1);
        TableView* examples = card->examplesTable();
        ASSERT_NE(examples, nullptr);
        // Two examples give five rows; index 4 is the closing row that this test also drags from.
        ASSERT_EQ(examples->numberOfRows(0), 5);
        TableViewCell* row = examples->cellForRow({ 0, closingRow ? 4 : 0 });
        ASSERT_NE(row, nullptr);
        const Point from = row->convertTo(row->bounds().center(), nullptr);
        const int64_t answersBefore = count("SELECT COUNT(*) FROM log");
        // A 150-point leftward drag with 5 points of drift, started on a row, must be taken by the
        // card: the shown card changes and log rows are added.
        driver.drag(from, { from.x - 150, from.y + 5 }, 10, 0.3);
        driver.advance(1.5);
        ASSERT_NE(screen.shownWordCard(), card);
        EXPECT_GT(count("SELECT COUNT(*) FROM log"), answersBefore);
    }
}

// Without a mouse: Tab reaches the card's tiles and its answer buttons, Space reveals the word and
// Return answers it, and the next card comes.
TEST_F(WordControllerTest, ACardIsAnsweredFromTheKeyboardAlone)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open();
    WordCardView* card = screen.shownWordCard();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->showTranslationButton, nullptr);
    auto tabTo = [&](const View* target) {
        // At most 40 Tab presses, so a stop that is never reached fails the check instead of
        // looping forever.
        for (int i = 0; i < 40 && window.keyFocus() != target; ++i)
            window.sendKey("Tab");
        return window.keyFocus() == target;
    };
    // Every tile of the card is a stop.
    for (const View* tile : { static_cast<View*>(card->showKeyboardInputButton), static_cast<View*>(card->showSelectionButton) }) {
        // Tiles that this word lacks or that are hidden are skipped, since they cannot take the
        // focus.
        if (tile && !tile->isHidden()) {
            EXPECT_TRUE(tabTo(tile));
        }
    }
    ASSERT_TRUE(tabTo(card->showTranslationButton));
    window.sendText(" ");
    driver.advance(1);
    // Revealing keeps the same card in place; only the answer brings a new one.
    ASSERT_EQ(screen.shownWordCard(), card);
    EXPECT_TRUE(card->translationVisible);

    // The tile is gone with what it revealed: the focus goes on from where it stood, to the answers.
    ASSERT_EQ(window.keyFocus(), card->swipeLeftHint());
    const int64_t answersBefore = count("SELECT COUNT(*) FROM log");
    window.sendKey("Return");
    driver.advance(1.5);
    EXPECT_GT(count("SELECT COUNT(*) FROM log"), answersBefore);
    ASSERT_NE(screen.shownWordCard(), nullptr);
    EXPECT_NE(screen.shownWordCard(), card);
}

// The focus follows the learner from card to card: an answer leaves it on the next card's answer
// at the same place, a sheet that came with the answer takes it and gives it back, and each card
// takes a handful of keys, not a walk from the screen's top.
TEST_F(WordControllerTest, EachCardTakesAFewKeys)
{
    for (const char* w : { "der Hund", "die Katze", "das Haus", "der Baum", "die Stadt", "das Buch" })
        addWord(w, "перевод");
    auto& screen = open();
    int keys = 0;
    // Each key is counted and followed by 1.5 s, so animations and state loads finish before the
    // focus is read; Space goes through sendText, the others through sendKey.
    auto key = [&](const std::string& k) {
        ++keys;
        if (k == " ")
            window.sendText(k);
        else
            window.sendKey(k);
        driver.advance(1.5);
    };
    auto onAnswer = [&](const WordCardView* card) {
        const View* f = window.keyFocus();
        // The focus counts as on an answer only when it sits on one of the card's two hint
        // buttons.
        return f && (f == card->swipeLeftHint() || f == card->swipeRightHint());
    };
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        WordCardView* card = screen.shownWordCard();
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->showTranslationButton, nullptr);
        keys = 0;
        // To the tile: back from the answers under it, on from above.
        const double tile = card->showTranslationButton->convertTo(card->showTranslationButton->bounds(), nullptr).minY();
        for (int i = 0; i < 40 && window.keyFocus() != card->showTranslationButton; ++i) {
            const View* f = window.keyFocus();
            key(f && f->convertTo(f->bounds(), nullptr).minY() > tile ? "Shift+Tab" : "Tab");
        }
        ASSERT_EQ(window.keyFocus(), card->showTranslationButton);
        key(" ");
        ASSERT_TRUE(card->translationVisible);
        // Nothing else came forward: the focus went on to the answers.
        ASSERT_TRUE(onAnswer(card));
        key("Return");
        // The sheet's Return is counted in keys like any other press.
        if (auto* sheet = dynamic_cast<BottomAlertViewController*>(screen.presentedViewController())) {
            // The sheet has the focus on its button; closing it hands the focus back to the card.
            ASSERT_NE(window.keyFocus(), nullptr);
            EXPECT_TRUE(window.keyFocus()->isDescendantOf(&sheet->view()));
            key("Return");
            ASSERT_EQ(screen.presentedViewController(), nullptr);
        }
        ASSERT_NE(screen.shownWordCard(), card);
        // The first card may need a walk from wherever the focus started; each later card must be
        // reached, revealed and answered, sheet included, in at most four keys, so at most one Tab
        // remains when a sheet comes.
        if (n > 0) {
            EXPECT_LE(keys, 4);
        }
        // The new card has the focus: the ring shows on it.
        ASSERT_NE(window.keyFocus(), nullptr);
        EXPECT_TRUE(window.keyFocus()->isDescendantOf(screen.shownWordCard()));
    }
}

// Left open overnight: back in front the next morning, the same card counts the new day's words.
TEST_F(WordControllerTest, BackInFrontOnALaterDayTheProgressCountsTheNewDay)
{
    // The desktop lifecycle turns window state changes into app activation events for the screen;
    // it is removed at the end only after the screen has been replaced.
    platform::DesktopAppLifecycle lifecycle;
    platform::setAppLifecycle(&lifecycle);
    lifecycle.windowStateChanged(platform::WindowState::Activated);
    setSetting("daily_goal", "10");
    for (const char* text : { "der Hund", "die Katze", "das Haus" })
        addWord(text, "перевод", 1, 1);
    auto& screen = open();
    ASSERT_TRUE(screen.swipeLeft()); // learnt
    driver.advance(1.5);
    if (screen.presentedViewController()) {
        screen.presentedViewController()->dismiss(false);
        driver.advance(0.5);
    }
    ASSERT_NE(screen.shownWordCard(), nullptr);
    const int64_t shownId = *screen.presenter().wordData->word->id;
    ASSERT_EQ(screen.progressView()->value, 1);
    const std::string yesterday = screen.progressLabel()->text();

    lifecycle.windowStateChanged(platform::WindowState::Deactivated);
    time.advanceSeconds(13 * 3600); // 01:00 the next day
    lifecycle.windowStateChanged(platform::WindowState::Activated);
    driver.advance(1);
    // Coming back to the front on a later day resets the progress to the new day's count, while
    // the shown card stays the same word.
    EXPECT_EQ(screen.progressView()->value, 0);
    EXPECT_NE(screen.progressLabel()->text(), yesterday);
    ASSERT_NE(screen.presenter().wordData, nullptr);
    EXPECT_EQ(*screen.presenter().wordData->word->id, shownId);
    // The screen is replaced before the lifecycle is unset, so the screen is already gone when the
    // lifecycle is cleared.
    setRootViewController(window, std::make_unique<ViewController>());
    driver.advance(1);
    platform::setAppLifecycle(nullptr);
}

TEST_F(WordControllerTest, NothingSwipesWhileTheNextStateLoads)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open();
    // Setting the flag by hand stands for a load in flight: both a programmatic swipe and the
    // stack's allowed directions are refused until it is cleared.
    screen.presenter().isFetchingNow = true;
    EXPECT_FALSE(screen.swipeLeft());
    EXPECT_TRUE(screen.allowedDirections(*screen.kolodaView(), 0).empty());
    screen.presenter().isFetchingNow = false;
}

TEST_F(WordControllerTest, ARefusedDiscardLoadsTheNextState)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open();
    auto* held = screen.kolodaView()->mainCard();
    // With dragBegin set, the discard is refused and the controller loads the next state instead;
    // the weak pointer shows that the held card view is gone afterwards.
    held->dragBegin = true; // held by the learner
    auto heldCard = held->weakPtr();
    screen.discardShownCard();
    // The flag is not left set once discardShownCard returns.
    EXPECT_FALSE(screen.swipeDoesNotAffectWord);
    driver.advance(1.5);
    // A new card replaced the held one, unanswered.
    ASSERT_NE(screen.shownWordCard(), nullptr);
    EXPECT_FALSE(heldCard);
    // Two history entries, for the held card and the new one, and no log rows, since nothing was
    // answered.
    EXPECT_EQ(screen.presenter().swipeHistoryItems.size(), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
}

TEST_F(WordControllerTest, ADiscardedCardLeavesWithoutAnAnswer)
{
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    auto& screen = open();
    screen.discardShownCard();
    EXPECT_FALSE(screen.swipeDoesNotAffectWord);
    driver.advance(1.5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
    ASSERT_NE(screen.shownWordCard(), nullptr);
}

TEST_F(WordControllerTest, APageStateShowsItsPageWithItsUndo)
{
    addWord("der Hund", "собака");
    // With a single word, answering it leaves nothing to show, so the page view takes the word
    // view's place and carries its own undo button.
    auto& screen = open();
    ASSERT_TRUE(screen.swipeLeft());
    driver.advance(1.5);
    EXPECT_TRUE(screen.wordStateView()->isHidden());
    EXPECT_FALSE(screen.viewControllerCardView()->isHidden());
    auto* page = dynamic_cast<StateControllerWithUndo*>(screen.viewControllerCardView()->vc());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->undoButton(), nullptr);
    EXPECT_FALSE(page->undoButton()->isHidden());
    ASSERT_TRUE(driver.tap(*page->undoButton()));
    driver.advance(1.5);
    EXPECT_FALSE(screen.wordStateView()->isHidden());
    // Undo from the page brings the word view back and deletes the answer's log rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM log"), 0);
}

TEST_F(WordControllerTest, TheFirstStateAsAPageComesOneTurnLater)
{
    // No words are added, so the first state is a message page.
    window.makeKey();
    auto screen = std::make_unique<WordController>(WordCardsAppearanceMode::Smart);
    auto* raw = screen.get();
    setRootViewController(window, std::move(screen));
    window.layoutIfNeeded();
    // The message arrived; its page waits for the next turn.
    EXPECT_TRUE(raw->firstStateShown || raw->viewControllerCardView()->vc() == nullptr);
    driver.advance(0.5);
    EXPECT_NE(raw->viewControllerCardView()->vc(), nullptr);
}

TEST_F(WordControllerTest, TheCardSitsInTheStackByDevice)
{
    addWord("der Hund", "собака");
    auto& screen = open();
    const Rect stack = screen.kolodaView()->frame();
    auto* card = screen.kolodaView()->mainCard();
    ASSERT_NE(card, nullptr);
    // The card sits 16 points in from the stack's left, top and right; the bottom margin is 34
    // with iphoneWithGestures and 16 without. For a 400 × 600 stack, that gives 368 × 550 or 368 ×
    // 568.
    EXPECT_DOUBLE_EQ(card->frame().x(), 16);
    EXPECT_DOUBLE_EQ(card->frame().y(), 16);
    EXPECT_DOUBLE_EQ(card->frame().width(), stack.width() - 32);
    EXPECT_DOUBLE_EQ(card->frame().height(), stack.height() - 16 - (screen.iphoneWithGestures ? 34 : 16));
}

} // namespace

namespace {

// Records each call by name in the test's vector and reports a banner that exists but is never
// visible.
class FakeAdsHost : public StudyAdsHost {
public:
    explicit FakeAdsHost(std::vector<std::string>& calls) : m_calls(calls) { }
    bool hasBanner() const override { return true; }
    bool isBannerVisible() const override { return false; }
    void countSwipe() override { m_calls.push_back("swipe"); }
    void showAdIfDue() override { m_calls.push_back("due"); }
    void screenWillAppear() override { m_calls.push_back("appear"); }

private:
    // This is a reference to a vector on the test's stack, so the host must not outlive the test;
    // that is why the factory is reset at the end.
    std::vector<std::string>& m_calls;
};

TEST_F(WordControllerTest, TheAdsHostCountsSwipesAndChecksForAnAd700MsAfterACard)
{
    std::vector<std::string> calls;
    // The factory is set before the screen is built, so the screen's ads host is this fake.
    studyAdsHostFactory() = [&calls](ViewController&) -> std::unique_ptr<StudyAdsHost> { return std::make_unique<FakeAdsHost>(calls); };
    addWord("der Hund", "собака");
    addWord("die Katze", "кошка");
    window.makeKey();
    auto screen = std::make_unique<WordController>(WordCardsAppearanceMode::Smart);
    auto* raw = screen.get();
    setRootViewController(window, std::move(screen));
    window.layoutIfNeeded();
    driver.advance(0.6);
    // At 0.6 s only the appearance has been reported; the due check follows by 0.8 s, so it lands
    // between the two, around the 700 ms in the test's name.
    EXPECT_EQ(calls, (std::vector<std::string> { "appear" }));
    driver.advance(0.2);
    ASSERT_TRUE(raw->adsHost());
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "due");
    ASSERT_TRUE(raw->swipeLeft());
    driver.advance(1.5);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "swipe"), calls.end());
    // Resetting the factory keeps the fake, and its reference to calls, out of later tests.
    studyAdsHostFactory() = {};
}

} // namespace
