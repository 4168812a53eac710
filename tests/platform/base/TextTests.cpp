/*
 * Checks the platform::text helpers against fixed expectations: casing by locale, diacritic
 * folding, case-insensitive comparison, Unicode trimming, grapheme splitting, UTF conversion, the
 * Regex wrapper, plural categories, locale ids, and number parsing and formatting that ignore the
 * process locale. Several tests are tables of cases run in a loop. The failure message streams the
 * locale or the input, so a failing row can be identified.
 */
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace platform::text;

TEST(TextCase, TurkishAndEnglishLowerCasingOfDottedAndDotlessI)
{
    struct Case {
        const char* locale;
        const char* input;
        const char* lower;
    };
    // Each row pairs a locale id with an input and its expected lowercase form; in the row with an
    // empty locale the uppercase S is lowered and ß is kept as is.
    const Case cases[] = {
        { "tr", "I", "ı" },
        { "tr", "İ", "i" },
        { "tr-TR", "ISTANBUL", "ıstanbul" },
        { "tur", "I", "ı" }, // three-letter codes as the language rules use them
        { "en", "I", "i" },
        { "en", "İ", "i̇" }, // i + combining dot above: no Turkish rule
        { "de", "ÄRGER", "ärger" },
        { "ru", "ЁЛКА", "ёлка" },
        { "", "Straße", "straße" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lowercase(c.input, c.locale), c.lower) << c.locale << " " << c.input;
}

TEST(TextCase, UpperCasingFollowsTheLocale)
{
    EXPECT_EQ(uppercase("i", "tr"), "İ");
    EXPECT_EQ(uppercase("i", "en"), "I");
    // Uppercasing ß gives two letters, so the output can be longer than the input.
    EXPECT_EQ(uppercase("straße", "de"), "STRASSE");
}

TEST(TextFold, RemovesCombiningMarksButKeepsOtherLetters)
{
    struct Case {
        const char* input;
        const char* folded;
    };
    // Folding removes only combining marks after decomposition: ß has none and stays, İ loses its
    // dot above, and й and ё lose their marks.
    const Case cases[] = {
        { "Café", "Cafe" },
        { "Bär", "Bar" },
        { "e\xCC\x81", "e" }, // decomposed é
        { "йёЁ", "иеЕ" },
        { "Straße", "Straße" },
        { "İ", "I" },
        { "plain", "plain" },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foldDiacritics(c.input), c.folded) << c.input;
        // Running each case again with a locale shows that the locale argument does not change
        // folding for these inputs.
        EXPECT_EQ(foldDiacritics(c.input, "de"), c.folded) << c.input;
    }
}

TEST(TextCompare, CaseInsensitiveCompareOrdersByFoldedCodePoints)
{
    EXPECT_EQ(compareCaseInsensitive("Apfel", "apfel"), 0);
    // Case is folded before comparing, so apfel sorts before Birne even though uppercase B has a
    // lower code point than lowercase a.
    EXPECT_LT(compareCaseInsensitive("apfel", "Birne"), 0);
    EXPECT_GT(compareCaseInsensitive("Zebra", "apfel"), 0);
    EXPECT_TRUE(equalsCaseInsensitive("ÄRGER", "ärger"));
    // Case-insensitive equality does not fold diacritics as well, so ä and a stay different.
    EXPECT_FALSE(equalsCaseInsensitive("ärger", "arger"));
}

TEST(TextTrim, RemovesUnicodeWhiteSpaceAtBothEnds)
{
    // Both ends lose Unicode white space beyond ASCII, here a no-break space and an ideographic
    // space, while the inner space is kept.
    EXPECT_EQ(trim(" \t\n\u00A0word one\u3000\r\n"), "word one");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trimStart("  a "), "a ");
    EXPECT_EQ(trimEnd("  a "), "  a");
}

TEST(TextGraphemes, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(graphemeCount(""), 0u);
    EXPECT_EQ(graphemeCount("abc"), 3u);
    EXPECT_EQ(graphemeCount("e\xCC\x81"), 1u);               // e + combining acute
    EXPECT_EQ(graphemeCount("👍🏽"), 1u);                     // emoji + skin tone
    EXPECT_EQ(graphemeCount("🇩🇪🇷🇺"), 2u);                   // two flags
    EXPECT_EQ(graphemes("Bäre\xCC\x81"), (std::vector<std::string> { "B", "ä", "r", "e\xCC\x81" }));

    // The callback's return value means "continue": it returns false after the second grapheme, so
    // b is never reached; offsets are byte positions, 0 for a and 1 for ä.
    std::vector<size_t> offsets;
    forEachGrapheme("aäb", [&](std::string_view, size_t offset) {
        offsets.push_back(offset);
        return offsets.size() < 2;
    });
    EXPECT_EQ(offsets, (std::vector<size_t> { 0, 1 }));

    // A callback may count graphemes itself.
    size_t inner = 0;
    // graphemeCount is called again from inside forEachGrapheme: each one-letter grapheme plus the
    // decomposed e counts 2, so two callbacks give 4.
    forEachGrapheme("ab", [&](std::string_view g, size_t) {
        inner += graphemeCount(std::string(g) + "e\xCC\x81");
        return true;
    });
    EXPECT_EQ(inner, 4u);
}

TEST(TextUtf8, ConvertsAndValidates)
{
    EXPECT_TRUE(isValidUtf8("Grüße 👍"));
    EXPECT_FALSE(isValidUtf8("\xC3"));
    EXPECT_EQ(fromUtf16(toUtf16("Grüße 👍")), "Grüße 👍");
    EXPECT_EQ(fromUtf32(toUtf32("Ёж")), "Ёж");
    // utf16Length counts UTF-16 units; the emoji lies outside the Basic Multilingual Plane and
    // needs a surrogate pair, so a plus the emoji gives 3 units but 2 code points.
    EXPECT_EQ(utf16Length("a👍"), 3u);
    EXPECT_EQ(codePointCount("a👍"), 2u);
}

TEST(TextRegex, UnicodeLetterClassesCaseInsensitiveGroupsAndLookAhead)
{
    // An inline case-insensitive group matches the article, and a look-ahead requires a Unicode
    // letter or an opening bracket after the spaces, so only the article and its spaces are
    // removed.
    const Regex article("^(?i:der|die|das)\\s+(?=[\\p{L}(])");
    EXPECT_EQ(article.replaceAll("Der Bär", ""), "Bär");
    EXPECT_EQ(article.replaceAll("das (kleine) Haus", ""), "(kleine) Haus");
    EXPECT_EQ(article.replaceAll("die 3 Bären", ""), "die 3 Bären"); // look-ahead needs a letter
    // Dieb has no white space after die, so \s+ fails and the text is unchanged.
    EXPECT_EQ(article.replaceAll("Dieb", ""), "Dieb");

    const Regex words("^\\p{L}+(?:\\s*,?\\s*\\p{L}+)?$");
    EXPECT_TRUE(words.matches("Ёлка, Bär"));
    EXPECT_TRUE(words.matches("çay"));
    EXPECT_FALSE(words.matches("Bär 2"));

    const Regex nonWord("[\\W0-9]");
    // \W removes the hyphen and spaces but keeps ß and the Cyrillic letters, so word characters
    // are Unicode-aware; the digits go only because of the explicit 0-9.
    EXPECT_EQ(nonWord.replaceAll("Straße-ёж 12", ""), "Straßeёж");

    const Regex bracket("\\s+\\([^)]+\\)$", Regex::CaseInsensitive);
    EXPECT_EQ(bracket.replaceAll("Haus (das)", ""), "Haus");

    // The two alternatives strip runs of ASCII, fullwidth and ideographic commas, with their
    // spaces, at either end, and leave the inner comma alone.
    const Regex commas("^(\\s*[,，、]\\s*)+|(\\s*[,，、]\\s*)+$");
    EXPECT_EQ(commas.replaceAll(" , a, b ，、", ""), "a, b");
}

TEST(TextRegex, FirstMatchReportsByteRangesAndGroups)
{
    const Regex r("(\\p{L}+)-(\\d+)?x");
    const std::string text = "ёж ÄÖ-x und ab-12x";
    auto m = r.firstMatch(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->matched(), "ÄÖ-x");
    // range.start is a byte offset into the UTF-8 text, so it matches std::string::find.
    EXPECT_EQ(m->range.start, text.find("ÄÖ"));
    EXPECT_EQ(m->group(1), "ÄÖ");
    // The optional second group took no part in the match: its slot exists but holds no value,
    // which differs from an empty match.
    EXPECT_FALSE(m->groups[2].has_value());
    // Searching again from the first byte after the first match finds ab-12x, where group 2 does
    // take part.
    auto next = r.firstMatch(text, m->range.start + m->range.length);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->group(2), "12");
    EXPECT_EQ(r.allMatches(text).size(), 2u);
    EXPECT_TRUE(Regex("HAUS", Regex::CaseInsensitive).find("ein haus"));
    EXPECT_FALSE(Regex("HAUS").find("ein haus"));
}

TEST(TextRegex, EscapesAndTemplatesAndRejectsBadPatterns)
{
    const std::string literal = "a.b*(c)[d]$\\";
    EXPECT_TRUE(Regex(Regex::escape(literal)).matches(literal));
    EXPECT_FALSE(Regex(Regex::escape("a.b")).matches("axb"));
    EXPECT_EQ(Regex("b").replaceAll("abc", Regex::escapeTemplate("$1\\")), "a$1\\c");
    EXPECT_EQ(Regex("(\\w+)@(\\w+)").replaceAll("me@host", "$2 at $1"), "host at me");

    std::string error;
    // compile reports failure through its return value and the error text, while the constructor
    // throws std::invalid_argument.
    EXPECT_FALSE(Regex::compile("(unclosed", Regex::None, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_THROW(Regex("[a-"), std::invalid_argument);
}

TEST(TextPlural, CategoriesFollowTheLocale)
{
    struct Case {
        const char* locale;
        int64_t n;
        const char* category;
    };
    // The Russian rows show the one, few and many split: 21 is one like 1, but 11 is many.
    const Case cases[] = {
        { "en", 1, "one" }, { "en", 2, "other" }, { "en", 0, "other" },
        { "ru", 1, "one" }, { "ru", 21, "one" }, { "ru", 3, "few" }, { "ru", 5, "many" }, { "ru", 11, "many" },
        { "tr", 1, "one" }, { "tr", 2, "other" },
        { "de", 1, "one" }, { "de", 5, "other" },
        { "ja", 1, "other" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pluralCategory(c.locale, c.n), c.category) << c.locale << " " << c.n;
}

TEST(TextLocale, LanguageAndRegionOfAnId)
{
    EXPECT_EQ(languageCode("zh-Hans"), "zh");
    EXPECT_EQ(languageCode("de_DE"), "de");
    EXPECT_EQ(regionCode("de-DE"), "DE");
    EXPECT_EQ(regionCode("ru"), "");
    EXPECT_FALSE(currentLocale().empty());
}

TEST(TextNumbers, StrictIntegerParse)
{
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // The cases bound the int64 range, where the maximum and minimum parse and one past the
    // maximum fails; surrounding spaces, a decimal point, a hex prefix, non-ASCII digits and a
    // doubled sign all fail.
    const Case cases[] = {
        { "42", 42 }, { "+7", 7 }, { "-0", 0 }, { "-12", -12 },
        { "9223372036854775807", INT64_MAX }, { "-9223372036854775808", INT64_MIN },
        { "9223372036854775808", std::nullopt }, { "", std::nullopt }, { "-", std::nullopt },
        { " 1", std::nullopt }, { "1 ", std::nullopt }, { "1.0", std::nullopt }, { "0x10", std::nullopt },
        { "١٢", std::nullopt }, { "+-1", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextNumbers, FixedAndShortestTextIgnoreTheProcessLocale)
{
    // 2.25 is exactly representable, so the result 2.2 shows that a tie rounds to the even digit;
    // 0.96 rounds up across the decimal point.
    EXPECT_EQ(formatFixed(2.25, 1), "2.2");
    EXPECT_EQ(formatFixed(0.96, 1), "1.0");
    EXPECT_EQ(formatFixed(3, 0), "3");
    // Whole numbers keep a trailing .0, and the float 0.1 prints as 0.1, not as the digits of its
    // widened double value.
    EXPECT_EQ(shortestText(1.0f), "1.0");
    EXPECT_EQ(shortestText(0.5f), "0.5");
    EXPECT_EQ(shortestText(0.1f), "0.1");
    EXPECT_EQ(shortestText(0.1), "0.1");
    EXPECT_EQ(shortestText(-2.0), "-2.0");
    // Large and small magnitudes switch to exponent notation with a sign and at least two exponent
    // digits.
    EXPECT_EQ(shortestText(1e16), "1e+16");
    EXPECT_EQ(shortestText(0.00001), "1e-05");
    EXPECT_EQ(parseDouble("2.5"), 2.5);
    EXPECT_EQ(parseDouble("+1e3"), 1000.0);
    // A comma as decimal separator is rejected, and so is leading white space.
    EXPECT_FALSE(parseDouble("2,5"));
    EXPECT_FALSE(parseDouble(" 1"));
}
