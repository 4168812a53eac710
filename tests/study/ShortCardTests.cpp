/*
 * Lays out one word card at a fixed frame in a small-phone window, with a delegate that ignores
 * its calls, and checks that the answer buttons and an opened example end above the bottom fade. A
 * second fixture builds the real learning screen inside a navigation controller and a tab bar, and
 * checks a revealed card's first example the same way. When an environment variable names a
 * folder, the tests also save PNG screenshots there.
 */
#include "StudyFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/WordCardData.h"
#include "platform/kit/TabBarController.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "study/CardBigButton.h"
#include "study/PagedWordViewController.h"
#include "study/WordCardView.h"
#include "study/WordController.h"
#include "ui/CustomNavigationController.h"

#include <cstdlib>

using namespace platform::kit;

namespace {

// Card delegate that records nothing and refuses both swipes. It runs the focus callback at once
// when word input shows, and returns the same status text for every word.
class QuietHost : public WordCardViewDelegate {
public:
    void onWordMenuClicked(const std::shared_ptr<WordCardData>&) override { }
    void onTranslationShown(const std::shared_ptr<WordCardData>&, bool) override { }
    void onWordTtsClicked(const Word&) override { }
    void onExampleTtsClicked(const Example&) override { }
    void performSelectionHaptic() override { }
    void onWordInputShown(std::function<void()> focus) override { focus(); }
    void onSelectionShown() override { }
    bool swipeLeft() override { return false; }
    bool swipeRight() override { return false; }
    std::optional<std::string> wordStatusText(const Word&, std::optional<WordCardMode>) override { return "В процессе изучения"; }
};

// The card at the size the learning screen gives it on the small phone.
class ShortCardTest : public StudyTest {
protected:
    ShortCardTest() { window.makeKey(); }

    // Builds four choices with the tested word at index 1, wraps them in card data with no
    // categories, and adds a 288 by 283 card at (16, 125) to the window. It sets the data, lays
    // out and advances 0.6 s. A second call would add another card and repoint card.
    WordCardView& show(Word word, WordCardMode mode, bool revealed)
    {
        std::vector<Word> choices;
        for (int i = 0; i < 4; ++i) {
            Word other;
            other.setWord("Wort" + std::to_string(i));
            other.rus = "слово" + std::to_string(i);
            other.id = 100 + i;
            // The word under test replaces index 1, so the choices carry ids 100, 7, 102 and 103.
            choices.push_back(i == 1 ? word : other);
        }
        auto data = std::make_shared<WordCardData>(word, mode, std::vector<Category> {}, std::vector<Category> {}, choices);
        auto view = std::make_unique<WordCardView>(Rect { 16, 125, 288, 283 });
        // The delegate is a raw pointer to the fixture's host member.
        view->delegate = &host;
        card = window.addSubview(std::move(view));
        card->setWordData(data, revealed, true);
        window.layoutIfNeeded();
        driver.advance(0.6);
        return *card;
    }
    static Word word(const std::string& text, const std::string& translation, int64_t queue)
    {
        Word w;
        w.setWord(text);
        w.rus = translation;
        w.queueRecognition = queue;
        w.queueReproduction = queue;
        // Every tested word gets id 7, which lies outside the 100 to 103 used by the other
        // choices.
        w.id = 7;
        return w;
    }
    // The lowest point of the content that shows clear of the bottom fade, in content coordinates.
    double clearBottom() const
    {
        // The visible bottom of the scroll view minus the fade. For example, offset 0, height 283
        // and a fade of 40 give 243.
        return card->scrollView()->contentOffset().y + card->scrollView()->bounds().height() - card->bottomFadeHeight();
    }
    void photograph(const std::string& name)
    {
        // When the variable is unset, no screenshot is written and the test goes on as usual.
        if (const char* folder = std::getenv("LEXAFY_STUDY_SCREENSHOTS"))
            driver.renderPng(std::string(folder) + "/" + name + ".png");
    }

    // Declared before driver, which is built from it.
    Window window { *DeviceProfile::named("phone-small") };
    TestDriver driver { window };
    QuietHost host;
    WordCardView* card = nullptr;
};

TEST_F(ShortCardTest, TheAnswerButtonsStayWholeAboveTheFade)
{
    auto& shown = show(word("die Sehenswürdigkeit", "достопримечательность", 1), WordCardMode::Reproduction, false);
    photograph("short-card-buttons");
    ASSERT_TRUE(shown.swipeHintsVisible);
    EXPECT_GT(shown.bottomFadeHeight(), 0);
    for (View* button : { static_cast<View*>(shown.showKeyboardInputButton), static_cast<View*>(shown.showTranslationButton),
             static_cast<View*>(shown.showSelectionButton) }) {
        ASSERT_NE(button, nullptr);
        EXPECT_LE(button->frame().maxY(), clearBottom() + 0.5);
        EXPECT_GE(button->frame().height(), 56);
    }
}

TEST_F(ShortCardTest, AnOpenedExampleScrollsWholeAboveTheFade)
{
    // A long translation and one example. Expanding the example adds row 1, its translation, which
    // must be over 20 tall and end above the fade.
    Word w = word("doch", "же, всё-таки, да (в ответ на отрицание)", 0);
    w.setExamples({ { "„Kommst du nicht?“ – „Doch, ich komme!“", "«Ты не придёшь?» – «Нет, приду!»" } }, NativeLanguage::Russian);
    auto& shown = show(w, WordCardMode::Recognition, true);
    TableView* table = shown.examplesTable();
    ASSERT_NE(table, nullptr);
    shown.toggleExampleExpanded(0);
    driver.advance(1);
    photograph("short-card-example");
    // Converted into the scroll view's content coordinates, the same space clearBottom measures
    // in.
    const Rect translation = table->convertTo(table->rectForRow({ 0, 1 }), shown.scrollView());
    EXPECT_GT(translation.height(), 20);
    EXPECT_LE(translation.maxY(), clearBottom() + 0.5);
    // And the content ends far enough down for its last row to clear the fade too.
    EXPECT_GE(shown.scrollView()->contentSize().height, table->frame().maxY());
}

// In the learning screen itself, under its navigation bar and above the tab bar, a revealed new word
// shows its first example whole, clear of the fade above the hints.
class ShortLearningScreenTest : public StudyTest {
};

// Builds the real stack, with a tab bar holding the paged controller in a navigation controller
// plus an empty second tab. It taps the reveal button and checks that example row 0 is over 20
// tall and ends above the fade.
TEST_F(ShortLearningScreenTest, TheRevealedCardShowsItsFirstExampleWhole)
{
    for (const char* key : { WordController::kSwipeLeftShowcaseKey, WordController::kSwipeRightShowcaseKey,
             WordController::kKeyboardInputShowcaseKey, WordController::kGuessingGameShowcaseKey, WordController::kInputCheckShowcaseKey })
        prefs.standard().setBool(key, true);
    Word added = addWord("ob", "ли", 0, 0);
    added.setExamples({ { "Weißt du, ob er kommt?", "Ты знаешь, придёт ли он?" } }, NativeLanguage::Russian);
    // Writes the examples set on the returned copy into the word's row, so the screen loads them
    // from the database.
    SQLiteBase::shared().execute("UPDATE word SET examples_rus = ? WHERE id = ?", SQLParams { *added.examplesRus, *added.id });

    // Built locally, because this fixture has no window or driver of its own.
    Window window { *DeviceProfile::named("phone-small") };
    TestDriver driver { window };
    window.makeKey();
    auto paged = std::make_unique<PagedWordViewController>();
    paged->initialSelectedIndex = 0;
    auto* pages = paged.get();
    std::vector<std::unique_ptr<ViewController>> tabs;
    tabs.push_back(std::make_unique<CustomNavigationController>(std::move(paged)));
    tabs.push_back(std::make_unique<ViewController>());
    auto tabBar = std::make_unique<TabBarController>();
    tabBar->setViewControllers(std::move(tabs));
    setRootViewController(window, std::move(tabBar));
    window.layoutIfNeeded();
    driver.advance(1);

    ASSERT_NE(pages->learnNewVc(), nullptr);
    auto* card = pages->learnNewVc()->shownWordCard();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->showTranslationButton, nullptr);
    driver.tap(*card->showTranslationButton);
    driver.advance(1);
    // Fetched again after the tap instead of reusing the pointer from before it.
    card = pages->learnNewVc()->shownWordCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->translationVisible);
    TableView* table = card->examplesTable();
    ASSERT_NE(table, nullptr);
    const Rect example = table->convertTo(table->rectForRow({ 0, 0 }), card->scrollView());
    // Same formula as clearBottom in the card fixture, repeated because this fixture lacks that
    // helper.
    const double clear = card->scrollView()->contentOffset().y + card->scrollView()->bounds().height() - card->bottomFadeHeight();
    EXPECT_GT(example.height(), 20);
    EXPECT_LE(example.maxY(), clear + 0.5);
}

} // namespace
