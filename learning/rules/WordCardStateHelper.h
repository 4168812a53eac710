#pragma once

#include "learning/rules/WordsForReviewInfo.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Chooses the message of a learning screen without a card (and of the start menu's review entry) from
// the review information. Stateless. It picks the localisation key and its one number; turning them
// into text is the caller's, through the localised-text lookup.
class WordCardStateHelper {
public:
    WordCardStateHelper() = delete;

    // The action button of a message.
    enum class MessageAction { LearnNewWords, Vocabulary, None };

    struct Message {
        std::string_view key;
        MessageAction action = MessageAction::None;
        // For "review_words_cnt": the number of words due, the format's one integer argument.
        std::optional<int> count;
        // For the due-time text: seconds until the next review (never negative). The key is then empty
        // and the text comes from the due-time formatter.
        std::optional<std::int64_t> secondsUntilReview;

        bool operator==(const Message&) const = default;
    };

    // For a screen of new words only.
    static Message newWordsMessage(const WordsForReviewInfo& info);
    // For a screen of reviews only, and the start menu's review entry. `now` in Unix seconds.
    static Message reviewMessage(const WordsForReviewInfo& info, std::int64_t now);
    // For a screen that mixes new words and reviews.
    static Message smartMessage(const WordsForReviewInfo& info);
};
