#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers shared by the word screens and the learning rules. Stateless; any thread.
class StringHelper {
public:
    // The localised text array K: the count under K + "_count", the items under K + "_0", … . A
    // count that is no 32-bit decimal number (a missing "_count" key included) or is negative is a
    // broken bundle and stops the application.
    static std::vector<std::string> localizedArray(const std::string& key);

    // Splits a list of translations at ",", "，" and "、" outside brackets; separators at both ends
    // are dropped first, empty pieces between two separators stay. Each piece loses leading and/or
    // trailing white space as the flags say.
    static std::vector<std::string> splitByCommas(std::string_view text, bool trimStart, bool trimEnd);
};

// "%.<digits>f" without locale, then the zeros of the fraction (and the point, if nothing of the
// fraction is left) removed: 2.0 → "2", 2.5 → "2.5", 10.0 → "10".
std::string formattedTrimmingZeros(int digits, float value);
