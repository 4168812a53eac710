#include "core/AttributedStrings.h"

#include <gtest/gtest.h>

using platform::kit::AttributedText;
using platform::kit::Font;
using platform::kit::FontWeight;

TEST(AttributedStrings, HtmlBecomesRunsAndAnEmptySourceGivesNone)
{
    EXPECT_FALSE(htmlAttributedString("").has_value());
    auto text = htmlAttributedString("Hallo <b>Welt</b>");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->plainText(), "Hallo Welt");
    bool sawBold = false;
    for (const auto& run : text->runs())
        sawBold = sawBold || (run.text == "Welt" && run.attributes.font && run.attributes.font->isBold());
    EXPECT_TRUE(sawBold);
}

TEST(AttributedStrings, ReplacingTheFontKeepsBoldAndItalicAndSkipsRunsWithoutFont)
{
    AttributedText text;
    text.append("plain ", { Font::system(12) });
    text.append("bold ", { Font::bold(12) });
    text.append("italic ", { Font::italicSystem(12) });
    text.append("none");
    const Font inter = Font::system(17);
    replaceFontKeepingTraits(text, inter);
    const auto& runs = text.runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].attributes.font, inter);
    EXPECT_EQ(runs[1].attributes.font, inter.withWeight(FontWeight::Bold));
    EXPECT_EQ(runs[2].attributes.font, inter.withItalic(true));
    EXPECT_FALSE(runs[3].attributes.font.has_value());
}
