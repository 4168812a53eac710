/*
 * Checks how WordInputChecker scores a typed answer against expected options (0, 1 or 2), how it
 * builds a typing hint, and how it caches matchers per text and language. Also checks the
 * AnswerParts helpers that split, trim and normalise answers. Scoring and hints receive the
 * options through a WordInputOptions value whose language code selects the rules. The matcher
 * cache is process-wide, so the tests that compare or count matchers clear it first.
 */
#include "learning/rules/AnswerParts.h"
#include "learning/rules/WordInputChecker.h"

#include <gtest/gtest.h>

namespace {

// Wraps the expected answers in options that use the German rules; the first member stays empty in
// every test here.
WordInputChecker::WordInputOptions german(std::vector<std::string> options)
{
    return {"", std::move(options), "deu"};
}

struct ScoreCase {
    std::vector<std::string> options;
    const char* typed;
    int score;
};

TEST(WordInputCheckerTest, Scores)
{
    // Full marks need every expected part, typed in any order. Typing ss for ß, adding an extra
    // part, missing a part or repeating one gives at most 1. Two misspelt parts give 0. A left-out
    // article, repeated spaces, a trailing hyphen, surrounding whitespace, a dash or space between
    // word halves, and left-out parenthesised words do not count against the answer.
    const ScoreCase cases[] = {
        {{"groß, hoch"}, "hoch, groß", 2},
        {{"groß, hoch"}, "groß", 1},
        {{"groß, hoch"}, "gross, hoch", 1},
        // A typed part pairs with one expected part only: typing one part twice is not full marks.
        {{"groß, hoch"}, "groß, groß", 1},
        {{"groß, hoch"}, "gross, gross", 0},
        {{"groß, hoch"}, "groß, hoch, breit", 1},
        {{"groß, hoch"}, "gros, hoh", 0},
        {{"groß, hoch"}, "groß,hoch", 2},
        {{"der Hund"}, "Hund", 2},
        {{"der Hund"}, "der   Hund", 2},
        {{"der Hund"}, "Hund-", 2},
        {{"der Hund"}, "  der Hund \n", 2},
        {{"Straße"}, "Strasse", 1},
        {{"Straße"}, "Strase", 0},
        {{"säen"}, "säen", 2},
        {{"Böe"}, "Böe", 2},
        {{"äe"}, "äe", 2},
        {{"Katze", "der Hund"}, "Hund", 2},
        {{"Katze", "der Hund"}, "Katz", 0},
        {{"Hund"}, ",", 0},
        {{"Hund"}, "", 0},
        {{"(etwas)"}, "", 2},
        {{"E-Mail"}, "E Mail", 2},
        {{"E-Mail"}, "E—Mail", 2},
        {{"sich freuen (über, auf)"}, "sich freuen", 2},
    };
    for (const auto& c : cases) {
        // Only the first option is printed, as context; the score is taken against every option.
        EXPECT_EQ(WordInputChecker::score(c.typed, german(c.options)), c.score)
            << "typed \"" << c.typed << "\" against \"" << c.options.front() << "\"";
    }
}

TEST(WordInputCheckerTest, EmptyLanguageCodeScoresWithNeutralRules)
{
    // With an empty language code no German rule applies. The article must be typed, so "Hund,
    // Straße" earns one of two marks, and ss is not accepted for ß.
    const WordInputChecker::WordInputOptions options{"", {"der Hund, Straße"}, ""};
    EXPECT_EQ(WordInputChecker::score("der Hund, Straße", options), 2);
    EXPECT_EQ(WordInputChecker::score("Hund, Straße", options), 1);
    EXPECT_EQ(WordInputChecker::score("der Hund, Strasse", options), 1);
}

TEST(WordInputCheckerTest, MatchersAreKeptPerLanguageAndText)
{
    // The cache outlives single tests, so it is emptied before the pointers are compared.
    WordInputChecker::clearMatcherCache();
    const auto german = WordInputChecker::matcher("der Hund", "deu");
    const auto neutral = WordInputChecker::matcher("der Hund", "");
    // One text under two languages yields two distinct matchers, and asking again with the same
    // pair returns the same one.
    EXPECT_NE(german, neutral);
    EXPECT_EQ(WordInputChecker::matcher("der Hund", "deu"), german);
    // The same text scores by the rules of its own language whichever was asked first.
    EXPECT_EQ(WordInputChecker::score("Hund", {"", {"der Hund"}, ""}), 0);
    // Each cache entry is keyed by text and language together, so the neutral matcher made first
    // cannot leak into the German score.
    EXPECT_EQ(WordInputChecker::score("Hund", {"", {"der Hund"}, "deu"}), 2);
}

TEST(WordInputCheckerTest, CacheEmptiesWhenFull)
{
    WordInputChecker::clearMatcherCache();
    // Fills the cache with 100 distinct texts under one language.
    for (int i = 0; i < 100; ++i)
        WordInputChecker::matcher("word" + std::to_string(i), "deu");
    EXPECT_EQ(WordInputChecker::matcherCacheSize(), 100u);
    // A hit on a cached key neither grows nor empties the cache.
    WordInputChecker::matcher("word0", "deu");
    EXPECT_EQ(WordInputChecker::matcherCacheSize(), 100u);
    // The first new key beyond 100 empties the whole cache and then stores only itself, so the
    // size drops to 1 instead of staying at 100.
    WordInputChecker::matcher("another", "deu");
    EXPECT_EQ(WordInputChecker::matcherCacheSize(), 1u);
}

struct HintCase {
    std::vector<std::string> options;
    const char* typed;
    WordInputChecker::Hint hint;
};

TEST(WordInputCheckerTest, Hints)
{
    // Hints are taken from the expected answer that the typed text matches furthest, and they
    // extend that text by one more character of the answer. A wrong letter cuts the hint back to
    // the part typed correctly, so "Hxnd" gives only "H".
    const HintCase cases[] = {
        {{"der Hund"}, "", {"d", 0, 0, 0}},
        {{"groß, hoch"}, "groß, ho", {"groß, hoc", 8, 8, 8}},
        {{"groß, hoch"}, "groß,", {"groß, h", 6, 6, 6}},
        {{"groß, hoch"}, "groß, hoch", {"groß, hoch", 9, -1, -1}},
        {{"groß, hoch"}, "ho, gr", {"hoc, gr", 6, 2, 2}},
        {{"Hund"}, "xyz", {"H", 0, 0, 0}},
        {{"Hund"}, "Hxnd", {"H", 0, -1, -1}},
        {{"Hund"}, "xHu", {"Hu", 1, -1, -1}},
        {{"der Hund"}, "der", {"der H", 3, 3, 4}},
        // Equal matched lengths: the first answer's hint stays.
        {{"Hand", "Hund"}, "H", {"Ha", 1, 1, 1}},
        {{"Katze", "Hund"}, "Hu", {"Hun", 2, 2, 2}},
    };
    for (const auto& c : cases) {
        const auto h = WordInputChecker::hint(c.typed, german(c.options));
        // The text is checked on its own first, so that a failure prints the two strings; the next
        // check compares the numbers as well.
        EXPECT_EQ(h.text, c.hint.text) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(h, c.hint) << "typed \"" << c.typed << "\"";
    }
}

TEST(AnswerPartsTest, SplitByCommas)
{
    struct Case {
        const char* text;
        bool trimLeading;
        bool trimTrailing;
        std::vector<std::string> parts;
    };
    // Empty text gives one empty part, while separators alone give none. Inner empty parts are
    // kept, and commas inside parentheses do not split. Full-width and ideographic commas split
    // like ",". Trimming also removes ideographic spaces, and with both trims off the spaces stay
    // in the parts.
    const Case cases[] = {
        {"", true, true, {""}},
        {",", true, true, {}},
        {" , ,", true, true, {}},
        {"a, b", true, true, {"a", "b"}},
        {"a, b ", true, false, {"a", "b "}},
        {"a,, b", true, true, {"a", "", "b"}},
        {", a, b,", true, true, {"a", "b"}},
        {"sich (über, auf) freuen, x", true, true, {"sich (über, auf) freuen", "x"}},
        {"a，b、c", true, true, {"a", "b", "c"}},
        {"a) , b", true, true, {"a)", "b"}},
        {"  a ,b", false, false, {"  a ", "b"}},
        {"\u3000a\u3000, b", true, true, {"a", "b"}},
        {"\u3001 \u00FCber \uFF0C", true, true, {"\u00FCber"}},
        {"\u00FCber, ,\u3000", true, true, {"\u00FCber"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnswerParts::splitByCommas(c.text, {.trimStart = c.trimLeading, .trimEnd = c.trimTrailing}), c.parts) << c.text;
}

TEST(AnswerPartsTest, DropTrailingComma)
{
    // Only one trailing comma and the spaces round it are dropped, so "a,," keeps its first comma
    // and "," becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"groß ,  ", "groß"}, {"groß, hoch", "groß, hoch"}, {",", ""}, {"a,,", "a,"}, {"über\u3000,", "über"}};
    for (auto [text, dropped] : cases)
        EXPECT_EQ(AnswerParts::dropTrailingComma(text), dropped) << text;
}

TEST(AnswerPartsTest, NormalizeForScoring)
{
    // Normalising drops a trailing hyphen and turns a dash into a space. It folds any run of
    // whitespace, including tab, vertical tab, NEL, non-breaking and ideographic space, into one
    // space, then trims both ends.
    const std::pair<const char*, const char*> cases[] = {
        {"Hund-", "Hund"},
        {"  der \t Hund  ", "der Hund"},
        {"E\u2014Mail", "E Mail"},
        {"gro\u00DF \u2013 hoch", "groß hoch"},
        {"\u00A0Hund\u3000", "Hund"},
        {"der\vHund\u0085", "der Hund"},
    };
    for (auto [text, normalized] : cases)
        EXPECT_EQ(AnswerParts::normalizeForScoring(text), normalized) << text;
}

} // namespace
