#include "core/AttributedStrings.h"

#include "platform/kit/Color.h"

using platform::kit::AttributedText;
using platform::kit::Font;
using platform::kit::FontWeight;

std::optional<AttributedText> htmlAttributedString(const std::string& html)
{
    if (html.empty())
        return std::nullopt;
    return platform::kit::attributedTextFromHtml(html, Font::system(12), platform::kit::Color::black());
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
