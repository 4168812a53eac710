/*
 * Turns the review state into the entry's line: the helper's message key when it gives one,
 * otherwise the wait rounded down to days or hours, or up to whole minutes.
 */
#include "shell/ReviewText.h"

#include "core/Localization.h"
#include "learning/rules/WordCardStateHelper.h"

#include <algorithm>

std::string reviewEntryText(const WordsForReviewInfo& info, int64_t now)
{
    const auto message = WordCardStateHelper::reviewMessage(info, now);
    if (!message.key.empty()) {
        const std::string key(message.key);
        return message.count ? localizedFormat(key, *message.count) : localized(key);
    }
    const int64_t seconds = message.secondsUntilReview.value_or(0);
    if (seconds >= 86400)
        return localizedFormat("category_word_status_review_in_days", seconds / 86400);
    if (seconds >= 3600)
        return localizedFormat("category_word_status_review_in_hours", seconds / 3600);
    // Rounds up with a floor of one: 61 seconds gives 2 minutes, and 0 seconds gives 1.
    return localizedFormat("category_word_status_review_in_minutes", std::max<int64_t>(1, (seconds + 59) / 60));
}
