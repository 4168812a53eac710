/*
 * Drives the paged learn/review screen inside a navigation controller on a virtual clock. It
 * checks which page shows, when the review badge changes, when the countdown runs, how the
 * keyboard and the page controllers go away, the segmented control's contrast, and how a change of
 * native language reaches a shown card. The fixture sets the showcase preference keys before each
 * test. open() builds a fresh navigation stack with the paged controller as its root. Tests seed
 * words through the study fixture, then advance the driver so timers and layout run before they
 * assert.
 */
#include "Contrast.h"
#include "StudyFixture.h"

#include "core/ColorScheme.h"
#include "persistence/Category.h"
#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/TextField.h"
#include "platform/kit/ViewController.h"
#include "platform/kit/Window.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "study/PagedWordViewController.h"
#include "study/SelectionCell.h"
#include "study/WordCardView.h"
#include "study/WordController.h"
#include "tests/support/fixtures/TestData.h"
#include "ui/CustomNavigationController.h"
#include "ui/ProgressViews.h"
#include "ui/SegmentedControls.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

using namespace platform::kit;

namespace {

// Fixture for the paged-screen tests: a window and the driver that steps it, plus the navigation
// controller of the latest open() call.
class PagedWordTest : public StudyTest {
protected:
    PagedWordTest()
    {
        // Sets the five showcase keys to true in the memory-only preferences before any screen is
        // built in the test.
        for (const char* key : { WordController::kSwipeLeftShowcaseKey, WordController::kSwipeRightShowcaseKey,
                 WordController::kKeyboardInputShowcaseKey, WordController::kGuessingGameShowcaseKey, WordController::kInputCheckShowcaseKey })
            prefs.standard().setBool(key, true);
        window.makeKey();
    }

    // Wraps a new paged controller, with the given first page, in a custom navigation controller
    // that becomes the window's root. It then lays out and advances 0.1 s so the first appearance
    // runs. The returned reference lives in the window's stack and is valid only until another
    // root replaces it.
    PagedWordViewController& open(int index)
    {
        auto paged = std::make_unique<PagedWordViewController>();
        paged->initialSelectedIndex = index;
        auto* raw = paged.get();
        auto navigation = std::make_unique<CustomNavigationController>(std::move(paged));
        // Used by tests that push and pop over the paged screen; each open() call overwrites it.
        navigationController = navigation.get();
        setRootViewController(window, std::move(navigation));
        window.layoutIfNeeded();
        driver.advance(0.1);
        return *raw;
    }
    // A word of the selected category, due for review an hour ago.
    void addDueWord(const std::string& text)
    {
        // Queues of 2 and 2 put the word on the review side, as in the language test below;
        // makeDue then back-dates it.
        makeDue(*addWord(text, "перевод", 2, 2).id);
    }
    void makeDue(int64_t id)
    {
        // Sets both t columns to kNow minus 3600 s and both i columns to 0, for any word id,
        // whatever its category.
        SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, i_rec = 0, t_rep = ?, i_rep = 0 WHERE id = ?",
            SQLParams { kNow - 3600, kNow - 3600, id });
    }
    // A word due for review in a category that is not selected.
    void addUnselectedDueWord(const std::string& text)
    {
        // Creates the unselected category only on the first call, so a second due word joins the
        // existing row instead of inserting it again.
        if (count("SELECT COUNT(*) FROM category WHERE id = 'other'") == 0) {
            Category other;
            other.id = "other";
            other.nameRus = "Другое";
            other.isSelected = 0;
            EXPECT_NE(other.insert(), 0);
        }
        Word w;
        w.setWord(text);
        w.rus = "перевод";
        w.queueRecognition = 2;
        w.queueReproduction = 2;
        EXPECT_NE(w.insert(), 0);
        // Linked to 'other' only, not to top100, so the word counts only when review draws from
        // every category.
        SQLiteBase::shared().execute("INSERT INTO word_category (word_id, category_id) VALUES (?, 'other')", SQLParams { *w.id });
        makeDue(*w.id);
    }
    // Badge 1 belongs to the review segment; nullopt means no badge is shown, which the tests keep
    // apart from a badge of 0.
    std::optional<int> reviewBadge(PagedWordViewController& paged) { return paged.segmentedControl()->badges()[1]; }

    // Declared before driver, which takes the window in its initializer; member order makes the
    // window exist first.
    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    NavigationController* navigationController = nullptr;
};

} // namespace

// Opening at review shows only that page, with no countdown, no badge, and a card on the review
// page alone. Switching to learn starts the countdown, and the badge for the one due word appears
// between 0.5 s and 0.7 s after the switch.
TEST_F(PagedWordTest, TheReviewEntryShowsTheReviewPageWithoutACountdown)
{
    addDueWord("der Hund");
    auto& paged = open(PagedWordViewController::kReviewIndex);
    EXPECT_TRUE(paged.learnNewVc()->view().isHidden());
    EXPECT_FALSE(paged.reviewVc()->view().isHidden());
    EXPECT_EQ(paged.segmentedControl()->selectedIndex(), 1);
    EXPECT_FALSE(paged.presenter().isCountdownRunning());
    // Even 2 s on the review page produce no badge, because the countdown is not running.
    driver.advance(2);
    EXPECT_FALSE(reviewBadge(paged).has_value());
    // The review page loaded its card; the hidden learn page nothing.
    EXPECT_NE(paged.reviewVc()->shownWordCard(), nullptr);
    EXPECT_FALSE(paged.learnNewVc()->firstStateShown);

    paged.segmentedControl()->setSelectedIndex(PagedWordViewController::kLearnIndex);
    EXPECT_TRUE(paged.presenter().isCountdownRunning());
    EXPECT_FALSE(paged.learnNewVc()->view().isHidden());
    EXPECT_TRUE(paged.reviewVc()->view().isHidden());
    // At 0.5 s after the switch there is no badge yet; at 0.7 s it reads 1.
    driver.advance(0.5);
    EXPECT_FALSE(reviewBadge(paged).has_value());
    driver.advance(0.2);
    EXPECT_EQ(reviewBadge(paged), 1);
}

// One word being learnt and two due words in the unselected category. 'selected' gives a badge of
// 0, shown as a value and not absent; 'all' counts both due words and gives 2.
TEST_F(PagedWordTest, TheBadgeCountsTheCategoriesTheSettingNames)
{
    addWord("die Katze", "кошка", 0, 0);
    addUnselectedDueWord("der Hund");
    addUnselectedDueWord("die Maus");
    struct Case {
        const char* setting;
        int badge;
    };
    for (const Case& c : { Case { "selected", 0 }, Case { "all", 2 } }) {
        SCOPED_TRACE(c.setting);
        setSetting("review_words_from_categories", c.setting);
        // Each case builds a new stack that replaces the previous case's root, so the setting is
        // read by a fresh screen.
        auto& paged = open(PagedWordViewController::kLearnIndex);
        driver.advance(1);
        EXPECT_EQ(reviewBadge(paged), c.badge);
    }
}

// The badge is written only when the count changes. A forced 99 survives a 10 s tick while the
// count stays 0, and is replaced by 1 once a due word appears.
TEST_F(PagedWordTest, TheBadgeFollowsOnlyAChangedCountEveryTenSeconds)
{
    addWord("die Katze", "кошка", 0, 0);
    // Reviewed now, due in a day: nothing due, the next due time stays the same.
    const auto later = addWord("der Hund", "собака", 2, 2);
    // Last times at kNow with 86400 s intervals, so this word is counted neither now nor within
    // the test's 21 s.
    SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, i_rec = 86400, t_rep = ?, i_rep = 86400 WHERE id = ?",
        SQLParams { kNow, kNow, *later.id });
    auto& paged = open(PagedWordViewController::kLearnIndex);
    driver.advance(1);
    ASSERT_EQ(reviewBadge(paged), 0);
    // Written straight onto the control, bypassing the presenter, so the test can see whether the
    // next tick overwrites it.
    paged.segmentedControl()->setBadge(1, 99);
    driver.advance(10);
    EXPECT_EQ(reviewBadge(paged), 99); // the same information: left alone
    addDueWord("die Maus");
    driver.advance(10);
    EXPECT_EQ(reviewBadge(paged), 1);
}

// Pushing a plain controller over the paged screen stops its countdown; popping back restarts it
// within 0.1 s. The 42 set while away gives way to the real count of 1.
TEST_F(PagedWordTest, LeavingStopsTheCountdownAndComingBackRestartsIt)
{
    addDueWord("der Hund");
    auto& paged = open(PagedWordViewController::kLearnIndex);
    driver.advance(1);
    ASSERT_TRUE(paged.presenter().isCountdownRunning());
    navigationController->pushViewController(std::make_unique<ViewController>(), false);
    driver.advance(1);
    EXPECT_FALSE(paged.presenter().isCountdownRunning());
    paged.segmentedControl()->setBadge(1, 42);
    navigationController->popViewController(false);
    driver.advance(0.1);
    EXPECT_TRUE(paged.presenter().isCountdownRunning());
    driver.advance(1);
    EXPECT_EQ(reviewBadge(paged), 1); // a fresh pipeline applies its first value
}

// A text field added straight onto the paged view holds the first responder; switching to review
// clears it and also stops the countdown.
TEST_F(PagedWordTest, SwitchingPagesClosesTheKeyboard)
{
    addDueWord("der Hund");
    auto& paged = open(PagedWordViewController::kLearnIndex);
    auto* field = paged.view().addSubview(std::make_unique<TextField>());
    field->setFrame({ 10, 200, 200, 40 });
    ASSERT_TRUE(field->becomeFirstResponder());
    paged.segmentedControl()->setSelectedIndex(PagedWordViewController::kReviewIndex);
    EXPECT_EQ(window.firstResponder(), nullptr);
    EXPECT_FALSE(paged.presenter().isCountdownRunning());
}

// With only a word being learnt, the review page's learn-new action moves the control to segment
// 0, unhides the learn page, and that page loads a card within 1 s.
TEST_F(PagedWordTest, AnEmptyReviewPageSendsTheLearnerToTheLearnPage)
{
    addWord("die Katze", "кошка", 0, 0);
    auto& paged = open(PagedWordViewController::kReviewIndex);
    driver.advance(1);
    paged.reviewVc()->onMessageAction(WordCardStateHelper::MessageAction::LearnNewWords);
    EXPECT_EQ(paged.segmentedControl()->selectedIndex(), 0);
    EXPECT_FALSE(paged.learnNewVc()->view().isHidden());
    driver.advance(1);
    EXPECT_NE(paged.learnNewVc()->shownWordCard(), nullptr);

    // A learning screen of its own has no other page: nothing happens.
    WordController alone(WordCardsAppearanceMode::ReviewOnly);
    alone.onMessageAction(WordCardStateHelper::MessageAction::LearnNewWords);
    alone.selectStudySegment(1);
}

// The root is replaced 0.3 s after opening, while a badge update is pending, and the clock then
// runs 2 s more. The test passes if that pending update meets the destroyed screen without
// crashing.
TEST_F(PagedWordTest, ABadgeDueAfterTheScreenWentDoesNothing)
{
    addDueWord("der Hund");
    open(PagedWordViewController::kLearnIndex);
    driver.advance(0.3); // the first count arrived; its badge is 0.6 s away
    setRootViewController(window, std::make_unique<ViewController>());
    driver.advance(2);
    SUCCEED();
}

// Pushes the paged screen as a second controller, then pops it. The weak pointers to both pages
// must have expired 1 s later, so nothing else keeps the pages alive after the pop.
TEST_F(PagedWordTest, GoingBackTakesThePagesAlong)
{
    addDueWord("der Hund");
    auto root = std::make_unique<ViewController>();
    auto navigation = std::make_unique<CustomNavigationController>(std::move(root));
    auto* nav = navigation.get();
    setRootViewController(window, std::move(navigation));
    // No initialSelectedIndex is set here, so the controller's default page is used.
    auto paged = std::make_unique<PagedWordViewController>();
    auto* raw = paged.get();
    nav->pushViewController(std::move(paged), false);
    driver.advance(1);
    auto learn = raw->learnNewVc()->weakPtr();
    auto review = raw->reviewVc()->weakPtr();
    ASSERT_TRUE(learn && review);
    nav->popViewController(false);
    driver.advance(1);
    EXPECT_FALSE(learn);
    EXPECT_FALSE(review);
}

// The selector's frame lies inside the track's frame on all four edges. In each appearance, after
// 0.5 s for the style change to apply: dark needs at least 3:1 contrast of the selector against
// both the track and the main background, while light only needs the two colors to differ. Both
// need 4.5:1 for the segment titles.
TEST_F(PagedWordTest, TheSelectedSegmentStandsOutInBothAppearances)
{
    auto& paged = open(PagedWordViewController::kLearnIndex);
    CustomSegmentedControl* control = paged.segmentedControl();
    ASSERT_NE(control->trackView(), nullptr);
    // The selector sits on the track, both within the control's height.
    Rect track = control->trackView()->frame();
    Rect selector = control->selectorView()->frame();
    EXPECT_LE(track.minX(), selector.minX());
    EXPECT_GE(track.maxX(), selector.maxX());
    EXPECT_LE(track.minY(), selector.minY());
    EXPECT_GE(track.maxY(), selector.maxY());
    for (auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark }) {
        SCOPED_TRACE(style == UserInterfaceStyle::Dark ? "dark" : "light");
        window.setSystemStyle(style);
        driver.advance(0.5);
        const Rgba chosen = control->selectorView()->backgroundColor().resolved(style);
        const Rgba behind = control->trackView()->backgroundColor().resolved(style);
        if (style == UserInterfaceStyle::Dark) {
            EXPECT_GE(contrastRatio(chosen, behind), 3.0);
            EXPECT_GE(contrastRatio(chosen, ColorScheme::mainBackground().resolved(style)), 3.0);
        } else {
            EXPECT_NE(chosen, behind);
        }
        // Button 0 is the selected learn segment, so its title is measured against the selector;
        // button 1's title is measured against the track behind it.
        const Rgba title = control->buttons()[0]->currentTitleColor().resolved(style);
        EXPECT_GE(contrastRatio(title, chosen), 4.5);
        const Rgba other = control->buttons()[1]->currentTitleColor().resolved(style);
        EXPECT_GE(contrastRatio(other, behind), 4.5);
    }
}

// The native language changes in the settings while a revealed card waits under them. Back on the
// learn page, the review page or the smart screen, the card reads the new language (translation,
// category, accepted typed answer), the progress counts the words of the new language, and the card
// dealt next offers its guessing-game choices in it. Checked against whichever word came first.
TEST_F(PagedWordTest, BackFromANativeLanguageChangeTheCardShowsTheNewLanguage)
{
    // Turns on guessing-game choices and keyboard input, sets recognition cards on both pages, and
    // sets a daily goal of 10.
    setSetting("enable_guessing_game", "both");
    setSetting("enable_words_keyboard_input", "both");
    setSetting("word_learning_card_mode", "recognition");
    setSetting("word_review_card_mode", "recognition");
    setSetting("daily_goal", "10");
    struct Texts {
        std::string russian;
        std::string english;
    };
    // Maps each word id to its two translations, so the checks work whichever word a page deals
    // first.
    std::map<int64_t, Texts> texts;
    // Being learnt (for the learn page) and due for review (for the review page).
    for (const auto& [text, rus, eng, queue] : std::vector<std::tuple<std::string, std::string, std::string, int64_t>> {
             { "der Hund", "собака", "the dog", 1 }, { "die Katze", "кошка", "the cat", 1 }, { "die Maus", "мышь", "the mouse", 1 },
             { "das Pferd", "лошадь", "the horse", 1 }, { "der Vogel", "птица", "the bird", 2 }, { "der Fisch", "рыба", "the fish", 2 },
             { "die Kuh", "корова", "the cow", 2 }, { "der Baum", "дерево", "the tree", 2 } }) {
        // Each of the eight words has both translations and is in top100. Queue 1 words are being
        // learnt; queue 2 words are made due an hour ago.
        const Word added = testdata::addWord({ .text = text, .rus = rus, .eng = eng, .queueRecognition = queue, .queueReproduction = queue },
            { "top100" });
        if (queue == 2)
            makeDue(*added.id);
        texts[*added.id] = { rus, eng };
    }
    // Due last, and only in Russian: the review counts in English leave it out.
    const Word russianOnly = addWord("der Tisch", "стол", 2, 2);
    // Back-dated by 60 s instead of the 3600 s used by makeDue.
    SQLiteBase::shared().execute("UPDATE word SET t_rec = ?, i_rec = 0, t_rep = ?, i_rep = 0 WHERE id = ?",
        SQLParams { kNow - 60, kNow - 60, *russianOnly.id });

    struct Case {
        const char* name;
        std::optional<int> page; // of the learn/review view; none: the smart screen of its own
        int dueInRussianOnly;    // what the progress's maximum loses in English
    };
    // The learn page loses nothing in English because the Russian-only word is a due word; the
    // review page and the smart screen each lose that 1 word.
    const Case cases[] = {
        { "learn page", PagedWordViewController::kLearnIndex, 0 },
        { "review page", PagedWordViewController::kReviewIndex, 1 },
        { "smart screen", std::nullopt, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset at the start of every case, because the previous case ended in English.
        SettingsDI::settingsDefaults().setNativeLanguage(NativeLanguage::Russian);
        WordController* screen = nullptr;
        if (c.page) {
            // page(index) gives the WordController of that page, whose card and progress are read
            // below.
            screen = open(*c.page).page(*c.page);
        } else {
            open(PagedWordViewController::kLearnIndex);
            // The smart screen is pushed over a paged root, with refreshesOnAppear set before the
            // push.
            auto smart = std::make_unique<WordController>(WordCardsAppearanceMode::Smart);
            smart->refreshesOnAppear = true;
            screen = smart.get();
            navigationController->pushViewController(std::move(smart), false);
        }
        driver.advance(1);
        WordCardView* card = screen->shownWordCard();
        ASSERT_NE(card, nullptr);
        // A word without an id turns into 0, so the count check below, rather than an exception,
        // reports it.
        const int64_t shownId = card->wordData()->word->id.value_or(0);
        ASSERT_EQ(texts.count(shownId), 1u);
        card->showTranslation(true);
        ASSERT_NE(card->translationLabel, nullptr);
        EXPECT_EQ(card->translationLabel->text(), texts[shownId].russian);
        EXPECT_NE(card->categoriesText().find("Топ 100"), std::string::npos);
        // Kept to compare against the progress maximum once the language is English.
        const double maxInRussian = screen->progressView()->maxValue;

        // The language changes while another controller covers the screen; popping and advancing 1
        // s lets the screen appear again with the new setting.
        navigationController->pushViewController(std::make_unique<ViewController>(), false);
        driver.advance(1);
        SettingsDI::settingsDefaults().setNativeLanguage(NativeLanguage::English);
        (void)navigationController->popViewController(false);
        driver.advance(1);

        card = screen->shownWordCard();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->wordData()->word->id, shownId) << "the same card";
        EXPECT_TRUE(card->translationVisible) << "the answer stays shown";
        ASSERT_NE(card->translationLabel, nullptr);
        EXPECT_EQ(card->translationLabel->text(), texts[shownId].english);
        EXPECT_NE(card->categoriesText().find("Top 100"), std::string::npos);
        EXPECT_EQ(card->wordInputOptions().options, std::vector<std::string> { texts[shownId].english });
        // For the review page, for example, the maximum drops by exactly the 1 Russian-only due
        // word.
        EXPECT_EQ(screen->progressView()->maxValue, maxInRussian - c.dueInRussianOnly);

        // Swiping right deals the next card, which must be a different word that offers a
        // selection button.
        ASSERT_TRUE(screen->swipeRight());
        driver.advance(1);
        card = screen->shownWordCard();
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->wordData()->word->id, shownId);
        ASSERT_TRUE(card->withSelectionButton);
        card->showSelection();
        driver.advance(1);
        ASSERT_NE(card->selectionView, nullptr);
        std::set<std::string> choices;
        // Reads rows 0 to 3 of the selection table. A row that is not a SelectionCell is skipped,
        // which leaves fewer than four choices and fails the size check.
        for (int row = 0; row < 4; ++row)
            if (auto* cell = dynamic_cast<SelectionCell*>(card->selectionView->cellForRow({ 0, row })))
                choices.insert(cell->titleLabel()->text());
        EXPECT_EQ(choices.size(), 4u);
        // The dealt word's English translation appears exactly once. Every choice is the English
        // text of one of the eight mapped words, so no Russian text and no Russian-only word is
        // offered.
        EXPECT_EQ(choices.count(texts[card->wordData()->word->id.value_or(0)].english), 1u);
        for (const auto& choice : choices)
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& entry) { return entry.second.english == choice; })) << choice;
    }
}
