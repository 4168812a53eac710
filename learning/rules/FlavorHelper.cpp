/*
 * Colours the article of each comma-separated variant of a German spelling, and trims
 * transcriptions. coloredWord splits the spelling, matches each variant against one fixed pattern,
 * and passes the pieces through append, which merges neighbouring pieces of the same colour into
 * one run.
 */
#include "learning/rules/FlavorHelper.h"

#include "core/StringHelper.h"
#include "learning/rules/AnswerParts.h"
#include "learning/rules/Characters.h"
#include "learning/rules/Language.h"
#include "platform/base/Text.h"

namespace {

using platform::text::Regex;

// Group 1 is the leading article, group 2 an optional second article in brackets, and group 3 the
// rest, which must begin with white space followed by a letter or an opening bracket. The pattern
// is compiled once, on first use.
const Regex& germanArticles()
{
    static const Regex pattern(R"(^((?i:der|die|das))(?:\s+\(((?i:der|die|das))\))?(\s+(?=[\p{L}(]).+$))",
                               Regex::CaseInsensitive);
    return pattern;
}

// The comparison uses the German locale's lower case, so "Der" is blue too; any other text, which
// the pattern only lets be "das", is green.
std::string_view articleColor(const std::string& article)
{
    const auto lower = Characters::lowercased(article, Language::forCode("deu").locale());
    if (lower == "der")
        return "mainBlue";
    if (lower == "die")
        return "mainPink";
    return "mainGreen";
}

// Empty pieces are dropped, so an optional group that did not match adds nothing.
void append(std::vector<FlavorHelper::ColoredRun>& runs, std::string text, std::string_view color)
{
    if (text.empty())
        return;
    if (!runs.empty() && runs.back().colorName == color) {
        runs.back().text += text;
        return;
    }
    runs.push_back({std::move(text), color});
}

} // namespace

// For the variants "der Hund" and "die Katze" the runs are "der" in blue, " Hund, " in the text
// colour (the separator merges into the run before it), "die" in pink and " Katze" in the text
// colour.
std::vector<FlavorHelper::ColoredRun> FlavorHelper::coloredWord(std::string_view spelling)
{
    std::vector<ColoredRun> runs;
    for (const auto& variant : StringHelper::splitByCommas(spelling, {})) {
        if (variant.empty())
            continue;
        if (!runs.empty())
            append(runs, ", ", kTextColor);
        const auto match = germanArticles().firstMatch(variant);
        if (!match) {
            append(runs, variant, kTextColor);
            continue;
        }
        const auto article = match->group(1);
        append(runs, article, articleColor(article));
        // Group 2 only takes part when the bracketed second article is present, so it is checked
        // before it is read.
        if (match->groups.size() > 2 && match->groups[2]) {
            const auto second = match->group(2);
            append(runs, " (", kTextColor);
            append(runs, second, articleColor(second));
            append(runs, ")", kTextColor);
        }
        append(runs, match->group(3), kTextColor);
    }
    return runs;
}

std::string FlavorHelper::transcription(const std::optional<std::string>& transcription, bool showTranscription)
{
    if (!showTranscription || !transcription)
        return {};
    return platform::text::trim(*transcription);
}
