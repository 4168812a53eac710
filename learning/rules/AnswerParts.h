#pragma once

#include "core/StringHelper.h"

#include <string>
#include <string_view>
#include <vector>

// Splitting and tidying of answer texts for the typed-answer checker.
class AnswerParts {
public:
    AnswerParts() = delete;

    // The comma-separated parts of an answer: StringHelper::splitByCommas, except that the empty
    // text is one empty part, so that an empty typed answer still fills an optional expected part
    // such as "(etwas)".
    static std::vector<std::string> splitByCommas(std::string_view text, StringHelper::SplitOptions options);

    // Every dash becomes a space, every run of white space one space, and white space at both ends goes.
    static std::string normalizeForScoring(std::string_view text);

    // Drops a trailing comma with the white space around it.
    static std::string dropTrailingComma(std::string_view text);

    static std::string trimLeadingWhiteSpace(std::string_view text);
    static std::string trimTrailingWhiteSpace(std::string_view text);
};
