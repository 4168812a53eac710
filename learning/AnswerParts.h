#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splitting and tidying of answer texts for the typed-answer checker.
class AnswerParts {
public:
    AnswerParts() = delete;

    // The comma-separated parts of a text. Separators are ",", "，" and "、"; inside round brackets
    // (either width) they do not split. Separators (with white space) at the very start or end are
    // dropped first; a text left empty gives no parts, while the empty text gives one empty part.
    // Empty parts between two separators stay.
    static std::vector<std::string> splitByCommas(std::string_view text, bool trimLeading, bool trimTrailing);

    // Every dash becomes a space, every run of white space one space, and white space at both ends goes.
    static std::string normalizeForScoring(std::string_view text);

    // Drops a trailing comma with the white space around it.
    static std::string dropTrailingComma(std::string_view text);

    static std::string trimLeadingWhiteSpace(std::string_view text);
    static std::string trimTrailingWhiteSpace(std::string_view text);
};
