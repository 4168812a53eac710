#pragma once

#include "learning/rules/CardModes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The learning status of one card direction of a word, and of a whole word. The numbers are stored
// in the word's queue columns and in the learning log, so they must never change.
enum class WordStatus : std::int64_t {
    NEW = 0,
    NEW_IN_PROGRESS = 1,
    LEARNED = 2,
    ALREADY_KNOWN = 3,
    COMPLETELY_LEARNED = 4,
};

inline constexpr std::array<WordStatus, 5> kWordStatusAllCases = {
    WordStatus::NEW, WordStatus::NEW_IN_PROGRESS, WordStatus::LEARNED, WordStatus::ALREADY_KNOWN,
    WordStatus::COMPLETELY_LEARNED};

// Gives no status for any number outside 0 to 4; callers then ignore the word or the answer.
constexpr std::optional<WordStatus> wordStatusFromRawValue(std::int64_t rawValue)
{
    if (rawValue < 0 || rawValue > 4)
        return std::nullopt;
    return static_cast<WordStatus>(rawValue);
}

constexpr std::int64_t rawValue(WordStatus status)
{
    return static_cast<std::int64_t>(status);
}

// The one status shown or filtered for a whole word, combined from its two directions, and what the
// screens show for it. The texts come as localisation keys with their one argument, or already looked
// up in the interface language (the ...Text operations).
class WordStatusHelper {
public:
    static constexpr WordStatus wordStatus(std::int64_t queueRecognition, std::int64_t queueReproduction)
    {
        const auto r = queueRecognition;
        const auto p = queueReproduction;
        if (r == 0 && p == 0)
            return WordStatus::NEW;
        if (r == 1 || p == 1)
            return WordStatus::NEW_IN_PROGRESS;
        if (r == 3 && p == 3)
            return WordStatus::ALREADY_KNOWN;
        if (r == 4 && p == 4)
            return WordStatus::COMPLETELY_LEARNED;
        // Any mix of other queues, and numbers outside the known range, count as learnt.
        return WordStatus::LEARNED;
    }

    // Works on any row type with the two queue fields, so this library stays below persistence.
    template <class WordRow>
    static constexpr WordStatus wordStatus(const WordRow& word)
    {
        return wordStatus(word.queueRecognition, word.queueReproduction);
    }

    // A localisation key with its one argument: a number for the integer formats, a text for the
    // ordinal format, or none.
    struct StatusText {
        std::string_view key;
        std::optional<std::int64_t> number;
        std::optional<std::string> argument;
        bool operator==(const StatusText&) const = default;
    };

    // The theme colour of a status ("chartCategoryWord…").
    static std::string_view statusColorName(WordStatus status);
    // The status label of the browse-flashcards card.
    static std::string_view browseStatusKey(WordStatus status);

    // One direction's schedule, as far as the labels need it.
    struct DirectionSchedule {
        std::optional<std::int64_t> tsLast;
        std::optional<std::int64_t> interval;
        std::int64_t step = 0;
    };

    // The status line of a word in a category's word list: for a learnt word, when it comes due by the
    // review card mode. `now` in Unix seconds.
    static StatusText categoryStatus(WordStatus status, const DirectionSchedule& recognition,
                                     const DirectionSchedule& reproduction, LearningWordCardMode reviewMode,
                                     std::int64_t now);
    template <class WordRow>
    static StatusText categoryStatus(const WordRow& word, LearningWordCardMode reviewMode, std::int64_t now)
    {
        return categoryStatus(wordStatus(word), {word.tsLastRecognition, word.intervalRecognition, word.stepRecognition},
                              {word.tsLastReproduction, word.intervalReproduction, word.stepReproduction}, reviewMode,
                              now);
    }

    // The status label of the learning card; `step` is the step of the card's direction. The review
    // number is an ordinal in the interface language (see `ordinal`).
    static StatusText learningStatus(WordStatus status, std::int64_t step, std::string_view uiLanguage,
                                     std::string_view preferredLocalization);
    template <class WordRow>
    static StatusText learningStatus(const WordRow& word, WordCardMode direction, std::string_view uiLanguage,
                                     std::string_view preferredLocalization)
    {
        const auto step = direction == WordCardMode::Recognition ? word.stepRecognition : word.stepReproduction;
        return learningStatus(wordStatus(word), step, uiLanguage, preferredLocalization);
    }

    // The texts themselves, looked up in the interface language this moment ("ui_language", else the
    // language the device picks); the category line counts from the current clock's time.
    static std::string categoryStatusText(WordStatus status, const DirectionSchedule& recognition,
                                          const DirectionSchedule& reproduction, LearningWordCardMode reviewMode);
    template <class WordRow>
    static std::string categoryStatusText(const WordRow& word, LearningWordCardMode reviewMode)
    {
        return categoryStatusText(wordStatus(word),
                                  {word.tsLastRecognition, word.intervalRecognition, word.stepRecognition},
                                  {word.tsLastReproduction, word.intervalReproduction, word.stepReproduction},
                                  reviewMode);
    }
    static std::string learningStatusText(WordStatus status, std::int64_t step);
    template <class WordRow>
    static std::string learningStatusText(const WordRow& word, WordCardMode direction)
    {
        return learningStatusText(wordStatus(word),
                                  direction == WordCardMode::Recognition ? word.stepRecognition : word.stepReproduction);
    }
    static std::string browseStatusText(WordStatus status);
    template <class WordRow>
    static std::string browseStatusText(const WordRow& word)
    {
        return browseStatusText(wordStatus(word));
    }
    // The text of a status key with its argument filled in: a number through the counted format, a
    // text in place of the "%@" of the looked-up text.
    static std::string localizedText(const StatusText& text);

    // The ordinal of n in the interface language "ui_language" (empty when unset); for an empty or
    // unknown one, by the application's first preferred localisation (empty when it has none).
    static std::string ordinal(std::int64_t n, std::string_view uiLanguage, std::string_view preferredLocalization);
    static std::string englishOrdinal(std::int64_t n);
    static std::string ukrainianOrdinal(std::int64_t n);
};
