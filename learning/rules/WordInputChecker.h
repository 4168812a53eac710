#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Matcher;

// Judges an answer typed on a word card and builds the typing hint. An accepted answer may list
// several comma-separated parts ("groß, hoch"), which the learner types in any order.
//
// Main thread only: the matcher cache is not locked.
class WordInputChecker {
public:
    WordInputChecker() = delete;

    struct WordInputOptions {
        std::string inputPlaceholder;
        // The accepted answers; never empty.
        std::vector<std::string> options;
        // The language of the answers; an unknown or empty code compares with neutral rules.
        std::string langCode;
    };

    struct Hint {
        std::string text;
        int matchedLength = 0;
        // Character positions in `text` of the first and last added character, or -1 when none.
        int addedCharsStart = -1;
        int addedCharsEnd = -1;
        bool operator==(const Hint&) const = default;
    };

    // 2 for an answer typed exactly, 1 for one right only with tolerated deviations or only in part,
    // 0 when no typed part fits strictly. The best over all accepted answers.
    static int score(std::string_view typed, const WordInputOptions& options);
    static int scoreVariant(std::string_view typed, std::string_view variant, std::string_view langCode);

    // The typed text corrected towards the accepted answer it fits best.
    static Hint hint(std::string_view typed, const WordInputOptions& options);
    static Hint hintForVariant(std::string_view typed, std::string_view variant, std::string_view langCode);

    // The matcher of one expected part, from the cache of at most 100 (keyed by language and text).
    static std::shared_ptr<Matcher> matcher(std::string_view part, std::string_view langCode);
    static size_t matcherCacheSize();
    static void clearMatcherCache();

    static constexpr size_t kMatcherCacheLimit = 100;
};
