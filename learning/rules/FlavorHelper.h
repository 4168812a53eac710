#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What is particular to the studied language, German: a word's spelling with its articles coloured by
// grammatical gender, and the transcription line of a card. Stateless. Colours are theme colour names;
// the caller resolves them.
class FlavorHelper {
public:
    FlavorHelper() = delete;

    // A piece of text drawn in one theme colour.
    struct ColoredRun {
        std::string text;
        std::string_view colorName;
        bool operator==(const ColoredRun&) const = default;
    };

    static constexpr std::string_view kTextColor = "textNormal";

    // The spelling's comma-separated variants joined by ", ", each leading article ("der", "die", "das",
    // and a second one in brackets after it) in its gender's colour, everything else in the text colour.
    static std::vector<ColoredRun> coloredWord(std::string_view spelling);

    // The transcription with white space and line breaks trimmed, or empty when it is switched off
    // ("show_transcription") or missing.
    static std::string transcription(const std::optional<std::string>& transcription, bool showTranscription);
};
