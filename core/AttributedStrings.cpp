#include "core/AttributedStrings.h"

#include "platform/kit/Color.h"

using platform::kit::AttributedText;
using platform::kit::Font;
using platform::kit::FontWeight;

std::optional<AttributedText> htmlAttributedString(const std::string& html)
{
    if (html.empty())
        return std::nullopt;
    auto text = platform::kit::attributedTextFromHtml(html, Font::system(12), platform::kit::Color::black());
    // Plain runs drop the colour they were read with: they take the colour of the view that draws
    // them, which follows the appearance, where a fixed black would vanish on a dark background.
    text.applyAttributes(0, text.length(), [](platform::kit::TextAttributes& attributes) {
        if (attributes.link.empty())
            attributes.color.reset();
    });
    return text;
}

AttributedText& replaceFontKeepingTraits(AttributedText& text, const Font& font)
{
    size_t start = 0;
    const auto runs = text.runs();
    for (const auto& run : runs) {
        if (const auto& old = run.attributes.font) {
            Font replacement = font;
            if (old->italic)
                replacement.italic = true;
            if (old->isBold() && !replacement.isBold())
                replacement.weight = FontWeight::Bold;
            text.setFont(start, run.text.size(), replacement);
        }
        start += run.text.size();
    }
    return text;
}
