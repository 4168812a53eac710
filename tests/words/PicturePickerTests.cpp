/*
 * Tests for the picture picker: how typed text becomes a search query, how cell and picture box
 * sizes follow the screen, and how the presenter paces its searches to the word service. The
 * throttling test moves a fake clock through the fixture's scheduler. It watches the requests the
 * fake service records and the picture lists the fake view receives.
 */
#include "WordsFixture.h"

#include "words/PicturePickerViewController.h"
#include "words/PicturePickerViewPresenter.h"
#include "words/PictureViewSize.h"
#include "words/WordPictureView.h"

namespace {

// Keeps every picture list and error message the presenter sends. The optional second argument of
// showPictures is ignored.
class FakePickerView : public PicturePickerView {
public:
    std::vector<std::vector<AnyPicture>> shown;
    std::vector<std::string> errors;
    void showPictures(std::vector<AnyPicture> pictures, std::optional<std::string>) override { shown.push_back(std::move(pictures)); }
    void showError(std::string message) override { errors.push_back(std::move(message)); }
};

class PicturePickerTest : public WordsTest {
protected:
    PicturePickerViewPresenter presenter { wordService, settings };
    FakePickerView view;
};

} // namespace

TEST(PicturePickerQuery, NormalisationKeepsLettersOfEveryScript)
{
    struct Case {
        const char* typed;
        const char* searched;
    };
    // Letters of any script survive while digits and punctuation are removed. For example, "
    // Ärger, über-all " loses its outer spaces, the comma becomes a space beside the existing one,
    // and the hyphen becomes a single space, giving "Ärger  über all".
    for (const Case& c : std::vector<Case> { { "Straße 2!", "Straße" }, { "12 !?", "" }, { "  Ärger, über-all ", "Ärger  über all" },
             { "дом", "дом" }, { "ağaç ışık", "ağaç ışık" }, { "", "" } })
        EXPECT_EQ(PicturePickerViewPresenter::normalizedQuery(c.typed), c.searched) << c.typed;
}

TEST(PicturePickerSizes, CellsAndBoxesFollowTheScreen)
{
    EXPECT_DOUBLE_EQ(PicturePickerViewController::cellWidth(390), 170);
    EXPECT_EQ(PictureViewSize::forLongerSide(568), (platform::kit::Size { 156, 96 }));
    // A longer side of 480 gets the same box as 568.
    EXPECT_EQ(PictureViewSize::forLongerSide(480), (platform::kit::Size { 156, 96 }));
    EXPECT_EQ(PictureViewSize::forLongerSide(844), (platform::kit::Size { 188, 116 }));
    EXPECT_EQ(WordPictureView::eyeSizeForLongerSide(568), 26);
    EXPECT_EQ(WordPictureView::eyeSizeForLongerSide(667), 30);
}

TEST_F(PicturePickerTest, SearchesAtOnceThenAtMostOncePerWindowAndTheLastText)
{
    // Each request returns one picture whose id is the query itself, so the first id in the grid
    // shows which search was answered last.
    wordService.picturesReply = [](const std::string& q) { return SuggestPicturesResult { { { "px", q, "http://p/" + q } }, "Pics" }; };
    presenter.attach(view);
    presenter.querySubject.onNext("Haus");
    scheduler.runUntilIdle();
    EXPECT_EQ(wordService.pictureRequests, (std::vector<std::string> { "Haus" }));
    for (const char* text : { "Haus!", "Hause", "Hauser", "Hausers" }) {
        presenter.querySubject.onNext(text);
        scheduler.advanceMs(50);
    }
    scheduler.advanceMs(400);
    scheduler.runUntilIdle();
    // "Haus!" normalises to the text already searched; the window ends with the last text.
    EXPECT_EQ(wordService.pictureRequests.back(), "Hausers");
    EXPECT_LE(wordService.pictureRequests.size(), 3u);
    ASSERT_FALSE(view.shown.empty());
    EXPECT_EQ(view.shown.back()[0].id, "Hausers");

    const size_t before = wordService.pictureRequests.size();
    presenter.querySubject.onNext("12 !?");
    scheduler.advanceMs(400);
    EXPECT_EQ(wordService.pictureRequests.size(), before);
    ASSERT_FALSE(view.shown.empty());
    EXPECT_EQ(view.shown.back()[0].id, "Hausers"); // the grid keeps what it showed
    // The empty text in between breaks the repetition: the same word searches again.
    presenter.querySubject.onNext("Hausers");
    scheduler.advanceMs(400);
    EXPECT_EQ(wordService.pictureRequests.size(), before + 1);
}
