/*
 * Checks that HTML markup becomes attributed text runs and that a font swap keeps each run's bold
 * and italic traits. Runs are inspected one by one because the conversion may split text into
 * several runs with different attributes.
 */
#include "core/AttributedStrings.h"

#include <gtest/gtest.h>

using platform::kit::AttributedText;
using platform::kit::Font;
using platform::kit::FontWeight;

TEST(AttributedStrings, HtmlBecomesRunsAndAnEmptySourceGivesNone)
{
    // An empty source yields no text at all rather than an empty attributed string.
    EXPECT_FALSE(htmlAttributedString("").has_value());
    auto text = htmlAttributedString("Hallo <b>Welt</b>");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->plainText(), "Hallo Welt");
    bool sawBold = false;
    // The bold run must hold exactly "Welt" and carry a font with the bold trait; any run meeting
    // both is enough.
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
    // Each run with a font gets the new font with that run's weight or italic trait carried over.
    // The size comes from the new font, 17 rather than 12.
    replaceFontKeepingTraits(text, inter);
    const auto& runs = text.runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].attributes.font, inter);
    EXPECT_EQ(runs[1].attributes.font, inter.withWeight(FontWeight::Bold));
    EXPECT_EQ(runs[2].attributes.font, inter.withItalic(true));
    // The fourth run was appended without attributes and must stay without a font instead of
    // gaining the new one.
    EXPECT_FALSE(runs[3].attributes.font.has_value());
}

// Marked-up text is shown on light and dark backgrounds alike: its plain runs carry no colour of
// their own, so they take the colour of the view that draws them; links keep a colour that follows
// the appearance.
TEST(AttributedStrings, HtmlTextTakesTheColourOfItsViewAndLinksFollowTheAppearance)
{
    auto text = htmlAttributedString("<p>Mit <b>fett</b>, <i>kursiv</i> und einem <a href=\"https://lexafy.example\">Link</a></p>");
    ASSERT_TRUE(text.has_value());
    bool sawLink = false;
    for (const auto& run : text->runs()) {
        SCOPED_TRACE(run.text);
        // An empty link marks a plain run, which must not carry a colour.
        if (run.attributes.link.empty()) {
            EXPECT_FALSE(run.attributes.color.has_value());
            continue;
        }
        sawLink = true;
        ASSERT_TRUE(run.attributes.color.has_value());
        // A link colour that resolves to different values under the light and dark styles shows
        // that it follows the appearance.
        EXPECT_NE(run.attributes.color->resolved(platform::kit::UserInterfaceStyle::Light),
            run.attributes.color->resolved(platform::kit::UserInterfaceStyle::Dark));
    }
    EXPECT_TRUE(sawLink);
}
