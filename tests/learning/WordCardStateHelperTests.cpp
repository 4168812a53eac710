/*
 * Checks which message key and follow-up action WordCardStateHelper picks for the new-words, smart
 * and review card states, given one WordsForReviewInfo snapshot. Each test is a table of named
 * cases run through one loop, and the case name is streamed into every failure so the broken row
 * is named. The review test also passes a fixed current time and checks the count and the seconds
 * until the next review against it.
 */
#include "learning/rules/WordCardStateHelper.h"

#include <gtest/gtest.h>

namespace {

using Action = WordCardStateHelper::MessageAction;
// A fixed clock value that keeps the review message's time arithmetic repeatable; the checks
// depend only on differences from it.
constexpr std::int64_t kNow = 1'700'000'000;

// Builds a snapshot from positional arguments in the same order as the assignments below. Seven
// booleans and two counts are easy to swap, so a new row must follow this order exactly.
WordsForReviewInfo info(bool fromSelected, int due, int dueTotal, bool selected, bool unselected, bool newOrLearning,
                        bool review, bool complete)
{
    WordsForReviewInfo i;
    i.reviewFromSelectedCategories = fromSelected;
    i.wordsForReview = due;
    i.wordsForReviewTotal = dueTotal;
    i.hasSelectedCategories = selected;
    i.hasUnselectedCategories = unselected;
    i.hasWordsInNewOrMemorizingQueue = newOrLearning;
    i.hasWordsInReviewQueue = review;
    i.hasWordsInCompleteQueue = complete;
    return i;
}

// One row of a message table: a name for failure output, the input snapshot, and the expected key
// and action.
struct Case {
    const char* name;
    WordsForReviewInfo info;
    const char* key;
    Action action;
};

TEST(WordCardStateHelperTest, NewWordsMessage)
{
    // Without a selected category the learner is always sent to choose one, whatever the queues
    // hold. New words that exist only in unselected categories also point to the vocabulary. With
    // everything selected, a snapshot holding only review and complete words reads as all learned,
    // and empty queues read as no new words.
    const Case cases[] = {
        {"no selected category", info(true, 0, 0, false, true, true, true, true),
         "state_choose_categories_to_learn_new_words", Action::Vocabulary},
        {"new words elsewhere", info(true, 0, 0, true, true, true, false, false),
         "state_no_new_words_in_selected_categories", Action::Vocabulary},
        {"new words, all selected", info(true, 0, 0, true, false, true, false, false), "state_no_new_words",
         Action::None},
        {"only reviews and complete", info(true, 0, 0, true, false, false, true, true), "state_all_words_learned",
         Action::None},
        {"nothing at all", info(true, 0, 0, true, false, false, false, false), "state_no_new_words", Action::None},
    };
    for (const auto& c : cases) {
        const auto m = WordCardStateHelper::newWordsMessage(c.info);
        EXPECT_EQ(m.key, c.key) << c.name;
        EXPECT_EQ(m.action, c.action) << c.name;
    }
}

TEST(WordCardStateHelperTest, SmartMessage)
{
    // With only review-queue words the result depends on the complete queue: an empty one gives
    // all learned and reviewed, a non-empty one gives no new words. Words due outside the
    // selection point to the vocabulary, but when the learner reviews from all categories the
    // message is plain no words for review with no action.
    const Case cases[] = {
        {"only reviews", info(true, 0, 0, true, false, false, true, false), "state_all_words_learned_and_reviewed",
         Action::None},
        {"reviews and one complete", info(true, 0, 0, true, false, false, true, true), "state_no_new_words",
         Action::None},
        {"due elsewhere", info(true, 0, 3, true, false, true, true, false),
         "state_no_words_for_review_in_selected_categories", Action::Vocabulary},
        {"new words elsewhere", info(true, 0, 0, true, true, true, false, false),
         "state_no_new_words_in_selected_categories", Action::Vocabulary},
        {"all categories, nothing due", info(false, 0, 0, true, true, true, false, false), "state_no_words_for_review",
         Action::None},
        {"no selection", info(true, 0, 0, false, true, true, false, false), "state_choose_categories_to_learn_new_words",
         Action::Vocabulary},
        {"no selection, all categories", info(false, 0, 0, false, true, true, false, false),
         "state_no_words_for_review", Action::None},
    };
    for (const auto& c : cases) {
        const auto m = WordCardStateHelper::smartMessage(c.info);
        EXPECT_EQ(m.key, c.key) << c.name;
        EXPECT_EQ(m.action, c.action) << c.name;
    }
}

TEST(WordCardStateHelperTest, ReviewMessage)
{
    // Most rows point on to learning new words; the only row sent to the vocabulary has no
    // selection while still reviewing from selected categories.
    const Case cases[] = {
        {"nothing learnt", info(true, 0, 0, true, false, true, false, false), "state_nothing_learned",
         Action::LearnNewWords},
        {"due elsewhere", info(true, 0, 3, true, false, false, true, false),
         "state_no_words_for_review_in_selected_categories", Action::LearnNewWords},
        {"nothing due", info(true, 0, 0, true, false, false, true, false), "state_no_words_for_review",
         Action::LearnNewWords},
        {"no selection", info(true, 0, 0, false, true, false, true, false), "state_choose_categories_to_review_words",
         Action::Vocabulary},
        {"no selection, all categories", info(false, 0, 0, false, true, false, false, true),
         "state_no_words_for_review", Action::LearnNewWords},
    };
    for (const auto& c : cases) {
        // The review message also takes the current time, because it reports how long until the
        // next word is due.
        const auto m = WordCardStateHelper::reviewMessage(c.info, kNow);
        EXPECT_EQ(m.key, c.key) << c.name;
        EXPECT_EQ(m.action, c.action) << c.name;
        // None of these rows expects a count. This includes the row with three words due
        // elsewhere, because it reviews from selected categories.
        EXPECT_FALSE(m.count) << c.name;
    }

    // The count follows the category setting.
    const auto all = WordCardStateHelper::reviewMessage(info(false, 0, 3, true, false, false, true, false), kNow);
    // The whole message is compared: key, no action, a count of 3 taken from the total while
    // reviewing from all categories, and an empty fourth member.
    EXPECT_EQ(all, (WordCardStateHelper::Message{"review_words_cnt", Action::None, 3, std::nullopt}));

    // A snapshot with nothing due. Its next appearance time is then moved to either side of kNow.
    auto soon = info(true, 0, 0, true, false, false, true, false);
    soon.nextWordForReviewAppearanceTs = kNow + 90;
    // A next review 90 seconds after kNow gives exactly 90.
    EXPECT_EQ(WordCardStateHelper::reviewMessage(soon, kNow).secondsUntilReview, 90);
    soon.nextWordForReviewAppearanceTs = kNow - 5;
    // A time already past is clamped to 0 instead of giving -5.
    EXPECT_EQ(WordCardStateHelper::reviewMessage(soon, kNow).secondsUntilReview, 0);
}

} // namespace
