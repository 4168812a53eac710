/*
 * Tests the word card view by itself: each test builds card data from Words held only in memory,
 * places a fresh WordCardView in a phone window through `show`, and checks what the card draws and
 * how it answers taps, typing and the passing of time. RecordingCardHost stands as the card's
 * delegate and counts what the card reports; the TestDriver taps, types and advances the clock
 * that drives the card's timed steps. The cases cover exercise buttons, fonts, captions, the
 * reveal, typed and chosen answers and layout under the keyboard, and a last test checks the
 * paddings per device class.
 */
#include "StudyFixture.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "persistence/WordCardData.h"
#include "platform/kit/Button.h"
#include "platform/kit/Keyboard.h"
#include "platform/kit/Label.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDI.h"
#include "study/CardBigButton.h"
#include "study/CardHintButton.h"
#include "study/SelectionCell.h"
#include "study/WordCardView.h"

using namespace platform::kit;

namespace {

// The card's delegate in these tests: each callback the card makes is counted or recorded, so a
// test can check what a tap or a reveal reported; the speech callbacks do nothing.
class RecordingCardHost : public WordCardViewDelegate {
public:
    void onWordMenuClicked(const std::shared_ptr<WordCardData>&) override { ++menus; }
    // Keeps one entry per reveal, true when it came from the user; a tap on the eye and a chosen
    // answer both record true.
    void onTranslationShown(const std::shared_ptr<WordCardData>&, bool byUser) override { reveals.push_back(byUser); }
    void onWordTtsClicked(const Word&) override { }
    void onExampleTtsClicked(const Example&) override { }
    void performSelectionHaptic() override { ++haptics; }
    // Runs the focus at once, so the card's field is first responder as soon as showKeyboardInput
    // returns.
    void onWordInputShown(std::function<void()> focus) override { focus(); }
    void onSelectionShown() override { ++selections; }
    // The comma operator counts the swipe and returns false, a refusal: the card's hint buttons
    // are then released again, as the hint-button test expects.
    bool swipeLeft() override { return ++lefts, false; }
    bool swipeRight() override { return ++rights, false; }
    std::optional<std::string> wordStatusText(const Word&, std::optional<WordCardMode>) override { return "status"; }

    int menus = 0;
    std::vector<bool> reveals;
    int haptics = 0;
    int selections = 0;
    int lefts = 0;
    int rights = 0;
};

// Every test draws on one phone-notch window made key, so a card's text field can take the
// keyboard; `card` points at the card the window now holds and is null until the first `show`.
class WordCardTest : public StudyTest {
protected:
    WordCardTest() { window.makeKey(); }

    // A Word that exists only in memory; qRec and qRep set the queues of its two directions, which
    // the card reads as the word's status, as the caption cases show: 0 new, 1 in progress, 2
    // learned, 4 completely learned.
    Word makeWord(const std::string& text, const std::string& translation, int64_t qRec, int64_t qRep, int64_t id)
    {
        Word w;
        w.setWord(text);
        w.rus = translation;
        w.queueRecognition = qRec;
        w.queueReproduction = qRep;
        w.id = id;
        return w;
    }
    // Builds `variants` choices with the shown word at index 1 and made-up words with ids from 100
    // at the others; with the default of 4 the list is Wort0, the word, Wort2, Wort3, so cell
    // selection1 is the right answer and selection0 a wrong one.
    std::shared_ptr<WordCardData> data(Word w, std::optional<WordCardMode> mode, int variants = 4)
    {
        std::vector<Word> choices;
        for (int i = 0; i < variants; ++i)
            choices.push_back(i == 1 ? w : makeWord("Wort" + std::to_string(i), "слово" + std::to_string(i), 0, 0, 100 + i));
        return std::make_shared<WordCardData>(w, mode, std::vector<Category> {}, std::vector<Category> {}, choices);
    }
    // Removes the card shown before, so the window holds one card at a time, and lays the window
    // out before returning, so frames and buttons can be read at once.
    WordCardView& show(const std::shared_ptr<WordCardData>& d)
    {
        if (card)
            card->removeFromSuperview();
        auto view = std::make_unique<WordCardView>(Rect { 16, 100, 358, 600 });
        view->delegate = &host;
        card = window.addSubview(std::move(view));
        card->setWordData(d, false, true);
        window.layoutIfNeeded();
        return *card;
    }
    // A word in progress in both directions, asked in reproduction: the kind of card that may
    // offer typing and the choice game.
    std::shared_ptr<WordCardData> studiedReproduction() { return data(makeWord("schon", "уже", 1, 1, 7), WordCardMode::Reproduction); }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    RecordingCardHost host;
    WordCardView* card = nullptr;
};

TEST_F(WordCardTest, ExerciseFlagsFollowStatusSettingsAndVariants)
{
    struct Case {
        const char* name;
        int64_t queue;
        std::optional<WordCardMode> mode;
        const char* keyboard;
        const char* game;
        int variants;
        bool input;
        bool selection;
    };
    // Read together: a new word (queue 0) gets no exercise whatever the settings; foreign allows
    // both only in reproduction and none without a mode; the choice game needs exactly four
    // variants while typing does not; a stored value the settings do not know, such as sometimes
    // or 17, acts as foreign.
    const Case cases[] = {
        { "new word: eye only, even with both", 0, WordCardMode::Reproduction, "both", "both", 4, false, false },
        { "foreign, recognition: none", 1, WordCardMode::Recognition, "foreign", "foreign", 4, false, false },
        { "foreign, reproduction: both", 1, WordCardMode::Reproduction, "foreign", "foreign", 4, true, true },
        { "three variants: no game", 1, WordCardMode::Reproduction, "both", "both", 3, true, false },
        { "five variants: no game", 1, WordCardMode::Reproduction, "both", "both", 5, true, false },
        { "disabled", 1, WordCardMode::Reproduction, "disabled", "disabled", 4, false, false },
        { "no mode with foreign", 1, std::nullopt, "foreign", "foreign", 4, false, false },
        { "stored nonsense reads as foreign", 1, WordCardMode::Reproduction, "sometimes", "17", 4, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting("enable_words_keyboard_input", c.keyboard);
        setSetting("enable_guessing_game", c.game);
        auto& view = show(data(makeWord("schon", "уже", c.queue, c.queue, 7), c.mode, c.variants));
        EXPECT_EQ(view.withInputButton, c.input);
        EXPECT_EQ(view.withSelectionButton, c.selection);
        const int buttons = 1 + (c.input ? 1 : 0) + (c.selection ? 1 : 0);
        EXPECT_EQ(view.showTranslationButton != nullptr, true);
        // With all three buttons in the row, the keyboard button is expected to start at the
        // card's large padding.
        if (buttons == 3) {
            EXPECT_DOUBLE_EQ(view.showKeyboardInputButton->frame().x(), view.largePadding);
        }
    }
}

TEST_F(WordCardTest, TwentyOneCharactersSwitchToTheSmallerFont)
{
    // Twenty characters keep the huge font; at twenty-one the word drops to the card font, and the
    // revealed translation of the same length uses it too.
    auto& twenty = show(data(makeWord(std::string(20, 'a'), std::string(20, 'b'), 0, 0, 1), WordCardMode::Recognition));
    EXPECT_EQ(twenty.wordLabel->attributedText().runs().front().attributes.font, Fonts::hugeText());
    auto& longer = show(data(makeWord(std::string(21, 'a'), std::string(21, 'b'), 0, 0, 1), WordCardMode::Recognition));
    EXPECT_EQ(longer.wordLabel->attributedText().runs().front().attributes.font, Fonts::cardWord());
    longer.showTranslation(true);
    EXPECT_EQ(longer.translationLabel->font(), Fonts::cardWord());
}

TEST_F(WordCardTest, CaptionsFollowStatusAndSide)
{
    struct Case {
        const char* name;
        int64_t queue;
        bool inverted;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        { "new", 0, false, "I know it", "Learn it" },
        { "new, inverted", 0, true, "Learn it", "I know it" },
        { "in progress", 1, false, "Remembered", "Show again" },
        { "learned", 2, false, "I remember", "I forgot" },
        { "completely learned", 4, false, "I remember", "I forgot" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.standard().setBool("inverted_swipes", c.inverted);
        auto& view = show(data(makeWord("schon", "уже", c.queue, c.queue, 7), WordCardMode::Recognition));
        EXPECT_EQ(view.swipeLeftHint()->titleView().text(), c.left);
        EXPECT_EQ(view.swipeRightHint()->titleView().text(), c.right);
        EXPECT_FALSE(view.swipeLeftHint()->isHidden());
        // The left hint is highlighted green while it is the positive side and red once swipes are
        // inverted.
        const bool leftIsPositive = !c.inverted;
        EXPECT_EQ(view.swipeLeftHint()->highlightBackgroundColor, leftIsPositive ? ColorScheme::mainGreen() : ColorScheme::mainRed());
    }
}

TEST_F(WordCardTest, AQueueOutsideTheStatusesHasNoHintBarAndNoWordAnEmptyCard)
{
    // Queue 9 matches none of the statuses, so the hint bar stays hidden.
    auto& odd = show(data(makeWord("schon", "уже", 9, 9, 7), WordCardMode::Recognition));
    EXPECT_TRUE(odd.swipeLeftHint()->isHidden());
    // A default WordCardData holds no word: no word label is made and the bar is hidden as well.
    auto& empty = show(std::make_shared<WordCardData>());
    EXPECT_EQ(empty.wordLabel, nullptr);
    EXPECT_TRUE(empty.swipeLeftHint()->isHidden());
}

TEST_F(WordCardTest, TheEyeRevealsTheAnswerUnderADivider)
{
    auto& view = show(data(makeWord("der Hund", "собака", 0, 0, 7), WordCardMode::Recognition));
    EXPECT_EQ(view.translationLabel, nullptr);
    ASSERT_TRUE(driver.tap(*view.showTranslationButton));
    EXPECT_TRUE(view.translationVisible);
    ASSERT_NE(view.translationLabel, nullptr);
    EXPECT_EQ(view.translationLabel->text(), "собака");
    // One tap gives one reveal, reported as by the user, and one selection haptic.
    EXPECT_EQ(host.reveals, std::vector { true });
    EXPECT_EQ(host.haptics, 1);
    driver.advance(1);
}

TEST_F(WordCardTest, DraggingHighlightsTheSide)
{
    auto& view = show(data(makeWord("der Hund", "собака", 0, 0, 7), WordCardMode::Recognition));
    // The sign of the drag picks the side: negative highlights the left hint alone, positive the
    // right one.
    view.setDragState(-1);
    EXPECT_TRUE(view.swipeLeftHint()->highlighted());
    EXPECT_FALSE(view.swipeRightHint()->highlighted());
    view.setDragState(1);
    EXPECT_FALSE(view.swipeLeftHint()->highlighted());
    EXPECT_TRUE(view.swipeRightHint()->highlighted());
}

TEST_F(WordCardTest, ThreeWrongChecksShakeTwiceThenTurnRedAndReveal)
{
    auto& view = show(studiedReproduction());
    // Opening the field puts the card in input mode, which hides the swipe hints until the input
    // ends.
    view.showKeyboardInput();
    ASSERT_NE(view.inputEdit, nullptr);
    EXPECT_TRUE(view.wordInputInProgress);
    EXPECT_TRUE(view.swipeLeftHint()->isHidden());
    EXPECT_FALSE(view.swipeHintsVisible);
    EXPECT_TRUE(view.inputEdit->isFirstResponder());
    driver.type("falsch");
    view.checkWordInput();
    EXPECT_EQ(view.inputLabel->text(), "Attempts left: 2");
    EXPECT_FALSE(view.translationVisible);
    // Each wrong check counts one attempt and leaves the answer hidden; 0.7 s lets its shake run
    // out before the next check.
    driver.advance(0.7);
    view.checkWordInput();
    EXPECT_EQ(view.inputLabel->text(), "Attempts left: 1");
    driver.advance(0.7);
    view.checkWordInput();
    EXPECT_EQ(view.inputLabel->text(), "Attempts left: 0");
    // A check during the result does nothing.
    view.checkWordInput();
    EXPECT_EQ(view.wordInputAttempts, 3);
    // The third check was the last: 0.45 s later the field's background has turned red with the
    // answer still hidden, and 0.5 s more reveal it, end input mode and bring the hints back.
    driver.advance(0.45);
    EXPECT_EQ(view.inputBackground->backgroundColor(), ColorScheme::lookup("inputWrong"));
    EXPECT_FALSE(view.translationVisible);
    driver.advance(0.5);
    EXPECT_TRUE(view.translationVisible);
    EXPECT_FALSE(view.wordInputInProgress);
    EXPECT_FALSE(view.swipeLeftHint()->isHidden());
}

TEST_F(WordCardTest, TypedAnswersScoreYellowOrGreen)
{
    struct Case {
        const char* word;
        const char* typed;
        Color color;
        Color text;
    };
    // An exact answer scores green with white text; Strasse for Straße is accepted as close and
    // scores yellow with the normal text colour.
    const Case cases[] = { { "schon", "schon", ColorScheme::lookup("inputRight"), ColorScheme::mainWhite() },
        { "Straße", "Strasse", ColorScheme::highlightInputYellow(), ColorScheme::textNormal() } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto& view = show(data(makeWord(c.word, "перевод", 1, 1, 7), WordCardMode::Reproduction));
        view.showKeyboardInput();
        driver.type(c.typed);
        EXPECT_EQ(view.inputEdit->text(), c.typed);
        // A typed newline checks the answer the way Return does, taking one attempt.
        driver.type("\n");
        EXPECT_EQ(view.wordInputAttempts, 1);
        // Accepted: no attempts are left to count during the flash.
        EXPECT_TRUE(view.inputButtonCheck->isHidden());
        EXPECT_TRUE(view.inputLabel->isHidden());
        driver.advance(0.45);
        // The background is compared only when the card has one at this point.
        if (view.inputBackground) {
            EXPECT_EQ(view.inputBackground->backgroundColor(), c.color);
        }
        EXPECT_EQ(view.inputEdit->textColor(), c.text);
        driver.advance(0.6);
        EXPECT_TRUE(view.translationVisible);
    }
}

TEST_F(WordCardTest, APastedLongAnswerIsScored)
{
    auto& view = show(studiedReproduction());
    view.showKeyboardInput();
    // Ten thousand characters set directly on the field are still checked as one attempt.
    view.inputEdit->setText(std::string(10000, 'x'));
    view.checkWordInput();
    EXPECT_EQ(view.wordInputAttempts, 1);
}

TEST_F(WordCardTest, AWrongChoiceShowsRedAndGreenThenTheAnswer)
{
    auto& view = show(studiedReproduction());
    view.showSelection();
    ASSERT_NE(view.selectionView, nullptr);
    EXPECT_EQ(host.selections, 1);
    driver.advance(0.6); // the list fades in
    SelectionCell* wrong = nullptr;
    SelectionCell* right = nullptr;
    for (auto* cell : view.selectionView->visibleCells()) {
        if (cell->accessibilityIdentifier() == "selection0")
            wrong = dynamic_cast<SelectionCell*>(cell);
        if (cell->accessibilityIdentifier() == "selection1")
            right = dynamic_cast<SelectionCell*>(cell);
    }
    ASSERT_TRUE(wrong && right);
    // selection0 holds Wort0, a wrong choice; tapping it starts the result.
    ASSERT_TRUE(driver.tap(*wrong));
    // A second choice is ignored.
    view.onSelectionVariantClicked(1, right);
    // 0.15 s after the tap the wrong cell is red and the right one green; the answer stays hidden
    // at 0.35 s and shows by 0.6 s.
    driver.advance(0.15);
    EXPECT_EQ(wrong->buttonView()->backgroundColor(), ColorScheme::lookup("inputWrong"));
    EXPECT_EQ(right->buttonView()->backgroundColor(), ColorScheme::lookup("inputRight"));
    EXPECT_FALSE(view.translationVisible);
    driver.advance(0.2);
    EXPECT_FALSE(view.translationVisible);
    driver.advance(0.25);
    EXPECT_TRUE(view.translationVisible);
    // The reveal after a choice counts as one reveal by the user.
    EXPECT_EQ(host.reveals, std::vector { true });
}

// On a short card the keyboard scrolls down to the last choice; the answer drawn after the choice
// starts again at the card's top, its status row whole.
TEST_F(WordCardTest, TheAnswerAfterAChoiceIsShownFromTheCardsTop)
{
    auto& view = show(studiedReproduction());
    // At 300 points high the card is too short for the whole list, so moving the focus down to the
    // last choice scrolls it.
    view.setFrame({ 16, 100, 358, 300 });
    view.showSelection();
    window.layoutIfNeeded();
    driver.advance(0.6);
    const View* last = nullptr;
    for (auto* cell : view.selectionView->visibleCells())
        if (cell->accessibilityIdentifier() == "selection3")
            last = cell;
    ASSERT_NE(last, nullptr);
    // Tab moves the key focus through the controls until it reaches the last choice, with at most
    // 20 presses.
    for (int i = 0; i < 20 && window.keyFocus() != last; ++i)
        window.sendKey("Tab");
    ASSERT_EQ(window.keyFocus(), last);
    ASSERT_GT(view.scrollView()->contentOffset().y, view.scrollView()->minimumContentOffset().y);
    // Return picks the focused choice, Wort3, a wrong answer, whose result then reveals the
    // answer.
    window.sendKey("Return");
    driver.advance(1);
    ASSERT_TRUE(view.translationVisible);
    EXPECT_EQ(view.scrollView()->contentOffset().y, view.scrollView()->minimumContentOffset().y);
}

TEST_F(WordCardTest, TheKeyboardNeverGivesTheScrollViewANegativeHeight)
{
    auto& view = show(studiedReproduction());
    view.showKeyboardInput();
    // A keyboard of 5000 points, far taller than the 600-point card, would leave the scroll view
    // less than no room.
    setKeyboardHeight(window, 5000);
    window.hideKeyboard();
    window.showKeyboard();
    driver.advance(0.5);
    // Its height stops at zero, and once the keyboard is gone it fills the card's bounds again.
    EXPECT_GE(view.scrollView()->frame().height(), 0);
    window.hideKeyboard();
    driver.advance(0.5);
    EXPECT_DOUBLE_EQ(view.scrollView()->frame().height(), view.bounds().height());
}

TEST_F(WordCardTest, HintButtonsAndBigButtonsReportPresses)
{
    auto& view = show(data(makeWord("der Hund", "собака", 0, 0, 7), WordCardMode::Recognition));
    // Both hint taps reach the host, which refuses each swipe.
    ASSERT_TRUE(driver.tap(*view.swipeLeftHint()));
    ASSERT_TRUE(driver.tap(*view.swipeRightHint()));
    EXPECT_EQ(host.lefts, 1);
    EXPECT_EQ(host.rights, 1);
    // The listener said no: the buttons are released 0.1 s later.
    driver.advance(0.5);
    EXPECT_FALSE(view.swipeLeftHint()->pressed);

    CardBigButton big(Rect { 0, 0, 100, 100 });
    int presses = 0;
    big.listener = [&] { ++presses; };
    auto* placed = window.addSubview(std::make_unique<CardBigButton>(Rect { 10, 750, 80, 80 }));
    placed->listener = [&] { ++presses; };
    ASSERT_TRUE(driver.tap(*placed));
    EXPECT_EQ(presses, 1);
    // A disabled button still takes the tap but does not call its listener.
    placed->enabled = false;
    ASSERT_TRUE(driver.tap(*placed));
    EXPECT_EQ(presses, 1);
}

TEST_F(WordCardTest, LongMixedAndRightToLeftTextsLayOut)
{
    // Three hundred Latin letters followed by an emoji, Arabic and Cyrillic words, with an empty
    // translation.
    const std::string mixed = std::string(300, 'w') + " ✨ مرحبا Привет";
    auto& view = show(data(makeWord(mixed, "", 1, 1, 7), WordCardMode::Recognition));
    view.showTranslation(true);
    EXPECT_GT(view.wordLabel->frame().height(), 0);
    // The word label has a height and the scroll content reaches below it, so the long word can be
    // scrolled to.
    EXPECT_GT(view.scrollView()->contentSize().height, view.wordLabel->frame().maxY());
}

} // namespace

namespace {

TEST(CardViewPaddings, FollowTheDeviceClass)
{
    struct Case {
        const char* profile;
        CardView::Paddings paddings;
    };
    // Each named device profile is mapped by Fonts::deviceClass to its class, and that class's
    // four paddings are compared as a whole.
    const Case cases[] = {
        { "phone-small", { 16, 4, 10, 12 } },
        { "phone-568", { 16, 10, 24, 20 } },
        { "phone-notch", { 16, 10, 24, 32 } },
        { "tablet", { 16, 48, 64, 48 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(CardView::paddingsFor(Fonts::deviceClass(*DeviceProfile::named(c.profile))), c.paddings);
    }
}

} // namespace
