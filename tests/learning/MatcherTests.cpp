/*
 * Exercises Matcher, which builds states and transitions from an expected answer and a language
 * code and matches typed text against them. match(text, strictOnly) returns an ExecState with
 * wrong prefix and suffix lengths, the matched length, whether the whole expected text was
 * covered, and whether the match was strict. hint builds the next help text from such a state and
 * the typed text. findOptionalParts lists the articles, bracket groups and placeholders that may
 * be left out. The tables cover German, other languages and the empty code, where only brackets,
 * case and accent folding still apply.
 */
#include "learning/rules/Matcher.h"

#include <gtest/gtest.h>

namespace {

using MatchType = ExecState::MatchType;

// Collapses an ExecState into three outcomes so the table rows read as words.
enum class Reading { Complete, CompleteLoose, NotComplete };

struct ReadingCase {
    const char* expected;
    const char* typed;
    Reading reading;
};

Reading readingOf(const ExecState& r)
{
    // Any wrong letters before or after the match, or an expected text not fully covered, make the
    // answer incomplete whatever the match type.
    if (!r.isFull || r.wrongPrefixLength != 0 || r.wrongSuffixLength != 0)
        return Reading::NotComplete;
    return r.matchType == MatchType::Strict ? Reading::Complete : Reading::CompleteLoose;
}

const char* name(Reading r)
{
    // Comparing names rather than enum values makes a failing case print readable words.
    return r == Reading::Complete ? "complete" : r == Reading::CompleteLoose ? "complete, non-strict" : "not complete";
}

TEST(MatcherTest, GermanReadings)
{
    // With the noun in brackets, "der" is no longer treated as an article: findOptionalParts
    // reports only the bracket group for "der (Hund)", so "Hund" alone is incomplete while "der"
    // suffices.
    const ReadingCase cases[] = {
        // Articles may be left out.
        {"der Hund", "Hund", Reading::Complete},
        {"der Hund", "der Hund", Reading::Complete},
        {"der Hund", "DER HUND", Reading::Complete},
        {"der (Hund)", "Hund", Reading::NotComplete},
        {"der (Hund)", "der", Reading::Complete},
        // Letter alternatives and folding are tolerated, non-strictly.
        {"Straße", "Strasse", Reading::CompleteLoose},
        {"Straße", "STRASSE", Reading::CompleteLoose},
        {"Straße", "Straße", Reading::Complete},
        {"Straße", "Strase", Reading::NotComplete},
        {"Bär", "Bar", Reading::CompleteLoose},
        {"Bär", "Baer", Reading::CompleteLoose},
        {"Bär", "Bär", Reading::Complete},
        {"Bar", "Bär", Reading::CompleteLoose},
        {"Café", "Cafe", Reading::CompleteLoose},
        {"Café", "Cafè", Reading::CompleteLoose},
        // An exact spelling is never displaced by a longer reading through an alternative.
        {"äe", "äe", Reading::Complete},
        {"säen", "säen", Reading::Complete},
        {"Böe", "Böe", Reading::Complete},
        {"Böe", "BÖE", Reading::Complete},
        {"äe", "aee", Reading::CompleteLoose},
        {"äe", "ae", Reading::NotComplete},
        // Bracket groups are optional, at the end and in the middle.
        {"sich freuen (über)", "sich freuen", Reading::Complete},
        {"sich freuen (über)", "sich freuen (über)", Reading::Complete},
        {"sich freuen (über)", "sich freuen über", Reading::NotComplete},
        {"Haus (das) Dach", "Haus Dach", Reading::Complete},
        {"Haus (das) Dach", "HausDach", Reading::Complete},
        {"Haus (das) Dach", "Haus (das) Dach", Reading::Complete},
        {"Haus （das) Dach", "Haus Dach", Reading::Complete},
        // Unbalanced brackets make nothing optional.
        {"a (b", "a", Reading::NotComplete},
        {"a (b", "a (b", Reading::Complete},
        {"a) b", "a b", Reading::NotComplete},
        // Wrong prefix and suffix.
        {"Hund", "xHund", Reading::NotComplete},
        {"Hund", "Hundx", Reading::NotComplete},
        // Equivalent punctuation counts as exact.
        {"z. B.", "z\u3002 B\u3002", Reading::Complete},
        {"z. B.", "z. B", Reading::NotComplete},
        {"l'homme", "l\u2019homme", Reading::Complete},
        // Nothing expected: anything reads as the empty answer.
        {"", "", Reading::Complete},
        {"", "abc", Reading::Complete},
    };
    for (const auto& c : cases) {
        // A fresh Matcher per case keeps cached results of one case from leaking into the next.
        Matcher matcher(c.expected, "deu");
        EXPECT_EQ(name(readingOf(matcher.match(c.typed, false))), name(c.reading))
            << "expected \"" << c.expected << "\", typed \"" << c.typed << "\"";
    }
}

TEST(MatcherTest, OtherLanguagesAndNeutralRules)
{
    struct Case {
        const char* code;
        const char* expected;
        const char* typed;
        Reading reading;
    };
    const Case cases[] = {
        {"rus", "ёлка", "елка", Reading::CompleteLoose},
        {"rus", "ёлка", "ЁЛКА", Reading::Complete},
        {"fra", "l'homme", "homme", Reading::Complete},
        {"fra", "œuvre", "oeuvre", Reading::CompleteLoose},
        {"jpn", "〜する", "する", Reading::Complete},
        {"jpn", "する〜", "する", Reading::Complete},
        {"eng", "to go", "go", Reading::Complete},
        {"tur", "Işık", "ışık", Reading::Complete},
        // No language: no optional articles, no alternatives, but brackets, case and folding still work.
        {"", "der Hund", "Hund", Reading::NotComplete},
        {"", "der Hund", "DER HUND", Reading::Complete},
        {"", "Straße", "Strasse", Reading::NotComplete},
        {"", "Bär", "Bar", Reading::CompleteLoose},
        {"", "Hund (der)", "Hund", Reading::Complete},
    };
    for (const auto& c : cases) {
        Matcher matcher(c.expected, c.code);
        EXPECT_EQ(name(readingOf(matcher.match(c.typed, false))), name(c.reading))
            << c.code << ": expected \"" << c.expected << "\", typed \"" << c.typed << "\"";
    }
}

TEST(MatcherTest, RunStateCounts)
{
    struct Case {
        const char* expected;
        const char* typed;
        bool strictOnly;
        int wrongPrefix;
        int match;
        int wrongSuffix;
    };
    // Lengths are in letters. With strictOnly a wrong letter stops the run: "Hxnd" matches only
    // its first letter and reports no wrong suffix.
    const Case cases[] = {
        {"Hund", "xHund", false, 1, 4, 0},
        {"Hund", "Hundx", false, 0, 4, 1},
        // The strict run cannot skip the article: only the typed final d fits the article's d.
        {"der Hund", "Hund", true, 3, 1, 0},
        {"Straße", "Strasse", true, 0, 4, 0},
        {"Hund", "Hxnd", true, 0, 1, 0},
        // Letters count as the user sees them, not as bytes.
        {"Bär", "Bär", false, 0, 3, 0},
    };
    for (const auto& c : cases) {
        Matcher matcher(c.expected, "deu");
        // match returns a reference into the matcher's cache, so r is valid only as long as
        // matcher lives.
        const auto& r = matcher.match(c.typed, c.strictOnly);
        EXPECT_EQ(r.wrongPrefixLength, c.wrongPrefix) << c.expected << " / " << c.typed;
        EXPECT_EQ(r.matchLength, c.match) << c.expected << " / " << c.typed;
        EXPECT_EQ(r.wrongSuffixLength, c.wrongSuffix) << c.expected << " / " << c.typed;
    }
}

TEST(MatcherTest, OptionalParts)
{
    using Part = Matcher::OptionalPart;
    using Type = Matcher::OptionalPartType;
    struct Case {
        const char* code;
        const char* word;
        std::vector<Part> parts;
    };
    // Nested brackets give one outer part, and an unbalanced text yields no parts at all, even "a)
    // (b)" whose "(b)" is balanced on its own; with no language code, brackets are still found.
    const Case cases[] = {
        {"deu", "der Hund", {{0, 3, Type::Article}}},
        {"deu", "der (Hund)", {{3, 9, Type::Parens}}},
        {"deu", "der (große) Hund", {{0, 3, Type::Article}, {4, 11, Type::Parens}}},
        {"deu", "Haus (das) Dach", {{4, 10, Type::Parens}}},
        {"deu", "a (b (c)) d", {{1, 9, Type::Parens}}},
        {"deu", "a (b", {}},
        {"deu", "a) (b)", {}},
        {"jpn", "〜する〜", {{0, 0, Type::Article}, {3, 3, Type::Placeholder}}},
        {"", "der (Hund)", {{3, 9, Type::Parens}}},
    };
    for (const auto& c : cases) {
        Matcher matcher(c.word, c.code);
        EXPECT_EQ(matcher.findOptionalParts(), c.parts) << c.code << " " << c.word;
    }
}

TEST(MatcherTest, Hints)
{
    struct Case {
        const char* expected;
        const char* typed;
        Matcher::Hint hint;
    };
    // The hint text runs the typed text on to the next expected letter and carries along spaces,
    // punctuation and an opening bracket ("z" gives "z. B"). After a wrong letter it falls back to
    // the correct prefix, and the strict run rejects "a" for "ä", so "Ba" gives "B".
    const Case cases[] = {
        {"Hund", "Hu", {"Hun", 0, 0, 1, true}},
        {"Hund", "Hun", {"Hund", 0, 0, 1, false}},
        {"Hund", "Hund", {"Hund", 0, 0, 0, false}},
        {"der Hund", "der", {"der H", 0, 0, 2, true}},
        {"der Hund", "", {"d", 0, 0, 1, true}},
        {"der Hund", "Hund", {"d", 3, 0, 0, true}},
        {"Hund", "Hxnd", {"H", 0, 3, 0, true}},
        {"Hund (der)", "Hund", {"Hund (", 0, 0, 2, true}},
        {"z. B.", "z", {"z. B", 0, 0, 3, true}},
        {"Haus (das) Dach", "Haus", {"Haus (", 0, 0, 2, true}},
        {"Straße", "Stra", {"Straß", 0, 0, 1, true}},
        {"Bär", "Ba", {"B", 0, 1, 0, true}},
    };
    for (const auto& c : cases) {
        Matcher matcher(c.expected, "deu");
        const auto& r = matcher.match(c.typed, true);
        const auto h = matcher.hint(r, c.typed);
        // The text is checked on its own first so a mismatch prints both strings, then the whole
        // Hint is compared.
        EXPECT_EQ(h.text, c.hint.text) << c.expected << " / " << c.typed;
        EXPECT_EQ(h, c.hint) << c.expected << " / " << c.typed;
    }
}

TEST(MatcherTest, ResultsAreCachedPerTextAndMode)
{
    // The same text and mode return the very same cached object, while the strict mode gets its
    // own separate result.
    Matcher matcher("Hund", "deu");
    const auto& loose = matcher.match("Hun", false);
    EXPECT_EQ(&matcher.match("Hun", false), &loose);
    EXPECT_NE(&matcher.match("Hun", true), &loose);
}

TEST(MatcherTest, EmptyExpectedTextHasOneState)
{
    Matcher matcher("", "deu");
    // An empty expected text compiles to a single state with no transitions, and any typed text
    // then reads as full at position 0.
    EXPECT_EQ(matcher.stateCounter(), 1);
    EXPECT_TRUE(matcher.transitions().empty());
    const auto& r = matcher.match("anything", true);
    EXPECT_TRUE(r.isFull);
    EXPECT_EQ(r.position(), 0);
}

} // namespace
