/*
 * Tests how DataRepository::getLearningWords picks the next card. The fixture has one selected
 * category "sel" and one unselected category "unsel". Each test varies the daily goal, the count
 * learned today, the allowNew and allowReview switches, scripted random draws and the card-mode
 * settings. The Learning fixture builds words in learning or in review whose schedules are offsets
 * from kT, and next() reduces a card to its word text, or nullopt for the empty card. The last
 * tests cover the cap on drawn reviews, counting words in learning once and writing SRS fields
 * back.
 */
#include "RepositoryFixture.h"

#include "persistence/SQLiteBase.h"

namespace {

// The fixture's fixed clock as whole seconds, so every schedule below can be written as an offset
// from it.
constexpr int64_t kT = static_cast<int64_t>(RepositoryTest::kNow);

class Learning : public RepositoryTest {
protected:
    // Every test starts with "sel" selected and "unsel" not; helpers add to "sel" by default, so a
    // word in "unsel" shows what the selection filters out.
    Learning() { addCategory("sel", "Выбранная", true); addCategory("unsel", "Другая", false); }

    // A word in learning in both directions, due `dueIn` seconds from now.
    Word learningWord(const std::string& text, int64_t dueIn, const std::string& category = "sel")
    {
        // Queues 1 and 1 put both directions in learning, which is the queue value the reference
        // counts treat as in learning.
        auto w = addWord(text, {category}, "п", 1, 1);
        // A last answer 30 s ago plus an interval of 30 + dueIn puts the due time at kT + dueIn in
        // both directions; for dueIn = -10 that is kT - 30 + 20 = kT - 10.
        setSchedule(*w.id, kT - 30, 30 + dueIn, kT - 30, 30 + dueIn);
        return w;
    }
    // A review word (both directions learned) due `dueIn` seconds from now.
    Word reviewWord(const std::string& text, int64_t dueIn, const std::string& category = "sel", int64_t qRec = 2, int64_t qRep = 2)
    {
        auto w = addWord(text, {category}, "п", qRec, qRep);
        // The same arithmetic with 100 s: for dueIn = -5 the last answer is at kT - 100 and the
        // interval is 95, so the word is due at kT - 5.
        setSchedule(*w.id, kT - 100, 100 + dueIn, kT - 100, 100 + dueIn);
        return w;
    }
    std::optional<std::string> next(std::optional<int64_t> goal, int64_t learnedToday, bool allowNew = true, bool allowReview = true)
    {
        // valueOf unwraps the repository's result; a card without a word is the empty card, which
        // is reported as nullopt.
        auto card = valueOf(repository.getLearningWords(std::nullopt, goal, learnedToday, {.allowNew = allowNew, .allowReview = allowReview}));
        if (!card->word)
            return std::nullopt;
        return card->word->word();
    }
};

} // namespace

TEST_F(Learning, NothingToLearnGivesTheEmptyCard)
{
    auto card = valueOf(repository.getLearningWords(std::nullopt, 10, 0, {.allowNew = true, .allowReview = true}));
    EXPECT_FALSE(card->word);
    EXPECT_FALSE(card->cardMode);
    EXPECT_TRUE(card->allWordCategories.empty());
    // A word only in the unselected category must not make the card non-empty.
    addWord("unselected", {"unsel"});
    EXPECT_EQ(next(10, 0), std::nullopt);
}

TEST_F(Learning, GoalReachedOffersOnlyReviews)
{
    learningWord("lernend", -10);
    addWord("neu", {"sel"});
    // With 10 learned against a goal of 10, neither the due learning word nor the new word is
    // offered, with or without new words allowed.
    EXPECT_EQ(next(10, 10), std::nullopt);
    EXPECT_EQ(next(10, 10, false, true), std::nullopt);
    reviewWord("wiederholen", -5);
    // A due review is still offered after the goal is reached.
    EXPECT_EQ(next(10, 10), "wiederholen");
    EXPECT_EQ(next(10, 10, true, false), std::nullopt); // NewOnly with the goal reached
}

TEST_F(Learning, ReviewOnlyTakesWordsDueWithinAMinute)
{
    learningWord("lernend", -10);
    addWord("neu", {"sel"});
    // Due at kT + 45, inside the one-minute margin that review-only mode allows.
    auto soon = reviewWord("bald", 45);
    EXPECT_EQ(next(std::nullopt, 0, false, true), "bald");
    // Now due at kT + 200, beyond the margin, so review-only mode finds nothing; it does not fall
    // back to the due learning word or the new word.
    setSchedule(*soon.id, kT, 200, kT, 200);
    EXPECT_EQ(next(std::nullopt, 0, false, true), std::nullopt);
}

TEST_F(Learning, RoomForNewWordsFollowsTheGoal)
{
    // Not due for 500 s, so these count as in learning without being due.
    for (int i = 0; i < 14; ++i)
        learningWord("lernend" + std::to_string(i), 500);
    addWord("neu", {"sel"});
    // 14 in learning + 5 today < 20: the first draw (0, at most 3) tries a new word.
    EXPECT_EQ(next(20, 5), "neu");
    learningWord("lernend14", 500);
    // 15 + 5 is not below 20: no new word; a word in learning (not due) is offered instead.
    auto word = next(20, 5);
    ASSERT_TRUE(word);
    EXPECT_NE(*word, "neu");
}

TEST_F(Learning, WithoutGoalNewWordsComeAfterReviewsAndDueWords)
{
    addWord("neu", {"sel"});
    reviewWord("wiederholen", -5);
    EXPECT_EQ(next(std::nullopt, 0), "wiederholen");
    // Removing the review leaves the new word as the only candidate.
    SQLiteBase::shared().execute("DELETE FROM word WHERE word = 'wiederholen'");
    EXPECT_EQ(next(std::nullopt, 0), "neu");
}

TEST_F(Learning, DrawsDecideTheFirstAttempts)
{
    // Due 10 s ago, so it qualifies whenever the learning attempt runs.
    learningWord("fällig", -10);
    addWord("neu", {"sel"});
    scriptDraws({0, 0});   // new-word draw 0 (at most 3): a new word first
    EXPECT_EQ(next(10, 0), "neu");
    scriptDraws({4, 0});   // 4 > 3: no early new word; learning draw 0 (at most 5): the due word
    EXPECT_EQ(next(10, 0), "fällig");
    scriptDraws({4, 6});   // neither early attempt; reviews find nothing, then the due word
    EXPECT_EQ(next(10, 0), "fällig");
}

TEST_F(Learning, CardDirections)
{
    auto w = addWord("neu", {"sel"});
    setSetting("new_words_card_mode", "random");
    scriptDraws({0, 1}); // no goal, so no early draws: category 0, then direction 1 -> reproduction
    auto card = valueOf(repository.getLearningWords(std::nullopt, std::nullopt, 0, {.allowNew = true, .allowReview = true}));
    ASSERT_TRUE(card->cardMode);
    EXPECT_EQ(*card->cardMode, WordCardMode::Reproduction);
    // A fixed "recognition" setting decides the direction without any draw.
    setSetting("new_words_card_mode", "recognition");
    card = valueOf(repository.getLearningWords(std::nullopt, std::nullopt, 0, {.allowNew = true, .allowReview = true}));
    EXPECT_EQ(*card->cardMode, WordCardMode::Recognition);

    // Learning mode "reproduction": only words whose reproduction direction is in learning.
    SQLiteBase::shared().execute("DELETE FROM word");
    setSetting("word_learning_card_mode", "reproduction");
    // Recognition is in learning (queue 1) and due at kT - 30; reproduction is in review (queue 2)
    // and due at kT + 2000.
    auto recOnly = addWord("rec", {"sel"}, "п", 1, 2);
    setSchedule(*recOnly.id, kT - 60, 30, kT + 1000, 1000);
    // In reproduction learning mode with reviews off, this word is not offered, although its
    // recognition direction is due in learning.
    EXPECT_EQ(next(std::nullopt, 0, true, false), std::nullopt);
    auto repToo = addWord("rep", {"sel"}, "п", 2, 1);
    // Reversed: reproduction is in learning and due at kT - 30, so this word qualifies and is
    // shown for reproduction.
    setSchedule(*repToo.id, kT + 1000, 1000, kT - 60, 30);
    card = valueOf(repository.getLearningWords(std::nullopt, std::nullopt, 0, {.allowNew = true, .allowReview = false}));
    ASSERT_TRUE(card->word);
    EXPECT_EQ(card->word->word(), "rep");
    EXPECT_EQ(*card->cardMode, WordCardMode::Reproduction);
}

TEST_F(Learning, ReviewModeRecognitionNeedsTheOtherDirectionLearned)
{
    setSetting("word_review_card_mode", "recognition");
    reviewWord("halb", -5, "sel", 2, 1);
    // With queues 2 and 1, reproduction is still in learning, so the word is not offered for
    // recognition review.
    EXPECT_EQ(next(std::nullopt, 0, false, true), std::nullopt);
    // Reproduction in queue 4 lets the word qualify, and it is shown for recognition.
    reviewWord("ganz", -5, "sel", 2, 4);
    auto card = valueOf(repository.getLearningWords(std::nullopt, std::nullopt, 0, {.allowNew = false, .allowReview = true}));
    ASSERT_TRUE(card->word);
    EXPECT_EQ(card->word->word(), "ganz");
    EXPECT_EQ(*card->cardMode, WordCardMode::Recognition);
}

TEST_F(Learning, PostponedNewWordWaitsUnlessNothingElseQualifies)
{
    auto postponed = addWord("später", {"sel"});
    // Recognition is stamped at kT with a day's interval and reproduction has no schedule, so the
    // word is still new but postponed until kT + 86400.
    setSchedule(*postponed.id, kT, 86400, std::nullopt, std::nullopt);
    addWord("jetzt", {"sel"});
    // Draw 0 tries a new word first, and the unpostponed one wins.
    scriptDraws({0, 0});
    EXPECT_EQ(next(10, 0), "jetzt");
    SQLiteBase::shared().execute("DELETE FROM word WHERE word = 'jetzt'");
    // With no other candidate, the postponed new word is offered after all.
    EXPECT_EQ(next(10, 0), "später");
}

TEST_F(Learning, ReviewsFromAllCategoriesWhenAsked)
{
    reviewWord("fremd", -5, "unsel");
    addWord("neu", {"unsel"});
    // Both words sit only in the unselected category, so nothing is offered by default.
    EXPECT_EQ(next(std::nullopt, 0), std::nullopt);
    setSetting("review_words_from_categories", "all");
    // The setting widens the source of reviews to every category.
    EXPECT_EQ(next(std::nullopt, 0), "fremd");
}

TEST_F(Learning, CategoryIdWithQuoteStillFindsItsWords)
{
    // An id containing an apostrophe must reach the statement intact for the word to be found.
    addCategory("it's", "Кавычка", true);
    addWord("Zitat", {"it's"});
    EXPECT_EQ(next(std::nullopt, 0), "Zitat");
}

TEST_F(Learning, OnlyTheTenEarliestReviewsAreDrawn)
{
    // w100 is due at kT - 1000 and each later word 10 s after the one before, so w100 to w109 are
    // the ten most overdue.
    for (int i = 0; i < 15; ++i)
        reviewWord("w" + std::to_string(100 + i), -1000 + i * 10);
    std::set<std::string> seen;
    for (int64_t pick = 0; pick < 15; ++pick) {
        // Picks 10 to 14 land on the same ten words as earlier picks, so fifteen draws see exactly
        // ten words and never w110.
        scriptDraws({pick});
        // Recognition only, selected categories, no one-minute margin and no excluded word.
        auto selection = repository.getRandomReviewWord(kT, LearningWordCardMode::Recognition, {.onlySelected = true, .withMargin = false, .excludeWordId = std::nullopt});
        ASSERT_TRUE(selection);
        seen.insert(selection->first.word());
    }
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_FALSE(seen.count("w110"));
}

TEST_F(Learning, CountsWordsInLearningOnce)
{
    addCategory("sel2", "Ещё", true);
    // a is linked to two selected categories but must count once; b counts through reproduction in
    // learning.
    addWord("a", {"sel", "sel2"}, "п", 1, 0);
    addWord("b", {"sel"}, "п", 2, 1);
    addWord("c", {"sel"}, std::nullopt, 1, 1);
    addWord("d", {"unsel"}, "п", 1, 1);
    // Expected 2 (a and b): c lacks the "п" value the others carry, and d sits only in an
    // unselected category.
    EXPECT_EQ(repository.countWordsInLearning(std::nullopt, NativeLanguage::Russian), 2);
}

TEST_F(Learning, StoresSchedulingFields)
{
    auto w = addWord("Hund", {"sel"});
    SRS::WordFields fields;
    fields.queueRecognition = 2;
    fields.queueReproduction = 1;
    fields.tsLastRecognition = 100;
    fields.intervalRecognition = std::nullopt;
    fields.intervalReproduction = 30;
    fields.efRecognition = 2.1;
    fields.stepReproduction = 3;
    fields.failsRecognition = 2;
    // Both last-answer times are set first; the update then overwrites them with the values in
    // fields, so tsLastReproduction, left empty there, is read back as nullopt.
    setSchedule(*w.id, 1, 1, 1, 1);
    DataRepository::updateWordSrs(fields, *w.id);
    auto stored = word(*w.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->queueRecognition, 2);
    EXPECT_EQ(stored->tsLastRecognition, 100);
    EXPECT_EQ(stored->tsLastReproduction, std::nullopt);
    EXPECT_EQ(stored->intervalRecognition, std::nullopt);
    EXPECT_EQ(stored->intervalReproduction, 30);
    EXPECT_DOUBLE_EQ(stored->efRecognition, 2.1);
    EXPECT_EQ(stored->stepReproduction, 3);
    EXPECT_EQ(stored->failsRecognition, 2);
}
