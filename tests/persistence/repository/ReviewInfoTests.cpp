#include "RepositoryFixture.h"

namespace {

constexpr int64_t kT = static_cast<int64_t>(RepositoryTest::kNow);

class ReviewInfo : public RepositoryTest {
protected:
    ReviewInfo() { addCategory("sel", "Выбранная", true); addCategory("unsel", "Другая", false); }
    Word review(const std::string& text, int64_t dueIn, const std::string& category = "sel", int64_t qRec = 2, int64_t qRep = 2)
    {
        auto w = addWord(text, {category}, "п", qRec, qRep);
        setSchedule(*w.id, kT - 100, 100 + dueIn, kT - 100, 100 + dueIn);
        return w;
    }
};

} // namespace

TEST_F(ReviewInfo, NoWords)
{
    auto info = repository.getWordsForReviewInfo();
    EXPECT_EQ(info.wordsForReview, 0);
    EXPECT_EQ(info.wordsForReviewTotal, 0);
    EXPECT_EQ(info.nextWordForReviewAppearanceTs, std::nullopt);
    EXPECT_TRUE(info.reviewFromSelectedCategories);
    EXPECT_TRUE(info.hasSelectedCategories);
    EXPECT_TRUE(info.hasUnselectedCategories);
    EXPECT_FALSE(info.hasWordsInNewOrMemorizingQueue);
    EXPECT_FALSE(info.hasWordsInReviewQueue);
    EXPECT_FALSE(info.hasWordsInCompleteQueue);
    EXPECT_EQ(valueOf(repository.getWordsForReviewInfoSingle()), info);
}

TEST_F(ReviewInfo, SelectedCategoriesWithNothingDue)
{
    review("a", -10, "unsel");
    review("b", -10, "unsel");
    review("c", -10, "unsel");
    auto info = repository.getWordsForReviewInfo();
    EXPECT_EQ(info.wordsForReview, 0);
    EXPECT_EQ(info.wordsForReviewTotal, 3);
    EXPECT_EQ(info.nextWordForReviewAppearanceTs, std::nullopt); // the selected categories hold no review word
    EXPECT_TRUE(info.hasWordsInReviewQueue);
    review("later", 1000);
    EXPECT_EQ(repository.getWordsForReviewInfo().nextWordForReviewAppearanceTs, kT + 1000 - 60);
}

TEST_F(ReviewInfo, AllCategoriesAndTheMinuteMargin)
{
    setSetting("review_words_from_categories", "all");
    review("a", -10, "unsel");
    review("b", 30);
    auto info = repository.getWordsForReviewInfo();
    EXPECT_FALSE(info.reviewFromSelectedCategories);
    EXPECT_EQ(info.wordsForReview, 2);
    EXPECT_EQ(info.wordsForReviewTotal, 2);
    EXPECT_EQ(info.nextWordForReviewAppearanceTs, kT);
    EXPECT_EQ(repository.countWordsDueForReview(), 2);
}

TEST_F(ReviewInfo, OnlyReviewDueIn90Seconds)
{
    review("a", 90);
    auto info = repository.getWordsForReviewInfo();
    EXPECT_EQ(info.wordsForReview, 0);
    EXPECT_EQ(info.wordsForReviewTotal, 0);
    EXPECT_EQ(info.nextWordForReviewAppearanceTs, kT + 30);
}

TEST_F(ReviewInfo, ReviewModeRecognition)
{
    setSetting("word_review_card_mode", "recognition");
    review("half", -10, "sel", 2, 1);
    EXPECT_EQ(repository.countWordsDueForReview(), 0);
    EXPECT_EQ(repository.getNextReviewTs(), std::nullopt);
    review("full", -10, "sel", 2, 4);
    EXPECT_EQ(repository.countWordsDueForReview(), 1);
}

TEST_F(ReviewInfo, CompleteQueueFlag)
{
    addWord("done", {"sel"}, "п", 4, 4);
    auto info = repository.getWordsForReviewInfo();
    EXPECT_TRUE(info.hasWordsInCompleteQueue);
    EXPECT_FALSE(info.hasWordsInReviewQueue);
    EXPECT_FALSE(info.hasWordsInNewOrMemorizingQueue);
}

TEST_F(ReviewInfo, ReminderWords)
{
    review("Haus (das)", 100);
    review("guten Tag", 200);
    review("ja, nein", 300);
    review("Achtung!", 150);
    review("eins zwei drei", 160);
    review("Donaudampfschiff", 170); // 16 characters
    auto result = repository.getWordsForReviewNotification(10);
    EXPECT_EQ(result.count, 5);
    EXPECT_EQ(result.lastDueTs, kT + 300);
    std::sort(result.words.begin(), result.words.end());
    EXPECT_EQ(result.words, (std::vector<std::string> {"Haus", "guten Tag", "ja, nein"}));

    auto limited = repository.getWordsForReviewNotification(2);
    EXPECT_EQ(limited.count, 2);
    EXPECT_EQ(limited.lastDueTs, kT + 150);
    setSetting("native_language", "");
    EXPECT_EQ(repository.getWordsForReviewNotification(5).count, 0);
}
