/*
 * Checks the review summary, due count, next-due time and reminder word lists the repository
 * builds from the word table. The fixture makes one selected and one unselected category. review()
 * adds a word in the review queue (2 in both directions by default) whose last time is kT - 100
 * and interval 100 + dueIn, so it falls due dueIn seconds after kT. Tests vary the category, card
 * mode and native-language settings and compare the repository's answers with values worked out
 * from those due times.
 */
#include "RepositoryFixture.h"

#include <algorithm>

namespace {

// The fixture clock's time in whole seconds, the unit of the stored timestamps.
constexpr int64_t kT = static_cast<int64_t>(RepositoryTest::kNow);

class ReviewInfo : public RepositoryTest {
protected:
    ReviewInfo() { addCategory("sel", "Выбранная", true); addCategory("unsel", "Другая", false); }
    Word review(const std::string& text, int64_t dueIn, const std::string& category = "sel", int64_t qRec = 2, int64_t qRep = 2)
    {
        auto w = addWord(text, {category}, "п", qRec, qRep);
        // Example: dueIn -10 gives t = kT - 100 and i = 90, due at kT - 10 and already due; dueIn
        // 1000 gives a due time of kT + 1000.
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
    // The Single form must report the same summary as the direct call.
    EXPECT_EQ(valueOf(repository.getWordsForReviewInfoSingle()), info);
}

TEST_F(ReviewInfo, SelectedCategoriesWithNothingDue)
{
    review("a", -10, "unsel");
    review("b", -10, "unsel");
    review("c", -10, "unsel");
    auto info = repository.getWordsForReviewInfo();
    EXPECT_EQ(info.wordsForReview, 0);
    // The total counts words of every category, while the due count here is limited to selected
    // ones.
    EXPECT_EQ(info.wordsForReviewTotal, 3);
    EXPECT_EQ(info.nextWordForReviewAppearanceTs, std::nullopt); // the selected categories hold no review word
    EXPECT_TRUE(info.hasWordsInReviewQueue);
    review("later", 1000);
    // The word falls due at kT + 1000 and is reported a minute earlier.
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
    // With the minute's margin, b, due at kT + 30, already counts, and the next appearance is
    // reported as kT rather than a past time.
    EXPECT_EQ(info.nextWordForReviewAppearanceTs, kT);
    EXPECT_EQ(repository.countWordsDueForReview(), 2);
}

TEST_F(ReviewInfo, OnlyReviewDueIn90Seconds)
{
    review("a", 90);
    auto info = repository.getWordsForReviewInfo();
    EXPECT_EQ(info.wordsForReview, 0);
    EXPECT_EQ(info.wordsForReviewTotal, 0);
    // Due at kT + 90, so not yet counted even with the margin; it appears at kT + 90 - 60.
    EXPECT_EQ(info.nextWordForReviewAppearanceTs, kT + 30);
}

TEST_F(ReviewInfo, ReviewModeRecognition)
{
    setSetting("word_review_card_mode", "recognition");
    // In recognition mode a word whose reproduction is still learning (1) is not offered.
    review("half", -10, "sel", 2, 1);
    EXPECT_EQ(repository.countWordsDueForReview(), 0);
    EXPECT_EQ(repository.getNextReviewTs(), std::nullopt);
    // Reproduction complete (4) lets the recognition side be offered.
    review("full", -10, "sel", 2, 4);
    EXPECT_EQ(repository.countWordsDueForReview(), 1);
}

TEST_F(ReviewInfo, CompleteQueueFlag)
{
    // Queue 4 in both directions counts only as complete.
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
    // Five of the six words count, the one of 16 characters being excluded; lastDueTs is the
    // latest due time among them, kT + 300.
    auto result = repository.getWordsForReviewNotification(10);
    EXPECT_EQ(result.count, 5);
    EXPECT_EQ(result.lastDueTs, kT + 300);
    // Sorted because only which words appear is checked; of the five, only three are listed, "Haus
    // (das)" as "Haus".
    std::sort(result.words.begin(), result.words.end());
    EXPECT_EQ(result.words, (std::vector<std::string> {"Haus", "guten Tag", "ja, nein"}));

    // Limit 2 keeps the two earliest, at kT + 100 and kT + 150.
    auto limited = repository.getWordsForReviewNotification(2);
    EXPECT_EQ(limited.count, 2);
    EXPECT_EQ(limited.lastDueTs, kT + 150);
    setSetting("native_language", "");
    // With an empty native language nothing counts.
    EXPECT_EQ(repository.getWordsForReviewNotification(5).count, 0);
}

// The reminder's words come from the first words in due order. The query reads only the words due by
// a bound taken from the due-time indexes; the rows must be those of ordering every due word, for
// every card mode, every limit, and when words of equal spelling and due time fold into one row.
TEST_F(ReviewInfo, ReminderWordsAreTheEarliestDueInEveryCardMode)
{
    struct Entry {
        const char* text;
        const char* category;
        int64_t qRec;
        int64_t qRep;
        int64_t recDue; // seconds after kT
        int64_t repDue;
    };
    const Entry entries[] = {
        {"Apfel", "sel", 2, 2, 10, 500},  // recognition due first
        {"Birne", "sel", 2, 2, 600, 20},  // reproduction due first
        {"Kirsche", "sel", 2, 4, 30, 5},  // only recognition is in review
        {"Pflaume", "sel", 4, 2, 1, 40},  // only reproduction is in review
        {"Traube", "unsel", 2, 2, 2, 3},  // not a selected category
        {"Zitrone", "sel", 2, 2, 50, 60},
        {"Zitrone", "sel", 2, 2, 50, 60}, // the same spelling and times: one row
        {"Melone", "sel", 2, 2, 70, 80},
        {"Orange", "sel", 1, 1, 4, 4},    // still being memorised
        {"Himbeerenmarmelade", "sel", 2, 2, 6, 6}, // longer than 15 characters
        {"Feige", "sel", 2, 2, 90, 55},
    };
    for (const auto& e : entries) {
        const auto word = addWord(e.text, {e.category}, "п", e.qRec, e.qRep);
        // Both directions start at kT, so each falls due recDue or repDue seconds later.
        setSchedule(*word.id, kT, e.recDue, kT, e.repDue);
    }
    struct Mode {
        const char* stored;
        bool recognition;
        bool reproduction;
    };
    const Mode modes[] = {{"recognition", true, false}, {"reproduction", false, true}, {"random", true, true}};
    for (const auto& mode : modes) {
        setSetting("word_review_card_mode", mode.stored);
        // The rows by hand: distinct (spelling, earliest due of the offered directions in review).
        std::vector<std::pair<int64_t, std::string>> rows;
        for (const auto& e : entries) {
            // Words outside the selected category, and texts longer than 15 bytes, never appear.
            if (std::string(e.category) != "sel" || std::string(e.text).size() > 15)
                continue;
            std::optional<int64_t> due;
            // A direction is offered only if its own queue is 2 and the other is 2 or 4: Kirsche
            // offers recognition only, Pflaume reproduction only, and Orange neither.
            if (mode.recognition && e.qRec == 2 && (e.qRep == 2 || e.qRep == 4))
                due = kT + e.recDue;
            if (mode.reproduction && e.qRep == 2 && (e.qRec == 2 || e.qRec == 4))
                due = due ? std::min(*due, kT + e.repDue) : kT + e.repDue;
            // The repeated Zitrone adds no row, since spelling and due time are equal.
            if (due && std::find(rows.begin(), rows.end(), std::make_pair(*due, std::string(e.text))) == rows.end())
                rows.emplace_back(*due, e.text);
        }
        // Ordered by due time, then spelling; in random mode: Apfel 10, Birne 20, Kirsche 30,
        // Pflaume 40, Zitrone 50, Feige 55, Melone 70.
        std::sort(rows.begin(), rows.end());
        // Going one past the row count also checks that a limit larger than the rows stops at the
        // rows.
        for (int64_t limit = 1; limit <= static_cast<int64_t>(rows.size()) + 1; ++limit) {
            SCOPED_TRACE(std::string(mode.stored) + " limit " + std::to_string(limit));
            auto result = repository.getWordsForReviewNotification(limit);
            const auto n = std::min<size_t>(size_t(limit), rows.size());
            EXPECT_EQ(result.count, static_cast<int64_t>(n));
            EXPECT_EQ(result.lastDueTs, rows[n - 1].first);
            std::vector<std::string> expected;
            for (size_t i = 0; i < n; ++i)
                expected.push_back(rows[i].second);
            std::sort(expected.begin(), expected.end());
            // Both are sorted because the comparison is on the set of words, not their order.
            std::sort(result.words.begin(), result.words.end());
            EXPECT_EQ(result.words, expected);
        }
    }
}
