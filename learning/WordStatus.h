#pragma once

#include <array>
#include <cstdint>
#include <optional>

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

// The one status shown or filtered for a whole word, combined from its two directions.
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
};
