#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The review situation as plain values: the repository and the learning rules each have their own
// record of it, and this carries one into the other.
struct ReviewFacts {
    bool reviewFromSelectedCategories = false;
    int64_t wordsForReview = 0;
    int64_t wordsForReviewTotal = 0;
    std::optional<int64_t> nextWordForReviewAppearanceTs;
    bool hasSelectedCategories = false;
    bool hasUnselectedCategories = false;
    bool hasWordsInNewOrMemorizingQueue = false;
    bool hasWordsInReviewQueue = false;
    bool hasWordsInCompleteQueue = false;
};

// The line under the start tab's review entry: the words due, the time until the next one, or
// the state message when nothing can be reviewed. `now` in Unix seconds.
std::string reviewEntryText(const ReviewFacts& facts, int64_t now);
