/*
 * Chooses an empty-screen message for each kind of learning screen by walking an ordered chain of
 * conditions on the review information. The first condition that holds wins, so the order of the
 * checks is itself the rule. Each function returns a localisation key with its action button; the
 * review variant may return a count or a wait time instead. Nothing is kept between calls.
 */
#include "learning/rules/WordCardStateHelper.h"

#include <algorithm>
#include <limits>

using Message = WordCardStateHelper::Message;
using Action = WordCardStateHelper::MessageAction;

Message WordCardStateHelper::newWordsMessage(const WordsForReviewInfo& info)
{
    if (!info.hasSelectedCategories)
        return {"state_choose_categories_to_learn_new_words", Action::Vocabulary};
    // With words still in the new or memorizing queue, unselected categories send the learner to
    // the vocabulary screen; without them the same situation only says there are no new words.
    if (info.hasWordsInNewOrMemorizingQueue && info.hasUnselectedCategories)
        return {"state_no_new_words_in_selected_categories", Action::Vocabulary};
    if (info.hasWordsInNewOrMemorizingQueue)
        return {"state_no_new_words", Action::None};
    if (info.hasWordsInReviewQueue || info.hasWordsInCompleteQueue)
        return {"state_all_words_learned", Action::None};
    return {"state_no_new_words", Action::None};
}

Message WordCardStateHelper::reviewMessage(const WordsForReviewInfo& info, std::int64_t now)
{
    // The count follows the review scope: only selected-category words when
    // reviewFromSelectedCategories is set. A count above the int range is clamped, e.g.
    // 3,000,000,000 becomes 2,147,483,647.
    const std::int64_t count = info.reviewFromSelectedCategories ? info.wordsForReview : info.wordsForReviewTotal;
    if (count >= 1)
        return {"review_words_cnt", Action::None, static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()))};
    // Nothing is due but a next due time is known, so the message carries only the wait, with an
    // empty key. It is clamped at 0, so a due time 5 seconds past gives 0 rather than -5.
    if (info.nextWordForReviewAppearanceTs) {
        Message message{{}, Action::None};
        message.secondsUntilReview = std::max<std::int64_t>(*info.nextWordForReviewAppearanceTs - now, 0);
        return message;
    }
    if (!info.hasWordsInReviewQueue && !info.hasWordsInCompleteQueue)
        return {"state_nothing_learned", Action::LearnNewWords};
    // Words due only outside the selected categories get the narrower key.
    if (info.hasSelectedCategories && info.wordsForReview == 0 && info.wordsForReviewTotal >= 1 &&
        info.reviewFromSelectedCategories)
        return {"state_no_words_for_review_in_selected_categories", Action::LearnNewWords};
    if (info.hasSelectedCategories)
        return {"state_no_words_for_review", Action::LearnNewWords};
    if (info.reviewFromSelectedCategories)
        return {"state_choose_categories_to_review_words", Action::Vocabulary};
    return {"state_no_words_for_review", Action::LearnNewWords};
}

Message WordCardStateHelper::smartMessage(const WordsForReviewInfo& info)
{
    // True when any word is due anywhere, or when review is limited to selected categories.
    const bool reviewsMatter = info.wordsForReviewTotal != 0 || info.reviewFromSelectedCategories;
    if (info.hasWordsInReviewQueue && !info.hasWordsInNewOrMemorizingQueue && !info.hasWordsInCompleteQueue)
        return {"state_all_words_learned_and_reviewed", Action::None};
    if (info.hasSelectedCategories && info.wordsForReview == 0 && info.wordsForReviewTotal >= 1 &&
        info.reviewFromSelectedCategories)
        return {"state_no_words_for_review_in_selected_categories", Action::Vocabulary};
    if (info.hasSelectedCategories && reviewsMatter && info.hasWordsInNewOrMemorizingQueue &&
        info.hasUnselectedCategories)
        return {"state_no_new_words_in_selected_categories", Action::Vocabulary};
    if (info.hasSelectedCategories && reviewsMatter)
        return {"state_no_new_words", Action::None};
    if (info.hasSelectedCategories)
        return {"state_no_words_for_review", Action::None};
    if (reviewsMatter)
        return {"state_choose_categories_to_learn_new_words", Action::Vocabulary};
    return {"state_no_words_for_review", Action::None};
}
