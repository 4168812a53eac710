/*
 * Shows a WordCardView for one word and checks its examples table. Each example takes two rows,
 * the sentence at 2i and its translation at 2i+1, and one closing row follows them all.
 * ExampleHost records speaker taps. reveal builds the word, adds the card to the window, lays it
 * out and lets the appearing animation run. Tests then tap or press rows through the driver and
 * check expand state, row heights, the arrow's rotation and the table's frame inside the card's
 * scroll view.
 */
#include "StudyFixture.h"

#include "core/ColorScheme.h"
#include "persistence/WordCardData.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TableView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Touch.h"
#include "platform/kit/Window.h"
#include "study/WordCardView.h"
#include "words/ExampleCells.h"

#include <cmath>

using namespace platform::kit;

namespace {

// Reads the rotation angle out of the view's affine transform, where a is the cosine and b the
// sine.
double angle(const View& view) { return std::atan2(view.transform().b, view.transform().a); }

// Counts word speaker taps and keeps every example handed over by a row's speaker. The other
// callbacks answer with fixed values.
class ExampleHost : public WordCardViewDelegate {
public:
    void onWordMenuClicked(const std::shared_ptr<WordCardData>&) override { }
    void onTranslationShown(const std::shared_ptr<WordCardData>&, bool) override { }
    void onWordTtsClicked(const Word&) override { ++wordTts; }
    void onExampleTtsClicked(const Example& example) override { spoken.push_back(example); }
    void performSelectionHaptic() override { }
    void onWordInputShown(std::function<void()>) override { }
    void onSelectionShown() override { }
    bool swipeLeft() override { return false; }
    bool swipeRight() override { return false; }
    std::optional<std::string> wordStatusText(const Word&, std::optional<WordCardMode>) override { return "status"; }

    int wordTts = 0;
    std::vector<Example> spoken;
};

class ExampleRowsTest : public StudyTest {
protected:
    ExampleRowsTest() { window.makeKey(); }

    // Builds the word "bei" in recognition mode, with no categories or related words. It places
    // the card in the window and gives the card 0.6 seconds to appear before the test looks at the
    // table.
    WordCardView& reveal(const std::vector<Example>& examples)
    {
        Word w;
        w.setWord("bei");
        w.rus = "у";
        w.id = 5;
        w.setExamples(examples, NativeLanguage::Russian);
        auto data = std::make_shared<WordCardData>(w, WordCardMode::Recognition, std::vector<Category> {}, std::vector<Category> {},
            std::vector<Word> {});
        auto view = std::make_unique<WordCardView>(Rect { 16, 100, 358, 600 });
        view->delegate = &host;
        card = window.addSubview(std::move(view));
        card->setWordData(data, true, true);
        window.layoutIfNeeded();
        driver.advance(0.6);
        return *card;
    }
    // Sentence and translation rows alternate, so example i starts at row 2i.
    ExampleCellTop* top(int index) { return dynamic_cast<ExampleCellTop*>(card->examplesTable()->cellForRow({ 0, 2 * index })); }
    ExampleCellBottom* bottom(int index)
    {
        return dynamic_cast<ExampleCellBottom*>(card->examplesTable()->cellForRow({ 0, 2 * index + 1 }));
    }
    double rowHeight(int row) { return card->examplesTable()->rectForRow({ 0, row }).height(); }

    Window window { *DeviceProfile::named("phone-notch") };
    TestDriver driver { window };
    ExampleHost host;
    WordCardView* card = nullptr;
};

TEST_F(ExampleRowsTest, AWordWithoutExamplesShowsOnlyTheClosingRow)
{
    auto& shown = reveal({});
    TableView* table = shown.examplesTable();
    ASSERT_NE(table, nullptr);
    // With no examples, only the closing row is left, and the table is exactly that row's height.
    EXPECT_EQ(table->numberOfRows(0), 1);
    EXPECT_DOUBLE_EQ(rowHeight(0), WordCardView::kExamplesClosingRowHeight);
    EXPECT_DOUBLE_EQ(table->frame().height(), WordCardView::kExamplesClosingRowHeight);
    // Short content is still one point taller than the scroll view.
    EXPECT_GE(shown.scrollView()->contentSize().height, shown.scrollView()->bounds().height() + 1);
}

TEST_F(ExampleRowsTest, ASentenceOpensAndClosesItsTranslation)
{
    auto& shown = reveal({ { "Ich wohne #bei# meinen Eltern.", "Я живу у родителей." }, { "Bis bald.", "" } });
    TableView* table = shown.examplesTable();
    // Two examples give 2 times 2 plus 1 = 5 rows. A closed translation row has height 0.
    ASSERT_EQ(table->numberOfRows(0), 5);
    ASSERT_NE(top(0), nullptr);
    EXPECT_FALSE(top(0)->arrow()->isHidden());
    EXPECT_DOUBLE_EQ(rowHeight(1), 0);
    const double closedHeight = table->frame().height();

    ASSERT_TRUE(driver.tap(*top(0)));
    // Lets the opening animation run out before the heights and the arrow are read.
    driver.advance(0.5);
    EXPECT_TRUE(shown.examplesExpandState[0]);
    EXPECT_GT(rowHeight(1), 20);
    // When the row is open, the arrow is turned half a turn, about pi.
    EXPECT_NEAR(angle(*top(0)->arrow()), 3.14, 0.01);
    EXPECT_GT(table->frame().height(), closedHeight);
    // The table grows but keeps its planned top edge, and the scroll content grows to hold the
    // table's bottom.
    EXPECT_DOUBLE_EQ(table->frame().y(), shown.desiredExamplesTableY);
    EXPECT_GE(shown.scrollView()->contentSize().height, table->frame().maxY());

    // The translation row is a tap target of its own.
    ASSERT_NE(bottom(0), nullptr);
    ASSERT_TRUE(driver.tap(*bottom(0)));
    driver.advance(0.5);
    EXPECT_FALSE(shown.examplesExpandState[0]);
    EXPECT_DOUBLE_EQ(rowHeight(1), 0);
    EXPECT_NEAR(angle(*top(0)->arrow()), 0, 0.01);
    EXPECT_DOUBLE_EQ(table->frame().height(), closedHeight);

    // Without a translation: no arrow, and a tap only flashes the row.
    ASSERT_NE(top(1), nullptr);
    // The second example has an empty translation, so it shows no arrow and a tap never opens row
    // 3.
    EXPECT_TRUE(top(1)->arrow()->isHidden());
    ASSERT_TRUE(driver.tap(*top(1)));
    driver.advance(0.5);
    EXPECT_FALSE(shown.examplesExpandState[1]);
    EXPECT_DOUBLE_EQ(rowHeight(3), 0);
}

TEST_F(ExampleRowsTest, APressLightsBothHalvesAndACancelRunsNoTap)
{
    auto& shown = reveal({ { "Ich wohne bei meinen Eltern.", "Я живу у родителей." } });
    ASSERT_TRUE(driver.tap(*top(0)));
    driver.advance(0.5);
    ExampleCellBottom* lower = bottom(0);
    ExampleCellTop* upper = top(0);
    ASSERT_NE(lower, nullptr);
    const Point inside = lower->convertTo(lower->bounds().center(), nullptr);
    // Pressing the translation row lights the sentence row as well, because both halves read as
    // one example.
    window.sendTouch(TouchPhase::Began, inside);
    EXPECT_EQ(lower->backgroundColor(), ColorScheme::mainForegroundPressed());
    EXPECT_EQ(upper->backgroundColor(), ColorScheme::mainForegroundPressed());
    // A cancelled touch restores both colours and runs no tap, so the row opened earlier stays
    // open.
    window.sendTouch(TouchPhase::Cancelled, inside);
    EXPECT_EQ(lower->backgroundColor(), ColorScheme::mainForeground());
    EXPECT_EQ(upper->backgroundColor(), ColorScheme::mainForeground());
    EXPECT_TRUE(shown.examplesExpandState[0]);
}

TEST_F(ExampleRowsTest, TheSpeakerHandsOverTheRowsExample)
{
    reveal({ { "Ich wohne bei meinen Eltern.", "Я живу у родителей." } });
    ASSERT_NE(top(0), nullptr);
    // The speaker hands the row's own example to the delegate.
    ASSERT_TRUE(driver.tap(*top(0)->ttsButton()));
    ASSERT_EQ(host.spoken.size(), 1u);
    EXPECT_EQ(host.spoken[0].o, "Ich wohne bei meinen Eltern.");
    // Opening the row is the row's own tap, not the speaker's.
    driver.advance(0.5);

    // A cell on its own, with no listener attached.
    ExampleCellTop lonely;
    lonely.example = Example("Hallo", "");
    lonely.ttsButtonPressed(); // no listener: nothing happens
    EXPECT_EQ(host.spoken.size(), 1u);
}

TEST_F(ExampleRowsTest, OddSentencesStillLayOut)
{
    const std::string longText(2000, 'a');
    auto& shown = reveal({ { "Ein #offenes Zeichen", "перевод" }, { longText, longText } });
    TableView* table = shown.examplesTable();
    ASSERT_EQ(table->numberOfRows(0), 5);
    EXPECT_GT(rowHeight(2), 100);
    EXPECT_TRUE(std::isfinite(table->frame().height()));
    // A '#' with no matching partner is dropped from the text shown.
    EXPECT_EQ(top(0)->label()->attributedText().plainText(), "Ein offenes Zeichen");
}

TEST_F(ExampleRowsTest, EveryRenderStartsWithTheExamplesClosed)
{
    auto& shown = reveal({ { "Ich wohne bei meinen Eltern.", "Я живу у родителей." } });
    ASSERT_TRUE(driver.tap(*top(0)));
    driver.advance(0.5);
    ASSERT_TRUE(shown.examplesExpandState[0]);
    // Rendering again closes every example, even one the user had opened.
    shown.rerender(false);
    window.layoutIfNeeded();
    EXPECT_FALSE(shown.examplesExpandState[0]);
    EXPECT_DOUBLE_EQ(rowHeight(1), 0);
}

} // namespace
