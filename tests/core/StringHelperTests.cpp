/*
 * Checks splitByCommas and formattedTrimmingZeros. Splitting breaks at the ASCII, ideographic and
 * fullwidth commas, but not inside round or fullwidth brackets. Empty pieces inside the text are
 * kept, those at its ends are dropped, and each end of a piece is trimmed only when its option is
 * set. Formatting prints the given number of decimals, then drops trailing zeros and a bare point.
 */
#include "core/StringHelper.h"

#include <gtest/gtest.h>

using Pieces = std::vector<std::string>;

TEST(StringHelper, SplitByCommasOutsideBrackets)
{
    struct Case {
        const char* input;
        Pieces expected;
    };
    const Case cases[] = {
        { "Haus, Gebäude", { "Haus", "Gebäude" } },
        { "a (b, c), d", { "a (b, c)", "d" } },
        { ", a, b ,", { "a", "b" } },
        { "a,,b", { "a", "", "b" } },
        { "a、b，c", { "a", "b", "c" } },
        { "a (b, c", { "a (b, c" } },
        { "a), b (c, d", { "a)", "b (c", "d" } },
        { "a（b、c）、d", { "a（b、c）", "d" } },
        { ",", {} },
        { " , ，", {} },
        { "", {} },
        { "  single  ", { "single" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::splitByCommas(c.input, {.trimStart = true, .trimEnd = true}), c.expected) << c.input;
}

TEST(StringHelper, SplitTrimsOnlyTheRequestedEnds)
{
    EXPECT_EQ(StringHelper::splitByCommas(" a , b ", {.trimStart = true, .trimEnd = false}), (Pieces { "a ", "b " }));
    EXPECT_EQ(StringHelper::splitByCommas(" a , b ", {.trimStart = false, .trimEnd = true}), (Pieces { " a", " b" }));
    EXPECT_EQ(StringHelper::splitByCommas(" a , b ", {.trimStart = false, .trimEnd = false}), (Pieces { " a ", " b " }));
    EXPECT_EQ(StringHelper::splitByCommas(", a ,", {.trimStart = false, .trimEnd = false}), (Pieces { "a" }))
        << "blanks around separators at the ends go with the separators";
}

TEST(StringHelper, FormattedTrimmingZeros)
{
    struct Case {
        float value;
        int digits;
        const char* expected;
    };
    const Case cases[] = {
        { 3.0f, 1, "3" }, { 2.5f, 1, "2.5" }, { 10.0f, 1, "10" }, { 0.5f, 1, "0.5" }, { 1.5f, 1, "1.5" },
        { 100.0f, 1, "100" }, { 1.25f, 2, "1.25" }, { 1.5f, 2, "1.5" }, { 2.0f, 2, "2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formattedTrimmingZeros(c.digits, c.value), c.expected) << c.value << " with " << c.digits;
}
