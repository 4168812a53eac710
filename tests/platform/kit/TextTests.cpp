/*
 * Checks text measurement and layout, including scaling with font size, wrapping, line caps, tail
 * and clip truncation, and caret-to-index mapping both ways. It also checks the Label built on
 * that layout, with truncation, fitted size and link hit tests, and how attributed text merges and
 * splits runs. The rest covers the HTML-subset converter: plain-text output, inputs large enough
 * to expose non-linear work, the input byte cap, inline styles, and which link schemes are kept.
 */
#include "platform/kit/AttributedText.h"
#include "platform/kit/Label.h"
#include "platform/kit/TextLayout.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform::kit;

namespace {

// Long enough to need several lines at 150 to 200 points, and it contains multi-byte characters.
const std::string kLong = "Der schnelle braune Fuchs springt über den faulen Hund und läuft weiter durch den Wald.";

// Width 0 means no limit, giving one line whose height is the unit for the later checks; the
// fourth argument caps the line count, so 2 yields about two line heights.
TEST(TextLayout, MeasuresWiderFontsAndMoreLines)
{
    Size small = measureText(AttributedText("Hallo"), Font::system(12), 0);
    Size large = measureText(AttributedText("Hallo"), Font::system(24), 0);
    EXPECT_GT(small.width, 10);
    EXPECT_NEAR(large.width / small.width, 2, 0.2);
    EXPECT_GT(large.height, small.height);

    Size oneLine = measureText(AttributedText(kLong), Font::system(17), 0);
    Size wrapped = measureText(AttributedText(kLong), Font::system(17), 200);
    EXPECT_LE(wrapped.width, 200);
    EXPECT_GE(wrapped.height, 3 * oneLine.height - 1);
    Size capped = measureText(AttributedText(kLong), Font::system(17), 200, 2);
    EXPECT_NEAR(capped.height, 2 * oneLine.height, 2);
}

TEST(TextLayout, BoldRunIsWiderThanRegular)
{
    AttributedText regular("Wortschatz");
    AttributedText bold("Wortschatz", { .font = Font::bold(17) });
    EXPECT_GT(measureText(bold, Font::system(17), 0).width, measureText(regular, Font::system(17), 0).width);
}

// The ellipsis is three bytes in UTF-8, so cutting three bytes off the shown text leaves a prefix
// of the original. maxLines 0 means no limit, and Clip truncates without adding an ellipsis.
TEST(TextLayout, TruncatesAtTheTailWithEllipsis)
{
    TextLayoutOptions o;
    o.width = 150;
    o.maxLines = 1;
    TextLayout one(AttributedText(kLong), o);
    EXPECT_TRUE(one.isTruncated());
    EXPECT_EQ(one.lineCount(), 1);
    std::string shown = one.displayedText();
    EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
    EXPECT_TRUE(kLong.starts_with(shown.substr(0, shown.size() - 3)));
    EXPECT_LE(one.size().width, 150);
    EXPECT_GT(shown.size(), 10u); // cut within the line, not at the first word

    o.maxLines = 2;
    TextLayout two(AttributedText(kLong), o);
    EXPECT_EQ(two.lineCount(), 2);
    EXPECT_GT(two.displayedText().size(), shown.size());

    o.maxLines = 0;
    TextLayout all(AttributedText(kLong), o);
    EXPECT_FALSE(all.isTruncated());
    EXPECT_EQ(all.displayedText(), kLong);

    o.maxLines = 1;
    o.lineBreak = LineBreakMode::Clip;
    TextLayout clipped(AttributedText(kLong), o);
    EXPECT_TRUE(clipped.isTruncated());
    EXPECT_FALSE(clipped.displayedText().ends_with("\u2026"));
}

TEST(TextLayout, FitsWithoutTruncationWhenWideEnough)
{
    TextLayoutOptions o;
    o.width = 1000;
    o.maxLines = 1;
    TextLayout l(AttributedText("Привет, мир! Merhaba dünya!"), o);
    EXPECT_FALSE(l.isTruncated());
    EXPECT_EQ(l.displayedText(), "Привет, мир! Merhaba dünya!");
}

// Width 0 lays the text out on one line. A caret index past the end, such as 100, lands at the end
// of the line, and any point to the right of the text maps back to the full byte length.
TEST(TextLayout, CaretPositionsRoundTrip)
{
    TextLayoutOptions o;
    o.width = 0;
    TextLayout l(AttributedText("Äpfel und Birnen"), o);
    Rect start = l.caretRect(0), afterA = l.caretRect(2), end = l.caretRect(100);
    EXPECT_EQ(start.x(), 0);
    EXPECT_GT(afterA.x(), 5);
    EXPECT_NEAR(end.x(), l.size().width, 1);
    EXPECT_GT(start.height(), 15);
    // Index 2 is the byte offset just after "Ä", so a point 1 to the right of that caret maps back
    // to 2.
    EXPECT_EQ(l.caretIndexAt({ afterA.x() + 1, 5 }), 2u); // "Ä" is two bytes
    EXPECT_EQ(l.caretIndexAt({ 1000, 5 }), std::string("Äpfel und Birnen").size());
}

// In a 150-wide frame the text is cut short; with 0 lines it wraps instead, and sizeThatFits with
// height 0 reports a height of several lines within the width.
TEST(Label, LinesZeroGrowsAndOneTruncates)
{
    Label label(kLong);
    label.setFrame({ 0, 0, 150, 40 });
    EXPECT_TRUE(label.isTruncated());
    label.setNumberOfLines(0);
    EXPECT_FALSE(label.isTruncated());
    Size fit = label.sizeThatFits({ 150, 0 });
    EXPECT_GT(fit.height, 60);
    EXPECT_LE(fit.width, 150);
    EXPECT_EQ(label.accessibilityText(), kLong);
}

// "Hilfe" is the last word and carries the link, so 5 points before the text's end lands on it, 5
// points in lands on plain text, and a point past the text hits nothing.
TEST(Label, FindsTheLinkUnderAPoint)
{
    Label label;
    label.setAttributedText(attributedTextFromHtml("Mehr unter <a href=\"https://lexafy.example\">Hilfe</a>", Font::system(17),
        Color::primaryText()));
    label.setFrame({ 0, 0, 300, 40 });
    double textWidth = label.layout().size().width;
    EXPECT_EQ(label.linkAt({ textWidth - 5, 20 }), "https://lexafy.example");
    EXPECT_EQ(label.linkAt({ 5, 20 }), "");
    EXPECT_EQ(label.linkAt({ textWidth + 20, 20 }), "");
}

// Appended text with equal attributes merges into the existing run. Colouring bytes 6 to 10 splits
// off "Welt", and giving the first 6 bytes the same colour makes the two runs equal again, so they
// merge.
TEST(AttributedText, MergesEqualRunsAndSplitsOnApply)
{
    AttributedText t("Hallo ");
    t.append("Welt");
    ASSERT_EQ(t.runs().size(), 1u);
    t.setColor(6, 4, Color::hex(0xFF0000));
    ASSERT_EQ(t.runs().size(), 2u);
    EXPECT_EQ(t.runs()[1].text, "Welt");
    EXPECT_EQ(t.plainText(), "Hallo Welt");
    t.setColor(0, 6, Color::hex(0xFF0000));
    EXPECT_EQ(t.runs().size(), 1u);
}

struct HtmlCase {
    const char* html;
    const char* text;
};

TEST(Html, SubsetToPlainText)
{
    // Whitespace runs collapse and are trimmed; numeric entities in both decimal and hex are
    // decoded; script and style contents, images and comments are dropped. A "<" that starts no
    // tag stays as text, and unknown tags are removed while their content is kept.
    HtmlCase cases[] = {
        { "Hallo <b>Welt</b>", "Hallo Welt" },
        { "a<br>b<br/>c", "a\nb\nc" },
        { "<p>Eins</p><p>Zwei</p>", "Eins\nZwei" },
        { "  viel    Platz\n hier ", "viel Platz hier" },
        { "&lt;b&gt; &amp; &quot;x&quot; &#1046; &#x41;", "<b> & \"x\" Ж A" },
        { "<script>alert(1)</script>ok<style>p{}</style>", "ok" },
        { "<img src=\"http://example.com/x.png\">Bild", "Bild" },
        { "<!-- note -->sichtbar", "sichtbar" },
        { "2 < 3", "2 < 3" },
        { "<unknown attr='1'>kept</unknown>", "kept" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(attributedTextFromHtml(c.html, Font::system(15), Color::black()).plainText(), c.text) << c.html;
}

// Inputs that made the renderer copy or search the rest of the text at every step. Each must come
// out right; the bound is far above what linear work takes even under the sanitizers and only
// catches a return to quadratic behaviour (the megabyte of script tags took close to a minute).
TEST(Html, LargeHostileInputIsRenderedInLinearTimeAndCapped)
{
    // Reserves once and appends, so building each input is linear in its size.
    auto repeat = [](std::string_view piece, size_t times) {
        std::string s;
        s.reserve(piece.size() * times);
        for (size_t i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    const std::string scripts = repeat("<script></script>", 60000) + "end";
    const std::string ampersands = repeat("&", 1000000);
    const std::string paragraphs = repeat("<p>x", 250000);
    const std::string link = "<a href=\"https://a.example/" + std::string(100000, 'x') + "\">" + repeat("<b>y</b>", 50000) + "</a>";
    struct Case {
        const char* name;
        const std::string& html;
        size_t length;
    };
    // Expected lengths: only "end" survives the script elements; each bare "&" stays as text;
    // 250000 paragraphs give 250000 "x" plus 249999 line breaks; and the link keeps only its 50000
    // "y" characters.
    const Case cases[] = {
        { "script elements", scripts, 3 },
        { "ampersands", ampersands, 1000000 },
        { "paragraphs", paragraphs, 250000 * 2 - 1 },
        { "a long link around many runs", link, 50000 },
    };
    // One time bound covers all four conversions together.
    const auto started = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        AttributedText t = attributedTextFromHtml(c.html, Font::system(15), Color::black());
        EXPECT_EQ(t.length(), c.length) << c.name;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    // The two-byte sequence begins at byte kMaxHtmlBytes − 1 and so would cross the cap; the
    // expected output drops it whole and keeps only the "a" characters.
    const std::string tooLong = std::string(kMaxHtmlBytes - 1, 'a') + "\xC3\xA4" + "rest";
    EXPECT_EQ(attributedTextFromHtml(tooLong, Font::system(15), Color::black()).plainText(), std::string(kMaxHtmlBytes - 1, 'a'));
}

TEST(Html, StylesAndSafeLinks)
{
    AttributedText t = attributedTextFromHtml("<b>fett</b> <i>kursiv</i> <u>unter</u> <a href=\"https://lexafy.example/x\">Link</a>",
        Font::system(15), Color::black());
    // Finds the first run whose text matches exactly, so each styled word must end up as a run of
    // its own.
    auto runWith = [&](const std::string& text) -> const AttributedText::Run* {
        for (const auto& r : t.runs())
            if (r.text == text)
                return &r;
        return nullptr;
    };
    ASSERT_TRUE(runWith("fett"));
    EXPECT_EQ(runWith("fett")->attributes.font->weight, FontWeight::Bold);
    ASSERT_TRUE(runWith("kursiv"));
    EXPECT_TRUE(runWith("kursiv")->attributes.font->italic);
    ASSERT_TRUE(runWith("unter"));
    EXPECT_TRUE(runWith("unter")->attributes.underline);
    ASSERT_TRUE(runWith("Link"));
    EXPECT_EQ(runWith("Link")->attributes.link, "https://lexafy.example/x");

    struct LinkCase {
        const char* href;
        bool kept;
    };
    // Cases that keep the link: http, mailto and an upper-case https scheme. Cases that drop it:
    // javascript, javascript with a tab inside the scheme, file, data, and a scheme-relative "//"
    // address.
    LinkCase links[] = {
        { "http://a.example", true },
        { "mailto:help@lexafy.example", true },
        { "HTTPS://A.EXAMPLE", true },
        { "javascript:alert(1)", false },
        { "java\tscript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "data:text/html,hi", false },
        { "//evil.example", false },
    };
    for (const auto& l : links) {
        std::string html = std::string("<a href=\"") + l.href + "\">x</a>";
        AttributedText a = attributedTextFromHtml(html, Font::system(15), Color::black());
        EXPECT_EQ(!a.linkAt(0).empty(), l.kept) << l.href;
    }
}

} // namespace
