#pragma once

#include <cstdint>
#include <optional>

// What the learner has to review and learn, as the repository counts it (DataRepository::
// getWordsForReviewInfo) just before the learning screen or the start menu chooses a message.
struct WordsForReviewInfo {
    // "review_words_from_categories" is "selected" (the default) rather than "all".
    bool reviewFromSelectedCategories = true;
    // Words due now, in the selected categories when reviewing from them, else in all.
    std::int64_t wordsForReview = 0;
    // When reviewing from the selected categories and none of them has a due word: the words due in all
    // categories; otherwise the same as wordsForReview.
    std::int64_t wordsForReviewTotal = 0;
    // Now when words are due, else the earliest future due time (Unix seconds); nothing when no word
    // will come due.
    std::optional<std::int64_t> nextWordForReviewAppearanceTs;
    bool hasSelectedCategories = false;
    bool hasUnselectedCategories = false;
    bool hasWordsInNewOrMemorizingQueue = false;
    bool hasWordsInReviewQueue = false;
    bool hasWordsInCompleteQueue = false;

    bool operator==(const WordsForReviewInfo&) const = default;
};
