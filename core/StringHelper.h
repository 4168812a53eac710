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

    struct SplitOptions {
        bool trimStart { true }; // each piece loses its leading white space
        bool trimEnd { true };   // each piece loses its trailing white space
    };
    // Splits a list of translations (or a typed answer) at ",", "，" and "、" outside round brackets
    // of either width; separators with the white space around them at both ends are dropped first,
    // empty pieces between two separators stay. The empty text, and a text of separators only, give
    // no pieces.
    static std::vector<std::string> splitByCommas(std::string_view text, SplitOptions options);

    // The text without white space and line breaks at either end (ASCII white space and the Unicode
    // spaces and line separators a keyboard or a paste can bring).
    static std::string trimmed(std::string_view text);
};

// "%.<digits>f" without locale, then the zeros of the fraction (and the point, if nothing of the
// fraction is left) removed: 2.0 → "2", 2.5 → "2.5", 10.0 → "10".
std::string formattedTrimmingZeros(int digits, float value);
